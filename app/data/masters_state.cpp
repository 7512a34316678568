/*
 * Keeps four lists of one company in memory and refreshes them from change notices, not from its
 * own writes. setCompany names the company and load fills the lists; after that, a notice for one
 * of the four tables leads through reread to a fresh read of that list and to changed(). The add,
 * rename and delete methods write through BusinessRepository and leave the lists alone, so a write
 * made elsewhere takes the same path as one made here. A Master pairs a list with the repository
 * method that reads it, which lets one set of templates serve all four kinds.
 */
#include "data/masters_state.h"

#include "data/business_repository.h"
#include "data/held_list.h"
#include "data/repository_queries.h"

#include <QPointer>

#include <type_traits>

namespace larkmend::data {

namespace {

// "Equipment", "Problem", ...: how a failure names the entry.
template<typename Kind>
QString recordNameOf(std::type_identity<MasterEntry<Kind>>)
{
    // The tag argument carries just the type, so Kind can be deduced without building an entry.
    return QLatin1String(Kind::recordName);
}

} // namespace

MastersState::MastersState(QObject* parent)
    : QObject(parent)
{
    // Following starts before any company is held; reread turns away the notices that arrive until
    // then.
    followWrites(ChangedTable::Equipments, equipments());
    followWrites(ChangedTable::Problems, problems());
    followWrites(ChangedTable::Categories, categories());
    followWrites(ChangedTable::Locations, locations());
}

template<typename Entry>
void MastersState::followWrites(ChangedTable table, Master<Entry> master)
{
    // The Master is captured by value. It is a pair of member pointers, so the copy stays valid
    // after the constructor has returned.
    DataChanges::instance().follow(this, table,
                                   [this, master](DataChange change) { return reread(master, std::move(change)); });
}

MastersState::Master<Equipment> MastersState::equipments()
{
    return {&MastersState::m_allEquipments, &BusinessRepository::listEquipments};
}

MastersState::Master<Problem> MastersState::problems()
{
    return {&MastersState::m_allProblems, &BusinessRepository::listProblems};
}

MastersState::Master<Category> MastersState::categories()
{
    return {&MastersState::m_allCategories, &BusinessRepository::listCategories};
}

MastersState::Master<Location> MastersState::locations()
{
    return {&MastersState::m_allLocations, &BusinessRepository::listLocations};
}

QCoro::Task<bool> MastersState::load(qint64 companyId)
{
    // The object may be destroyed while a read is awaited, and a QPointer then turns null where a
    // plain this would dangle. For that reason nothing after the first co_await touches a member
    // directly: the lists are named by member pointer and reached through self.
    QPointer<MastersState> self(this);
    const BusinessRepository repository;
    auto equipmentList =
        keepList(self, companyId, &MastersState::m_allEquipments, repository.listEquipments(companyId));
    // Each read is awaited before the next is started, so a false here leaves the remaining lists
    // unread.
    if (!co_await equipmentList)
        co_return false;
    auto problemList = keepList(self, companyId, &MastersState::m_allProblems, repository.listProblems(companyId));
    if (!co_await problemList)
        co_return false;
    auto categoryList = keepList(self, companyId, &MastersState::m_allCategories, repository.listCategories(companyId));
    if (!co_await categoryList)
        co_return false;
    auto locationList = keepList(self, companyId, &MastersState::m_allLocations, repository.listLocations(companyId));
    co_return co_await locationList;
}

template<typename Entry>
QCoro::Task<void> MastersState::reread(Master<Entry> master, DataChange change)
{
    // A notice for another company must not replace the held lists: with company 7 held, a write
    // in company 9 ends here without a read.
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<MastersState> self(this);
    const BusinessRepository repository;
    auto rereading = keepList(self, change.companyId, master.list, (repository.*master.read)(change.companyId));
    // The signal is sent through this, so it may follow only a true from keepList. When the
    // company changed during the read, the result is not for the lists now held and no one is
    // notified.
    if (co_await rereading)
        emit changed();
}

template<typename Entry>
QCoro::Task<void> MastersState::addMaster(QCoro::Task<qint64> (BusinessRepository::*insert)(Entry) const,
                                          CompanyId companyId, QString name)
{
    // The id stays unset, as the entry is new; insert decides which kind of master is written.
    Entry entry;
    entry.companyId = companyId.value();
    entry.name = name;
    const BusinessRepository repository;
    auto writing = (repository.*insert)(std::move(entry));
    co_await writing;
}

template<typename Entry>
QCoro::Task<void> MastersState::renameMaster(QCoro::Task<int> (BusinessRepository::*update)(Entry) const,
                                             CompanyId companyId, Id<Entry> id, QString name)
{
    Entry entry;
    entry.id = id.value();
    entry.companyId = companyId.value();
    entry.name = name;
    const BusinessRepository repository;
    // The update reports how many rows it changed. The company is part of the entry, so an id from
    // another company counts as no row and becomes an error that names the kind of record.
    auto writing = requireRowChanged((repository.*update)(std::move(entry)), recordNameOf(std::type_identity<Entry>()));
    co_await writing;
}

template<typename Entry>
QCoro::Task<void> MastersState::deleteMaster(QCoro::Task<int> (BusinessRepository::*remove)(CompanyId, Id<Entry>) const,
                                             CompanyId companyId, Id<Entry> id)
{
    const BusinessRepository repository;
    // Needs no entry, just the company and the id; a count of no rows fails as it does for a
    // rename.
    auto writing = requireRowChanged((repository.*remove)(companyId, id), recordNameOf(std::type_identity<Entry>()));
    co_await writing;
}

QCoro::Task<void> MastersState::addEquipment(CompanyId companyId, QString name)
{
    // The member pointer's signature settles the Entry type, so no template argument is written.
    // The other public writes below rely on the same deduction, and passing the wrong kind of id
    // does not compile.
    return addMaster(&BusinessRepository::insertEquipment, companyId, std::move(name));
}

QCoro::Task<void> MastersState::updateEquipment(CompanyId companyId, Id<Equipment> id, QString name)
{
    return renameMaster(&BusinessRepository::updateEquipmentRecord, companyId, id, std::move(name));
}

QCoro::Task<void> MastersState::deleteEquipment(CompanyId companyId, Id<Equipment> id)
{
    return deleteMaster(&BusinessRepository::markEquipmentDeleted, companyId, id);
}

QCoro::Task<void> MastersState::addProblem(CompanyId companyId, QString name)
{
    return addMaster(&BusinessRepository::insertProblem, companyId, std::move(name));
}

QCoro::Task<void> MastersState::updateProblem(CompanyId companyId, Id<Problem> id, QString name)
{
    return renameMaster(&BusinessRepository::updateProblemRecord, companyId, id, std::move(name));
}

QCoro::Task<void> MastersState::deleteProblem(CompanyId companyId, Id<Problem> id)
{
    return deleteMaster(&BusinessRepository::markProblemDeleted, companyId, id);
}

QCoro::Task<void> MastersState::addCategory(CompanyId companyId, QString name)
{
    return addMaster(&BusinessRepository::insertCategory, companyId, std::move(name));
}

QCoro::Task<void> MastersState::updateCategory(CompanyId companyId, Id<Category> id, QString name)
{
    return renameMaster(&BusinessRepository::updateCategoryRecord, companyId, id, std::move(name));
}

QCoro::Task<void> MastersState::deleteCategory(CompanyId companyId, Id<Category> id)
{
    return deleteMaster(&BusinessRepository::markCategoryDeleted, companyId, id);
}

QCoro::Task<void> MastersState::addLocation(CompanyId companyId, QString name)
{
    return addMaster(&BusinessRepository::insertLocation, companyId, std::move(name));
}

QCoro::Task<void> MastersState::deleteLocation(CompanyId companyId, Id<Location> id)
{
    return deleteMaster(&BusinessRepository::markLocationDeleted, companyId, id);
}

} // namespace larkmend::data
