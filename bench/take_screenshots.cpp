// Takes a picture of every page that has a screen, on a shop database in a folder (generate_shop's output):
//
//     take_screenshots --shop /tmp/shop --out screenshots --prefix large
//
// Logs in to the generated shop's larger company as its owner and shows each page in the navigation shell at the
// size the program opens in (1200 x 680) and narrow (700 x 680), then each tab of a page, each of its drop-downs
// opened, the dialog behind its "Add ..." button, every report the reports hub opens (wide and narrow, with the
// tabs a narrow report turns into, the serial search with a text that finds units), the first client's ledger, the
// first payment's breakup, the dashboard's date-range dialog and its calendar, the date picker, a message bar over the
// bill list, the bill editor with a job and a few lines and its pickers opened with a search typed, the sync settings
// page in each of its modes with the Wi-Fi QR dialog and a host's multi-PC card, the cloud sync page without and with a
// cloud app, the Terms page while it loads and the splash handing over to the login. Pictures are written as
// <out>/<prefix>-<page>-<what>.png. The shop is left encrypted.
//
//     take_screenshots --shop /tmp/damaged --out screenshots --prefix damaged --error-page
//
// shows the page the program shows when its database cannot be opened, wide and narrow, before and after Retry.

#include "large_shop_generator.h"

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "data/app_database.h"
#include "platform/clock.h"
#include "platform/network_info.h"
#include "reports/report_page.h"
#include "reports/report_split_view.h"
#include "reports/reports_hub_screen.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/home_gate.h"
#include "shell/home_shell.h"
#include "shell/login_screen.h"
#include "shell/page_area.h"
#include "shell/page_registry.h"
#include "shell/splash_screen.h"
#include "shell/web_page_screen.h"
#include "sync/cloud_app.h"
#include "sync/cloud_sync_screen.h"
#include "sync/sync_settings_screen.h"
#include "ui/date_picker.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/qr_code_view.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace larkmend;

namespace {

const QString kCompany = QStringLiteral("Sharma Computer Care");
// The size the program opens in, and the narrow width below the sidebar's break.
constexpr int kWideWidth = 1200;
constexpr int kNarrowWidth = 700;
constexpr int kHeight = 680;

// Lets the page's loads finish and its frames settle.
void settle(int milliseconds = 1500)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Makes the window that wide. A window is never narrower than its content's minimum, which shrinks only as the
// pages take their narrow layouts, so the width is asked for again while that brings it closer.
void resizeWindow(ui::Navigator& window, int width)
{
    for (int last = -1; window.width() != width && window.width() != last;) {
        last = window.width();
        window.resize(width, kHeight);
        settle(300);
    }
    settle();
}

// Waits (15 s at most) while a list of the page shows its loading circle, so that the picture shows its rows.
void awaitLists(const QWidget* page)
{
    const auto loading = [page] {
        const QList<QWidget*> circles = page->findChildren<QWidget*>(QStringLiteral("listLoading"));
        return std::any_of(circles.cbegin(), circles.cend(), [](const QWidget* each) { return each->isVisible(); });
    };
    QElapsedTimer timer;
    timer.start();
    while (loading() && timer.elapsed() < 15000)
        settle(100);
}

class Photographer {
public:
    Photographer(QString out, QString prefix)
        : m_out(std::move(out))
        , m_prefix(std::move(prefix))
    {
    }

    void take(QWidget* widget, const QString& page, const QString& what) { save(widget->grab(), page, what); }

    // The screen under the window, so that pop-ups (an opened drop-down) and dialogs over it are in the picture.
    void takeScreen(QWidget* window, const QString& page, const QString& what)
    {
        const QRect area = window->frameGeometry().united(window->geometry());
        save(window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()), page, what);
    }

private:
    void save(const QPixmap& picture, const QString& page, const QString& what)
    {
        const QString path = QDir(m_out).filePath(QStringLiteral("%1-%2-%3.png").arg(m_prefix, page, what));
        if (picture.save(path))
            std::printf("%s\n", qPrintable(path));
        else
            std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
    }

    QString m_out;
    QString m_prefix;
};

QWidget* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QAbstractButton* shownButton(QWidget* page, const std::function<bool(QAbstractButton*)>& matches)
{
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && matches(button))
            return button;
    }
    return nullptr;
}

// Opens what the button opens, takes its picture and closes it again.
void takeOpened(Photographer& photographer, ui::Navigator& window, QAbstractButton* button, const QString& page,
                const QString& what)
{
    const int depth = window.depth();
    const int width = window.width();
    button->click();
    settle();
    if (QWidget* dialog = shownDialog()) {
        photographer.take(dialog, page, what);
        qobject_cast<QDialog*>(dialog)->reject();
    } else {
        // A pushed page may widen the window before it takes its narrow layout: the width is asked for again.
        resizeWindow(window, width);
        photographer.take(&window, page, what);
        // A pushed editor with tabs: each further tab too.
        if (auto* tabs = window.currentPage()->findChild<QTabWidget*>()) {
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                settle();
                photographer.take(&window, page, what + QStringLiteral("-tab%1").arg(tab + 1));
            }
        }
        while (window.depth() > depth)
            window.pop();
    }
    settle(300);
}

// Opens the editor the button pushes and takes it wide and narrow.
void takeEditor(Photographer& photographer, ui::Navigator& window, QAbstractButton* button, const QString& page)
{
    const int depth = window.depth();
    button->click();
    settle();
    photographer.take(&window, page, QStringLiteral("editor-wide"));
    window.resize(kNarrowWidth, kHeight);
    settle(300);
    photographer.take(&window, page, QStringLiteral("editor-narrow"));
    window.resize(kWideWidth, kHeight);
    while (window.depth() > depth)
        window.pop();
    settle(300);
}

// Each shown drop-down of the page opened in turn, over the page.
void takeDropDowns(Photographer& photographer, ui::Navigator& window, QWidget* page, const QString& name)
{
    int opened = 0;
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (!box->isVisible() || !box->isEnabled() || box->count() == 0)
            continue;
        box->showPopup();
        settle(500);
        photographer.takeScreen(&window, name, QStringLiteral("dropdown%1").arg(++opened));
        // A picker's box opens its dialog rather than a list.
        if (auto* dialog = qobject_cast<QDialog*>(shownDialog()))
            dialog->reject();
        else
            box->hidePopup();
        settle(200);
    }
}

// The range dialog with the calendar of its first date dropped down (a press on the field's arrow).
void takeRangeCalendar(Photographer& photographer, ui::Navigator& window, QAbstractButton* chip, const QString& page)
{
    chip->click();
    settle();
    auto* dialog = qobject_cast<QDialog*>(shownDialog());
    if (!dialog)
        return;
    if (auto* start = dialog->findChild<QDateEdit*>(QStringLiteral("rangeStart"))) {
        const QPointF arrow(start->width() - 16, start->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, arrow, start->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(start, &press);
        settle(500);
        photographer.takeScreen(&window, page, QStringLiteral("range-calendar"));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    dialog->reject();
    settle(300);
}

// The application's date picker, as the bill editor's date opens it.
void takeDatePicker(Photographer& photographer, ui::Navigator& window)
{
    ui::pickDate(&window, QDate::currentDate(), QDate(2000, 1, 1), QDate(2100, 1, 1)); // closed below
    settle();
    if (auto* dialog = qobject_cast<QDialog*>(shownDialog())) {
        photographer.takeScreen(&window, QStringLiteral("date_picker"), QStringLiteral("open"));
        dialog->reject();
    }
    settle(300);
}

// Opens the picker behind a picker box, types the search and takes it over the window.
void takePicker(Photographer& photographer, ui::Navigator& window, QComboBox* box, const QString& search,
                const QString& page, const QString& what)
{
    if (!box)
        return;
    box->showPopup();
    settle();
    if (auto* dialog = qobject_cast<QDialog*>(shownDialog())) {
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("search")))
            field->setText(search);
        settle(500);
        photographer.takeScreen(&window, page, what);
        dialog->reject();
    }
    settle(300);
}

// "Profit & Loss" -> "profit-loss".
QString fileNamePart(const QString& title)
{
    QString part;
    for (const QChar letter : title.toLower())
        if (letter.isLetterOrNumber())
            part += letter;
        else if (!part.isEmpty() && !part.endsWith(QLatin1Char('-')))
            part += QLatin1Char('-');
    return part.endsWith(QLatin1Char('-')) ? part.chopped(1) : part;
}

// Waits (15 s at most) while the report loads, so that the picture shows its figures.
void awaitReport(const reports::ReportPage* report)
{
    QElapsedTimer timer;
    timer.start();
    while (report->isLoading() && timer.elapsed() < 15000)
        settle(100);
    settle();
}

// Each card of the reports hub opened in turn: its report wide, then narrow with each further tab of a report that
// turns into tabs there. The reports open on the last day of the shop's trade, so that their periods hold rows; the
// serial search is given a text that finds units first.
void photographReports(Photographer& photographer, ui::Navigator& window, QWidget* section)
{
    auto* reportsNavigator = section->findChild<ui::Navigator*>(QStringLiteral("reportsNavigator"));
    if (!reportsNavigator)
        return;
    platform::Clock::setForTests([] { return QDateTime(bench::lastDayOfTrade(), QTime(18, 0)); });
    const QList<reports::ReportHubCardButton*> cards =
        reportsNavigator->currentPage()->findChildren<reports::ReportHubCardButton*>();
    for (reports::ReportHubCardButton* card : cards) {
        if (!card->isEnabled())
            continue;
        const QString page = QStringLiteral("reports-") + fileNamePart(card->text());
        card->click();
        settle(300);
        auto* report = qobject_cast<reports::ReportPage*>(reportsNavigator->currentPage());
        if (!report)
            continue;
        if (auto* field = report->findChild<QLineEdit*>(QStringLiteral("serialField"))) {
            field->setText(QStringLiteral("123"));
            if (auto* track = report->findChild<QPushButton*>(QStringLiteral("trackLifecycle")))
                track->click();
        }
        awaitReport(report);
        photographer.take(&window, page, QStringLiteral("wide"));
        resizeWindow(window, kNarrowWidth);
        photographer.take(&window, page, QStringLiteral("narrow"));
        if (auto* split = report->findChild<reports::ReportSplitView*>(); split && split->isTabbed()) {
            for (int tab = 1; tab < split->tabs()->count(); ++tab) {
                split->tabs()->setCurrentIndex(tab);
                settle();
                photographer.take(&window, page, QStringLiteral("narrow-tab%1").arg(tab + 1));
            }
        }
        resizeWindow(window, kWideWidth);
        reportsNavigator->pop();
        settle(300);
    }
    platform::Clock::setForTests({});
}

void photographPages(Photographer& photographer, shell::AppScope& scope, ui::Navigator& window, shell::HomeShell& home)
{
    shell::AppState& state = scope.appState();
    for (const shell::PageInfo& info : shell::pageRegistry()) {
        if (!info.factory)
            continue;
        const QString page(info.key);
        state.navigation().selectPage(page);
        // The menu with the page's own group unfolded, as a click on its entry leaves it.
        for (const shell::MenuGroupInfo& group : shell::menuGroups())
            if (group.group == info.group)
                state.navigation().setExpandedMenuGroup(group.title);
        resizeWindow(window, kNarrowWidth);
        QWidget* shown = home.pageArea()->page();
        if (shown)
            awaitLists(shown);
        photographer.take(&window, page, QStringLiteral("narrow"));
        resizeWindow(window, kWideWidth);
        photographer.take(&window, page, QStringLiteral("wide"));
        if (!shown)
            continue;
        takeDropDowns(photographer, window, shown, page);
        // The dashboard's own range of days, and the calendar its first date drops down.
        for (QPushButton* chip : shown->findChildren<QPushButton*>(QStringLiteral("periodChip"))) {
            if (chip->isVisible() && chip->text() == QStringLiteral("Custom")) {
                takeOpened(photographer, window, chip, page, QStringLiteral("range"));
                takeRangeCalendar(photographer, window, chip, page);
            }
        }
        // A message bar over the bills, as after a bill is generated.
        if (page == QLatin1String("billing")) {
            ui::showMessage(shown, QStringLiteral("Invoice INV-0001 generated successfully!"), ui::Tone::Success);
            settle(500);
            photographer.take(&window, page, QStringLiteral("message"));
            resizeWindow(window, kNarrowWidth);
            ui::showMessage(shown, QStringLiteral("Invoice INV-0001 generated successfully!"), ui::Tone::Success);
            settle(500);
            photographer.take(&window, page, QStringLiteral("message-narrow"));
            resizeWindow(window, kWideWidth);
            settle(4000);
        }
        if (auto* tabs = shown->findChild<QTabWidget*>()) {
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                settle();
                photographer.take(&window, page, QStringLiteral("tab%1").arg(tab + 1));
            }
            tabs->setCurrentIndex(0);
        }
        if (QAbstractButton* add = shownButton(
                shown, [](QAbstractButton* button) { return button->text().contains(QStringLiteral("Add ")); }))
            takeOpened(photographer, window, add, page, QStringLiteral("form"));
        // The return pages open their form to record a return and to edit the first one listed.
        for (const QString& name : {QStringLiteral("newReturn"), QStringLiteral("editReturn")})
            if (QAbstractButton* open =
                    shownButton(shown, [&name](QAbstractButton* button) { return button->objectName() == name; }))
                takeOpened(photographer, window, open, page, name);
        if (QAbstractButton* create = shownButton(
                shown, [](QAbstractButton* button) { return button->text().startsWith(QStringLiteral("Create ")); }))
            takeEditor(photographer, window, create, page);
        if (QAbstractButton* ledger = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("View Ledger"); })) {
            takeOpened(photographer, window, ledger, page, QStringLiteral("ledger"));
        }
        if (QAbstractButton* breakup = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("View Breakup"); }))
            takeOpened(photographer, window, breakup, page, QStringLiteral("breakup"));
        if (QAbstractButton* newJob =
                shownButton(shown, [](QAbstractButton* button) { return button->text() == QStringLiteral("New Job"); }))
            takeOpened(photographer, window, newJob, page, QStringLiteral("new-job"));
        if (QAbstractButton* manage = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("Manage Job"); }))
            takeOpened(photographer, window, manage, page, QStringLiteral("manage-job"));
        if (page == QLatin1String(shell::page::reports))
            photographReports(photographer, window, shown);
        // The purchase entry, narrow and wide.
        if (QAbstractButton* record = shownButton(shown, [](QAbstractButton* button) {
                return button->text() == QStringLiteral("Record New Purchase");
            })) {
            resizeWindow(window, kNarrowWidth);
            takeOpened(photographer, window, record, page, QStringLiteral("entry-narrow"));
            resizeWindow(window, kWideWidth);
            takeOpened(photographer, window, record, page, QStringLiteral("entry-wide"));
        }
    }
}

// The sync settings page in each mode, wide and narrow, the multi-PC card of a host, and the Wi-Fi QR dialog. The
// pictures show a sample address of this PC rather than the machine's own.
void photographSyncSettings(Photographer& photographer, shell::AppState& state, ui::Navigator& window,
                            shell::HomeShell& home)
{
    platform::NetworkInfo::setLocalIpv4AddressForTests(QStringLiteral("192.168.1.20"));
    platform::NetworkInfo::setWifiIpv4AddressForTests(QStringLiteral("192.168.1.20"));
    const QString page(shell::page::syncSettings);
    state.navigation().selectPage(page);
    settle();
    auto* screen = qobject_cast<sync::SyncSettingsScreen*>(home.pageArea()->page());
    if (!screen || !screen->findChild<QScrollArea*>())
        return;
    // The page from its top, then scrolled to its end (or to `shown`), wide and narrow.
    auto* scroll = screen->findChild<QScrollArea*>();
    const auto wideAndNarrow = [&](const QString& what, QWidget* shown = nullptr) {
        for (const auto& [width, size] : {std::pair{kWideWidth, "wide"}, {kNarrowWidth, "narrow"}}) {
            resizeWindow(window, width);
            scroll->verticalScrollBar()->setValue(0);
            settle(300);
            photographer.take(&window, page, what + QLatin1Char('-') + QLatin1String(size));
            if (shown)
                scroll->ensureWidgetVisible(shown, 0, 80); // with the server's state under it
            else
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            settle(300);
            photographer.take(&window, page, what + QStringLiteral("-end-") + QLatin1String(size));
        }
        resizeWindow(window, kWideWidth);
        scroll->verticalScrollBar()->setValue(0);
    };
    for (const auto& [mode, what] : {std::pair{sync::SyncMode::Offline, "offline"},
                                     {sync::SyncMode::LocalWifi, "wifi"},
                                     {sync::SyncMode::CloudFirebase, "cloud"},
                                     {sync::SyncMode::MultiPcSharing, "multi-pc"}}) {
        screen->setMode(mode);
        settle(300);
        wideAndNarrow(QLatin1String(what));
        if (mode == sync::SyncMode::LocalWifi) {
            if (QAbstractButton* generate = shownButton(screen, [](QAbstractButton* button) {
                    return button->text() == QStringLiteral("Generate Wi-Fi QR Code (Host)");
                }))
                takeOpened(photographer, window, generate, page, QStringLiteral("qr-dialog"));
        }
    }
    // A host: its key, the mobile code and the firewall card; then hosting is switched off again.
    if (auto* hosting = screen->findChild<QAbstractButton*>(QStringLiteral("hostingSwitch"))) {
        hosting->click();
        settle();
        wideAndNarrow(QStringLiteral("host"), screen->findChild<ui::QrCodeView*>());
        if (screen->isHosting())
            hosting->click();
        settle();
    }
    platform::NetworkInfo::resetForTests();
}

// The bill editor, which the bill list opens: a new bill with the first offered job and two products.
void photographBillEditor(Photographer& photographer, shell::AppScope& scope, ui::Navigator& window)
{
    billing::BillEditorScreen* editor = billing::openBillEditor(&window, scope);
    // While it reads what the number and the tax need.
    settle(200);
    photographer.take(&window, QStringLiteral("bill_editor"), QStringLiteral("starting"));
    settle(4000);
    // Its pickers, opened with a search typed.
    const QList<QComboBox*> boxes = editor->findChildren<QComboBox*>();
    takePicker(photographer, window, boxes.value(0), QStringLiteral("a"), QStringLiteral("bill_editor"),
               QStringLiteral("client-picker"));
    takeDropDowns(photographer, window, editor, QStringLiteral("bill_editor"));
    billing::BillEditorState& bill = editor->state();
    if (const QList<data::InwardEntry> jobs = bill.offeredJobs(); !jobs.isEmpty())
        bill.linkInwardJob(jobs.first());
    for (const data::Product& product : bill.allProducts()) {
        if (bill.lines().size() >= 3)
            break;
        bill.addLine({.product = product, .quantity = 1, .unitPrice = product.price}); // refused without stock
    }
    for (const auto& [width, what] : {std::pair{kWideWidth, "wide"}, {kNarrowWidth, "narrow"}}) {
        window.resize(width, kHeight);
        settle();
        photographer.take(&window, QStringLiteral("bill_editor"), QLatin1String(what));
    }
    // The narrow page scrolled to its lines.
    if (auto* page = editor->findChild<QScrollArea*>(QStringLiteral("billScroll"))) {
        page->ensureWidgetVisible(editor->findChild<QWidget*>(QStringLiteral("billItemsSection")), 0, 0);
        settle(500);
        photographer.take(&window, QStringLiteral("bill_editor"), QStringLiteral("narrow-items"));
    }
    window.resize(kWideWidth, kHeight);
    if (auto* product = editor->findChild<QLineEdit*>(QStringLiteral("entryProduct"))) {
        product->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(product, &enter);
        settle();
        if (auto* dialog = qobject_cast<QDialog*>(shownDialog())) {
            dialog->findChild<QLineEdit*>(QStringLiteral("search"))->setText(QStringLiteral("a"));
            settle(500);
            photographer.takeScreen(&window, QStringLiteral("bill_editor"), QStringLiteral("product-picker"));
            dialog->reject();
        }
    }
    window.pop();
    settle(300);
}

// The Terms page as it opens (the web engine starting) and once its page has loaded or failed.
void photographTerms(Photographer& photographer, ui::Navigator& window)
{
    window.push(new shell::WebPageScreen(QUrl(QStringLiteral("http://127.0.0.1:9/terms")),
                                         QStringLiteral("Terms & Conditions")));
    settle(100);
    photographer.take(&window, QStringLiteral("terms"), QStringLiteral("opening"));
    settle(1500);
    photographer.take(&window, QStringLiteral("terms"), QStringLiteral("loading"));
    settle(5000);
    photographer.take(&window, QStringLiteral("terms"), QStringLiteral("loaded"));
    window.pop();
    settle(300);
}

// The cloud sync page over the shell, before the run has a cloud app and once it has one, wide and narrow.
void photographCloudSync(Photographer& photographer, shell::AppScope& scope, ui::Navigator& window)
{
    for (const QString& state : {QStringLiteral("not-initialised"), QStringLiteral("ready")}) {
        if (state == QLatin1String("ready"))
            sync::CloudApp::initialise({.apiKey = QStringLiteral("AIzaSy-screenshot-key"),
                                        .projectId = QStringLiteral("sharma-computer-care"),
                                        .appId = QStringLiteral("1:100200300400:web:abc123"),
                                        .messagingSenderId = QStringLiteral("100200300400")});
        window.push(sync::makeCloudSyncScreen(scope));
        for (const auto& [width, what] : {std::pair{kWideWidth, "wide"}, {kNarrowWidth, "narrow"}}) {
            window.resize(width, kHeight);
            settle(500);
            photographer.take(&window, QStringLiteral("cloud_sync"), state + QLatin1Char('-') + QLatin1String(what));
        }
        window.resize(kWideWidth, kHeight);
        window.pop();
        settle(300);
    }
}

// The splash handing over to the login: pictures through its fade.
void photographSplashToLogin(Photographer& photographer, shell::AppScope& scope)
{
    ui::Navigator splash;
    splash.push(new shell::SplashScreen([&scope] { return new shell::LoginScreen(scope); }));
    splash.resize(kWideWidth, kHeight);
    splash.show();
    for (int shot = 1; shot <= 8; ++shot) {
        settle(shot == 1 ? 1300 : 250);
        photographer.takeScreen(&splash, QStringLiteral("splash"), QStringLiteral("to-login%1").arg(shot));
    }
}

// A shop whose database cannot be opened: the page that says why, wide and narrow, and after Retry.
QCoro::Task<int> photographErrorPage(QString out, QString prefix)
{
    auto scope = std::make_unique<shell::AppScope>();
    Photographer photographer(out, prefix);
    {
        ui::Navigator window;
        auto* gate = new shell::HomeGate(
            *scope, [](shell::AppScope&) { return new QWidget; }, [](shell::AppScope&) { return new QWidget; });
        window.push(gate);
        window.resize(kWideWidth, kHeight);
        window.show();
        QElapsedTimer timer;
        timer.start();
        while (gate->face() != shell::HomeGate::Face::DatabaseError && timer.elapsed() < 15000)
            settle(100);
        settle(500);
        photographer.take(&window, QStringLiteral("database_error"), QStringLiteral("wide"));
        resizeWindow(window, kNarrowWidth);
        photographer.take(&window, QStringLiteral("database_error"), QStringLiteral("narrow"));
        if (auto* retry = window.findChild<QPushButton*>(QStringLiteral("retry"))) {
            retry->click();
            settle(50);
            photographer.take(&window, QStringLiteral("database_error"), QStringLiteral("retrying"));
            settle(3000);
            photographer.take(&window, QStringLiteral("database_error"), QStringLiteral("retried"));
        }
    }
    scope.reset();
    co_return 0;
}

QCoro::Task<int> run(QString out, QString prefix, QString password)
{
    auto scope = std::make_unique<shell::AppScope>();
    shell::AppState& state = scope->appState();
    while (state.isLoading())
        settle(100);
    auto loggingIn = state.session().login(kCompany, QStringLiteral("owner"), password);
    const bool loggedIn = co_await loggingIn;
    int result = 0;
    if (!loggedIn) {
        std::fprintf(stderr, "Could not log in to %s: %s\n", qPrintable(kCompany), qPrintable(state.databaseError()));
        result = 1;
    } else {
        Photographer photographer(out, prefix);
        {
            // The first page of every start, once its entrance has played (gone before its update check).
            ui::Navigator splash;
            splash.push(new shell::SplashScreen([] { return new QWidget; }));
            splash.resize(kWideWidth, kHeight);
            splash.show();
            settle(1300);
            photographer.take(&splash, QStringLiteral("splash"), QStringLiteral("wide"));
            splash.resize(420, kHeight);
            settle(300);
            photographer.take(&splash, QStringLiteral("splash"), QStringLiteral("narrow"));
        }
        // The shell under the application's navigator, as the program shows it: pages push onto it.
        ui::Navigator window;
        ui::setAppNavigator(&window);
        auto* home =
            new shell::HomeShell(*scope, [](const QString&, const QString&) -> QWidget* { return new QWidget; });
        window.push(home);
        window.show();
        window.resize(kWideWidth, kHeight);
        photographPages(photographer, *scope, window, *home);
        photographSyncSettings(photographer, state, window, *home);
        photographBillEditor(photographer, *scope, window);
        takeDatePicker(photographer, window);
        photographTerms(photographer, window);
        photographCloudSync(photographer, *scope, window);
        photographSplashToLogin(photographer, *scope);
    }
    scope.reset();
    auto closing = data::AppDatabase::instance().closeAndEncryptDatabase();
    co_await closing;
    co_return result;
}

QCoro::Task<void> runAndQuit(QString out, QString prefix, QString password, bool errorPage, int* exitCode)
{
    if (errorPage) {
        auto photographing = photographErrorPage(std::move(out), std::move(prefix));
        *exitCode = co_await photographing;
    } else {
        auto running = run(std::move(out), std::move(prefix), std::move(password));
        *exitCode = co_await running;
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The program ends when its pictures are taken and the shop is closed, not when its last window goes.
    application.setQuitOnLastWindowClosed(false);
    ui::applyTheme(application);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("shop"), QStringLiteral("The folder generate_shop wrote."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Where the pictures go."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("prefix"), QStringLiteral("The pictures' name prefix."), QStringLiteral("text"),
                      QStringLiteral("shop")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("The owner's password."), QStringLiteral("text"),
                      QStringLiteral("larkmend")});
    parser.addOption({QStringLiteral("error-page"), QStringLiteral("The shop's database is damaged: take the page "
                                                                   "that says so.")});
    parser.process(application);
    if (!parser.isSet(QStringLiteral("shop")) || !parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "usage: take_screenshots --shop DIR --out DIR [--prefix TEXT]\n");
        return 2;
    }
    QDir().mkpath(parser.value(QStringLiteral("out")));
    // The shop's folder stands in for the data drives.
    qputenv("LARKMEND_DRIVE_ROOTS", QDir(parser.value(QStringLiteral("shop"))).absolutePath().toUtf8());

    int exitCode = 1;
    QTimer::singleShot(0, &application, [&parser, &exitCode] {
        runAndQuit(parser.value(QStringLiteral("out")), parser.value(QStringLiteral("prefix")),
                   parser.value(QStringLiteral("password")), parser.isSet(QStringLiteral("error-page")),
                   &exitCode); // started, not awaited
    });
    application.exec();
    return exitCode;
}
