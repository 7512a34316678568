#include "jobs/product_name_model_rules.h"

namespace larkmend::jobs {

QString productNameModelFieldError(const QString& text)
{
    // The join trims each field and puts a blank either side of the bar: the field between two blanks is what
    // a later split sees.
    const QString joined = QLatin1Char(' ') + text.trimmed() + QLatin1Char(' ');
    if (joined.contains(QLatin1String(" | ")))
        return QStringLiteral("Cannot contain \" | \"");
    return {};
}

} // namespace larkmend::jobs
