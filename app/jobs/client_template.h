#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace larkmend::jobs {

inline const QString kClientTemplateFileName = QStringLiteral("clients_upload_template.xlsx");

// The client upload template: sheet "Clients" with the upload's ten headers and one sample row, sheet
// "Information" with what each column takes and the lists of valid states, types and sources, and drop-downs
// on the state, type and source columns of rows 2 to 1000. A country without states gets no state drop-down.
// Throws AppError when the workbook cannot be written.
QByteArray clientTemplateBytes(const QStringList& states);

// The same, written on a worker thread.
QCoro::Task<QByteArray> buildClientTemplate(QStringList states);

} // namespace larkmend::jobs
