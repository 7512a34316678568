/*
 * Checks how moments are turned into stored text and back. Local time is written without a suffix,
 * and a value in UTC or with an offset as UTC with a Z; reading accepts looser forms, and writing
 * the result again must give one canonical text. The two directions fail differently: writing an
 * unset moment throws, while reading bad text gives an empty optional. The expected UTC values
 * depend on the process running at +05:30.
 */
#include "test_registry.h"

#include "data/date_time_text.h"
#include "platform/app_error.h"

#include <QtTest>

#include <ctime>

using namespace larkmend;
using data::DateTime;

class DateTimeTextTest : public QObject {
    Q_OBJECT

private slots:
    // Local time away from UTC, so that a local value read or written as UTC shows.
    void initTestCase()
    {
        // tzset makes the C library take up the changed TZ, which has to happen before the first
        // local time is converted. This zone has no daylight saving, so the local values in 2024
        // lie exactly 5:30 ahead of UTC.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void writes_data()
    {
        QTest::addColumn<DateTime>("value");
        QTest::addColumn<QString>("text");

        const QDate day(2024, 5, 17);
        QTest::newRow("local, milliseconds")
            << DateTime{QDateTime(day, QTime(14, 3, 22, 123))} << "2024-05-17T14:03:22.123";
        QTest::newRow("local, whole second") << DateTime{QDateTime(day, QTime(9, 5, 7))} << "2024-05-17T09:05:07.000";
        // The second member carries the microseconds below the millisecond, which QDateTime cannot
        // hold: 123 ms and 45 become .123045, padded to six digits. Without them the text stops at
        // three digits.
        QTest::newRow("microseconds") << DateTime{QDateTime(day, QTime(14, 3, 22, 123)), 45}
                                      << "2024-05-17T14:03:22.123045";
        QTest::newRow("utc") << DateTime{QDateTime(day, QTime(8, 33, 22, 5), Qt::UTC)} << "2024-05-17T08:33:22.005Z";
        // 5 * 3600 + 1800 seconds is +05:30, so 14:03:22 becomes 08:33:22Z. The instant survives
        // but the offset does not, and reading the text back cannot restore it.
        QTest::newRow("offset is written as utc")
            << DateTime{QDateTime(day, QTime(14, 3, 22), Qt::OffsetFromUTC, 5 * 3600 + 1800)}
            << "2024-05-17T08:33:22.000Z";
        QTest::newRow("early year") << DateTime{QDateTime(QDate(987, 1, 2), QTime(0, 0))} << "0987-01-02T00:00:00.000";
    }

    void writes()
    {
        QFETCH(DateTime, value);
        QFETCH(QString, text);
        QCOMPARE(data::dateTimeText(value), text);
    }

    void anUnsetMomentIsRefused()
    {
        try {
            data::dateTimeText(DateTime{});
            QFAIL("an unset date must not be written");
        } catch (const platform::AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("The date is not set; the record was not stored."));
        }
    }

    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QDateTime>("utc");

        const QDate day(2024, 3, 5);
        // Builds the expected instant; days moves it when the zone shift crosses midnight. Local
        // midnight on 5 March at +05:30 is 18:30 UTC on 4 March, hence the -1 in the first row.
        const auto utc = [day](QTime time, int days = 0) { return QDateTime(day.addDays(days), time, Qt::UTC); };
        QTest::newRow("date alone is local midnight") << "2024-03-05"
                                                      << "2024-03-05T00:00:00.000" << utc(QTime(18, 30), -1);
        QTest::newRow("minutes") << "2024-03-05T14:03"
                                 << "2024-03-05T14:03:00.000" << utc(QTime(8, 33));
        QTest::newRow("space, seconds") << "2024-03-05 14:03:22"
                                        << "2024-03-05T14:03:22.000" << utc(QTime(8, 33, 22));
        QTest::newRow("one fraction digit") << "2024-03-05T14:03:22.1"
                                            << "2024-03-05T14:03:22.100" << utc(QTime(8, 33, 22, 100));
        QTest::newRow("comma fraction") << "2024-03-05T14:03:22,25"
                                        << "2024-03-05T14:03:22.250" << utc(QTime(8, 33, 22, 250));
        QTest::newRow("microseconds") << "2024-03-05T14:03:22.123456"
                                      << "2024-03-05T14:03:22.123456" << utc(QTime(8, 33, 22, 123));
        QTest::newRow("zero microseconds") << "2024-03-05T14:03:22.123000"
                                           << "2024-03-05T14:03:22.123" << utc(QTime(8, 33, 22, 123));
        // The seventh digit is cut off, not rounded: .1234567 gives .123456 where rounding would
        // give .123457.
        QTest::newRow("beyond microseconds") << "2024-03-05T14:03:22.1234567"
                                             << "2024-03-05T14:03:22.123456" << utc(QTime(8, 33, 22, 123));
        QTest::newRow("Z") << "2024-03-05T14:03:22.123Z"
                           << "2024-03-05T14:03:22.123Z" << utc(QTime(14, 3, 22, 123));
        QTest::newRow("microseconds and Z") << "2024-03-05T14:03:22.123456Z"
                                            << "2024-03-05T14:03:22.123456Z" << utc(QTime(14, 3, 22, 123));
        QTest::newRow("Z without seconds") << "2024-03-05 14:03Z"
                                           << "2024-03-05T14:03:00.000Z" << utc(QTime(14, 3));
        QTest::newRow("offset with colon") << "2024-03-05T14:03:22+05:30"
                                           << "2024-03-05T08:33:22.000Z" << utc(QTime(8, 33, 22));
        // Subtracting a negative offset moves the clock forward: 02:03:22 plus 1:30 is 03:33:22
        // UTC.
        QTest::newRow("negative offset without colon") << "2024-03-05T02:03:22-0130"
                                                       << "2024-03-05T03:33:22.000Z" << utc(QTime(3, 33, 22));
        QTest::newRow("offset hours only, previous day") << "2024-03-05T01:00:00.5+02"
                                                         << "2024-03-04T23:00:00.500Z" << utc(QTime(23, 0, 0, 500), -1);
    }

    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(QDateTime, utc);
        const std::optional<DateTime> value = data::parseDateTimeText(text);
        QVERIFY(value);
        QCOMPARE(value->moment.toUTC(), utc);
        // The ending of the expected text also says which time spec the parsed value must have, so
        // an input with an offset has to come back as UTC and not keep its offset.
        QCOMPARE(value->moment.timeSpec(), written.endsWith('Z') ? Qt::UTC : Qt::LocalTime);
        QCOMPARE(data::dateTimeText(*value), written);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("text");
        // Besides plain nonsense these cover near misses: 30 February, hour 24, an offset of
        // 24:00, a zone on a date without a time, a leading space, and text left over after a
        // valid start. None may be repaired or read in part.
        for (const char* text :
             {"", "yesterday", "05-03-2024", "2024-3-5", "2024-13-01", "2024-02-30", " 2024-03-05", "2024-03-05T",
              "2024-03-05T14", "2024-03-05T25:00", "2024-03-05T14:60", "2024-03-05T14:03:22.", "2024-03-05T14:03:22Zx",
              "2024-03-05T14:03+5", "2024-03-05T14:03+24:00", "2024-03-05Z", "2024-03-05T14:03:22.12x",
              "2024-03-05T24:00:00.000", "2024-02-30T10:00:00.000Z"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void unreadable()
    {
        QFETCH(QString, text);
        QVERIFY(!data::parseDateTimeText(text));
    }
};

LARKMEND_TEST_GUILESS_MAIN(DateTimeTextTest)
#include "tst_date_time_text.moc"
