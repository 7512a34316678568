#pragma once

#include <QString>

namespace larkmend::jobs {

// The product name and the model are stored joined by " | " and split again at every " | " (inward_entry.h),
// so neither field may hold the separator, nor a "|" at an edge that the join would turn into one. Answers the
// field's message, or an empty text when the field is fine; the job editor's two fields validate with it.
QString productNameModelFieldError(const QString& text);

} // namespace larkmend::jobs
