/*
 * Checks that a width counts as narrow only while it is below its break point, with one row on
 * each side of each limit.
 */
#include "test_registry.h"

#include "ui/break_point.h"

#include <QtTest>

using namespace larkmend;

Q_DECLARE_METATYPE(larkmend::ui::BreakPoint)

class BreakPointTest : public QObject {
    Q_OBJECT

private slots:
    void aWidthBelowTheBreakPointIsNarrow_data()
    {
        QTest::addColumn<ui::BreakPoint>("breakPoint");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // 767 is narrow and 768 is not, so the limit itself belongs to the wide layout. The same
        // holds for 599 and 600.
        QTest::newRow("shell 767") << ui::BreakPoint::Sidebar << 767 << true;
        QTest::newRow("shell 768") << ui::BreakPoint::Sidebar << 768 << false;
        QTest::newRow("brand panel 599") << ui::BreakPoint::BrandPanel << 599 << true;
        QTest::newRow("brand panel 600") << ui::BreakPoint::BrandPanel << 600 << false;
    }

    void aWidthBelowTheBreakPointIsNarrow()
    {
        QFETCH(ui::BreakPoint, breakPoint);
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QCOMPARE(ui::isNarrow(width, breakPoint), narrow);
    }
};

LARKMEND_TEST_GUILESS_MAIN(BreakPointTest)
#include "tst_break_point.moc"
