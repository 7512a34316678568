/*
 * Checks a title bar's way back and its alignment by running it inside live navigators. Two of the
 * tests push a page that carries a bar, leave it by mouse or by key, and then read the navigator's
 * depth and wait for the page to be deleted. The third pushes the bar itself as the page and
 * measures where its arrow and title land. In all of them the navigator is shown before input is
 * sent or positions are read.
 */
#include "test_registry.h"

#include "ui/navigator.h"
#include "ui/title_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace larkmend;

class TitleBarTest : public QObject {
    Q_OBJECT

private slots:
    // A section with a navigator of its own sits inside the application's: back leaves the section's page only.
    void backPopsTheNearestNavigator()
    {
        ui::Navigator outer;
        outer.push(new QWidget);
        auto* inner = new ui::Navigator;
        outer.push(inner);
        inner->push(new QWidget);
        // QPointer turns null when the widget is deleted, so the test can watch the page go
        // without owning it.
        const QPointer<QWidget> page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new ui::TitleBar(QStringLiteral("Report"), page));
        inner->push(page);
        outer.show();

        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("back")), Qt::LeftButton);
        // Both navigators stood at depth 2 before the click, so a back that reached the outer one
        // would show as 2 and 1 here instead of 1 and 2.
        QCOMPARE(inner->depth(), 1);
        QCOMPARE(outer.depth(), 2);
        // The deletion may come only once the event loop runs, so this retries rather than
        // checking once.
        QTRY_VERIFY(page.isNull());
    }

    // Escape and Alt+Left leave the shown page as its back arrow does.
    void theKeysLeaveThePage_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier);
    }

    void theKeysLeaveThePage()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ui::Navigator navigator;
        navigator.push(new QWidget);
        const QPointer<QWidget> page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new ui::TitleBar(QStringLiteral("Preview"), page));
        auto* field = new QLineEdit(page);
        layout->addWidget(field);
        navigator.push(page);
        navigator.show();
        QApplication::setActiveWindow(&navigator);
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        // The key goes to a line edit inside the page, not to the bar, so it must work while a
        // child that takes keys itself has the focus.
        field->setFocus();

        QTest::keyClick(field, Qt::Key(key), modifiers);
        QCOMPARE(navigator.depth(), 1);
        QTRY_VERIFY(page.isNull());
    }

    // A bar set in line with its page's body starts its title there when it has nothing to go back to, and its
    // arrow there (the title after it) when it has.
    void theLeadingInsetLinesTheBarUpWithTheBody_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("first page") << false;
        QTest::newRow("pushed page") << true;
    }

    void theLeadingInsetLinesTheBarUpWithTheBody()
    {
        QFETCH(bool, pushed);
        ui::Navigator navigator;
        // A widget already in the navigator puts the bar at depth 2, which gives it something to
        // go back to.
        if (pushed)
            navigator.push(new QWidget);
        auto* bar = new ui::TitleBar(QStringLiteral("Daybook"));
        bar->setLeadingInset(24);
        navigator.push(bar);
        navigator.resize(800, 600);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        const auto* back = bar->findChild<QToolButton*>(QStringLiteral("back"));
        const int titleLeft = bar->findChild<QLabel*>(QStringLiteral("title"))->x();
        QCOMPARE(back->isVisible(), pushed);
        if (pushed) {
            // The button starts left of the inset while its middle lies right of it: the button's
            // own padding hangs out, so that the icon rather than the frame can line up at 24.
            QVERIFY2(back->x() < 24 && back->x() + back->width() / 2 > 24, qPrintable(QString::number(back->x())));
            QVERIFY(titleLeft > 24 + back->iconSize().width());
        } else {
            QCOMPARE(titleLeft, 24);
        }
    }
};

LARKMEND_TEST_MAIN(TitleBarTest)
#include "tst_title_bar.moc"
