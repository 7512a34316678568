#pragma once

#include "data/company_records.h"
#include "data/stock_records.h"
#include "inventory/purchase_rules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QCompleter;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QToolButton;
class QVBoxLayout;

namespace larkmend::data {
class BusinessDataState;
class VendorsState;
} // namespace larkmend::data

namespace larkmend::shell {
class AppScope;
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::ui {
class LineItemsTable;
class PickerField;
class ProgressCircle;
class TextField;
} // namespace larkmend::ui

namespace larkmend::inventory {

// Records a supplier's bill: the supplier (a vendor, any name, or a guest), its number and date, one line per
// product with quantity, cost and serial, and the bill's discount and shipping, which the save spreads into the
// stored unit costs. Lines come from the product picker (with its quick add), the code field (a serial, IMEI,
// bar code or name) or a bill read by the generative-AI service. With a row of a saved bill it edits that bill
// and replaces it on save. Below 850 logical pixels the page is compact: no entry row, the picker adds lines
// directly.
class PurchaseEntryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelowWidth = 850;

    PurchaseEntryScreen(shell::AppScope& scope, std::optional<data::Purchase> purchaseToEdit,
                        QWidget* parent = nullptr);
    ~PurchaseEntryScreen() override;

    // The form as it stands.
    PurchaseForm form() const;
    const QList<PurchaseEntryLine>& cart() const { return m_cart; }
    bool isCompact() const { return m_compact; }
    bool isExtracting() const { return m_extracting; }
    const std::optional<QString>& attachedBillPath() const { return m_attachedBillPath; }
    const std::optional<data::Product>& entryProduct() const { return m_entryProduct; }

    // The page's operations, as its buttons and fields start them.
    void addLine(const PurchaseEntryLine& line);
    void addEntryRowLine();
    // The product taken in the picker: into the entry row (wide) or straight into the cart (compact).
    void takePickedProduct(const data::Product& product);
    void changeLineQuantity(int line, int step);
    void removeLine(int line);
    QCoro::Task<void> editCartLine(int line);
    QCoro::Task<void> pickPurchaseDate();
    QCoro::Task<void> openAddSupplier();
    QCoro::Task<void> openProductPicker();
    QCoro::Task<void> findProductsByCode();
    void addScannedProduct(const data::Product& product, const QString& code);
    QCoro::Task<void> pickAndExtractBill();
    QCoro::Task<void> extractBill(QString path);
    void applyScannedBill(const ScannedBill& bill);
    QCoro::Task<void> savePurchase();
    void resetPurchaseForm();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> loadVendors(qint64 companyId);
    QCoro::Task<void> quickAddProduct(QString name);
    void placeForWidth();
    void refreshCart();
    void refreshTotals();
    void refreshScanState();
    void showSuggestions(const QString& text);
    void setSupplierText(const QString& text);
    void clearEntryRow();

    shell::SessionState& m_session;
    shell::PcSettings& m_pcSettings;
    data::BusinessDataState& m_businessData;
    data::VendorsState& m_vendorsState;
    const std::optional<data::Purchase> m_purchaseToEdit;
    bool m_started = false;
    bool m_compact = false;
    bool m_placed = false;
    bool m_saving = false;

    // Form state.
    QList<PurchaseEntryLine> m_cart;
    QDateTime m_date;
    bool m_guest = false;
    std::optional<QString> m_attachedBillPath;
    bool m_extracting = false;
    std::optional<data::Product> m_entryProduct;
    QList<data::Vendor> m_vendors;

    // Header.
    ui::TextField* m_supplier;
    QCompleter* m_completer;
    QStringListModel* m_suggestions;
    QToolButton* m_addSupplier;
    QCheckBox* m_guestBox;
    ui::TextField* m_invoiceNo;
    ui::PickerField* m_dateField;
    QWidget* m_supplierPart;
    QGridLayout* m_headerGrid;
    // Items.
    QGridLayout* m_itemsHead;
    QLabel* m_itemsTitle;
    QLineEdit* m_scanCode;
    QLabel* m_billAttached;
    ui::ProgressCircle* m_scanProgress;
    QPushButton* m_scanButton;
    QPushButton* m_addButton;
    ui::LineItemsTable* m_table;
    QToolButton* m_entryAdd;
    QLineEdit* m_entryName;
    QLineEdit* m_entrySerial;
    QLineEdit* m_entryQuantity;
    QLineEdit* m_entryCost;
    QLabel* m_entryTotal;
    // Charges and totals.
    QWidget* m_discountPart;
    QLabel* m_discountLabel;
    QLineEdit* m_discount;
    QPushButton* m_percentButton;
    QPushButton* m_rupeeButton;
    QWidget* m_shippingPart;
    QLabel* m_shippingLabel;
    QLineEdit* m_shipping;
    QWidget* m_modePart;
    QComboBox* m_mode;
    QWidget* m_paidPart;
    QLabel* m_paidLabel;
    QLineEdit* m_paid;
    QWidget* m_wideSummary;
    QWidget* m_compactSummary;
    QList<QLabel*> m_summaryValues;
    QLabel* m_compactTotal;
    QLabel* m_compactBalance;
    QLabel* m_compactPaid;
    QPushButton* m_saveButton;
    QVBoxLayout* m_contentColumn;
    QWidget* m_compactCharges;
    QGridLayout* m_bar;
};

} // namespace larkmend::inventory
