#pragma once

#include "billing/bill_saver.h"
#include "data/billing_records.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class ClientSelectorField;
class DropDownField;
class LineItemsTable;
class PickerField;
class ProgressCircle;
class TextField;
class TitleBar;
} // namespace larkmend::ui

namespace larkmend::billing {

class BillEditorState;

// The page on which a bill is made, a draft finalised or a stored bill edited: the client, the repair job, the
// number and date; the items table with its entry row; the discount, tax, delivery, payment mode and amount paid;
// the totals; and the save buttons, which run the bill save (BillSaver). At least 850 px wide it lays the header
// in one row and the adjustments and totals in the footer; narrower, everything stands in one column with the
// totals and buttons in the footer. Opened on a navigator; its start-up runs once, after its first frame.
class BillEditorScreen : public QWidget {
    Q_OBJECT
public:
    BillEditorScreen(shell::AppScope& scope, std::optional<data::Invoice> invoice = std::nullopt,
                     std::shared_ptr<BillSaver> saver = registeredBillSaver(), QWidget* parent = nullptr);
    ~BillEditorScreen() override;

    BillEditorState& state() const { return *m_state; }
    bool isNarrowLayout() const { return m_narrow; }

signals:
    // The start-up has run (also when there was no company or it failed).
    void started();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildItemsSection();
    QWidget* buildAdjustmentsForm();
    QWidget* buildWideFooter();
    QWidget* buildNarrowFooter();
    void buildEntryRow();
    // A discount field and its "%" / "₹" toggle, bound to the state.
    QWidget* discountControls(ui::TextField*& field);
    ui::TextField* boundField(const QString& label, std::function<QString()> text,
                              std::function<void(const QString&)> edited);
    ui::DropDownField* paymentModeField();
    ui::TextField* paidField(const QString& label);
    void bindText(QLineEdit* edit, std::function<QString()> text);

    void placeLayout();
    void refresh();
    void rebuildTable();
    void say(const std::optional<QString>& message);

    QCoro::Task<void> runStart();
    QCoro::Task<void> pickJob();
    QCoro::Task<void> pickInvoiceDate();
    QCoro::Task<void> editClient();
    QCoro::Task<void> pickEntryProduct();
    QCoro::Task<void> addItemFromDialog();
    QCoro::Task<void> editLine(int index);
    QCoro::Task<void> chooseQuotation();
    QCoro::Task<void> chooseDraft();
    QCoro::Task<void> deleteDraft(QPointer<QDialog> dialog, data::Invoice draft, QPointer<QWidget> button);
    QCoro::Task<void> save(bool draft);

    shell::AppScope& m_scope;
    BillEditorState* m_state;
    std::shared_ptr<BillSaver> m_saver;
    bool m_narrow = false;
    bool m_startScheduled = false;
    bool m_saving = false;
    QString m_tableKey;

    ui::TitleBar* m_titleBar;
    QToolButton* m_loadDraft;
    QToolButton* m_loadQuotation;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    QFrame* m_footer;
    // Turns, with the form and footer disabled, until the start-up has read the lists; the number and the tax
    // are filled before.
    ui::ProgressCircle* m_startBusy;
    bool m_firstFieldFocused = false;

    QGridLayout* m_headerGrid;
    QWidget* m_clientBox;
    ui::ClientSelectorField* m_client;
    QWidget* m_gstinRow;
    QLabel* m_gstin;
    ui::PickerField* m_job;
    ui::TextField* m_number;
    ui::PickerField* m_date;

    QPushButton* m_addItem;
    ui::LineItemsTable* m_table;
    QToolButton* m_entryAdd;
    QToolButton* m_entryCancel;
    QLineEdit* m_entryProduct;
    QLineEdit* m_entrySerial;
    QLineEdit* m_entryQuantity;
    QLineEdit* m_entryRate;
    QLabel* m_entryTotal;
    // The entry row's cells from left to right, kept across the table's rebuilds.

    QWidget* m_adjustments;
    QWidget* m_wideFooter;
    QWidget* m_narrowFooter;
    QWidget* m_wideTax;
    ui::DropDownField* m_taxChoice;
    std::vector<ui::TextField*> m_discountFields;
    std::vector<std::pair<QPushButton*, QPushButton*>> m_discountToggles;
    std::vector<ui::DropDownField*> m_paymentModes;
    std::vector<std::pair<QLineEdit*, std::function<QString()>>> m_textBindings;
    QGridLayout* m_summary;
    QLabel* m_narrowTotal;
    QLabel* m_narrowBalance;
    QLabel* m_narrowPaid;
    std::vector<QPushButton*> m_mainButtons;
    std::vector<QPushButton*> m_draftButtons;
};

// Opens the bill editor on the navigator `from` sits in (the application's when it sits in none): a new bill, or
// the given stored bill for editing. Null when there is no navigator.
BillEditorScreen* openBillEditor(QWidget* from, shell::AppScope& scope,
                                 std::optional<data::Invoice> invoice = std::nullopt);

} // namespace larkmend::billing
