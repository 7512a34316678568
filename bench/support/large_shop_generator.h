#pragma once

#include <QCoroTask>

namespace larkmend::bench {

// How many rows of each kind the large company gets. The small company gets a fiftieth of each.
struct ShopSize {
    int clients = 20'000;
    int vendors = 2'000;
    int products = 5'000;
    int purchases = 60'000; // rows, the products' opening stock included
    int bills = 100'000;    // three lines each
    int quotations = 10'000;
    int repairJobs = 100'000;
    int payments = 80'000;
    int returns = 5'000; // half from clients, half to vendors
    int expenses = 20'000;

    // Every count multiplied by `factor`, and at least 1.
    ShopSize scaled(double factor) const;
};

// The companies and the owner's login of each.
inline constexpr char kLargeShopName[] = "Sharma Computer Care";
inline constexpr char kSmallShopName[] = "Verma Mobile Point";
inline constexpr char kOwnerUsername[] = "owner";
inline constexpr char kOwnerPassword[] = "larkmend";

// The last day of the generated trade (which spans three years from 1 April 2023).
QDate lastDayOfTrade();

struct GeneratedShop {
    qint64 largeCompanyId = 0;
    qint64 smallCompanyId = 0;
};

// Fills the application's database, which must hold no company yet, with a large shop and a small one over
// three years of trade. Rows go in through the application's repositories, or, for the plain rows of which
// there are tens of thousands, through the records' own row conversions in large transactions, so the result
// is a valid database of this version. The same size and seed give the same rows, apart from the password's
// salt and the moments that the repositories stamp themselves.
QCoro::Task<GeneratedShop> generateShop(ShopSize size, quint32 seed);

} // namespace larkmend::bench
