#pragma once

#include "data/dashboard_repository.h"
#include "data/expense_repository.h"

namespace larkmend::data {

// The process's access point to the expense and dashboard repositories, each created on first use and kept
// until the process ends. They hold no state, so a restart of the user interface keeps them.
class DataService {
public:
    // Created on first use, after the application's database helper.
    static DataService& instance();

    ExpenseRepository& expenseRepository();
    DashboardRepository& dashboardRepository();

private:
    DataService();
};

} // namespace larkmend::data
