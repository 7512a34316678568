/*
 * Checks how the names of a country's states are loaded: from the bundled data set, from a damaged
 * or missing one, and from the built-in list for India. Both table-driven tests await the same
 * loader. One leaves the path out to read the bundled file, the other passes a temporary file and
 * collects the console lines written meanwhile. A third test reads the bundled JSON directly and
 * compares it with the countries the picker offers.
 */
#include "await.h"
#include "test_registry.h"

#include "platform/console.h"
#include "shell/country_picker.h"
#include "ui/country_states.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The loader returns sorted names, so the built-in list is sorted the same way before the two are
// compared.
QStringList sortedBuiltIn()
{
    QStringList names = ui::builtInIndianStates();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class CountryStatesTest : public QObject {
    Q_OBJECT

private slots:
    // The three spellings of India show that the country is matched without regard to case. An
    // empty "first" means that only the count and the order are checked, as for Vietnam with 63.
    void bundledDataSet_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("India") << "India" << 36 << "Andaman and Nicobar Islands"
                               << "West Bengal";
        QTest::newRow("INDIA") << "INDIA" << 36 << "Andaman and Nicobar Islands"
                               << "West Bengal";
        QTest::newRow("india") << "india" << 36 << "Andaman and Nicobar Islands"
                               << "West Bengal";
        // The states, the district and the outlying areas.
        QTest::newRow("united states") << "united states" << 57 << "Alabama"
                                       << "Wyoming";
        QTest::newRow("Canada") << "Canada" << 13 << "Alberta"
                                << "Yukon";
        QTest::newRow("Singapore") << "Singapore" << 5 << "Central Singapore"
                                   << "South West";
        QTest::newRow("Kenya") << "Kenya" << 47 << "Baringo"
                               << "West Pokot";
        // The nations, without the other-language forms of their names.
        QTest::newRow("United Kingdom") << "United Kingdom" << 4 << "England"
                                        << "Wales";
        QTest::newRow("the picker's name, not the formal one") << "Vietnam" << 63 << ""
                                                               << "";
        QTest::newRow("a country without states") << "Hong Kong" << 0 << ""
                                                  << "";
        // An unknown name gives the same empty list as a known country without states, so a caller
        // cannot tell the two apart by the result.
        QTest::newRow("a name the data set does not know") << "Atlantis" << 0 << ""
                                                           << "";
    }

    void bundledDataSet()
    {
        QFETCH(QString, country);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList states = await(ui::loadStatesOfCountry(country));
        QCOMPARE(states.size(), count);
        // QString's own comparison goes by character codes, not by the rules of a language, and
        // sortedBuiltIn() uses the same one.
        QVERIFY(std::is_sorted(states.cbegin(), states.cend()));
        if (!first.isEmpty()) {
            QCOMPARE(states.first(), first);
            QCOMPARE(states.last(), last);
        }
        // In this table a count of 36 occurs only for India, so it selects the rows to compare
        // name by name.
        if (count == 36)
            QCOMPARE(states, sortedBuiltIn());
    }

    // Every country the picker offers has its entry, India's names being the built-in ones.
    void everyCountryOfThePickerIsInTheDataSet()
    {
        QFile file(ui::countryStatesDataSetPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList known;
        for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array())
            known << entry.toObject().value("name").toString();
        QStringList missing;
        // The comparison is exact, case included, so the picker has to spell a name as the data
        // set does.
        for (const QString& country : shell::countryNames())
            if (!known.contains(country))
                missing << country;
        // India must be the only one absent. A second missing country fails the test, and so does
        // an entry for India, which gets its names from the built-in list.
        QCOMPARE(missing, QStringList{"India"});
    }

    // India keeps its built-in names when the data set has none for it or cannot be read; others get none.
    void fallback_data()
    {
        QTest::addColumn<QByteArray>("dataSet"); // empty: no file
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("consoleLine");

        // India is present here with an empty list, which must count as having none. Nepal's two
        // states are out of order on purpose, to show that the loader sorts them.
        const QByteArray withoutIndia = R"([{"name": "Nepal", "iso": "NP", "states": ["Koshi", "Bagmati"]},
                                            {"name": "India", "iso": "IN", "states": []}])";
        // The file is read without trouble in this row, so India falls back without a console
        // line. Only a file that cannot be used is reported.
        QTest::newRow("India without states") << withoutIndia << "India" << 36 << false;
        QTest::newRow("Nepal sorted") << withoutIndia << "nepal" << 2 << false;
        QTest::newRow("no data set, India") << QByteArray() << "India" << 36 << true;
        QTest::newRow("no data set, Nepal") << QByteArray() << "Nepal" << 0 << true;
        QTest::newRow("damaged data set") << QByteArray("[{\"name\": ") << "india" << 36 << true;
        // Valid JSON, but an object where an array is needed, so it is reported like a damaged
        // file.
        QTest::newRow("not a list") << QByteArray("{}") << "Nepal" << 0 << true;
    }

    void fallback()
    {
        QFETCH(QByteArray, dataSet);
        QFETCH(QString, country);
        QFETCH(int, count);
        QFETCH(bool, consoleLine);

        QTemporaryDir folder;
        const QString path = folder.filePath("states.json");
        // For an empty data set no file is written, and the path then names one that does not
        // exist. Otherwise the file closes at the end of this block, so its content is on disk
        // before the loader reads it.
        if (!dataSet.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(dataSet);
        }
        QStringList lines;
        const auto previous = platform::setConsoleSink([&lines](const QString& line) { lines.append(line); });
        const QStringList states = await(ui::loadStatesOfCountry(country, path));
        // Put back before the first check, because a failing QCOMPARE returns at once and would
        // leave the sink pointing at the local list.
        platform::setConsoleSink(previous);

        QCOMPARE(states.size(), count);
        if (count == 36)
            QCOMPARE(states, sortedBuiltIn());
        if (count == 2)
            QCOMPARE(states, QStringList({"Bagmati", "Koshi"}));
        QCOMPARE(lines.size(), consoleLine ? 1 : 0);
        // The message names the country as the caller wrote it, so the damaged row expects "india"
        // in small letters.
        if (consoleLine)
            QVERIFY(lines.first().startsWith(QStringLiteral("Error fetching states for %1: ").arg(country)));
    }
};

LARKMEND_TEST_GUILESS_MAIN(CountryStatesTest)
#include "tst_country_states.moc"
