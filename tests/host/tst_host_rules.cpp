/*
 * Checks three pure rules of the host with tables of inputs and results: strict UTF-16 to UTF-8
 * conversion, scaling of window coordinates by DPI, and the choice of a dark or light title bar
 * from a stored number. Qt Test calls each function ending in _data first and then runs the test
 * of the same name once per row, where QFETCH picks up the columns by name. No window is opened,
 * so the rules can be checked for monitors and settings the machine doesn't have.
 */
#include "test_registry.h"
#include "utf8_text.h"
#include "window_geometry.h"

#include <QtTest>

using namespace larkmend::host;

// Test columns are stored as QVariant, which needs these types declared to the meta-type system
// before addColumn uses them.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

class HostRulesTest : public QObject {
    Q_OBJECT

private slots:
    void argumentsConvertStrictly_data()
    {
        QTest::addColumn<QByteArray>("utf16"); // little-endian code units
        QTest::addColumn<QByteArray>("utf8");
        // Copies the code units as raw bytes, two per unit, so units({u'w', u'e', u'b'}) gives six
        // bytes. The copy matters because the list's storage ends with the call.
        const auto units = [](std::initializer_list<char16_t> list) {
            return QByteArray(reinterpret_cast<const char*>(std::data(list)), int(list.size() * 2));
        };
        QTest::newRow("ascii") << units({u'w', u'e', u'b'}) << QByteArray("web");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("rupee and devanagari") << units({0x20B9, u' ', 0x0928, 0x092E}) << QByteArray("₹ नम");
        QTest::newRow("two-byte") << units({u'c', u'a', u'f', 0x00E9}) << QByteArray("café");
        // The pair joins to 0x10000 + (0x34 << 10) + 0x11E = U+1D11E, which takes four bytes in
        // UTF-8.
        QTest::newRow("surrogate pair") << units({0xD834, 0xDD1E}) << QByteArray("\xF0\x9D\x84\x9E");
        // From here on the input is malformed, and the whole result must be empty: no replacement
        // character and no valid part, such as the leading "a", is kept. Empty input gives the
        // same result, so emptiness alone does not signal an error.
        QTest::newRow("unpaired high in the middle") << units({u'a', 0xD800, u'z'}) << QByteArray();
        QTest::newRow("high at the end") << units({u'a', 0xD83D}) << QByteArray();
        QTest::newRow("lone low") << units({0xDC00, u'a'}) << QByteArray();
        QTest::newRow("pair reversed") << units({0xDD1E, 0xD834}) << QByteArray();
    }

    void argumentsConvertStrictly()
    {
        QFETCH(QByteArray, utf16);
        QFETCH(QByteArray, utf8);
        // Undoes the packing of the table: bytes back to code units, hence half the size.
        const std::u16string text(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
        QCOMPARE(QByteArray::fromStdString(utf16ToUtf8Strict(text)), utf8);
    }

    void windowScalesByTheMonitorsDpi_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("physical");
        QTest::newRow("100 %") << 96u << QRect(10, 10, 1280, 720);
        // 96 DPI is 100 %, so the factor is 120 / 96 = 1.25; the position 10 becomes 12.5 and is
        // cut to 12, while 1280 gives exactly 1600.
        QTest::newRow("125 %") << 120u << QRect(12, 12, 1600, 900);
        QTest::newRow("150 %") << 144u << QRect(15, 15, 1920, 1080);
        QTest::newRow("175 % truncates 17.5") << 168u << QRect(17, 17, 2240, 1260);
        QTest::newRow("200 %") << 192u << QRect(20, 20, 2560, 1440);
    }

    void windowScalesByTheMonitorsDpi()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, physical);
        const WindowRect scaled = scaleLogical(kMainWindowRect, dpi);
        QCOMPARE(QRect(scaled.x, scaled.y, scaled.width, scaled.height), physical);
    }

    void truncationIsTowardZero()
    {
        // A monitor left of the primary one has negative coordinates: -17.5 becomes -17, not -18.
        QCOMPARE(scaleLogical(-10, 168), -17);
        // -10 * 144 / 96 is exactly -15, the case where nothing is cut off.
        QCOMPARE(scaleLogical(-10, 144), -15);
    }

    // The result has three states: 0 is dark, any other number is light, and no value stays no
    // value, so a caller can tell "light" from "unknown".
    void titleBarFollowsTheThemeValue_data()
    {
        QTest::addColumn<std::optional<std::uint32_t>>("value");
        QTest::addColumn<std::optional<bool>>("dark");
        QTest::newRow("dark applications") << std::optional<std::uint32_t>(0) << std::optional<bool>(true);
        QTest::newRow("light applications") << std::optional<std::uint32_t>(1) << std::optional<bool>(false);
        QTest::newRow("any other value is light") << std::optional<std::uint32_t>(2) << std::optional<bool>(false);
        QTest::newRow("missing or not a DWORD") << std::optional<std::uint32_t>() << std::optional<bool>();
    }

    void titleBarFollowsTheThemeValue()
    {
        QFETCH(std::optional<std::uint32_t>, value);
        QFETCH(std::optional<bool>, dark);
        QCOMPARE(isDarkFromValue(value), dark);
    }
};

LARKMEND_TEST_APPLESS_MAIN(HostRulesTest)
#include "tst_host_rules.moc"
