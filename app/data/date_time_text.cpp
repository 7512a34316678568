#include "data/date_time_text.h"

#include "platform/app_error.h"

#include <QRegularExpression>

namespace larkmend::data {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The value of the digits text[from, from + count), or -1 when one of them is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The texts this store writes itself ("2025-03-04", "2025-03-04T10:00:00.000", with three more fraction digits
// and "Z" as dateTimeText adds them), read without the general pattern: a long list holds thousands of them.
// Anything else answers none and goes to the general reading.
std::optional<DateTime> parseStoredText(QStringView text)
{
    const qsizetype size = text.size();
    const bool utc = size > 10 && text.back() == u'Z';
    const qsizetype body = utc ? size - 1 : size;
    if (!(body == 10 && !utc) && body != 23 && body != 26)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (!date.isValid())
        return std::nullopt;
    if (body == 10)
        return DateTime{QDateTime(date, QTime(0, 0), Qt::LocalTime), 0};
    if (text[10] != u'T' || text[13] != u':' || text[16] != u':' || text[19] != u'.')
        return std::nullopt;
    const int milliseconds = digitsAt(text, 20, 3);
    const int microsecond = body == 26 ? digitsAt(text, 23, 3) : 0;
    if (milliseconds < 0 || microsecond < 0)
        return std::nullopt;
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), milliseconds);
    if (!time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time, utc ? Qt::UTC : Qt::LocalTime);
    if (!moment.isValid())
        return std::nullopt;
    return DateTime{moment, microsecond};
}

} // namespace

QString dateTimeText(const DateTime& value)
{
    // Every list orders and filters by its dates: a row stored without one would vanish from all of them.
    if (!value.moment.isValid())
        throw platform::AppError(QStringLiteral("The date is not set; the record was not stored."));
    const bool local = value.moment.timeSpec() == Qt::LocalTime;
    const QDateTime moment = local ? value.moment : value.moment.toUTC();
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(twoDigits(date.month()), twoDigits(date.day()), twoDigits(time.hour()),
                            twoDigits(time.minute()), twoDigits(time.second()))
                       .arg(time.msec(), 3, 10, QLatin1Char('0'));
    if (value.microsecond != 0)
        text += QStringLiteral("%1").arg(value.microsecond, 3, 10, QLatin1Char('0'));
    if (!local)
        text += QLatin1Char('Z');
    return text;
}

std::optional<DateTime> parseDateTimeText(const QString& text)
{
    if (std::optional<DateTime> stored = parseStoredText(text))
        return stored;
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}))"                          // date
                       R"((?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)" // time, seconds and fraction optional
                       R"((?:(Z)|([+-])(\d{2})(?::?(\d{2}))?)?)?$)"));        // zone
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };

    const QDate date(number(1), number(2), number(3));
    // Six digits of the fraction count; shorter fractions are padded, longer ones cut.
    const int fraction = match.captured(7).left(6).leftJustified(6, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), fraction / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime moment;
    if (match.hasCaptured(8) || match.hasCaptured(9)) {
        if (number(10) > 23 || number(11) > 59)
            return std::nullopt;
        const int sign = match.captured(9) == QLatin1String("-") ? -1 : 1;
        const int offsetMinutes = sign * (number(10) * 60 + number(11));
        moment = QDateTime(date, time, Qt::UTC).addSecs(-qint64(offsetMinutes) * 60);
    } else {
        moment = QDateTime(date, time, Qt::LocalTime);
    }
    if (!moment.isValid())
        return std::nullopt;
    return DateTime{moment, fraction % 1000};
}

} // namespace larkmend::data
