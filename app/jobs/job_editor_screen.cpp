/*
 * Edits one repair job, or a new one when no job is given, on a set of tabs, and stores it through
 * the inward entries state. Choices such as the client, problems, components, statuses and
 * technician are held in members: a handler changes the member, a refresh method redraws from it,
 * and editedJob gathers members and input fields into one record. The constructor builds the tabs
 * first, then fills them, then starts the background loads. Saving stays blocked until the job's
 * photo references have arrived, and one writing flag keeps a save and a technician assignment
 * from overlapping. Coroutines hold a guarded pointer to the screen, since it can be closed while
 * they wait.
 */
#include "jobs/job_editor_screen.h"

#include "billing/payment_entry_dialog.h"
#include "data/business_data_state.h"
#include "data/client_repository.h"
#include "data/clients_state.h"
#include "data/data_change.h"
#include "data/date_time_text.h"
#include "data/inward_entries_state.h"
#include "data/json_text.h"
#include "data/money.h"
#include "data/user_repository.h"
#include "jobs/equipment_selector_field.h"
#include "jobs/job_documents_menu.h"
#include "jobs/job_images_tab.h"
#include "jobs/job_part_row.h"
#include "jobs/job_photo_files.h"
#include "jobs/masters_screen.h"
#include "jobs/product_name_model_rules.h"
#include "parties/client_form_dialog.h"
#include "parties/client_rules.h"
#include "parties/client_selector_field.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/date_picker.h"
#include "ui/dialog_title_row.h"
#include "ui/drop_down_field.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::jobs {

// Each name is the checkbox label and also the key the component is stored under. After a rename,
// a job stored with the old name would show its box unticked, though refreshComponents would still
// list its details field. The order here is the order in the grid.
const QStringList JobEditorScreen::kChecklist{
    QStringLiteral("Harddisk"),   QStringLiteral("RAM"),      QStringLiteral("Adapter"),
    QStringLiteral("Battery"),    QStringLiteral("Keyboard"), QStringLiteral("Mouse"),
    QStringLiteral("Bag"),        QStringLiteral("Pendrive"), QStringLiteral("External Drive"),
    QStringLiteral("Data Cable"), QStringLiteral("Cover")};

namespace {

// These texts are stored as they stand. Delivery is not among them because it has its own status,
// driven by the delivery switch.
const QStringList kJobStatuses{QStringLiteral("Pending"), QStringLiteral("Repaired"), QStringLiteral("Not Repairable"),
                               QStringLiteral("Estimate Given")};
const QString kDelivered = QStringLiteral("Delivered");
const QString kPending = QStringLiteral("Pending");
// Dates are written to the job as text in this form, and pickDateInto parses the same form back,
// so both directions must share it.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The earliest and latest days offered by the date pickers of this screen.
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

// Scales the font the label starts with instead of setting a fixed size, so a 10 point font gives
// an 11.5 point heading.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::primary)));
    return label;
}

QPlainTextEdit* multiLine(const QString& placeholder, int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlaceholderText(placeholder);
    // Without this, Tab would type a tab character and keyboard users could not move on to the
    // next field.
    edit->setTabChangesFocus(true);
    // The height follows the font: three lines at a spacing of 16 pixels give 3 * 16 + 18 = 66
    // pixels. Longer text scrolls inside the box.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 18);
    return edit;
}

// A labelled multi-line input, as the forms label their fields.
QWidget* labelled(const QString& label, QWidget* input, QWidget* parent)
{
    auto* box = new QWidget(parent);
    // The fixed vertical policy keeps the box at its natural height, so spare room goes to the
    // stretch that ends the tab.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(label, box));
    layout->addWidget(input);
    return box;
}

// Both widgets get the same stretch factor and so share the width evenly. The row has no parent
// yet; the caller's addLayout takes ownership of it.
QHBoxLayout* sideBySide(QWidget* first, QWidget* second)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

// A tab's page with its column of content.
QWidget* tabPage(const QString& name, QVBoxLayout*& layout, int spacing = 12)
{
    // Created without a parent: the scroll area or tab widget that receives the page becomes its
    // owner. The column is handed back through the reference parameter, so callers can declare it
    // null and use it right after this call.
    auto* page = new QWidget;
    page->setObjectName(name);
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(spacing);
    return page;
}

// A small icon button of the editor (add client, add equipment, print).
QToolButton* iconButton(ui::Glyph glyph, const QString& tooltip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ui::glyphIcon(glyph, ui::Theme::primary));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

// A tab's content in a scroll area, so a short window still reaches every field.
QScrollArea* scrollingTab(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // Lets the content take the width of the visible area. Otherwise it would stay at its own size
    // and not follow the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The chosen problems as chips, each with its remove button; a click elsewhere on the box opens the dialog, as
// do Enter, Space and F4 once Tab has brought the focus to it.
class ProblemsBox : public QFrame {
public:
    explicit ProblemsBox(std::function<void()> open)
        : m_open(std::move(open))
    {
        setObjectName(QStringLiteral("problemsBox"));
        setCursor(Qt::PointingHandCursor);
        // A frame takes no focus by default, so keyPressEvent would not be reached by Tab or by a
        // click without this policy.
        setFocusPolicy(Qt::StrongFocus);
        // The rules name the box by its object name because style sheets also apply to child
        // widgets. A plain border rule would draw a frame around the chips and the hint as well.
        setStyleSheet(QStringLiteral("#problemsBox { border: 1px solid %1; border-radius: 8px; background: %2; }"
                                     "#problemsBox:focus { border-color: %3; }")
                          .arg(ui::cssColor(ui::Theme::inputEdge), ui::cssColor(ui::Theme::card),
                               ui::cssColor(ui::Theme::primary)));
    }

protected:
    // The opening keys are consumed here. Others go on to the frame, which lets them travel up to
    // the parent widgets.
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (isEnabled() &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F4)) {
            m_open();
            return;
        }
        QFrame::keyPressEvent(event);
    }

    // Chips are buttons and handle their own clicks, so removing a problem does not reach this
    // handler and open the dialog too.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton)
            m_open();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

// Members are initialised in the order the class declares them, not in the order listed here. The
// session must therefore be declared ahead of m_isTechnician, and m_job ahead of m_billed. The
// billed flag reads m_job and not the parameter, which has been moved from by then.
JobEditorScreen::JobEditorScreen(shell::AppScope& scope, std::optional<data::InwardEntry> job, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
    , m_pcSettings(scope.pcSettings())
    , m_jobs(scope.inwardEntries())
    , m_clients(scope.clients())
    , m_business(scope.businessData())
    , m_job(std::move(job))
    , m_isTechnician(shell::hasRole(m_session.currentUser(), shell::Role::Technician))
    , m_billed(m_job && m_job->isBilled())
{
    setObjectName(QStringLiteral("jobEditorScreen"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("jobTabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(scrollingTab(buildInwardsTab()), QStringLiteral("Inwards"));
    m_tabs->addTab(scrollingTab(buildComponentsTab()), QStringLiteral("Components"));
    // The images tab goes in directly, without scrollingTab, and must stay third: applyReadOnly
    // recognises it by index 2.
    m_images = new JobImagesTab;
    m_tabs->addTab(m_images, QStringLiteral("Images"));
    // A new job has just the first three tabs. The widgets of the other three are not created for
    // it, which is why refreshTechnicians, refreshDelivery, refreshParts and partRows first check
    // that theirs exist.
    if (m_job) {
        m_tabs->addTab(scrollingTab(buildEstimateTab()), QStringLiteral("Estimate"));
        m_tabs->addTab(scrollingTab(buildOutwardsTab()), QStringLiteral("Outwards"));
        m_tabs->addTab(buildPartsTab(), QStringLiteral("Parts Consumed"));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(m_tabs, 1);

    // Filling comes after all tabs are built because it writes straight into their widgets. A new
    // job has nothing to load and counts as filled at once, while a stored job does so at the end
    // of fillImages.
    if (m_job) {
        fillInwardForm(*m_job);
    } else {
        m_receivedOn = QDate::currentDate().toString(kDayFormat);
        m_filled = true;
    }
    // Runs after the last addTab, as it walks the tabs that exist at this moment.
    applyReadOnly();
    refreshSaveButton();
    loadTechnicians(); // started, not awaited

    // A client added (here or elsewhere) or deleted may change whether there is any to choose.
    data::DataChanges::instance().follow(this, data::ChangedTable::Clients,
                                         [this](data::DataChange) { return countClients(); });
    // The equipment field and the problem chips are redrawn from the members, so what the user has
    // chosen survives a reload of the master data. Part rows are handed the new product and
    // purchase lists in place and are not rebuilt.
    connect(&m_business, &data::BusinessDataState::changed, this, [this] {
        refreshEquipment();
        refreshProblems();
        const QList<data::Product>& products = m_business.allProducts();
        const QList<data::Purchase>& purchases = m_business.allPurchases();
        for (JobPartRow* row : partRows())
            row->setProducts(products, purchases);
    });
    // The client field searches within one company, so it gets no source while none is selected.
    if (const std::optional<data::CompanyId> company = m_session.currentCompanyId())
        m_client->setSource(ui::companyClients(*company));
    // Shows the loading notice at first, because no count has arrived yet. The countClients call
    // below replaces it.
    refreshClientRow();
    refreshEquipment();
    countClients(); // started, not awaited
}

// Child widgets are destroyed after this body, by the QWidget destructor, so the images tab is
// still there to be called. m_saved becomes true in saveJob alone.
JobEditorScreen::~JobEditorScreen()
{
    // Left without saving: the photos added meanwhile belong to no job.
    if (!m_saved)
        m_images->discardChanges(); // started, not awaited
}

// Makes one of two right-hand ends: a red label for a billed job, or the save button otherwise.
// The print button appears just for a stored job, since a document needs one.
QWidget* JobEditorScreen::buildTitleBar()
{
    QString title;
    if (m_job) {
        title = QStringLiteral("Manage Job: ") + m_job->jobId;
    } else {
        // For a new job the title previews the number that would come next for the company. The
        // saved message later uses the number in the stored record instead. With no company the
        // parentheses stay empty.
        const std::optional<data::Company>& company = m_session.currentCompany();
        title =
            QStringLiteral("New Job Entry (") + (company ? nextJobNumber(*company) : QString()) + QStringLiteral(")");
    }
    auto* bar = new ui::TitleBar(title, this);
    // Relies on the title bar laying itself out in a horizontal box. The buttons are appended
    // after what it already holds.
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    if (m_job) {
        auto* print = iconButton(ui::Glyph::Print, QStringLiteral("Print / Share"), QStringLiteral("printShare"), bar);
        print->setIconSize(QSize(22, 22));
        // A press opens the menu straight away, as the button has no action of its own.
        print->setPopupMode(QToolButton::InstantPopup);
        // A tool button does not take ownership of its menu, so the button is passed as the menu's
        // parent to have both deleted together.
        print->setMenu(jobDocumentsMenu(print, [this](const QString& key) { printDocument(key); }));
        row->addWidget(print);
    }
    if (m_billed) {
        auto* billed = new QLabel(QStringLiteral("Billed (Read-Only)"), bar);
        billed->setObjectName(QStringLiteral("billedLabel"));
        billed->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold; padding: 0 8px;").arg(ui::cssColor(ui::Theme::error)));
        row->addWidget(billed);
    } else {
        m_saveButton = new QPushButton(QStringLiteral("Save Job"), bar);
        m_saveButton->setObjectName(QStringLiteral("saveJob"));
        connect(m_saveButton, &QPushButton::clicked, this, [this] { saveJob(); });
        row->addWidget(m_saveButton);
    }
    return bar;
}

// Lays out the client, device and problem sections. The four fields given to m_form are the ones
// that can stop a save; validateAllTabs lists the same four in the same order and has to be kept
// in step when one is added.
QWidget* JobEditorScreen::buildInwardsTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabPage(QStringLiteral("inwardsTab"), layout);

    layout->addWidget(heading(QStringLiteral("Client Information"), page));
    // The row holds two alternatives, a notice and the picker, and refreshClientRow shows one of
    // them at a time.
    m_clientRow = new QWidget(page);
    m_clientNotice = new QLabel(m_clientRow);
    m_clientNotice->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    m_clientPicker = new QWidget(m_clientRow);
    m_client = new ui::ClientSelectorField(QStringLiteral("Select Client"), m_clientPicker);
    m_client->setObjectName(QStringLiteral("client"));
    // Checks the chosen id and ignores the text, because text typed into the field without picking
    // an entry does not identify a client.
    m_client->setValidator([this](const QString&) { return m_clientId ? QString() : QStringLiteral("Required"); });
    connect(m_client, &ui::ClientSelectorField::clientPicked, this, [this](qint64 id) { m_clientId = id; });
    auto* addClient =
        iconButton(ui::Glyph::Add, QStringLiteral("Add New Client"), QStringLiteral("addClient"), m_clientPicker);
    connect(addClient, &QToolButton::clicked, this, [this] { addNewClient(); });
    auto* pickerRow = new QHBoxLayout(m_clientPicker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(m_client, 1);
    pickerRow->addWidget(addClient, 0, Qt::AlignVCenter);
    auto* clientLayout = new QVBoxLayout(m_clientRow);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(m_clientNotice);
    clientLayout->addWidget(m_clientPicker);
    layout->addWidget(m_clientRow);
    m_form.add(m_client);

    layout->addWidget(heading(QStringLiteral("Device Information"), page));
    m_equipmentField = new EquipmentSelectorField(QStringLiteral("Select Equipment"), page);
    m_equipmentField->setObjectName(QStringLiteral("equipment"));
    // The field's text is checked here, while the value that gets stored is m_equipment, set when
    // an entry is chosen.
    m_equipmentField->setValidator(
        [](const QString& value) { return value.isEmpty() ? QStringLiteral("Required") : QString(); });
    connect(m_equipmentField, &EquipmentSelectorField::equipmentChosen, this,
            [this](const QString& name) { m_equipment = name; });
    auto* addEquipment =
        iconButton(ui::Glyph::Add, QStringLiteral("Add New Equipment"), QStringLiteral("addEquipment"), page);
    connect(addEquipment, &QToolButton::clicked, this, [this] { addNewEquipment(); });
    auto* equipmentRow = new QHBoxLayout;
    equipmentRow->addWidget(m_equipmentField, 1);
    equipmentRow->addWidget(addEquipment, 0, Qt::AlignVCenter);
    layout->addLayout(equipmentRow);
    m_form.add(m_equipmentField);

    m_productName = new ui::TextField(QStringLiteral("Product Name"), page);
    m_productName->setObjectName(QStringLiteral("productName"));
    // Name and model end up joined in one column by editedJob and are split again in
    // fillInwardForm, so both pass through the same rule. The name has the extra demand that it
    // must not be empty.
    m_productName->setValidator([](const QString& value) {
        return value.isEmpty() ? QStringLiteral("Required") : productNameModelFieldError(value);
    });
    m_productModel = new ui::TextField(QStringLiteral("Product Model"), page);
    m_productModel->setObjectName(QStringLiteral("productModel"));
    m_productModel->setValidator(&productNameModelFieldError);
    m_serial = new ui::TextField(QStringLiteral("Serial No / IMEI"), page);
    m_serial->setObjectName(QStringLiteral("serial"));
    layout->addLayout(sideBySide(m_productName, m_productModel));
    layout->addWidget(m_serial);
    m_form.add(m_productName);
    m_form.add(m_productModel);

    layout->addWidget(heading(QStringLiteral("Problem Information"), page));
    layout->addWidget(new QLabel(QStringLiteral("Select Problems"), page));
    m_problemsBox = new ProblemsBox([this] { chooseProblems(); });
    m_problemsBox->setParent(page);
    m_problemsBox->setMinimumHeight(44);
    // Constructing the layout with the box as parent installs it there. refreshProblems fetches it
    // again through layout() and depends on it being horizontal.
    new QHBoxLayout(m_problemsBox);
    layout->addWidget(m_problemsBox);
    m_problemDescription = multiLine(QString(), 3, page);
    m_problemDescription->setObjectName(QStringLiteral("problemDescription"));
    m_remarks = multiLine(QString(), 3, page);
    m_remarks->setObjectName(QStringLiteral("remarks"));
    layout->addWidget(labelled(QStringLiteral("Problem Description"), m_problemDescription, page));
    layout->addWidget(labelled(QStringLiteral("Remarks"), m_remarks, page));
    layout->addStretch();
    // Puts the hint into the empty box of a new job. A stored job redraws it once its problems are
    // read.
    refreshProblems();
    return page;
}

// Builds the fixed checklist and an empty column below it, which refreshComponents fills with one
// details field for each ticked component.
QWidget* JobEditorScreen::buildComponentsTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabPage(QStringLiteral("componentsTab"), layout, 8);
    layout->addWidget(heading(QStringLiteral("Receiving Components Checklist"), page));
    auto* grid = new QGridLayout;
    for (int index = 0; index < kChecklist.size(); ++index) {
        const QString& name = kChecklist.at(index);
        auto* box = new QCheckBox(name, page);
        box->setObjectName(QStringLiteral("component_") + name);
        // Listens to clicked, which only a user's action emits. With toggled, the setChecked calls
        // in refreshComponents would come back into this handler.
        connect(box, &QCheckBox::clicked, this, [this, name](bool checked) { setComponentChecked(name, checked); });
        m_componentBoxes.append(box);
        // Three columns, filled row by row: index 7, "Pendrive", goes to row 7 / 3 = 2 and column
        // 7 % 3 = 1.
        grid->addWidget(box, index / 3, index % 3);
    }
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(heading(QStringLiteral("Additional Details (Optional)"), page));
    m_detailsLayout = new QVBoxLayout;
    m_detailsLayout->setSpacing(8);
    layout->addLayout(m_detailsLayout);
    layout->addStretch();
    return page;
}

QWidget* JobEditorScreen::buildEstimateTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabPage(QStringLiteral("estimateTab"), layout);
    layout->addWidget(heading(QStringLiteral("Estimate Details"), page));
    m_estimateAmount = new ui::TextField(QStringLiteral("Estimate Amount"), page);
    m_estimateAmount->setObjectName(QStringLiteral("estimateAmount"));
    // A hint for on-screen keyboards, which does not restrict what can be typed. The estimate
    // amount is loaded and stored as text.
    m_estimateAmount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_estimateAmount);
    m_estimateRemarks = multiLine(QString(), 4, page);
    m_estimateRemarks->setObjectName(QStringLiteral("estimateRemarks"));
    layout->addWidget(labelled(QStringLiteral("Remarks"), m_estimateRemarks, page));
    layout->addWidget(heading(QStringLiteral("Technician Assignment"), page));
    m_technicianField = new ui::DropDownField(QStringLiteral("Select Technician"), page);
    m_technicianField->setObjectName(QStringLiteral("technician"));
    // activated fires for a user's choice and not when refreshTechnicians rebuilds the list, so a
    // rebuild cannot change the assignment. An entry without an id is ignored. Choosing here
    // changes just the member; a save or the Assign button writes it.
    connect(m_technicianField->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_technicianField->comboBox()->itemData(index);
        if (id.isValid())
            m_assignedTo = id.toLongLong();
    });
    m_assignButton = new QPushButton(QStringLiteral("Assign"), page);
    m_assignButton->setObjectName(QStringLiteral("assign"));
    connect(m_assignButton, &QPushButton::clicked, this, [this] { assignTechnician(); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_technicianField, 1);
    row->addWidget(m_assignButton, 0, Qt::AlignBottom);
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

// Builds the return, billing and delivery fields. Values that a user picks from a list or a switch
// go to members at once, while the text fields are read when editedJob runs.
QWidget* JobEditorScreen::buildOutwardsTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabPage(QStringLiteral("outwardsTab"), layout);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Outwards & Delivery Details"), page), 1);
    // Without the permission the button is not created at all. acceptPayment asks again when it
    // runs.
    if (m_navigation.hasPagePermission(QString(shell::page::payments))) {
        m_paymentButton = new QPushButton(ui::glyphIcon(ui::Glyph::Payments, ui::Theme::card),
                                          QStringLiteral("Accept Payment"), page);
        m_paymentButton->setObjectName(QStringLiteral("acceptPayment"));
        m_paymentButton->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; }").arg(ui::cssColor(ui::Theme::success)));
        connect(m_paymentButton, &QPushButton::clicked, this, [this] { acceptPayment(); });
        top->addWidget(m_paymentButton);
    }
    layout->addLayout(top);

    m_jobStatusField = new ui::DropDownField(QStringLiteral("Job Status"), page);
    m_jobStatusField->setObjectName(QStringLiteral("jobStatus"));
    m_jobStatusField->setItems(kJobStatuses);
    // The member follows user choices alone. A stored status that is missing from the list
    // therefore stays in m_jobStatus and is written back unchanged unless the user picks another.
    connect(m_jobStatusField->comboBox(), &QComboBox::activated, this,
            [this](int index) { m_jobStatus = m_jobStatusField->comboBox()->itemText(index); });
    m_jobStatusDate = new ui::TextField(QStringLiteral("Job Status Date"), page);
    m_jobStatusDate->setObjectName(QStringLiteral("jobStatusDate"));
    // This date can be typed freely as well as picked, so the calendar is an extra action inside
    // the text field. The two dates below use a picker field instead.
    QAction* calendar = m_jobStatusDate->lineEdit()->addAction(
        ui::glyphIcon(ui::Glyph::CalendarToday, ui::Theme::mutedText), QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this] { pickJobStatusDate(); });
    layout->addLayout(sideBySide(m_jobStatusField, m_jobStatusDate));

    m_enggReturnedOn = new ui::PickerField(QStringLiteral("Engg Returned On"), page);
    m_enggReturnedOn->setObjectName(QStringLiteral("enggReturnedOn"));
    connect(m_enggReturnedOn, &ui::PickerField::pickRequested, this, [this] { pickDateInto(m_enggReturnedOn); });
    m_amountByEngg = new ui::TextField(QStringLiteral("Amount By Engg"), page);
    m_amountByEngg->setObjectName(QStringLiteral("amountByEngg"));
    layout->addLayout(sideBySide(m_enggReturnedOn, m_amountByEngg));
    m_outwardedOn = new ui::PickerField(QStringLiteral("Outwarded On"), page);
    m_outwardedOn->setObjectName(QStringLiteral("outwardedOn"));
    connect(m_outwardedOn, &ui::PickerField::pickRequested, this, [this] { pickDateInto(m_outwardedOn); });
    m_finalBillAmount = new ui::TextField(QStringLiteral("Final Bill Amount"), page);
    m_finalBillAmount->setObjectName(QStringLiteral("finalBillAmount"));
    layout->addLayout(sideBySide(m_outwardedOn, m_finalBillAmount));
    m_actionTaken = multiLine(QString(), 3, page);
    m_actionTaken->setObjectName(QStringLiteral("actionTaken"));
    layout->addWidget(labelled(QStringLiteral("Action Taken"), m_actionTaken, page));

    m_deliverySwitch = new QCheckBox(page);
    m_deliverySwitch->setObjectName(QStringLiteral("deliverySwitch"));
    m_deliveryLabel = new QLabel(page);
    // As with the checklist, clicked keeps the setChecked call in refreshDelivery from being taken
    // for a user's change.
    connect(m_deliverySwitch, &QCheckBox::clicked, this, [this](bool on) { setDelivered(on); });
    auto* delivery = new QHBoxLayout;
    delivery->addWidget(m_deliveryLabel);
    delivery->addWidget(m_deliverySwitch);
    delivery->addStretch();
    layout->addLayout(delivery);
    m_personToDeliver = new ui::TextField(QStringLiteral("Person Name to Deliver"), page);
    m_personToDeliver->setObjectName(QStringLiteral("personToDeliver"));
    m_courierName = new ui::TextField(QStringLiteral("Courier Name"), page);
    m_courierName->setObjectName(QStringLiteral("courierName"));
    m_courierDocket = new ui::TextField(QStringLiteral("Courier Docket No"), page);
    m_courierDocket->setObjectName(QStringLiteral("courierDocket"));
    auto* handOver = new QHBoxLayout;
    handOver->setSpacing(12);
    handOver->addWidget(m_personToDeliver, 1);
    handOver->addWidget(m_courierName, 1);
    handOver->addWidget(m_courierDocket, 1);
    layout->addLayout(handOver);
    m_returnCase = new QCheckBox(QStringLiteral("Is Return Case?"), page);
    m_returnCase->setObjectName(QStringLiteral("returnCase"));
    m_returnCase->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::cssColor(ui::Theme::error)));
    layout->addWidget(m_returnCase, 0, Qt::AlignLeft);
    layout->addStretch();
    // Has to come after the three hand-over fields are created, because it enables or disables
    // them.
    refreshDelivery();
    return page;
}

// Builds a scrolling list of part rows with the totals fixed below it, so the sums stay in view
// however long the list grows.
QWidget* JobEditorScreen::buildPartsTab()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = tabPage(QStringLiteral("partsTab"), layout);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Parts Consumed"), page), 1);
    auto* add = new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Add Part"), page);
    add->setObjectName(QStringLiteral("addPart"));
    connect(add, &QPushButton::clicked, this, &JobEditorScreen::addPart);
    top->addWidget(add);
    layout->addLayout(top);

    auto* list = new QWidget;
    m_partsLayout = new QVBoxLayout(list);
    m_partsLayout->setContentsMargins(0, 0, 0, 0);
    m_partsLayout->setSpacing(8);
    m_noParts = new QLabel(QStringLiteral("No parts added yet."), list);
    m_noParts->setAlignment(Qt::AlignCenter);
    m_noParts->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    // The list keeps a fixed shape: this notice first, the part rows next, the stretch last.
    // addPartRow inserts just before the last item and depends on the stretch being there.
    m_partsLayout->addWidget(m_noParts);
    m_partsLayout->addStretch();
    layout->addWidget(scrollingTab(list), 1);

    m_billableTotal = new QLabel(page);
    m_billableTotal->setObjectName(QStringLiteral("billableTotal"));
    m_nonBillableTotal = new QLabel(page);
    m_nonBillableTotal->setObjectName(QStringLiteral("nonBillableTotal"));
    m_grandTotal = new QLabel(page);
    m_grandTotal->setObjectName(QStringLiteral("grandTotal"));
    QFont bold = m_grandTotal->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_grandTotal->setFont(bold);
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedWidth(260);
    // The casts give the list a single element type, since labels and a frame mixed together would
    // not let the compiler deduce one.
    for (QWidget* line : {static_cast<QWidget*>(m_billableTotal), static_cast<QWidget*>(m_nonBillableTotal),
                          static_cast<QWidget*>(divider), static_cast<QWidget*>(m_grandTotal)})
        layout->addWidget(line, 0, Qt::AlignRight);
    // Comes last because it writes to the notice and the three total labels made above.
    refreshParts();
    return page;
}

// Locks tabs according to the user's role and whether the job is billed. isJobTabReadOnly decides
// for each tab, and this method applies the answer to the right widget.
void JobEditorScreen::applyReadOnly()
{
    // The list must match the order of the addTab calls in the constructor. With a new job the
    // loop ends after three tabs, and the last three entries go unused.
    const QList<JobTab> order{JobTab::Inwards,  JobTab::Components, JobTab::Images,
                              JobTab::Estimate, JobTab::Outwards,   JobTab::PartsConsumed};
    for (int index = 0; index < m_tabs->count(); ++index) {
        const bool readOnly = isJobTabReadOnly(order.at(index), m_isTechnician, m_billed);
        // The images tab is told about the lock and handles it itself. For a scrolled tab the
        // content is disabled and not the scroll area, so a locked form can still be scrolled and
        // read. The parts tab, which has its scroll area further inside, is disabled as a whole
        // page.
        if (index == 2)
            m_images->setReadOnly(readOnly);
        else if (auto* scroll = qobject_cast<QScrollArea*>(m_tabs->widget(index)))
            scroll->widget()->setEnabled(!readOnly);
        else
            m_tabs->widget(index)->setEnabled(!readOnly);
    }
}

// Copies a stored job into the members and widgets. Members are set before the refresh calls near
// the end, which draw from them, and the photos follow later through fillImages. It also writes to
// the widgets of the later tabs, so it may run only for a stored job.
void JobEditorScreen::fillInwardForm(const data::InwardEntry& job)
{
    // saveJob and assignTechnician pass this set to jobColumnsToWrite, so it has to be known
    // before anything can be written. Reading such a column below cannot show its real content,
    // which is why the user is told at the end.
    m_unreadable = unreadableJsonColumns(job);
    m_clientId = job.clientId;
    m_client->setClientId(job.clientId);
    m_equipment = job.equipment;
    const data::ProductNameModel product = data::splitProductNameModel(job.productNameModel);
    m_productName->setText(product.name);
    m_productModel->setText(product.model);
    m_serial->setText(job.serialNoImei);
    // No input shows this value. It is carried in the member so that editedJob can write it back,
    // and m_receivedOn is handled the same way.
    m_partNo = job.partNo;
    m_problemDescription->setPlainText(job.problemDescription);
    m_remarks->setPlainText(job.remarks);
    m_receivedOn = job.receivedOn;
    m_problems = data::readJsonList(job.problems);
    m_components = data::readReceivingComponents(job.receivingComponents);
    // An empty stored status is treated as "Pending", here and for the delivery status below. The
    // next save writes the word in place of the empty text.
    m_jobStatus = job.jobStatus.isEmpty() ? kPending : job.jobStatus;
    m_jobStatusField->setCurrentText(m_jobStatus);
    m_jobStatusDate->setText(job.jobStatusDate);
    m_enggReturnedOn->setValue(job.enggReturnedOn);
    m_outwardedOn->setValue(job.outwardedOn);
    m_amountByEngg->setText(data::decimalText(job.amountByEngg));
    m_finalBillAmount->setText(data::decimalText(job.finalBillAmount));
    m_actionTaken->setPlainText(job.actionTaken);
    m_personToDeliver->setText(job.personNameToDeliver);
    m_courierName->setText(job.courierName);
    m_courierDocket->setText(job.courierDocketNo);
    // The flag and the delivery status are separate columns and are loaded separately, so a job in
    // which they differ keeps both values until the switch is used.
    m_outwarded = job.isOutwarded == 1;
    m_deliveryStatus = job.deliveryStatus.isEmpty() ? kPending : job.deliveryStatus;
    m_returnCase->setChecked(job.isReturnCase == 1);
    m_assignedTo = job.assignedTo;
    // addPartRow does not update the totals. The single refreshParts call further down covers all
    // rows.
    for (const data::ConsumedPart& part : data::readPartsConsumed(job.partsConsumed))
        addPartRow(part);
    const data::EstimateDetails estimate = data::readEstimateDetails(job.estimateDetails);
    m_estimateAmount->setText(estimate.amount);
    m_estimateRemarks->setPlainText(estimate.remarks);
    refreshProblems();
    refreshComponents();
    refreshDelivery();
    refreshParts();
    fillImages(data::readJsonList(job.images)); // started, not awaited

    if (!m_unreadable.isEmpty()) {
        // The set has no fixed order, so the names are sorted to make the message the same each
        // time: "problems" and "images" read as "images, problems".
        QStringList columns = m_unreadable.values();
        columns.sort();
        const QString text = QStringLiteral("Some details of this job could not be read and are kept as stored: ") +
                             columns.join(QStringLiteral(", "));
        // This code runs inside the constructor, when the screen is not yet part of a window.
        // Waiting for the event loop lets the message appear on a placed screen, and passing this
        // as context drops it if the screen is deleted first.
        QTimer::singleShot(0, this, [this, text] { ui::showMessage(this, text, ui::Tone::Failure); });
    }
}

// Turns the stored photo references into usable ones and then opens the job for saving. The list
// is taken by value because the coroutine continues after the caller's temporary list is gone.
QCoro::Task<void> JobEditorScreen::fillImages(QStringList references)
{
    QPointer<JobEditorScreen> self(this);
    QStringList resolved;
    try {
        auto resolving = resolveImagePaths(references);
        resolved = co_await resolving;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error resolving job images: ") +
                              platform::describeError(std::current_exception()));
        // The stored references are used as they are when resolving fails. An empty list would
        // make the next save write a job without its photos.
        resolved = references;
    }
    if (!self)
        co_return;
    m_images->setReferences(resolved);
    // Set after the images tab has its references, since editedJob takes the photo list from that
    // tab. A save allowed earlier would store an empty list.
    m_filled = true;
    refreshSaveButton();
}

// Collects the company's users who hold the technician role. If the listing fails, the error goes
// to the console and the list stays empty; the job's assigned id is not touched.
QCoro::Task<void> JobEditorScreen::loadTechnicians()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    QPointer<JobEditorScreen> self(this);
    QList<data::User> technicians;
    try {
        const data::UserRepository repository;
        auto listing = repository.listCompanyUsers(*company);
        const QList<data::User> users = co_await listing;
        for (const data::User& user : users)
            if (shell::hasRole(user, shell::Role::Technician))
                technicians.append(user);
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error loading technicians: ") +
                              platform::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    m_technicians = technicians;
    refreshTechnicians();
}

void JobEditorScreen::refreshSaveButton()
{
    // A billed job has no save button, so the pointer may be null. The writing flag switches the
    // button off for the length of a save or an assignment.
    if (m_saveButton)
        m_saveButton->setEnabled(m_filled && !m_writing);
}

// Has three states: no count yet shows the loading notice, a count of 0 asks for a client to be
// added, and a higher count shows the picker. The first two hide the picker, and the text tells
// them apart.
void JobEditorScreen::refreshClientRow()
{
    const bool none = m_clientCount.value_or(0) == 0;
    m_clientNotice->setVisible(none);
    m_clientPicker->setVisible(!none);
    m_clientNotice->setText(m_clientCount ? QStringLiteral("No clients found. Please add a client first.")
                                          : QStringLiteral("Loading clients..."));
    // Gives the chosen id to the field again, because this method also runs after clients were
    // added or changed elsewhere.
    m_client->setClientId(m_clientId);
}

// Runs at the start and after each change to the clients table. A failed count is logged and
// leaves the earlier count, and with it the visible row, as it was.
QCoro::Task<void> JobEditorScreen::countClients()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    QPointer<JobEditorScreen> self(this);
    try {
        auto counting = data::ClientRepository().countClients(*company, QString());
        const qint64 count = co_await counting;
        if (!self)
            co_return;
        m_clientCount = count;
        refreshClientRow();
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching clients: ") +
                              platform::describeError(std::current_exception()));
    }
}

void JobEditorScreen::refreshEquipment()
{
    m_equipmentField->setEquipments(m_business.allEquipments());
    // The list is replaced first, and the chosen name is then put back from the member, so new
    // master data does not change the job's equipment.
    m_equipmentField->setValue(m_equipment);
}

// Rebuilds the box from m_problems: a hint when it is empty, otherwise one chip for each problem.
void JobEditorScreen::refreshProblems()
{
    QLayout* row = m_problemsBox->layout();
    // A layout does not own the widgets it places, so the widget and its item are deleted
    // separately. The stretch from the last run has no widget, and deleting a null pointer does
    // nothing.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_problems.isEmpty()) {
        auto* hint = new QLabel(QStringLiteral("Tap to select problems"), m_problemsBox);
        hint->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(ui::cssColor(ui::Theme::mutedText)));
        row->addWidget(hint);
    }
    for (const QString& problem : std::as_const(m_problems)) {
        auto* chip = new QToolButton(m_problemsBox);
        chip->setObjectName(QStringLiteral("problemChip"));
        chip->setText(problem);
        chip->setIcon(ui::glyphIcon(ui::Glyph::Close, ui::Theme::primary));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Reversing the direction puts the closing cross to the right of the text.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; padding: 2px 8px; }")
                                .arg(ui::cssColor(ui::Theme::primary, 30)));
        // The rebuild deletes this very chip, which is still emitting its signal here. It is
        // therefore left to the next turn of the event loop, when the click has been fully
        // handled.
        connect(chip, &QToolButton::clicked, this, [this, problem] {
            m_problems.removeAll(problem);
            QTimer::singleShot(0, this, &JobEditorScreen::refreshProblems);
        });
        row->addWidget(chip);
    }
    // The cast depends on the horizontal layout installed by buildInwardsTab. The stretch pushes
    // the chips to the left, and the next rebuild takes it out along with them.
    static_cast<QHBoxLayout*>(row)->addStretch();
}

void JobEditorScreen::setChosenProblems(QStringList problems)
{
    m_problems = std::move(problems);
    refreshProblems();
}

// Brings the checkboxes and details fields in line with m_components. It deletes the existing
// details fields, so it must not be called from an edit in one of them.
void JobEditorScreen::refreshComponents()
{
    for (QCheckBox* box : std::as_const(m_componentBoxes)) {
        const QString name = box->text();
        box->setChecked(std::any_of(m_components.cbegin(), m_components.cend(),
                                    [&name](const data::ReceivingComponent& c) { return c.name == name; }));
    }
    while (QLayoutItem* item = m_detailsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Goes through the job's components and not the checklist, so a stored component with an
    // unlisted name still gets its details field.
    for (const data::ReceivingComponent& component : std::as_const(m_components)) {
        const QString name = component.name;
        auto* field = new ui::TextField(name + QStringLiteral(" Details (e.g. Serial, Brand)"));
        field->setObjectName(QStringLiteral("details_") + name);
        // "Yes" is the stored value for a component received without details. It is shown as an
        // empty field, and setComponentDetails turns an empty field back into "Yes".
        field->setText(component.value == QLatin1String("Yes") ? QString() : component.value);
        // textEdited reports typing only, so the setText above does not count as a change.
        connect(field->lineEdit(), &QLineEdit::textEdited, this,
                [this, name](const QString& text) { setComponentDetails(name, text); });
        m_detailsLayout->addWidget(field);
    }
}

// Ticking adds the component once, with "Yes" as its value, and unticking removes it along with
// its details. An "Adapter" with the details "65W" that is unticked and ticked again comes back
// with an empty details field.
void JobEditorScreen::setComponentChecked(const QString& name, bool checked)
{
    const auto found = std::find_if(m_components.begin(), m_components.end(),
                                    [&name](const data::ReceivingComponent& c) { return c.name == name; });
    if (checked && found == m_components.end())
        m_components.append({name, QStringLiteral("Yes")});
    else if (!checked && found != m_components.end())
        m_components.erase(found);
    refreshComponents();
}

// Updates the member without a refresh, because a refresh would delete the field the user is
// typing in. The texts of the other fields survive later rebuilds for the same reason: each
// keystroke is already in m_components.
void JobEditorScreen::setComponentDetails(const QString& name, const QString& details)
{
    for (data::ReceivingComponent& component : m_components)
        if (component.name == name)
            component.value = details.isEmpty() ? QStringLiteral("Yes") : details;
}

void JobEditorScreen::refreshTechnicians()
{
    // The field exists only on the estimate tab, and the technician list is loaded for new jobs
    // too.
    if (!m_technicianField)
        return;
    QComboBox* combo = m_technicianField->comboBox();
    combo->clear();
    for (const data::User& user : std::as_const(m_technicians))
        combo->addItem(user.fullName, user.id ? QVariant(*user.id) : QVariant());
    // An assigned user who is not in the list gives index -1, so the box looks empty. m_assignedTo
    // keeps the id all the same, and editedJob still writes it.
    combo->setCurrentIndex(m_assignedTo ? combo->findData(*m_assignedTo) : -1);
}

// The member is set before the refresh because the refresh selects the entry from it.
void JobEditorScreen::setAssignedTechnician(std::optional<qint64> userId)
{
    m_assignedTo = userId;
    refreshTechnicians();
}

// Moves the flag and the status together: on gives 1 and "Delivered", off gives 0 and "Pending".
// Switching off replaces any other stored status, but leaves the texts typed for the person and
// courier in place.
void JobEditorScreen::setDelivered(bool delivered)
{
    m_outwarded = delivered;
    m_deliveryStatus = delivered ? kDelivered : kPending;
    refreshDelivery();
}

void JobEditorScreen::refreshDelivery()
{
    if (!m_deliverySwitch)
        return;
    // The switch follows the status text and not m_outwarded, and the hand-over fields can be
    // filled in only while it says "Delivered".
    const bool delivered = m_deliveryStatus == kDelivered;
    m_deliverySwitch->setChecked(delivered);
    // The label shows rich text because of the bold tags, so a stored status containing characters
    // such as < must be escaped to appear as written.
    m_deliveryLabel->setText(QStringLiteral("Delivery Status: <b>") + m_deliveryStatus.toHtmlEscaped() +
                             QStringLiteral("</b>"));
    m_personToDeliver->setEnabled(delivered);
    m_courierName->setEnabled(delivered);
    m_courierDocket->setEnabled(delivered);
}

// Sets the member as well as the field, as validation and saving look at the member.
void JobEditorScreen::setChosenClient(std::optional<qint64> clientId)
{
    m_clientId = clientId;
    m_client->setClientId(clientId);
}

void JobEditorScreen::setChosenEquipment(const QString& name)
{
    m_equipment = name;
    m_equipmentField->setValue(name);
}

// The layout is the one list of part rows, so the order on screen is the order in which parts are
// stored. The notice and the stretch fail the cast and are skipped. A new job has no parts layout
// and gives an empty list.
QList<JobPartRow*> JobEditorScreen::partRows() const
{
    QList<JobPartRow*> rows;
    if (!m_partsLayout)
        return rows;
    for (int index = 0; index < m_partsLayout->count(); ++index)
        if (auto* row = qobject_cast<JobPartRow*>(m_partsLayout->itemAt(index)->widget()))
            rows.append(row);
    return rows;
}

void JobEditorScreen::addPart()
{
    addPartRow(data::ConsumedPart{});
    refreshParts();
}

void JobEditorScreen::addPartRow(data::ConsumedPart part)
{
    if (!m_partsLayout)
        return;
    // Created without a parent; insertWidget below makes the list widget its owner.
    auto* row = new JobPartRow(std::move(part), m_business.allProducts(), m_business.allPurchases());
    connect(row, &JobPartRow::changed, this, &JobEditorScreen::refreshParts);
    // The row is itself the sender of this signal, so it is deleted later and not at once. Taking
    // it out of the layout straight away means that partRows, and so a save, no longer sees it,
    // while the labels catch up on the next turn of the event loop.
    connect(row, &JobPartRow::removeRequested, this, [this, row] {
        m_partsLayout->removeWidget(row);
        row->deleteLater();
        QTimer::singleShot(0, this, &JobEditorScreen::refreshParts);
    });
    // Before the stretch at the end.
    m_partsLayout->insertWidget(m_partsLayout->count() - 1, row);
}

// Sums what the rows show now, including edits that are not saved yet.
PartTotals JobEditorScreen::totals() const
{
    QList<data::ConsumedPart> parts;
    for (const JobPartRow* row : partRows())
        parts.append(row->part());
    return partTotals(parts);
}

// Runs on each change in a row. It reads the rows and sets labels without rebuilding anything, so
// the user's cursor stays where it is.
void JobEditorScreen::refreshParts()
{
    if (!m_partsLayout)
        return;
    m_noParts->setVisible(partRows().isEmpty());
    const PartTotals sums = totals();
    m_billableTotal->setText(QStringLiteral("Billable Amount: ₹") + data::amountText(sums.billable));
    m_nonBillableTotal->setText(QStringLiteral("Non-Billable Amount: ₹") + data::amountText(sums.nonBillable));
    m_grandTotal->setText(QStringLiteral("Total: ₹") + data::amountText(sums.total));
}

// Builds a fresh record from the members and fields and changes nothing on the screen. Values not
// assigned here do not carry over from the loaded job; which columns reach the store is settled
// separately by jobColumnsToWrite.
data::InwardEntry JobEditorScreen::editedJob() const
{
    data::InwardEntry job;
    if (m_job) {
        // Identity, status and creation time are not editable here and come from the loaded job. A
        // new job starts as "Received" with the current time, and its number is left for the save
        // to supply.
        job.id = m_job->id;
        job.jobId = m_job->jobId;
        job.status = m_job->status;
        job.createdAt = m_job->createdAt;
    } else {
        job.status = QStringLiteral("Received");
        job.createdAt = {QDateTime::currentDateTime()};
    }
    const std::optional<data::Company>& company = m_session.currentCompany();
    // A missing company or client becomes 0. saveJob checks for both before it calls this method,
    // so it does not write such a record.
    job.companyId = company && company->id ? *company->id : 0;
    job.clientId = m_clientId.value_or(0);
    job.equipment = m_equipment;
    job.productNameModel = data::joinProductNameModel({m_productName->text(), m_productModel->text()});
    job.serialNoImei = m_serial->text();
    job.receivedOn = m_receivedOn;
    job.partNo = m_partNo;
    job.problems = data::writeJsonList(m_problems);
    job.problemDescription = m_problemDescription->toPlainText();
    job.remarks = m_remarks->toPlainText();
    job.receivingComponents = data::writeReceivingComponents(m_components);
    // Takes the photos as the images tab lists them now, which is why callers first wait for
    // m_filled.
    job.images = data::writeJsonList(m_images->references());
    job.assignedTo = m_assignedTo;
    // Returns before any of the fields below are read, because a new job does not have them.
    if (!m_job) {
        // A new job has none of the later tabs: what they would hold at the start.
        job.jobStatus = kPending;
        job.deliveryStatus = kPending;
        job.partsConsumed = data::writePartsConsumed({});
        job.estimateDetails = data::writeEstimateDetails({});
        return job;
    }
    job.jobStatus = m_jobStatus;
    job.jobStatusDate = m_jobStatusDate->text();
    job.enggReturnedOn = m_enggReturnedOn->value();
    // Amounts are edited as text and converted here, the counterpart of decimalText in
    // fillInwardForm.
    job.amountByEngg = data::readAmount(m_amountByEngg->text());
    job.outwardedOn = m_outwardedOn->value();
    job.finalBillAmount = data::readAmount(m_finalBillAmount->text());
    job.actionTaken = m_actionTaken->toPlainText();
    job.isOutwarded = m_outwarded ? 1 : 0;
    job.deliveryStatus = m_deliveryStatus;
    job.personNameToDeliver = m_personToDeliver->text();
    job.courierName = m_courierName->text();
    job.courierDocketNo = m_courierDocket->text();
    job.isReturnCase = m_returnCase->isChecked() ? 1 : 0;
    QList<data::ConsumedPart> parts;
    for (const JobPartRow* row : partRows())
        parts.append(row->part());
    job.partsConsumed = data::writePartsConsumed(parts);
    job.estimateDetails = data::writeEstimateDetails({m_estimateAmount->text(), m_estimateRemarks->toPlainText()});
    return job;
}

// Validates the whole form, so each field shows its own message, and then brings the user to the
// first one that failed.
bool JobEditorScreen::validateAllTabs()
{
    if (m_form.validate())
        return true;
    const QList<ui::FormField*> fields{m_client, m_equipmentField, m_productName, m_productModel};
    for (ui::FormField* field : fields) {
        if (field->message().isEmpty())
            continue;
        for (int index = 0; index < m_tabs->count(); ++index) {
            // The field sits several levels below the tab's scroll area, so the tab is found by
            // ancestry and not by direct parent.
            if (m_tabs->widget(index)->isAncestorOf(field)) {
                // The tab is switched before the focus is set, since an input on a hidden tab
                // cannot take the keyboard focus.
                m_tabs->setCurrentIndex(index);
                field->focusInput();
                return false;
            }
        }
    }
    return false;
}

// Checks, takes a snapshot, writes it, and leaves the screen on success. On failure the screen
// stays open with the edits in place, and the photo changes are not committed, so the user can try
// again.
QCoro::Task<void> JobEditorScreen::saveJob()
{
    // The disabled button covers the first two cases, but the method guards itself as well. Saving
    // before the job is filled could drop its photos, and a second save could overlap the first.
    if (!m_filled || m_writing || m_billed)
        co_return;
    if (!validateAllTabs())
        co_return;
    if (!m_clientId) {
        ui::showMessage(this, QStringLiteral("Please select a client"), ui::Tone::Failure);
        co_return;
    }
    if (!m_session.currentCompanyId())
        co_return;
    QPointer<JobEditorScreen> self(this);
    // The record is complete before the first wait, so anything typed while the write is running
    // is not part of it.
    data::InwardEntry job = editedJob();
    const QStringList columns = jobColumnsToWrite(JobWrite::Save, m_isTechnician, m_unreadable);
    // Set before waiting, so that another click or an assignment started meanwhile returns at its
    // own check.
    m_writing = true;
    refreshSaveButton();
    auto saving = m_jobs.saveJob(job, columns);
    const std::optional<data::InwardEntry> stored = co_await saving;
    // The write itself may have finished, but the screen was closed in the meantime, so no member
    // may be touched from here on.
    if (!self)
        co_return;
    m_writing = false;
    refreshSaveButton();
    if (!stored) {
        ui::showMessage(this, m_jobs.lastError().value_or(QStringLiteral("Failed to save")), ui::Tone::Failure);
        co_return;
    }
    // Must be set before the pop below, because the destructor discards the photo changes of a
    // screen that does not count as saved.
    m_saved = true;
    m_images->commitChanges(); // started, not awaited
    ui::Navigator* navigator = ui::Navigator::of(this);
    // Shown on the navigator where there is one, as this screen is about to go and would take the
    // message with it.
    ui::showMessage(navigator ? static_cast<QWidget*>(navigator) : this,
                    QStringLiteral("Job ") + stored->jobId + QStringLiteral(" saved."), ui::Tone::Success);
    // Popping comes last, since the screen may not outlive it.
    if (navigator)
        navigator->pop();
}

// Stores the chosen technician at once, without waiting for Save Job. Unlike saveJob it does not
// validate the form, keeps the screen open and leaves m_saved alone, so leaving afterwards without
// a save still calls discardChanges.
QCoro::Task<void> JobEditorScreen::assignTechnician()
{
    if (!m_job) {
        ui::showMessage(this, QStringLiteral("Save the job first before assigning a technician."), ui::Tone::Failure);
        co_return;
    }
    if (!m_assignedTo) {
        ui::showMessage(this, QStringLiteral("Please select a technician first."), ui::Tone::Failure);
        co_return;
    }
    if (m_writing || !m_filled || m_billed)
        co_return;
    QPointer<JobEditorScreen> self(this);
    // The session is guarded on its own because the activity is logged after the write, when the
    // screen alone being alive says nothing about it.
    QPointer<shell::SessionState> session(&m_session);
    data::InwardEntry job = editedJob();
    const QStringList columns = jobColumnsToWrite(JobWrite::Assign, m_isTechnician, m_unreadable);
    // The id and the name are copied before the wait. The user can pick someone else while the
    // write runs, and the message and the log must name the one who was stored.
    const qint64 assigned = *m_assignedTo;
    // Used when the id is not among the loaded technicians: id 12 is then reported as "user 12".
    QString name = QStringLiteral("user ") + QString::number(assigned);
    for (const data::User& user : std::as_const(m_technicians))
        if (user.id == assigned) {
            name = user.fullName;
            break;
        }
    // Shares the flag with saveJob, so the save button is off during an assignment as well.
    m_writing = true;
    m_assignButton->setEnabled(false);
    refreshSaveButton();
    auto saving = m_jobs.saveJob(job, columns);
    const std::optional<data::InwardEntry> stored = co_await saving;
    if (!self)
        co_return;
    m_writing = false;
    m_assignButton->setEnabled(true);
    refreshSaveButton();
    // The choice stays in m_assignedTo after a failure, so pressing Assign again repeats the
    // attempt.
    if (!stored) {
        ui::showMessage(this, m_jobs.lastError().value_or(QStringLiteral("Failed to assign technician")),
                        ui::Tone::Failure);
        co_return;
    }
    // The assignment stored the tab's photos with it: they are the job's now, not this edit's.
    if (columns.contains(QStringLiteral("images")))
        m_images->commitChanges(); // started, not awaited
    ui::showMessage(this, QStringLiteral("Successfully assigned to ") + name + QStringLiteral("!"), ui::Tone::Success);
    // Logging comes after the success message, so the user does not wait for it.
    if (session) {
        auto logging =
            session->logActivity(QStringLiteral("ASSIGN_TECH"), QStringLiteral("Assigned job ") + stored->jobId +
                                                                    QStringLiteral(" to technician ") + name);
        co_await logging;
    }
}

// Records a payment for the client chosen on the screen, which may differ from the one stored with
// the job if the choice has not been saved.
QCoro::Task<void> JobEditorScreen::acceptPayment()
{
    if (!m_navigation.hasPagePermission(QString(shell::page::payments)))
        co_return;
    if (!m_clientId) {
        ui::showMessage(this, QStringLiteral("Please select a client first"), ui::Tone::Failure);
        co_return;
    }
    // What the payment dialog saves is its own; the job does not change.
    auto recording = billing::recordPayment(this, m_scope, *m_clientId);
    co_await recording;
}

// Opens the client form and stores the result. The new client is not chosen for the job
// automatically; the clients subscription set up in the constructor recounts and brings up the
// picker if this was the first one.
QCoro::Task<void> JobEditorScreen::addNewClient()
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    if (!company || !company->id)
        co_return;
    QPointer<JobEditorScreen> self(this);
    QPointer<data::ClientsState> clients(&m_clients);
    // The country is copied out before the dialog opens, because the company reference points into
    // the session, which may change during the wait. A company without a country starts the form
    // with "India".
    const QString country = company->country.isEmpty() ? QStringLiteral("India") : company->country;
    auto editing = editClientInForm(this, std::nullopt, *company->id, country);
    const std::optional<data::Client> client = co_await editing;
    // An empty result means the form was left without a client, and nothing is said about it.
    if (!self || !client || !clients)
        co_return;
    auto adding = clients->addClient(*client);
    const bool added = co_await adding;
    if (self)
        ui::showMessage(this,
                        added ? QStringLiteral("Client '%1' added successfully.").arg(client->name)
                              : QStringLiteral("Failed to save client"),
                        added ? ui::Tone::Success : ui::Tone::Failure);
}

// Asks for a name, adds it to the master list and then chooses it for this job. If adding fails,
// the job keeps its former equipment.
QCoro::Task<void> JobEditorScreen::addNewEquipment()
{
    QPointer<JobEditorScreen> self(this);
    auto asking = askMasterName(this, QStringLiteral("Add Equipment"), QStringLiteral("Enter Equipment name"),
                                QString(), QStringLiteral("Add"));
    const std::optional<QString> name = co_await asking;
    // The screen is checked first, so that the session member is not read when the screen has
    // gone.
    if (!self || !name || !m_session.currentCompanyId())
        co_return;
    try {
        auto adding = m_business.addEquipment(*name);
        co_await adding;
    } catch (...) {
        // The guarded pointer is passed instead of this, as the screen may have closed while the
        // name was being added.
        ui::showMessage(self,
                        QStringLiteral("Failed to add Equipment: ") + platform::describeError(std::current_exception()),
                        ui::Tone::Failure);
        co_return;
    }
    if (self)
        setChosenEquipment(*name);
}

// Lets the user tick problems on a working copy. m_problems changes only when Done is pressed, so
// closing the dialog another way leaves the job as it was.
QCoro::Task<void> JobEditorScreen::chooseProblems()
{
    QPointer<JobEditorScreen> self(this);
    QStringList offered;
    for (const data::Problem& problem : m_business.allProblems())
        offered.append(problem.name);
    // The dialog is a child of the screen and is deleted with it, which the guarded pointer makes
    // visible after the wait.
    QPointer<QDialog> dialog(new QDialog(this));
    dialog->setObjectName(QStringLiteral("problemDialog"));
    dialog->setWindowTitle(QStringLiteral("Select Problems"));
    // Grows with the list up to a limit: 5 problems give 200 + 40 * 5 = 400 pixels, and from 10
    // problems on the height stays at 600.
    dialog->resize(460, qMin(600, 200 + 40 * static_cast<int>(offered.size())));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->addLayout(ui::dialogTitleRow(dialog, QStringLiteral("Select Problems")));
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("problems"));
    // The working selection, in the order ticked.
    auto* working = new QStringList(m_problems);
    // The list lives on the heap because several handlers share it, and it is freed when the
    // dialog is destroyed.
    QObject::connect(dialog, &QObject::destroyed, [working] { delete working; });
    if (offered.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No problems found. Add them in Masters first."), dialog);
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none, 1);
        list->hide();
    } else {
        for (const QString& name : std::as_const(offered)) {
            auto* item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The first ticks are set before itemChanged is connected, so they do not alter the
            // working list. A chosen problem that is no longer offered has no item here and stays
            // in the selection.
            item->setCheckState(working->contains(name) ? Qt::Checked : Qt::Unchecked);
        }
        // A newly ticked problem goes to the end. Unticking and ticking one again therefore moves
        // it behind the others.
        QObject::connect(list, &QListWidget::itemChanged, dialog, [working](QListWidgetItem* item) {
            if (item->checkState() == Qt::Checked && !working->contains(item->text()))
                working->append(item->text());
            else if (item->checkState() != Qt::Checked)
                working->removeAll(item->text());
        });
    }
    layout->addWidget(list, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), dialog);
    done->setObjectName(QStringLiteral("done"));
    QDialog* shown = dialog;
    // The result travels as a property of the dialog, so the code after the wait does not depend
    // on the working list, and an unset property is not read because accept comes second.
    QObject::connect(done, &QPushButton::clicked, dialog, [shown, working] {
        shown->setProperty("chosen", *working);
        shown->accept();
    });
    layout->addWidget(done);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    // A null dialog means it was deleted while open, in which case there is no property to read.
    if (!self || !dialog || result != QDialog::Accepted)
        co_return;
    setChosenProblems(dialog->property("chosen").toStringList());
}

// Serves the two picker fields. The field is guarded as well as the screen, and a cancelled picker
// leaves its value alone.
QCoro::Task<void> JobEditorScreen::pickDateInto(ui::PickerField* field)
{
    QPointer<JobEditorScreen> self(this);
    QPointer<ui::PickerField> target(field);
    // The picker opens on the date already held. An empty or differently written value gives an
    // invalid date, and it then opens on today.
    const QDate held = QDate::fromString(field->value(), kDayFormat);
    auto picking = ui::pickDate(this, held.isValid() ? held : QDate::currentDate(), kFirstDay, kLastDay);
    const std::optional<QDate> picked = co_await picking;
    if (self && target && picked)
        target->setValue(picked->toString(kDayFormat));
}

// Starts from today whatever the field contains, since its text may be typed freely. A picked day
// replaces that text.
QCoro::Task<void> JobEditorScreen::pickJobStatusDate()
{
    QPointer<JobEditorScreen> self(this);
    auto picking = ui::pickDate(this, QDate::currentDate(), kFirstDay, kLastDay);
    const std::optional<QDate> picked = co_await picking;
    if (self && picked)
        m_jobStatusDate->setText(picked->toString(kDayFormat));
}

// Prints the job as it was loaded, so edits not yet saved do not appear in the document. The key
// is taken by value because it is needed after the client has been read.
QCoro::Task<void> JobEditorScreen::printDocument(QString key)
{
    if (!m_job)
        co_return;
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    QPointer<JobEditorScreen> self(this);
    // Reads the client stored with the job and not the one now chosen in the field, so that it
    // matches the job being printed.
    auto reading = readJobClient(*company, m_job->clientId);
    const data::Client client = co_await reading;
    if (!self || !m_job)
        co_return;
    // The job is passed as a copy, so the export keeps its own data. Failures while building the
    // document are reported inside exportJobDocument.
    auto exporting = exportJobDocument(this, m_session, m_pcSettings, *m_job, client, std::move(key));
    co_await exporting;
}

} // namespace larkmend::jobs
