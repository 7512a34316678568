/*
 * Holds fixed lists of choices, built once on first use, and an e-mail check by pattern.
 */
#include "jobs/client_rules.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace larkmend::jobs {

const QStringList& clientTypes()
{
    static const QStringList types = {QStringLiteral("Dealer"), QStringLiteral("Walk-in"), QStringLiteral("Premium")};
    return types;
}

const QStringList& clientSources()
{
    static const QStringList sources = {QStringLiteral("Google"), QStringLiteral("Self-findout"),
                                        QStringLiteral("Reference")};
    return sources;
}

bool isValidEmail(const QString& text)
{
    // \A and \z tie the pattern to the whole text, so a plus sign before the "@" or a last part of
    // five letters fails it.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\.)+[A-Za-z0-9_-]{2,4}\z)"));
    return pattern.match(text).hasMatch();
}

} // namespace larkmend::jobs
