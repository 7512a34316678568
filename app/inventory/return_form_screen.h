#pragma once

#include "inventory/return_side.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace larkmend::data {
class BusinessDataState;
}

namespace larkmend::shell {
class AppScope;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::ui {
class LineItemsTable;
class PickerField;
} // namespace larkmend::ui

namespace larkmend::inventory {

// The page on which the shop records a return, or edits one: the party, one of the party's bills, the return
// date and, for each line of the bill, how many units go back (never more than the bill's line less what its
// other returns already took) and the amount per unit; it shows each line's amount and GST reversal and the
// total, and saves the return in one transaction. The same page serves purchase and sales returns through its
// side. It closes itself after a successful save.
class ReturnFormScreen : public QWidget {
    Q_OBJECT
public:
    // `opener` hears the outcome of a save once the page has closed.
    ReturnFormScreen(shell::AppScope& scope, std::shared_ptr<ReturnSide> side, std::optional<ReturnEntry> edited,
                     QPointer<QWidget> opener = {}, QWidget* parent = nullptr);
    ~ReturnFormScreen() override;

    // A line of the form: the bill line it returns from, how much of it may go back, and its inputs.
    struct Row {
        BillLine line;
        QString productName;
        bool knownProduct = true;
        qint64 limit = 0;
        QLineEdit* quantity = nullptr;
        QLineEdit* perUnit = nullptr;
        QLabel* amount = nullptr;
        QLabel* gst = nullptr;
    };

    const QList<Row>& rows() const { return m_rows; }
    std::optional<qint64> partyId() const { return m_partyId; }
    std::optional<QString> billKey() const { return m_billKey; }
    QDateTime returnDate() const { return m_date; }
    double total() const;
    // True once the start-up loads (and, when editing, the return's own) have ended.
    bool isReady() const { return m_ready; }

    void selectParty(std::optional<qint64> partyId);
    QCoro::Task<void> loadBill(QString billKey);
    QCoro::Task<void> pickReturnDate();
    QCoro::Task<void> save();

signals:
    void ready();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> start();
    QCoro::Task<void> loadExisting();
    // Reads the chosen party's bills and shows them; a read asked for later decides.
    QCoro::Task<void> readBills();
    void refresh();
    // Shows the bills read last.
    void refreshBills();
    void refreshFigures();
    void clearRows();
    void showRows(const QList<ReturnRowStart>& starts);
    QString productName(qint64 productId, bool* known) const;

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_data;
    std::shared_ptr<ReturnSide> m_side;
    std::optional<ReturnEntry> m_edited;
    QPointer<QWidget> m_opener;
    bool m_started = false;
    bool m_ready = false;
    bool m_loading = false;

    std::optional<qint64> m_partyId;
    std::optional<QString> m_billKey;
    QList<ReturnBill> m_bills;
    data::LoadGeneration m_billsRead;
    QDateTime m_date;
    QList<Row> m_rows;

    QPushButton* m_save;
    QBoxLayout* m_header;
    QWidget* m_partyField;
    QWidget* m_billField;
    QComboBox* m_billBox;
    ui::PickerField* m_dateField;
    QStackedWidget* m_itemsBody;
    QLabel* m_itemsMessage;
    QLabel* m_noItems;
    ui::LineItemsTable* m_table;
    QBoxLayout* m_footer;
    QPlainTextEdit* m_remarks;
    QLabel* m_total;
};

} // namespace larkmend::inventory
