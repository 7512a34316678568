#include "await.h"
#include "database_fixture.h"
#include "fake_window_manager.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "documents/document_output.h"
#include "documents/pdf_preview.h"
#include "inventory/product_form_dialog.h"
#include "parties/client_form_dialog.h"
#include "parties/client_selector_field.h"
#include "reports/report_page.h"
#include "reports/reports_hub_screen.h"
#include "reports/reports_section.h"
#include "shell/app_root.h"
#include "shell/app_start.h"
#include "shell/company_registration_screen.h"
#include "shell/home_gate.h"
#include "shell/home_shell.h"
#include "shell/login_screen.h"
#include "shell/menu_row.h"
#include "shell/page_area.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/searchable_list_dialog.h"
#include "ui/state_selector_field.h"
#include "ui/text_field.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace larkmend;
using larkmend::test::buttonLabelled;
using larkmend::test::fieldLabelled;
using Face = shell::HomeGate::Face;

namespace {

// Passwords are hashed slowly on purpose.
constexpr int kWalkPatienceMs = 20000;
// More presses than any screen has stops between two controls.
constexpr int kMostTabs = 80;

QWidget* focused()
{
    return QApplication::focusWidget();
}

// What has the focus, for a failure's message.
QString focusName()
{
    const QWidget* widget = focused();
    return widget ? QStringLiteral("%1 \"%2\" in %3")
                        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                             QString::fromLatin1(
                                 widget->parentWidget() ? widget->parentWidget()->metaObject()->className() : "-"))
                  : QStringLiteral("nothing (active window: %1)")
                        .arg(QApplication::activeWindow()
                                 ? QString::fromLatin1(QApplication::activeWindow()->metaObject()->className())
                                 : QStringLiteral("none"));
}

bool hasFocusIn(const QWidget* widget)
{
    return widget && focused() && (focused() == widget || widget->isAncestorOf(focused()));
}

// A key goes to the focused widget, or to the active window while nothing in it has the focus (as after the
// login, whose form is gone): Tab then brings the focus to the window's first control.
// The main window. A window manager gives it the activation back when a dialog over it closes; the offscreen
// platform has none, so the keys do that here.
QPointer<QWidget> mainWindow;

void press(int key, Qt::KeyboardModifiers modifiers = {})
{
    if (!QApplication::activeWindow() && mainWindow)
        QApplication::setActiveWindow(mainWindow);
    QWidget* target = focused() ? focused() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void typeHere(const QString& text)
{
    QVERIFY(focused());
    QTest::keyClicks(focused(), text);
}

// Tab once, and the focus is in the next field of the form.
void tabToField(const QWidget* form, const QString& label)
{
    auto* field = fieldLabelled<ui::FormField>(form, label);
    QVERIFY2(field, qPrintable(label));
    press(Qt::Key_Tab);
    QVERIFY2(hasFocusIn(field), qPrintable(QStringLiteral("%1, focus on %2").arg(label, focusName())));
}

// Tabs on until the focus reaches the widget, as a user walks a screen with the Tab key.
void tabTo(const QWidget* widget)
{
    QVERIFY(widget);
    // A page just opened is shown from the event loop.
    QTRY_VERIFY2(widget->isVisible(), qPrintable(widget->property("text").toString()));
    for (int presses = 0; presses < kMostTabs && !hasFocusIn(widget); ++presses)
        press(Qt::Key_Tab);
    QVERIFY2(hasFocusIn(widget), qPrintable(widget->objectName() + QStringLiteral(", focus on ") + focusName()));
}

// The shown button under `parent` with this text (a screen may hold a hidden twin for its other layout).
QPushButton* shownButton(const QWidget* parent, const QString& text)
{
    QPushButton* found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
        for (QPushButton* button : parent->findChildren<QPushButton*>())
            if (button->isVisible() && QString(button->text()).remove(QLatin1Char('&')) == text)
                found = button;
        return found != nullptr;
    }));
    return found;
}

// The shown row of the sidebar with this text: a group's header, or an entry (which may share its group's text).
shell::MenuRow* menuRow(const QWidget* sidebar, const QString& text, bool header)
{
    for (shell::MenuRow* row : sidebar->findChildren<shell::MenuRow*>())
        if (row->isVisible() && row->text() == text && (row->objectName() == QStringLiteral("groupHeader")) == header)
            return row;
    return nullptr;
}

// Opens the page from the sidebar with the keys: Tab to its group's header and unfold it when the entry is folded
// away, then Tab to the entry and press Space.
void openPage(const QWidget* sidebar, const QString& group, const QString& entry)
{
    if (!menuRow(sidebar, entry, false)) {
        tabTo(menuRow(sidebar, group, true));
        press(Qt::Key_Space);
    }
    tabTo(menuRow(sidebar, entry, false));
    press(Qt::Key_Space);
}

bool showsMessage(const QWidget* window, const QString& text)
{
    for (const ui::MessageBar* bar : window->findChildren<ui::MessageBar*>())
        if (bar->isVisible() && bar->text() == text)
            return true;
    return false;
}

// In the searchable list that opened, types the search and picks with Enter.
void pickWithKeys(const QString& search)
{
    QTRY_VERIFY_WITH_TIMEOUT(test::shownTopLevel<ui::SearchableListDialog>(), 20000);
    QTRY_VERIFY(focused() && focused()->objectName() == QStringLiteral("search"));
    typeHere(search);
    press(Qt::Key_Return);
    QTRY_VERIFY(!test::shownTopLevel<ui::SearchableListDialog>());
}

} // namespace

class KeyboardWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("LARKMEND_VENDOR_SITE", "http://127.0.0.1:9"); }

    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_windows = std::make_unique<test::FakeWindowManager>();
        m_surface = std::make_unique<QWidget>();
        m_surface->resize(1200, 680);
        m_surface->show();
        QApplication::setActiveWindow(m_surface.get());
        QVERIFY(QTest::qWaitForWindowActive(m_surface.get()));
        mainWindow = m_surface.get();
    }

    void cleanup()
    {
        m_surface.reset();
        m_windows.reset();
        m_db.reset();
    }

    // Register, log in, add a client and a product, open every report from the hub, bill the product with a
    // payment, preview the bill and go back: no mouse, every form opening with the focus in its first field.
    void aFirstBillAndTheReportsFromTheKeyboardAlone()
    {
        test::await(shell::startApplication({}, m_surface.get(), [] {}));
        QTRY_VERIFY_WITH_TIMEOUT(shows(Face::Login), kWalkPatienceMs);
        QPointer<shell::CompanyRegistrationScreen> registration =
            gate()->findChild<shell::CompanyRegistrationScreen*>();
        QVERIFY(registration);
        QTRY_VERIFY2(hasFocusIn(fieldLabelled<ui::TextField>(registration, "Company Name")), qPrintable(focusName()));
        typeHere("Asha Repairs");
        tabToField(registration, "Country");
        tabToField(registration, "Owner's Email");
        typeHere("asha@example.in");
        tabToField(registration, "Owner's Mobile");
        typeHere("9876543210");
        tabToField(registration, "Admin Username");
        typeHere("owner");
        tabToField(registration, "Admin Password");
        typeHere("secret pw");
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!registration, kWalkPatienceMs);

        // The registration restarts the application: the login is looked up anew until it has settled.
        const auto companyField = [this]() -> ui::DropDownField* {
            const auto* screen = gate() ? gate()->findChild<shell::LoginScreen*>() : nullptr;
            return screen ? fieldLabelled<ui::DropDownField>(screen, "Select Company") : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(companyField() && companyField()->currentText() == QStringLiteral("Asha Repairs"),
                                 kWalkPatienceMs);
        QTRY_VERIFY2(hasFocusIn(companyField()), qPrintable(focusName()));
        const QPointer<shell::LoginScreen> login = gate()->findChild<shell::LoginScreen*>();
        tabToField(login, "Username");
        typeHere("owner");
        press(Qt::Key_Return); // moves on
        QVERIFY(hasFocusIn(fieldLabelled<ui::TextField>(login, "Password")));
        typeHere("secret pw");
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shows(Face::Shell), kWalkPatienceMs);
        shell::HomeShell* home = gate()->findChild<shell::HomeShell*>();
        const QWidget* sidebar = nullptr;
        QTRY_VERIFY((sidebar = test::visibleChild<QWidget>(home, "sidebar")));
        QCOMPARE(m_windows->options.title, QStringLiteral("Dashboard - Asha Repairs - Larkmend"));

        // A client: Enter moves from field to field, the state is picked with the keys, Enter in the opening
        // balance saves.
        openPage(sidebar, "Operations", "Clients");
        QCOMPARE(m_windows->options.title, QStringLiteral("Clients - Asha Repairs - Larkmend"));
        tabTo(shownButton(home->pageArea()->page(), "Add Client"));
        press(Qt::Key_Space);
        QPointer<jobs::ClientFormDialog> clientForm = test::openedDialog<jobs::ClientFormDialog>();
        QVERIFY(clientForm);
        QTRY_VERIFY(hasFocusIn(fieldLabelled<ui::TextField>(clientForm, "Client Name *")));
        typeHere("Ravi Kumar");
        press(Qt::Key_Return);
        QVERIFY(hasFocusIn(fieldLabelled<ui::TextField>(clientForm, "Mobile Number *")));
        typeHere("9000012345");
        press(Qt::Key_Return);
        QVERIFY(hasFocusIn(fieldLabelled<ui::TextField>(clientForm, "Email Address")));
        press(Qt::Key_Return);
        QVERIFY(hasFocusIn(fieldLabelled<ui::FormField>(clientForm, "Address")));
        press(Qt::Key_Return);
        auto* state = clientForm->findChild<ui::StateSelectorField*>();
        QTRY_VERIFY(hasFocusIn(state));
        press(Qt::Key_Space);
        pickWithKeys("karna");
        QTRY_COMPARE(state->value(), QStringLiteral("Karnataka"));
        QTRY_VERIFY(hasFocusIn(state));
        press(Qt::Key_Return);
        QVERIFY(hasFocusIn(fieldLabelled<ui::TextField>(clientForm, "GSTIN")));
        press(Qt::Key_Return);
        QVERIFY(hasFocusIn(fieldLabelled<ui::FormField>(clientForm, "Date of Birth")));
        press(Qt::Key_Return);
        QVERIFY(hasFocusIn(fieldLabelled<ui::TextField>(clientForm, "Opening Balance")));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(showsMessage(m_surface.get(), "Client 'Ravi Kumar' added successfully."),
                                 kWalkPatienceMs);
        QTRY_VERIFY(!clientForm || !clientForm->isVisible());

        // A product: its form opens in the name, Tab walks its fields, Enter saves.
        openPage(sidebar, "Operations", "Inventory");
        tabTo(shownButton(home->pageArea()->page(), "Add Product"));
        press(Qt::Key_Space);
        auto* productForm = test::openedDialog<inventory::ProductFormDialog>();
        QVERIFY(productForm);
        QTRY_VERIFY(hasFocusIn(fieldLabelled<ui::TextField>(productForm, "Product Name")));
        typeHere("Router");
        tabToField(productForm, "Description (optional)");
        tabToField(productForm, "Selling Price (₹)");
        typeHere("1000");
        tabToField(productForm, "Min Qty Alert");
        tabToField(productForm, "Opening Stock");
        press(Qt::Key_A, Qt::ControlModifier);
        typeHere("5");
        tabToField(productForm, "HSN Code *");
        typeHere("8517");
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(showsMessage(m_surface.get(), "Product 'Router' added"), kWalkPatienceMs);

        // The reports: Tab reaches every card of the hub, Enter opens its report beside the sidebar and Escape
        // returns to the hub.
        openPage(sidebar, "Reports", "Reports");
        QPointer<reports::ReportsSection> section;
        QTRY_VERIFY((section = qobject_cast<reports::ReportsSection*>(home->pageArea()->page())));
        QWidget* hub = section->navigator().currentPage();
        const QList<reports::ReportHubCardButton*> cards = hub->findChildren<reports::ReportHubCardButton*>();
        QCOMPARE(cards.size(), 14);
        for (reports::ReportHubCardButton* card : cards) {
            tabTo(card);
            press(Qt::Key_Return);
            QTRY_COMPARE(section->navigator().depth(), 2);
            auto* page = qobject_cast<reports::ReportPage*>(section->navigator().currentPage());
            QVERIFY2(page, qPrintable(card->text()));
            QTRY_VERIFY2(!page->isLoading(), qPrintable(card->text()));
            press(Qt::Key_Escape);
            QTRY_COMPARE(section->navigator().depth(), 1);
            QCOMPARE(section->navigator().currentPage(), hub);
        }

        // The bill: the client and the product from their pickers, 400 paid, generated with the keys.
        openPage(sidebar, "Operations", "Billing");
        ui::Navigator& navigator = shell::AppRoot::instance()->navigator();
        tabTo(shownButton(home->pageArea()->page(), "Create New Bill"));
        press(Qt::Key_Space);
        QPointer<billing::BillEditorScreen> editor;
        QTRY_VERIFY((editor = qobject_cast<billing::BillEditorScreen*>(navigator.currentPage())));
        // The number shows first; the client field takes the focus once the lists are in.
        QTRY_VERIFY_WITH_TIMEOUT(editor->state().isStarted(), kWalkPatienceMs);
        QVERIFY(!editor->state().invoiceNumberText().isEmpty());
        auto* client = editor->findChild<ui::ClientSelectorField*>();
        QTRY_VERIFY(hasFocusIn(client));
        press(Qt::Key_Space);
        pickWithKeys("ravi");
        auto* product = editor->findChild<QLineEdit*>("entryProduct");
        QTRY_VERIFY(hasFocusIn(product));
        press(Qt::Key_Return);
        pickWithKeys("rou");
        QTRY_COMPARE(editor->state().lines().size(), 1);
        tabTo(test::visibleChild<QLineEdit>(editor, "paidAmount"));
        press(Qt::Key_A, Qt::ControlModifier);
        typeHere("400");
        const QString number = editor->state().invoiceNumberText();
        tabTo(buttonLabelled(editor, "GENERATE BILL"));
        press(Qt::Key_Space);
        auto* output = test::openedDialog<billing::DocumentOutputDialog>(nullptr, kWalkPatienceMs);
        QVERIFY(output);
        QVERIFY(showsMessage(m_surface.get(), "Invoice " + number + " generated successfully!"));

        // Previewed, then Escape leaves the preview and Alt+Left the editor, as their back arrows do.
        QTRY_VERIFY(hasFocusIn(output));
        tabTo(buttonLabelled(output, "Preview / Print"));
        press(Qt::Key_Space);
        QPointer<billing::PdfPreviewScreen> preview;
        QTRY_VERIFY_WITH_TIMEOUT((preview = qobject_cast<billing::PdfPreviewScreen*>(navigator.currentPage())),
                                 kWalkPatienceMs);
        QTRY_VERIFY(preview->findChild<QPdfDocument*>()->pageCount() > 0);
        QVERIFY(preview->findChild<QPdfDocument*>()->getAllText(0).text().contains(number));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!preview);
        QTRY_COMPARE(navigator.currentPage(), editor.data());
        press(Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!editor);
        auto* table = home->pageArea()->page()->findChild<QTableView*>("invoicesTable");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 2).data().toString(), number);

        // Back in the list, Tab walks on past the bill's row buttons to the page's controls and the sidebar.
        tabTo(shownButton(home->pageArea()->page(), "Create New Bill"));
        openPage(sidebar, "Operations", "Clients");
        QCOMPARE(m_windows->options.title, QStringLiteral("Clients - Asha Repairs - Larkmend"));
    }

private:
    shell::HomeGate* gate() const
    {
        shell::AppRoot* root = shell::AppRoot::instance();
        return root ? root->navigator().findChild<shell::HomeGate*>() : nullptr;
    }

    bool shows(Face face) const { return gate() && gate()->face() == face; }

    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::FakeWindowManager> m_windows;
    std::unique_ptr<QWidget> m_surface;
};

LARKMEND_TEST_MAIN(KeyboardWalkTest)
#include "tst_keyboard_walk.moc"
