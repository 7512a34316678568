#pragma once

#include "data/company_records.h"
#include "data/data_change.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace larkmend::data {

class BusinessRepository;

// The masters of the held company (equipments, problems, categories, locations), each live list by name, and
// their writes. It follows every master write, wherever it was made, and re-reads the one list it changed; a
// rename or delete of an id that is no entry of the company fails with an AppError and changes nothing. Emits
// changed() after each; the whole load notifies through BusinessDataState.
class MastersState : public QObject {
    Q_OBJECT
public:
    explicit MastersState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    const QList<Equipment>& allEquipments() const { return m_allEquipments; }
    const QList<Problem>& allProblems() const { return m_allProblems; }
    const QList<Category>& allCategories() const { return m_allCategories; }
    const QList<Location>& allLocations() const { return m_allLocations; }

    // The four lists in turn; a failure ends the load there and reaches the caller. False when the company
    // changed meanwhile.
    QCoro::Task<bool> load(qint64 companyId);

    QCoro::Task<void> addEquipment(CompanyId companyId, QString name);
    QCoro::Task<void> updateEquipment(CompanyId companyId, Id<Equipment> id, QString name);
    QCoro::Task<void> deleteEquipment(CompanyId companyId, Id<Equipment> id);
    QCoro::Task<void> addProblem(CompanyId companyId, QString name);
    QCoro::Task<void> updateProblem(CompanyId companyId, Id<Problem> id, QString name);
    QCoro::Task<void> deleteProblem(CompanyId companyId, Id<Problem> id);
    QCoro::Task<void> addCategory(CompanyId companyId, QString name);
    QCoro::Task<void> updateCategory(CompanyId companyId, Id<Category> id, QString name);
    QCoro::Task<void> deleteCategory(CompanyId companyId, Id<Category> id);
    QCoro::Task<void> addLocation(CompanyId companyId, QString name);
    QCoro::Task<void> deleteLocation(CompanyId companyId, Id<Location> id);

signals:
    void changed();

private:
    // How one master is read and written.
    template<typename Entry>
    struct Master {
        QList<Entry> MastersState::*list;
        QCoro::Task<QList<Entry>> (BusinessRepository::*read)(CompanyId) const;
    };
    static Master<Equipment> equipments();
    static Master<Problem> problems();
    static Master<Category> categories();
    static Master<Location> locations();

    // Re-reads the master's list after a write to it.
    template<typename Entry>
    void followWrites(ChangedTable table, Master<Entry> master);
    template<typename Entry>
    QCoro::Task<void> reread(Master<Entry> master, DataChange change);
    template<typename Entry>
    QCoro::Task<void> addMaster(QCoro::Task<qint64> (BusinessRepository::*insert)(Entry) const, CompanyId companyId,
                                QString name);
    template<typename Entry>
    QCoro::Task<void> renameMaster(QCoro::Task<int> (BusinessRepository::*update)(Entry) const, CompanyId companyId,
                                   Id<Entry> id, QString name);
    template<typename Entry>
    QCoro::Task<void> deleteMaster(QCoro::Task<int> (BusinessRepository::*remove)(CompanyId, Id<Entry>) const,
                                   CompanyId companyId, Id<Entry> id);

    qint64 m_companyId = -1;
    QList<Equipment> m_allEquipments;
    QList<Problem> m_allProblems;
    QList<Category> m_allCategories;
    QList<Location> m_allLocations;
};

} // namespace larkmend::data
