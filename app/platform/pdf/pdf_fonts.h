#pragma once

#include <QFont>
#include <QString>

namespace larkmend::platform::pdf {

// Registers Noto Sans Regular and Bold from the folder, once per folder for the whole run; answers their family,
// or an empty text when neither face could be loaded. The theme and the documents share the registration.
QString registerNotoSans(const QString& folder);

// The folder the documents take their faces from; by default "data/fonts" beside the program. Set it before the
// first document is built (programs that do not sit beside the data folder, such as the benchmarks).
void setDocumentFontFolder(const QString& folder);

// Registers the document faces now (a no-op once done), so that the first document does not do it on a worker.
void loadDocumentFonts();

// The document face at a size in points: Noto Sans, its bold face when asked (italic is slanted from it). Registers the
// faces on first use; without them the writer's default face is used (it has no rupee sign) and one console line says
// so.
QFont documentFont(qreal pointSize, bool bold = false, bool italic = false);

} // namespace larkmend::platform::pdf
