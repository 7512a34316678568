#include "data/data_service.h"

#include "data/app_database.h"

namespace larkmend::data {

DataService::DataService()
{
    // Created first, the database helper ends last: statics end in the reverse order of their creation.
    AppDatabase::instance();
}

DataService& DataService::instance()
{
    static DataService service;
    return service;
}

ExpenseRepository& DataService::expenseRepository()
{
    static ExpenseRepository repository;
    return repository;
}

DashboardRepository& DataService::dashboardRepository()
{
    static DashboardRepository repository;
    return repository;
}

} // namespace larkmend::data
