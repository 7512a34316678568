/*
 * Drives a product selection field and its search dialog through mouse clicks and key presses, and
 * checks the texts, ids and signals that come out. Before a test runs, init builds a fresh visible
 * field with the same three products, and cleanup destroys it afterwards. The dialog tests click
 * the field's combo box, look the dialog up among the field's children, and then search, choose or
 * close. The outcome is read back from the field through value, productId and the productChosen
 * signal.
 */
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/product_selector_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::shownListItems;

namespace {

data::Product product(qint64 id, const QString& name, const QString& description, double price, qint64 stock)
{
    data::Product product;
    product.id = id;
    product.companyId = 1;
    product.name = name;
    product.description = description;
    product.price = price;
    product.stock = stock;
    return product;
}

// The rows are picked for the tests below: "laptop" occurs in two descriptions but in no name, the
// Keyboard has stock 0, and 450.5 shows whether prices are filled up to two decimals.
const QList<data::Product> kProducts{
    product(21, "LCD SCREEN 15.6", "Laptop display panel", 4200, 3),
    product(22, "Keyboard", "USB wired", 450.5, 0),
    product(23, "Thermal paste", "For the laptop fan", 120, 12),
};

// Keeps only the text before the first line break of each tile, so "Keyboard\nUSB wired\n..."
// becomes "Keyboard", and joins the names with '|' for comparison with a single string.
QString names(const QStringList& items)
{
    QStringList first;
    for (const QString& item : items)
        first << item.section('\n', 0, 0);
    return first.join('|');
}

} // namespace

class ProductSelectorFieldTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again for every data row, so no selection
    // or open dialog carries over from one row to the next.
    void init()
    {
        m_field = std::make_unique<billing::ProductSelectorField>();
        m_field->setProducts(kProducts);
        m_field->resize(420, 100);
        m_field->show();
        // The clicks and the isVisible check below need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_field.get()));
    }

    void cleanup() { m_field.reset(); }

    void showsTheChosenProductWithItsPrice()
    {
        QCOMPARE(m_field->findChild<QLabel*>("fieldLabel")->text(), QStringLiteral("Select Product / Part"));
        m_field->setProductId(22);
        QCOMPARE(m_field->value(), QStringLiteral("Keyboard (Price: ₹450.50)"));
        // An id the field does not offer shows nothing, and a validator sees no product.
        m_field->setProductId(99);
        QCOMPARE(m_field->value(), QString());
        QVERIFY(!m_field->product());
        m_field->setValidator(ui::notEmpty("Select a product"));
        QVERIFY(!m_field->validate());
        // The owner sets the choice back to none after a line was added.
        m_field->setProductId(21);
        m_field->setProductId(std::nullopt);
        QCOMPARE(m_field->value(), QString());
    }

    void searchFindsByNameOrDescription_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("everything") << ""
                                    << "LCD SCREEN 15.6|Keyboard|Thermal paste";
        QTest::newRow("lower case finds capitals") << "screen"
                                                   << "LCD SCREEN 15.6";
        QTest::newRow("description only") << "laptop"
                                          << "LCD SCREEN 15.6|Thermal paste";
        // "Thermal paste" is followed by "For the laptop fan", so a search over both texts joined
        // by a space would wrongly find this product.
        QTest::newRow("not across name and description") << "paste for"
                                                         << "";
        QTest::newRow("nothing") << "printer"
                                 << "";
    }

    void searchFindsByNameOrDescription()
    {
        QFETCH(QString, query);
        QFETCH(QString, shown);
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        // The dialog can be looked up right after the click, so opening it must not block until it
        // is closed.
        auto* dialog = m_field->findChild<billing::ProductSearchDialog*>();
        QVERIFY(dialog);
        auto* search = dialog->findChild<QLineEdit*>("search");
        QCOMPARE(search->placeholderText(), QStringLiteral("Search product by name or description..."));
        QTest::keyClicks(search, query);
        QCOMPARE(names(shownListItems(dialog->findChild<QListWidget*>("items"))), shown);
        auto* empty = dialog->findChild<QLabel*>("empty");
        // isVisible is true only if the dialog itself is shown too, so this also depends on the
        // dialog being open.
        QCOMPARE(empty->isVisible(), shown.isEmpty());
        QCOMPARE(empty->text(), QStringLiteral("No products found."));
        dialog->reject();
    }

    void aProductOutOfStockCanBeChosen()
    {
        // Starts from another product, so that the later checks for 22 prove a change and not a
        // leftover.
        m_field->setProductId(21);
        QSignalSpy chosen(m_field.get(), &billing::ProductSelectorField::productChosen);
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        auto* dialog = m_field->findChild<billing::ProductSearchDialog*>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Product / Part"));
        auto* list = dialog->findChild<QListWidget*>("items");
        // The chosen product is marked; each tile carries description, price and stock.
        QVERIFY(list->item(0)->font().bold());
        QVERIFY(!list->item(1)->font().bold());
        QCOMPARE(list->item(1)->text(), QStringLiteral("Keyboard\nUSB wired\nSelling Price: ₹450.50 | In Stock: 0"));
        // Item views take mouse events on their viewport, and visualItemRect gives viewport
        // coordinates, so the click must go there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());

        // Polls with the event loop running, as the signal need not have arrived when the click
        // returns.
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toLongLong(), 22);
        QCOMPARE(m_field->productId(), std::optional<qint64>(22));
        QCOMPARE(m_field->value(), QStringLiteral("Keyboard (Price: ₹450.50)"));
        // The dialog must leave the field's children after a choice, or findChild could return an
        // old one the next time.
        QTRY_VERIFY(!m_field->findChild<billing::ProductSearchDialog*>());
    }

    void closingWithoutAChoiceKeepsTheSelection()
    {
        m_field->setProductId(23);
        QSignalSpy chosen(m_field.get(), &billing::ProductSelectorField::productChosen);
        QTest::mouseClick(m_field->findChild<QComboBox*>(), Qt::LeftButton);
        auto* dialog = m_field->findChild<billing::ProductSearchDialog*>();
        dialog->findChild<QToolButton*>("close")->click();
        // Waiting for the dialog to disappear first gives a signal sent during closing the chance
        // to be counted below.
        QTRY_VERIFY(!m_field->findChild<billing::ProductSearchDialog*>());
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(m_field->productId(), std::optional<qint64>(23));
        QCOMPARE(m_field->value(), QStringLiteral("Thermal paste (Price: ₹120.00)"));
    }

private:
    std::unique_ptr<billing::ProductSelectorField> m_field;
};

LARKMEND_TEST_MAIN(ProductSelectorFieldTest)
#include "tst_product_selector_field.moc"
