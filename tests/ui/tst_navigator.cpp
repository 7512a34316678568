#include "test_registry.h"

#include "ui/navigator.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace larkmend;
using namespace std::chrono_literals;

class NavigatorTest : public QObject {
    Q_OBJECT

private slots:
    void pushAndPopShowTheTopPageAndDeleteThePoppedOne()
    {
        ui::Navigator navigator;
        auto* first = new QWidget;
        const QPointer<QWidget> second = new QWidget;
        navigator.push(first);
        navigator.push(second);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage(), second.data());

        QVERIFY(navigator.pop());
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), first);
        QTRY_VERIFY(second.isNull());

        QVERIFY(!navigator.pop());
        QCOMPARE(navigator.currentPage(), first);
    }

    // The page comes in as a picture over the page before, which goes; once the fade is over the page itself
    // is what is shown.
    void replaceFadesTheNewPageInAndDeletesTheOldOne()
    {
        ui::Navigator navigator;
        navigator.resize(320, 240);
        navigator.show();
        const QPointer<QWidget> splash = new QWidget;
        navigator.push(splash);
        auto* home = new QWidget;
        navigator.replace(home, 50ms);

        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), home);
        const QPointer<QWidget> cover = navigator.findChild<QWidget*>("fadeCover");
        QVERIFY(cover && cover->isVisible());
        QCOMPARE(cover->geometry(), QRect(home->mapTo(&navigator, QPoint(0, 0)), home->size()));
        QCOMPARE(home->size(), navigator.size());
        QTRY_VERIFY(splash.isNull());
        QTRY_VERIFY(cover.isNull());
    }

    // Off screen there is nothing to fade.
    void aHiddenNavigatorSwapsPagesAtOnce()
    {
        ui::Navigator navigator;
        navigator.push(new QWidget);
        navigator.replace(new QWidget, 10s);
        QVERIFY(!navigator.findChild<QWidget*>("fadeCover"));
    }

    // A wide list under a narrow editor must not keep the window from narrowing to the editor's narrow layout.
    void onlyTheTopPageSizesTheNavigator()
    {
        const auto pageAtLeast = [](int width) {
            auto* page = new QWidget;
            auto* content = new QWidget(page);
            content->setMinimumWidth(width);
            (new QVBoxLayout(page))->addWidget(content);
            return page;
        };
        // The layouts settle in the event loop, as they do on screen.
        ui::Navigator navigator;
        navigator.show();
        QWidget* list = pageAtLeast(1000);
        navigator.push(list);
        const QSizePolicy listPolicy = list->sizePolicy();
        QTRY_VERIFY(navigator.minimumSizeHint().width() >= 1000);

        navigator.push(pageAtLeast(400));
        QTRY_VERIFY(navigator.minimumSizeHint().width() < 1000);
        navigator.replace(pageAtLeast(500));
        QTRY_VERIFY(navigator.minimumSizeHint().width() < 1000);

        QVERIFY(navigator.pop());
        QTRY_VERIFY(navigator.minimumSizeHint().width() >= 1000);
        QCOMPARE(list->sizePolicy(), listPolicy);
    }

    // A transition or a new size during a fade ends it: the pictures are of a page no longer on top, or of the
    // old size, and the page on top is shown as it is.
    void aTransitionOrAResizeDuringAFadeShowsThePageItself()
    {
        ui::Navigator navigator;
        navigator.show();
        navigator.push(new QWidget);
        auto* fading = new QWidget;
        navigator.replace(fading, 10s);
        QVERIFY(navigator.findChild<QWidget*>("fadeCover"));
        navigator.push(new QWidget);
        QVERIFY(navigator.pop());
        QCOMPARE(navigator.currentPage(), fading);
        QTRY_VERIFY(!navigator.findChild<QWidget*>("fadeCover"));

        const QPointer<QWidget> replaced = new QWidget;
        navigator.push(replaced, 10s);
        navigator.replace(new QWidget, 10s);
        QTRY_VERIFY(replaced.isNull());
        QCOMPARE(navigator.depth(), 2);

        QVERIFY(navigator.findChild<QWidget*>("fadeCover"));
        navigator.resize(navigator.size() + QSize(40, 40));
        QTRY_VERIFY(!navigator.findChild<QWidget*>("fadeCover"));
    }

    // The splash replaces itself from its own code; the page must outlive that call.
    void aPageMayReplaceItselfFromItsOwnHandler()
    {
        ui::Navigator navigator;
        navigator.show();
        const QPointer<QPushButton> page = new QPushButton(QStringLiteral("Go"));
        auto* next = new QWidget;
        connect(page, &QPushButton::clicked, &navigator, [&navigator, next] { navigator.replace(next, 20ms); });
        navigator.push(page);
        QTest::mouseClick(page, Qt::LeftButton);
        QCOMPARE(navigator.currentPage(), next);
        QTRY_VERIFY(page.isNull());
    }

    void appNavigatorIsNullOnceItsNavigatorIsGone()
    {
        auto navigator = std::make_unique<ui::Navigator>();
        ui::setAppNavigator(navigator.get());
        QCOMPARE(ui::appNavigator().data(), navigator.get());
        navigator.reset();
        QVERIFY(ui::appNavigator().isNull());
    }
};

LARKMEND_TEST_MAIN(NavigatorTest)
#include "tst_navigator.moc"
