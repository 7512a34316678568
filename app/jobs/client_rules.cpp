#include "jobs/client_rules.h"

#include <QRegularExpression>

#include <cmath>

namespace larkmend::jobs {

const QStringList& clientTypes()
{
    static const QStringList types = {QStringLiteral("Dealer"), QStringLiteral("Walk-in"), QStringLiteral("Premium")};
    return types;
}

bool isValidEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\.)+[A-Za-z0-9_-]{2,4}\z)"));
    return pattern.match(text).hasMatch();
}

std::optional<double> readDecimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\A[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\z)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace larkmend::jobs
