#pragma once

#include "ui/form.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace larkmend::ui {
class DropDownField;
class MultiLineField;
class PickerField;
class ProgressCircle;
class StateSelectorField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::shell {

class AppScope;
class CompaniesState;
class PcSettings;
class SessionState;

// "Settings & Configuration": seven tabs that edit the current company's profile, numbering, terms and UPI id
// (its row of `companies`) and this PC's GST, printer and AI key settings (PcSettings), all saved together by
// "Save Settings"; the "Database" tab exports and imports the whole database at once. The fields are filled
// once, after the first frame, and written only by a save.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(AppScope& scope, QWidget* parent = nullptr);

    // The tabs, in their order.
    enum Tab { CompanyProfile, DocumentConfig, Terms, BillingTaxes, Printing, AiFeatures, Database };

    QTabWidget* tabs() const { return m_tabs; }
    bool isSaving() const { return m_saving; }
    // The printer the save will store; none for the system's print dialog.
    const std::optional<QString>& defaultPrinterName() const { return m_printerName; }
    const QString& logoBase64() const { return m_logo; }
    const QString& signatureBase64() const { return m_signature; }

    // Checks the fields, then writes the company's row, the AI key, the GST settings and the printer settings
    // in that order, stopping at the first failure; says how it went in the message bar.
    QCoro::Task<void> saveSettings();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* companyProfileTab();
    QWidget* documentConfigTab();
    QWidget* termsTab();
    QWidget* billingTaxesTab();
    QWidget* printingTab();
    QWidget* aiFeaturesTab();
    QWidget* databaseTab();

    void fill();
    void loadPrinters();
    void refreshImages();
    void refreshGst();
    void refreshPrinting();
    void refreshSaveButton();
    // The tab that holds the field, so that a failed check shows where it failed.
    void showTabOf(const QWidget* field);

    QCoro::Task<void> chooseCountry();
    QCoro::Task<void> uploadImage(bool logo);
    QCoro::Task<void> drawSignatureImage();
    QCoro::Task<void> exportBackup();
    QCoro::Task<void> importBackup();

    SessionState& m_session;
    CompaniesState& m_companies;
    PcSettings& m_pcSettings;
    QTabWidget* m_tabs;
    ui::Form m_form;
    QPushButton* m_saveButton;
    ui::ProgressCircle* m_saveProgress;

    // "Company Profile"
    QLabel* m_logoPreview = nullptr;
    QLabel* m_signaturePreview = nullptr;
    ui::TextField* m_name = nullptr;
    ui::PickerField* m_countryField = nullptr;
    ui::MultiLineField* m_address = nullptr;
    ui::TextField* m_email = nullptr;
    ui::TextField* m_mobile = nullptr;
    ui::StateSelectorField* m_stateField = nullptr;
    ui::TextField* m_gstin = nullptr;
    ui::TextField* m_website = nullptr;
    // "Document Config"
    ui::TextField* m_jobIdStyle = nullptr;
    ui::TextField* m_jobIdStart = nullptr;
    ui::TextField* m_billingIdStyle = nullptr;
    ui::TextField* m_billingIdStart = nullptr;
    ui::TextField* m_reviewLink = nullptr;
    // "Terms"
    ui::MultiLineField* m_termsInward = nullptr;
    ui::MultiLineField* m_termsOutward = nullptr;
    ui::MultiLineField* m_termsPayment = nullptr;
    ui::MultiLineField* m_termsBill = nullptr;
    // "Billing & Taxes"
    ui::TextField* m_upiId = nullptr;
    QWidget* m_gstControls = nullptr;
    QCheckBox* m_gstSwitch = nullptr;
    ui::DropDownField* m_gstRate = nullptr;
    // "Printing"
    ui::DropDownField* m_printer = nullptr;
    QCheckBox* m_directPrintSwitch = nullptr;
    // "AI Features"
    ui::TextField* m_aiKey = nullptr;
    // "Database"
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_importButton = nullptr;

    QString m_logo;
    QString m_signature;
    QString m_country = QStringLiteral("India");
    // The counters as filled in: a save writes a counter only when its text was changed.
    QString m_filledJobIdStart;
    QString m_filledBillingIdStart;
    bool m_gstEnabled = true;
    QString m_gstRateText;
    QStringList m_printers;
    std::optional<QString> m_printerName;
    bool m_directPrint = false;
    bool m_saving = false;
};

} // namespace larkmend::shell
