/*
 * Runs the two forms of the line item dialog, adding an item and editing one, from opening to the
 * texts they hand back. askLineItemTexts() returns a task that stays pending while the dialog is
 * open, so a test starts it, waits for the dialog to show, fills the fields, presses a button and
 * only then awaits the result. Confirming gives the texts as they stand in the fields, and
 * cancelling gives no value.
 */
#include "await.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "ui/line_item_dialog.h"
#include "ui/text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class LineItemDialogTest : public QObject {
    Q_OBJECT

private slots:
    // "Add" closes the add-item dialog only with a product and both a quantity and a price; what the fields hold
    // is handed back as typed.
    void addNeedsAProductAQuantityAndAPrice_data()
    {
        // Only presence is checked, not meaning: "two" and "abc" are accepted, and so is a single
        // space, since nothing is trimmed. Reading the texts as numbers is left to the caller.
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("closes");
        QTest::newRow("all there") << true << "2"
                                   << "15.5" << true;
        QTest::newRow("texts that are not numbers") << true << "two"
                                                    << "abc" << true;
        QTest::newRow("spaces count as text") << true << " "
                                              << " " << true;
        QTest::newRow("no product") << false << "2"
                                    << "15.5" << false;
        QTest::newRow("no quantity") << true << ""
                                     << "15.5" << false;
        QTest::newRow("no price") << true << "2"
                                  << "" << false;
    }

    void addNeedsAProductAQuantityAndAPrice()
    {
        QFETCH(bool, product);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(bool, closes);
        QWidget screen;
        screen.show();
        auto* chooser = new QLabel(QStringLiteral("Select Product / Part"));
        // The dialog does not look into the chooser. It learns whether a product is chosen by
        // calling the function passed here, which answers with the value of the row.
        auto* dialog = new ui::LineItemDialog(
            QStringLiteral("Add Item to Bill"), chooser, [product] { return product; }, &screen);
        // The chooser was made without a parent, and the dialog has taken it over as its child.
        QCOMPARE(chooser->parent(), dialog);
        // Quantity starts at 1, while the price is filled in from outside through setPriceText().
        QCOMPARE(test::fieldLabelled<ui::TextField>(dialog, "Quantity")->text(), QStringLiteral("1"));
        dialog->setPriceText(QStringLiteral("99.00"));
        QCOMPARE(test::fieldLabelled<ui::TextField>(dialog, "Price (₹)")->text(), QStringLiteral("99.00"));

        // The task is kept in a variable and not awaited yet, as it finishes only after a button
        // has been pressed.
        auto asking = ui::askLineItemTexts(dialog);
        QTRY_VERIFY(dialog->isVisible());
        test::fieldLabelled<ui::TextField>(dialog, "Quantity")->setText(quantity);
        test::fieldLabelled<ui::TextField>(dialog, "Price (₹)")->setText(price);
        // The serial is optional and so takes no part in the check. Its spaces show that it comes
        // back untrimmed.
        test::fieldLabelled<ui::TextField>(dialog, "Serial No (optional)")->setText(QStringLiteral(" SN-1 "));
        test::buttonLabelled(dialog, QStringLiteral("Add"))->click();
        // A refused "Add" leaves the dialog open with a message and the task still pending.
        // Cancelling ends it, so that it can be awaited and gives no value.
        if (!closes) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(test::lastMessage(dialog),
                     QStringLiteral("red: Please select a product and enter quantity & price"));
            test::buttonLabelled(dialog, QStringLiteral("Cancel"))->click();
            QCOMPARE(await(std::move(asking)), std::nullopt);
            return;
        }
        const std::optional<ui::LineItemTexts> texts = await(std::move(asking));
        QVERIFY(texts);
        QCOMPARE(texts->quantity, quantity);
        QCOMPARE(texts->price, price);
        QCOMPARE(texts->serial, QStringLiteral(" SN-1 "));
    }

    // The edit-line dialog shows the line's serial, quantity and price in that order, and "Save" hands back what
    // the fields hold; cancelled, it hands back nothing.
    void editShowsTheLineAndHandsBackItsFields()
    {
        QWidget screen;
        screen.show();
        // The three texts are serial, quantity and price, in the order in which the fields stand
        // from top to bottom.
        auto* dialog = new ui::LineItemDialog(QStringLiteral("Router"), {"SN-4", "3", "1500.0"}, &screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Router"));
        auto asking = ui::askLineItemTexts(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // Collects the vertical positions of the fields, which must grow from one label to the
        // next.
        QList<int> tops;
        for (const char* label : {"Serial No / SKU", "Quantity", "Unit Price"}) {
            auto* field = test::fieldLabelled<ui::TextField>(dialog, label);
            // Names the label in the failure text, as the loop would otherwise not tell which
            // field was not found.
            QVERIFY2(field, label);
            tops.append(field->y());
        }
        QVERIFY(tops.at(0) < tops.at(1) && tops.at(1) < tops.at(2));
        test::fieldLabelled<ui::TextField>(dialog, "Quantity")->setText(QStringLiteral("5"));
        test::buttonLabelled(dialog, QStringLiteral("Save"))->click();
        const std::optional<ui::LineItemTexts> texts = await(std::move(asking));
        QVERIFY(texts);
        // Only the quantity was edited, so the other two come back just as they were given.
        // "1500.0" keeps its form because it is handled as text throughout.
        QCOMPARE(texts->serial, QStringLiteral("SN-4"));
        QCOMPARE(texts->quantity, QStringLiteral("5"));
        QCOMPARE(texts->price, QStringLiteral("1500.0"));

        // A second dialog is needed because the first task has ended with "Save".
        auto* cancelled = new ui::LineItemDialog(QStringLiteral("Router"), {"SN-4", "3", "1500.0"}, &screen);
        auto again = ui::askLineItemTexts(cancelled);
        QTRY_VERIFY(cancelled->isVisible());
        test::buttonLabelled(cancelled, QStringLiteral("Cancel"))->click();
        QCOMPARE(await(std::move(again)), std::nullopt);
    }
};

LARKMEND_TEST_MAIN(LineItemDialogTest)
#include "tst_line_item_dialog.moc"
