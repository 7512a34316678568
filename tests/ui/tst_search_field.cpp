/*
 * Types into a search field with simulated keys and counts its searchChanged signals. Typed edits
 * are reported after a pause, while setText stays silent. The spy is attached before the first
 * edit, so each count starts at zero.
 */
#include "test_registry.h"

#include "ui/search_field.h"

#include <QSignalSpy>
#include <QtTest>

using namespace larkmend;
using namespace std::chrono_literals;

class SearchFieldTest : public QObject {
    Q_OBJECT

private slots:
    void quickTypingSearchesOnceWhenTheUserStops()
    {
        ui::SearchField field(QStringLiteral("Search..."));
        field.show();
        QSignalSpy searches(&field, &ui::SearchField::searchChanged);

        QTest::keyClicks(&field, QStringLiteral("ram "));
        QCOMPARE(searches.count(), 0);
        // Both pauses must stay shorter than the field's default delay, or "ram " would be
        // searched before the "k" arrives.
        QTest::qWait(100);
        QTest::keyClick(&field, Qt::Key_K);
        QTest::qWait(100);
        QCOMPARE(searches.count(), 0);

        QVERIFY(searches.wait(1000));
        // Keeps waiting after the first signal so that a late second search would be counted.
        QTest::qWait(400);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.first().first().toString(), QStringLiteral("ram k"));
    }

    void clearingSearchesAndRestoringTheTextDoesNot()
    {
        ui::SearchField field(QStringLiteral("Search..."), nullptr, 10ms);
        field.show();
        QSignalSpy searches(&field, &ui::SearchField::searchChanged);

        field.setText(QStringLiteral("restored"));
        QTest::qWait(100);
        QCOMPARE(searches.count(), 0);

        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_Delete);
        QVERIFY(searches.wait(1000));
        QCOMPARE(searches.first().first().toString(), QString());
    }
};

LARKMEND_TEST_MAIN(SearchFieldTest)
#include "tst_search_field.moc"
