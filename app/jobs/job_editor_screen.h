#pragma once

#include "data/company_records.h"
#include "data/inward_entry.h"
#include "data/record_id.h"
#include "jobs/job_rules.h"
#include "ui/form.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace larkmend::data {
class BusinessDataState;
class ClientsState;
class InwardEntriesState;
} // namespace larkmend::data

namespace larkmend::shell {
class AppScope;
class NavigationState;
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::ui {
class ClientSelectorField;
class DropDownField;
class PickerField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::jobs {

class EquipmentSelectorField;
class JobImagesTab;
class JobPartRow;

// The page on which a repair job is booked in ("New Job Entry", three intake tabs) or followed afterwards
// ("Manage Job", with the estimate, outward and parts tabs too). It edits a copy of the job and writes it with
// "Save Job", which closes the page; "Assign" stores the technician and the later columns and stays. A billed
// job, and for a technician the intake, photo and estimate tabs, are read-only (isJobTabReadOnly), and the save
// itself writes only what the user may change (jobColumnsToWrite).
class JobEditorScreen : public QWidget {
    Q_OBJECT
public:
    static const QStringList kChecklist;

    JobEditorScreen(shell::AppScope& scope, std::optional<data::InwardEntry> job, QWidget* parent = nullptr);
    ~JobEditorScreen() override;

    QTabWidget* tabs() const { return m_tabs; }
    // Null for a billed job, which shows "Billed (Read-Only)" in its place.
    QPushButton* saveButton() const { return m_saveButton; }
    // The form is filled from the job, its photos included; only then can it be saved.
    bool isFilled() const { return m_filled; }
    // The job's JSON columns that could not be read when it was opened; they keep their stored text.
    const QSet<QString>& unreadableColumns() const { return m_unreadable; }

    QCoro::Task<void> saveJob();
    QCoro::Task<void> assignTechnician();
    QCoro::Task<void> acceptPayment();

    // The state the tabs edit, as the save writes it.
    data::InwardEntry editedJob() const;
    const QStringList& chosenProblems() const { return m_problems; }
    void setChosenProblems(QStringList problems);
    const QList<data::ReceivingComponent>& receivingComponents() const { return m_components; }
    void setComponentChecked(const QString& name, bool checked);
    void setComponentDetails(const QString& name, const QString& details);
    QList<JobPartRow*> partRows() const;
    void addPart();
    PartTotals totals() const;
    const QList<data::User>& technicians() const { return m_technicians; }
    void setAssignedTechnician(std::optional<qint64> userId);
    void setDelivered(bool delivered);
    void setChosenClient(std::optional<qint64> clientId);
    void setChosenEquipment(const QString& name);

private:
    QWidget* buildInwardsTab();
    QWidget* buildComponentsTab();
    QWidget* buildEstimateTab();
    QWidget* buildOutwardsTab();
    QWidget* buildPartsTab();
    QWidget* buildTitleBar();
    void applyReadOnly();
    void fillInwardForm(const data::InwardEntry& job);
    QCoro::Task<void> fillImages(QStringList references);
    QCoro::Task<void> loadTechnicians();
    QCoro::Task<void> addNewClient();
    QCoro::Task<void> addNewEquipment();
    QCoro::Task<void> chooseProblems();
    QCoro::Task<void> pickDateInto(ui::PickerField* field);
    QCoro::Task<void> pickJobStatusDate();
    QCoro::Task<void> printDocument(QString key);
    void refreshClientRow();
    // Whether the company has any client to choose.
    QCoro::Task<void> countClients();
    void refreshEquipment();
    void refreshProblems();
    void refreshComponents();
    void refreshParts();
    void refreshTechnicians();
    void refreshDelivery();
    void refreshSaveButton();
    void addPartRow(data::ConsumedPart part);
    bool validateAllTabs();

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    shell::NavigationState& m_navigation;
    shell::PcSettings& m_pcSettings;
    data::InwardEntriesState& m_jobs;
    data::ClientsState& m_clients;
    data::BusinessDataState& m_business;
    const std::optional<data::InwardEntry> m_job;
    const bool m_isTechnician;
    const bool m_billed;
    bool m_filled = false;
    bool m_saved = false;
    bool m_writing = false;
    QSet<QString> m_unreadable;

    // Kept as loaded: no tab shows them.
    QString m_partNo;
    QString m_receivedOn;
    std::optional<qint64> m_clientId;
    // The company's live clients, none until counted.
    std::optional<qint64> m_clientCount;
    QString m_equipment;
    QStringList m_problems;
    QList<data::ReceivingComponent> m_components;
    QString m_jobStatus = QStringLiteral("Pending");
    bool m_outwarded = false;
    QString m_deliveryStatus = QStringLiteral("Pending");
    QList<data::User> m_technicians;
    std::optional<qint64> m_assignedTo;

    ui::Form m_form;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_saveButton = nullptr;
    // Inwards
    QWidget* m_clientRow = nullptr;
    QLabel* m_clientNotice = nullptr;
    ui::ClientSelectorField* m_client = nullptr;
    QWidget* m_clientPicker = nullptr;
    EquipmentSelectorField* m_equipmentField = nullptr;
    ui::TextField* m_productName = nullptr;
    ui::TextField* m_productModel = nullptr;
    ui::TextField* m_serial = nullptr;
    QWidget* m_problemsBox = nullptr;
    QPlainTextEdit* m_problemDescription = nullptr;
    QPlainTextEdit* m_remarks = nullptr;
    // Components
    QList<QCheckBox*> m_componentBoxes;
    QVBoxLayout* m_detailsLayout = nullptr;
    // Images
    JobImagesTab* m_images = nullptr;
    // Estimate
    ui::TextField* m_estimateAmount = nullptr;
    QPlainTextEdit* m_estimateRemarks = nullptr;
    ui::DropDownField* m_technicianField = nullptr;
    QPushButton* m_assignButton = nullptr;
    // Outwards
    QPushButton* m_paymentButton = nullptr;
    ui::DropDownField* m_jobStatusField = nullptr;
    ui::TextField* m_jobStatusDate = nullptr;
    ui::PickerField* m_enggReturnedOn = nullptr;
    ui::TextField* m_amountByEngg = nullptr;
    ui::PickerField* m_outwardedOn = nullptr;
    ui::TextField* m_finalBillAmount = nullptr;
    QPlainTextEdit* m_actionTaken = nullptr;
    QCheckBox* m_deliverySwitch = nullptr;
    QLabel* m_deliveryLabel = nullptr;
    ui::TextField* m_personToDeliver = nullptr;
    ui::TextField* m_courierName = nullptr;
    ui::TextField* m_courierDocket = nullptr;
    QCheckBox* m_returnCase = nullptr;
    // Parts
    QVBoxLayout* m_partsLayout = nullptr;
    QLabel* m_noParts = nullptr;
    QLabel* m_billableTotal = nullptr;
    QLabel* m_nonBillableTotal = nullptr;
    QLabel* m_grandTotal = nullptr;
};

} // namespace larkmend::jobs
