/*
 * Fills the database with two invented repair-shop companies, a large one and one at a fiftieth of
 * its size. generateShop adds each company through addCompany and then awaits ShopWriter::write,
 * which runs its steps strictly one after another. The steps draw their data from one seeded
 * random generator, store it, and keep what later steps need in member lists, so their order is
 * fixed. Clients, vendors, products, purchases, jobs and expenses go in through insertRows, while
 * bills, quotations, payments and returns go through repository calls that pipelined overlaps.
 * Both helpers return ids in input order, which is how records and ids are matched up afterwards.
 */
#include "large_shop_generator.h"

#include "data/app_database.h"
#include "data/business_repository.h"
#include "data/company_repository.h"
#include "data/expense_repository.h"
#include "data/payment_repository.h"
#include "data/records.h"
#include "data/returns_repository.h"
#include "data/user_repository.h"
#include "shell/page_registry.h"
#include "shell/password_hash.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <deque>

namespace larkmend::bench {

namespace {

// Plain rows go in by the thousand per transaction; repository calls are queued a few dozen ahead, so the
// database's worker never waits for the next one.
constexpr int kRowsPerTransaction = 5'000;
constexpr size_t kCallsInFlight = 64;

// Three years of trade, from the start of a financial year.
const QDateTime kFirstDay(QDate(2023, 4, 1), QTime(9, 30));
constexpr qint64 kTradingDays = 3 * 365;
constexpr qint64 kSecondsPerDay = 24 * 3600;

// pick() gives each entry of these lists the same chance. Adding, removing or moving an entry
// changes the rows that a given seed produces.
const QStringList kFirstNames{"Aarav",  "Vivaan", "Aditya", "Vihaan",  "Arjun",  "Sai",   "Reyansh", "Krishna",
                              "Ishaan", "Rohan",  "Priya",  "Ananya",  "Diya",   "Isha",  "Kavya",   "Meera",
                              "Neha",   "Pooja",  "Riya",   "Sneha",   "Rahul",  "Amit",  "Suresh",  "Ramesh",
                              "Deepak", "Sunita", "Geeta",  "Lakshmi", "Farhan", "Imran", "Joseph",  "Mary"};
const QStringList kSurnames{"Sharma", "Verma",  "Gupta", "Patel",    "Reddy", "Nair",     "Iyer",
                            "Khan",   "Singh",  "Kumar", "Das",      "Joshi", "Mehta",    "Shah",
                            "Rao",    "Pillai", "Desai", "Kulkarni", "Bose",  "Fernandes"};
const QStringList kFirmSuffixes{"Traders", "Electronics", "Enterprises", "Distributors", "Infotech", "Agencies"};
const QStringList kCities{"Mumbai", "Pune", "Nagpur", "Nashik", "Thane", "Aurangabad", "Kolhapur", "Solapur"};
const QStringList kStreets{"MG Road", "Station Road", "Gandhi Nagar", "Shivaji Chowk", "Laxmi Road", "Market Yard"};
// A repeated entry is a weight: three of the six are Maharashtra, so about half of the clients and
// vendors are placed there.
const QStringList kStates{"Maharashtra", "Maharashtra", "Maharashtra", "Gujarat", "Karnataka", "Goa"};
const QStringList kSources{"Walk-in", "Google", "Referral", "JustDial", "Instagram"};
const QStringList kEquipments{"Laptop", "Desktop", "Mobile",  "Tablet",     "Printer", "Monitor",
                              "UPS",    "Router",  "Scanner", "Smartwatch", "Camera",  "Projector"};
const QStringList kProblems{
    "No power",        "Dead",         "Display issue",       "Keyboard not working", "Battery drain",
    "Overheating",     "Water damage", "Charging port loose", "Slow performance",     "Virus infected",
    "Broken hinge",    "No sound",     "Camera not working",  "Touch not working",    "Paper jam",
    "Network dropping"};
// The order matters: PartKind::category is a position in this list, and writeMasters stores the
// ids in the same order. Moving or removing an entry files parts under another category unless
// kPartKinds is changed with it.
const QStringList kCategories{"Screens", "Batteries", "Chargers", "Keyboards", "Memory",
                              "Storage", "Cooling",   "Boards",   "Cables",    "Accessories"};
const QStringList kLocations{"Rack A", "Rack B", "Rack C", "Rack D", "Shelf 1", "Shelf 2", "Drawer 1", "Counter"};
const QStringList kBrands{"Orion", "Vexa", "Kestrel", "Nimbus", "Corvo", "Tarka", "Zenith", "Pavo"};
const QStringList kPaymentModes{"Cash", "UPI", "Card", "Bank Transfer"};
const QStringList kReturnReasons{"Defective part", "Wrong item supplied", "Not required", "Damaged in transit"};
// A job the bench shop did not bill: where the workshop left it.
const QStringList kOpenJobStatuses{"Pending", "Pending", "Estimate Given", "Repaired", "Not Repairable"};
constexpr int kTechnicians = 4;
const QStringList kExpenseCategories{"Rent",    "Electricity", "Salaries",  "Internet",  "Tea & Snacks",
                                     "Courier", "Stationery",  "Transport", "Marketing", "Tools"};

// A kind of spare part: its name, its category (an index of kCategories), its HSN code and a typical price.
struct PartKind {
    // Read as Latin-1 in writeProducts and put into a text that later arg() calls go on filling,
    // so it must not contain a marker such as %3.
    const char* name;
    // Must stay within 0 to 9, the positions of the ten entries in kCategories, because
    // writeProducts looks the id up with at().
    int category;
    const char* hsnCode;
    int price;
};
const QList<PartKind> kPartKinds{
    {"Screen 15.6\"", 0, "8473", 4200}, {"Screen 14\"", 0, "8473", 3800}, {"Touch Panel", 0, "8473", 1900},
    {"Battery", 1, "8507", 2400},       {"Charger 65W", 2, "8504", 1100}, {"Adapter 90W", 2, "8504", 1500},
    {"Keyboard", 3, "8471", 1300},      {"RAM 8GB", 4, "8473", 2100},     {"RAM 16GB", 4, "8473", 3900},
    {"SSD 512GB", 5, "8471", 3400},     {"HDD 1TB", 5, "8471", 3600},     {"Cooling Fan", 6, "8414", 650},
    {"Motherboard", 7, "8473", 9500},   {"DC Jack", 7, "8536", 250},      {"HDMI Cable", 8, "8544", 300},
    {"USB Cable", 8, "8544", 180},      {"Mouse", 9, "8471", 450},        {"Speaker", 9, "8518", 700},
};

// For text fields that hold a day without a time. The year-first form also sorts by date when it
// is compared as plain text.
QString dayText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd"));
}

// Inserts the rows in large transactions and returns their ids in order.
QCoro::Task<QList<qint64>> insertRows(QString table, QList<sqlite::Row> rows)
{
    // The parameters are taken by value because a coroutine can be suspended here, and a reference
    // to a caller's temporary could dangle by the time it resumes.
    const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (qsizetype start = 0; start < rows.size(); start += kRowsPerTransaction) {
        // mid() cuts the last batch short by itself: 12,000 rows go in as 5,000, 5,000 and 2,000.
        // An empty list never enters the loop, so no transaction is opened and the result is
        // empty.
        const QList<sqlite::Row> batch = rows.mid(start, kRowsPerTransaction);
        // The work carries its own copies of the table name and the batch, and hands the new ids
        // back as its result instead of touching `ids` from inside the transaction.
        auto inserting = db.transaction([table, batch](sqlite::Executor& e) {
            QList<qint64> batchIds;
            for (const sqlite::Row& row : batch)
                batchIds << e.insert(table, row);
            return batchIds;
        });
        // Waiting for each batch before starting the next keeps ids[i] in line with rows[i].
        // Callers match records to ids by index and would mix them up otherwise.
        ids += co_await inserting;
    }
    co_return ids;
}

// Turns records into column maps through their own toRow(). The order is kept, so the ids that
// insertRows returns can be matched back to the records by index.
template<typename Record>
QList<sqlite::Row> rowsOf(const QList<Record>& records)
{
    QList<sqlite::Row> rows;
    rows.reserve(records.size());
    for (const Record& record : records)
        rows << record.toRow();
    return rows;
}

// Runs start(i) for every i below `count`, in order, with up to kCallsInFlight calls under way at once; the
// results in order.
template<typename Start>
QCoro::Task<QList<qint64>> pipelined(int count, Start start)
{
    // A QCoro task starts running when its function is called, not when it is awaited, and this is
    // what lets the calls overlap. `start` itself is copied into this coroutine, but whatever it
    // captured by reference must live until the caller has awaited the result.
    QList<qint64> results;
    results.reserve(count);
    std::deque<QCoro::Task<qint64>> running;
    for (int i = 0; i < count; ++i) {
        running.push_back(start(i));
        // With the limit reached, wait for the oldest call, not for whichever ends first, so that
        // results stay in the order of i. With 100 calls, the 65th starts once the first has
        // finished, and 63 are still in the queue when the loop ends.
        if (running.size() == kCallsInFlight) {
            results << co_await running.front();
            running.pop_front();
        }
    }
    // Collects the calls still in the queue. With fewer than 64 in total the loop above awaits
    // none, and all of them are awaited here.
    for (QCoro::Task<qint64>& task : running)
        results << co_await task;
    co_return results;
}

// `count` moments spread evenly over the trading years, each shifted a little, in order.
QList<QDateTime> spreadMoments(QRandomGenerator& random, int count)
{
    QList<QDateTime> moments;
    moments.reserve(count);
    // For 1,000 moments the step is 94,608,000 / 1,000 = 94,608 seconds, a little over 26 hours,
    // and moment i falls at random inside its own step. qMax avoids a division by zero when the
    // count is 0, which gives an empty list.
    const qint64 step = kTradingDays * kSecondsPerDay / qMax(count, 1);
    for (int i = 0; i < count; ++i)
        moments << kFirstDay.addSecs(i * step + random.bounded(qMax<qint64>(step, 1)));
    std::sort(moments.begin(), moments.end());
    return moments;
}

// What later steps need of a stored client. Deleted clients get no entry.
struct ClientRef {
    qint64 id;
};
// The name is kept beside the id because a purchase row records its seller by name, while a
// purchase return refers to the vendor by id.
struct VendorRef {
    qint64 id;
    QString name;
};
struct ProductRef {
    qint64 id;
    double price;
};
// What a purchase return needs to know about the purchase line it sends back.
struct PurchaseRef {
    qint64 id;
    qint64 productId;
    qint64 vendorId;
    double unitPrice;
    double gstPercentage;
    QDateTime date;
};
// Links a repair job to its bill: writeBills copies the client, the job number and the row id, and
// dates the bill from the job's intake.
struct JobRef {
    qint64 id;
    QString jobId;
    qint64 clientId;
    QDateTime date;
    bool billed;
};
// One entry for each generated bill, drafts and deleted ones included, so a step that pays or
// returns bills must check `live`. A sales return takes back one unit of the first line, which is
// why just that line's product and price are kept.
struct BillRef {
    qint64 id;
    qint64 clientId;
    QString number;
    double total;
    QDateTime date;
    qint64 productId; // of its first line
    double unitPrice; // of its first line
    bool live;        // neither a draft nor deleted
};

// Writes one company's trade. Each step uses what the earlier ones stored (parties, products, jobs, bills).
class ShopWriter {
public:
    ShopWriter(qint64 companyId, const ShopSize& size, quint32 seed)
        : m_companyId(companyId)
        , m_size(size)
        , m_random(seed)
    {
    }

    // To be awaited once per writer: a second run would insert everything again and append to the
    // same lists. The writer must outlive the task, because the steps go on using its members
    // after each suspension.
    QCoro::Task<void> write()
    {
        using Step = QCoro::Task<void> (ShopWriter::*)();
        // Masters supply category and location ids, technicians the people jobs are assigned to,
        // and parties and products the rows that purchases, jobs and bills point to. Bills need
        // the billed jobs, and payments and returns need the bills. Moving a step ahead of its
        // source would make it pick from an empty list or find nothing to do.
        for (Step step : {&ShopWriter::writeMasters, &ShopWriter::writeTechnicians, &ShopWriter::writeParties,
                          &ShopWriter::writeProducts, &ShopWriter::writePurchases, &ShopWriter::writeRepairJobs,
                          &ShopWriter::writeBills, &ShopWriter::writeQuotations, &ShopWriter::writePayments,
                          &ShopWriter::writeReturns, &ShopWriter::writeExpenses}) {
            auto writing = (this->*step)();
            co_await writing;
        }
    }

private:
    // Both ends are included. The upper bound of QRandomGenerator::bounded is exclusive, hence the
    // + 1: between(1, 4) gives 1, 2, 3 or 4.
    int between(int low, int high) { return int(m_random.bounded(low, high + 1)); }
    // bounded(100) gives 0 to 99, so chance(30) holds for 0 to 29, chance(0) never and chance(100)
    // always. A call uses up a draw whatever its outcome.
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }

    // The list must not be empty, since there would be no valid index to draw. The result refers
    // into the list and holds only while the list is left unchanged.
    template<typename T>
    const T& pick(const QList<T>& list)
    {
        return list.at(int(m_random.bounded(int(list.size()))));
    }

    // Each draw in its own statement, so that the same seed gives the same rows whatever the compiler's order
    // of evaluation.
    QString personName()
    {
        const QString first = pick(kFirstNames);
        return first + ' ' + pick(kSurnames);
    }
    QString firmName()
    {
        const QString surname = pick(kSurnames);
        return surname + ' ' + pick(kFirmSuffixes);
    }
    // The bounds give a number of nine digits, so with the leading 9 the result is always ten
    // digits long.
    QString mobile() { return QStringLiteral("9%1").arg(m_random.bounded(100'000'000, 999'999'999)); }
    QString address()
    {
        const int number = between(1, 400);
        const QString street = pick(kStreets);
        return QStringLiteral("%1, %2, %3").arg(number).arg(street, pick(kCities));
    }
    QString gstin() { return QStringLiteral("27AAB%1Z%2").arg(m_random.bounded(10'000'000)).arg(between(1, 9)); }
    QString serialNumber() { return QString::number(m_random.bounded(100'000'000, 999'999'999)); }

    // Jobs store equipment and problems by name, so those ids are dropped. The category and
    // location ids are kept for writeProducts.
    QCoro::Task<void> writeMasters()
    {
        const data::BusinessRepository repository;
        for (const QString& name : kEquipments) {
            const data::Equipment entry{.companyId = m_companyId, .name = name};
            auto inserting = repository.insertEquipment(entry);
            co_await inserting;
        }
        for (const QString& name : kProblems) {
            const data::Problem entry{.companyId = m_companyId, .name = name};
            auto inserting = repository.insertProblem(entry);
            co_await inserting;
        }
        // The inserts are awaited one at a time, so m_categoryIds[k] is the id of kCategories[k].
        // PartKind::category depends on this match.
        for (const QString& name : kCategories) {
            const data::Category entry{.companyId = m_companyId, .name = name};
            auto inserting = repository.insertCategory(entry);
            m_categoryIds << co_await inserting;
        }
        for (const QString& name : kLocations) {
            const data::Location entry{.companyId = m_companyId, .name = name};
            auto inserting = repository.insertLocation(entry);
            m_locationIds << co_await inserting;
        }
    }

    // The shop's technicians, who log in with the owner's password; the repair jobs are assigned to them.
    QCoro::Task<void> writeTechnicians()
    {
        // Hashed once ahead of the loop, so the four technicians share one stored hash and the
        // hashing work is not repeated for each of them.
        auto hashing = shell::hashPassword(QLatin1String(kOwnerPassword));
        const QString password = co_await hashing;
        const data::UserRepository repository;
        for (int number = 1; number <= kTechnicians; ++number) {
            // Initialisers in braces are evaluated from left to right, so the draws for the name
            // and the mobile number keep a fixed order here, unlike the arguments of a function
            // call.
            data::User technician{.companyId = m_companyId,
                                  .fullName = personName(),
                                  .mobile = mobile(),
                                  .email = QStringLiteral("tech%1@example.in").arg(number),
                                  .username = QStringLiteral("tech%1").arg(number),
                                  .password = password,
                                  .role = QStringLiteral("Technician"),
                                  .permissions = {QLatin1String(shell::page::inwards)},
                                  .createdAt = {kFirstDay}};
            auto inserting = repository.insertUser(technician);
            m_technicianIds << co_await inserting;
        }
    }

    QCoro::Task<void> writeParties()
    {
        QList<data::Client> clients;
        for (const QDateTime& created : spreadMoments(m_random, m_size.clients)) {
            // Drawn once and kept, because the name, the type and the GSTIN must agree on whether
            // this client is a firm. About one client in eight is.
            const bool firm = chance(12);
            // The first client stays, so that every company has one to bill.
            const bool deleted = chance(1) && !clients.isEmpty();
            const QString name = firm ? firmName() : personName();
            clients << data::Client{
                .companyId = m_companyId,
                .type = firm ? QStringLiteral("Business") : QStringLiteral("Individual"),
                .name = name,
                .address = address(),
                .state = pick(kStates),
                .email = chance(60) ? name.toLower().remove(' ') + QStringLiteral("@example.in") : QString(),
                .mobile = mobile(),
                .gstin = firm ? gstin() : QString(),
                .openingBalance = chance(5) ? double(between(1, 50) * 100) : 0.0,
                .source = pick(kSources),
                .isDeleted = deleted,
                .createdAt = {created},
            };
        }
        auto insertingClients = insertRows(QStringLiteral("clients"), rowsOf(clients));
        const QList<qint64> clientIds = co_await insertingClients;
        // Deleted clients are stored in the table but left out of m_clients, so no later step
        // gives them a job, a bill, a quotation or a payment.
        for (qsizetype i = 0; i < clients.size(); ++i) {
            if (!clients[i].isDeleted)
                m_clients << ClientRef{clientIds[i]};
        }

        QList<data::Vendor> vendors;
        for (const QDateTime& created : spreadMoments(m_random, m_size.vendors)) {
            vendors << data::Vendor{.companyId = m_companyId,
                                    .name = firmName(),
                                    .mobile = mobile(),
                                    .email = chance(50) ? QStringLiteral("sales%1@example.in").arg(between(1, 999))
                                                        : QString(),
                                    .gstin = gstin(),
                                    .address = address(),
                                    .state = pick(kStates),
                                    .createdAt = {created}};
        }
        auto insertingVendors = insertRows(QStringLiteral("vendors"), rowsOf(vendors));
        const QList<qint64> vendorIds = co_await insertingVendors;
        for (qsizetype i = 0; i < vendors.size(); ++i)
            m_vendors << VendorRef{vendorIds[i], vendors[i].name};
    }

    QCoro::Task<void> writeProducts()
    {
        QList<data::Product> products;
        for (int i = 0; i < m_size.products; ++i) {
            const PartKind& kind = pick(kPartKinds);
            const QString brand = pick(kBrands);
            // The price is 70 to 140 percent of the typical one, rounded to tens: 650 at 93
            // percent is 604.5, and round(60.45) * 10 gives 600. About one product in ten has no
            // category and three in ten have no location, so readers of these rows meet empty ids
            // as well.
            products << data::Product{
                .companyId = m_companyId,
                .categoryId = chance(90) ? std::optional(m_categoryIds.at(kind.category)) : std::nullopt,
                .locationId = chance(70) ? std::optional(pick(m_locationIds)) : std::nullopt,
                .name = QStringLiteral("%1 %2 %3%4")
                            .arg(brand, QLatin1String(kind.name))
                            .arg(QChar(u'A' + between(0, 25)))
                            .arg(between(100, 999)),
                .description = chance(30) ? QStringLiteral("Compatible replacement") : QString(),
                .price = std::round(kind.price * between(70, 140) / 1000.0) * 10.0,
                .hsnCode = QLatin1String(kind.hsnCode),
                .minQtyAlert = between(1, 5),
            };
        }
        auto inserting = insertRows(QStringLiteral("products"), rowsOf(products));
        const QList<qint64> ids = co_await inserting;
        // Prices are carried along with the ids so that purchases, bills and quotations can be
        // priced without reading the products back.
        for (qsizetype i = 0; i < products.size(); ++i)
            m_products << ProductRef{ids[i], products[i].price};
    }

    QCoro::Task<void> writePurchases()
    {
        // Some products start with an opening stock; the other rows come in purchase bills of one to four.
        const int openingRows = qMin(m_size.products / 5, m_size.purchases / 10);
        QList<data::Purchase> rows;
        // Takes every fifth product. i stays below products / 5, so i * 5 is a valid index. With
        // 2,000 products and 3,000 purchases, min(400, 300) gives 300 rows, for products 0, 5, 10
        // and so on up to 1,495.
        for (int i = 0; i < openingRows; ++i) {
            data::Purchase opening = data::BusinessRepository::openingStockPurchase(
                m_companyId, data::Id<data::Product>(m_products[i * 5].id), between(1, 12));
            // No other purchase can be earlier than this, because spreadMoments counts from the
            // same moment.
            opening.date = {kFirstDay};
            rows << opening;
        }
        const QList<QDateTime> dates = spreadMoments(m_random, m_size.purchases - openingRows);
        QList<PurchaseRef> refs;
        int billNumber = 0;
        while (rows.size() < m_size.purchases) {
            const VendorRef& vendor = pick(m_vendors);
            // A purchase bill takes the date that belongs to its first row, and its other lines
            // share it. A bill of three lines starting at date 100 is followed by one at date 103,
            // so bill numbers and dates rise together.
            const QDateTime date = dates.at(rows.size() - openingRows);
            ++billNumber;
            // The second condition cuts the last bill short, so that the table gets exactly
            // m_size.purchases rows.
            for (int line = between(1, 4); line > 0 && rows.size() < m_size.purchases; --line) {
                const ProductRef& product = pick(m_products);
                const int taxChoice = between(1, 100);
                // 1 to 85 gives 18 percent, 86 to 90 gives 12 and 91 to 100 gives none, so about
                // one purchase line in ten is untaxed.
                const double gst = taxChoice <= 85 ? 18.0 : taxChoice <= 90 ? 12.0 : 0.0;
                // Cost is 55 to 80 percent of the selling price, rounded to two decimals. The
                // percentage is not divided out before rounding: 610 at 63 percent is
                // round(38,430) / 100 = 384.30.
                const double unitPrice = std::round(product.price * between(55, 80)) / 100.0;
                // Opening stock gets no ref, so refs[i] stands for rows[openingRows + i]. The id
                // stays 0 until the insert has returned it.
                refs << PurchaseRef{0, product.id, vendor.id, unitPrice, gst, date};
                rows << data::Purchase{.companyId = m_companyId,
                                       .productId = product.id,
                                       .quantity = between(2, 20),
                                       .unitPrice = unitPrice,
                                       .gstPercentage = gst,
                                       .date = {date},
                                       .sellerName = vendor.name,
                                       .invoiceNo = QStringLiteral("PB-%1").arg(billNumber),
                                       .serialNo = chance(10) ? serialNumber() : QString(),
                                       .isDeleted = chance(1)};
            }
        }
        auto inserting = insertRows(QStringLiteral("purchases"), rowsOf(rows));
        const QList<qint64> ids = co_await inserting;
        for (qsizetype i = 0; i < refs.size(); ++i) {
            // A deleted purchase keeps its row but never reaches m_purchases, so no purchase
            // return can refer to it. The offset skips the opening rows, which have no ref.
            if (!rows[openingRows + i].isDeleted) {
                refs[i].id = ids[openingRows + i];
                m_purchases << refs[i];
            }
        }
    }

    QCoro::Task<void> writeRepairJobs()
    {
        // Four in ten jobs end in a bill, as long as there are bills enough for them.
        const int billedJobs = qMin(m_size.repairJobs * 2 / 5, m_size.bills * 3 / 5);
        QList<data::InwardEntry> jobs;
        QList<JobRef> refs;
        int number = 0;
        for (const QDateTime& created : spreadMoments(m_random, m_size.repairJobs)) {
            ++number;
            // The draw stands first, so it is made for every job even after the cap is reached.
            // The cap is the smaller of two fifths of the jobs and three fifths of the bills:
            // 1,000 jobs and 500 bills give min(400, 300) = 300, which leaves at least 200 bills
            // for counter sales.
            const bool billed = chance(40) && refs.size() < billedJobs;
            const qint64 clientId = pick(m_clients).id;
            const QString jobId = QStringLiteral("JOB-%1").arg(number);
            QStringList problems{pick(kProblems)};
            if (chance(30))
                problems << pick(kProblems);
            QList<data::ReceivingComponent> components;
            if (chance(60))
                components << data::ReceivingComponent{QStringLiteral("Adapter"), QStringLiteral("Yes")};
            if (chance(20))
                components << data::ReceivingComponent{QStringLiteral("Bag"), QStringLiteral("Yes")};
            data::InwardEntry job;
            job.companyId = m_companyId;
            job.clientId = clientId;
            job.jobId = jobId;
            job.equipment = pick(kEquipments);
            const QString brand = pick(kBrands);
            job.productNameModel = data::joinProductNameModel(
                {brand, QStringLiteral("%1-%2").arg(QChar(u'A' + between(0, 25))).arg(between(10, 99))});
            job.serialNoImei = serialNumber();
            job.receivedOn = dayText(created);
            job.problems = data::writeJsonList(problems);
            job.problemDescription = chance(40) ? QStringLiteral("Customer reports: ") + problems.first() : QString();
            job.receivingComponents = data::writeReceivingComponents(components);
            // "Billed" is also the mark by which the loop after the insert recognises the jobs
            // that have a ref, so this status and the entry in refs must go together.
            job.status = billed ? QStringLiteral("Billed") : QStringLiteral("Received");
            job.jobStatus = billed ? QStringLiteral("Repaired") : pick(kOpenJobStatuses);
            job.isReturnCase = chance(3) ? 1 : 0;
            if (chance(90))
                job.assignedTo = pick(m_technicianIds);
            job.createdAt = {created};
            job.amountByEngg = billed ? double(between(5, 60) * 100) : 0.0;
            job.isOutwarded = billed ? 1 : 0;
            job.outwardedOn = billed ? dayText(created.addDays(between(1, 10))) : QString();
            job.partsConsumed = data::writePartsConsumed({});
            job.estimateDetails = data::writeEstimateDetails({});
            job.images = data::writeJsonList({});
            jobs << job;
            if (billed)
                refs << JobRef{0, jobId, clientId, created, true};
        }
        auto inserting = insertRows(QStringLiteral("inward_entries"), rowsOf(jobs));
        const QList<qint64> ids = co_await inserting;
        // refs holds the billed jobs alone, in job order, so it needs its own index. If just the
        // second and fifth jobs are billed, their ids go to refs[0] and refs[1].
        qsizetype next = 0;
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            if (jobs[i].status == QLatin1String("Billed"))
                refs[next++].id = ids[i];
        }
        m_billedJobs = refs;
    }

    QCoro::Task<void> writeBills()
    {
        // Bills of the billed jobs a few days after intake, and counter sales; numbered in date order.
        struct PlannedBill {
            QDateTime date;
            qint64 clientId;
            // Points into m_billedJobs, which must not change while the plan is in use. Null for a
            // counter sale.
            const JobRef* job;
        };
        QList<PlannedBill> planned;
        for (const JobRef& job : m_billedJobs)
            planned << PlannedBill{job.date.addDays(between(1, 10)), job.clientId, &job};
        // Counter sales fill the plan up to exactly m_size.bills. The cap in writeRepairJobs keeps
        // billed jobs within three fifths of that number, so the count passed here cannot be
        // negative.
        for (const QDateTime& date : spreadMoments(m_random, m_size.bills - int(planned.size())))
            planned << PlannedBill{date, pick(m_clients).id, nullptr};
        // Numbers are given out after the sort. Being stable, it keeps bills of the same moment in
        // planned order, so a seed gives the same numbering with any standard library.
        std::stable_sort(planned.begin(), planned.end(),
                         [](const PlannedBill& a, const PlannedBill& b) { return a.date < b.date; });

        QList<data::Invoice> invoices;
        QList<QList<data::InvoiceItem>> lines;
        for (qsizetype n = 0; n < planned.size(); ++n) {
            const PlannedBill& bill = planned[n];
            data::Invoice invoice;
            invoice.companyId = m_companyId;
            invoice.clientId = bill.clientId;
            // Numbers run from INV-1 to the bill count without a gap. addCompany relies on this
            // when it sets the company's next bill number.
            invoice.invoiceNumber = QStringLiteral("INV-%1").arg(n + 1);
            invoice.date = {bill.date};
            if (bill.job) {
                invoice.jobId = bill.job->jobId;
                invoice.inwardId = bill.job->id;
            }
            // Bills carry GST on the whole bill; a few are sold without any and draw on taxed purchases.
            invoice.taxPercentage = chance(98) ? 18.0 : 0.0;
            invoice.discountPercentage = chance(10) ? 5.0 : 0.0;
            // The draw is made for every bill but counts only when n is even, so about one bill in
            // two hundred is a draft.
            invoice.isDraft = chance(1) && n % 2 == 0;
            QList<data::InvoiceItem> items;
            double subtotal = 0.0;
            // There must be at least one line, because the first one is read again below for
            // m_bills.
            for (int line = 0; line < 3; ++line) {
                const ProductRef& product = pick(m_products);
                data::InvoiceItem item;
                item.productId = product.id;
                item.quantity = chance(80) ? 1 : between(2, 4);
                item.unitPrice = product.price;
                item.serialNo = chance(20) ? serialNumber() : QString();
                subtotal += item.unitPrice * double(item.quantity);
                items << item;
            }
            // The discount comes off first, then tax is added, and rounding to two decimals
            // happens once at the end. A subtotal of 1,000 with 5 percent off and 18 percent tax
            // gives 950 * 118 = 112,100, divided by 100 is 1,121.00.
            invoice.totalAmount =
                std::round(subtotal * (100.0 - invoice.discountPercentage) / 100.0 * (100.0 + invoice.taxPercentage)) /
                100.0;
            invoices << invoice;
            lines << items;
        }

        const data::BusinessRepository repository;
        // The calls read invoices and lines by reference, so neither list may change until the
        // await below has finished. ids[i] then belongs to invoices[i].
        auto inserting =
            pipelined(int(invoices.size()), [&](int i) { return repository.insertInvoice(invoices[i], lines[i]); });
        const QList<qint64> ids = co_await inserting;
        for (qsizetype i = 0; i < invoices.size(); ++i) {
            const data::Invoice& invoice = invoices[i];
            bool live = !invoice.isDraft;
            // Deleting needs the stored id, so it waits until the bills are in. Drafts are not
            // considered and use up no draw; about one in a hundred of the other bills is deleted.
            if (live && chance(1)) {
                auto deleting = repository.softDeleteInvoice(m_companyId, data::Id<data::Invoice>(ids[i]));
                co_await deleting;
                live = false;
            }
            m_bills << BillRef{ids[i],
                               invoice.clientId,
                               invoice.invoiceNumber,
                               invoice.totalAmount,
                               invoice.date.moment,
                               lines[i].first().productId,
                               lines[i].first().unitPrice,
                               live};
        }
    }

    QCoro::Task<void> writeQuotations()
    {
        QList<data::Quotation> quotations;
        QList<QList<data::QuotationItem>> lines;
        int number = 0;
        for (const QDateTime& date : spreadMoments(m_random, m_size.quotations)) {
            data::Quotation quotation;
            quotation.companyId = m_companyId;
            quotation.clientId = pick(m_clients).id;
            quotation.quotationNumber = QStringLiteral("QTN-%1").arg(++number);
            quotation.date = {date};
            quotation.isBilled = chance(30);
            quotation.taxPercentage = 18.0;
            QList<data::QuotationItem> items;
            double subtotal = 0.0;
            for (int line = 0; line < 2; ++line) {
                const ProductRef& product = pick(m_products);
                data::QuotationItem item;
                item.productId = product.id;
                item.quantity = between(1, 2);
                item.unitPrice = product.price;
                subtotal += item.unitPrice * double(item.quantity);
                items << item;
            }
            // 118 is the subtotal plus 18 percent tax, still times 100 for the rounding: 2,550
            // gives 300,900, or 3,009.00. It must match the taxPercentage set above.
            quotation.totalAmount = std::round(subtotal * 118.0) / 100.0;
            quotations << quotation;
            lines << items;
        }
        const data::BusinessRepository repository;
        auto inserting = pipelined(int(quotations.size()),
                                   [&](int i) { return repository.insertQuotation(quotations[i], lines[i]); });
        // No later step needs the ids, but the wait is still required: the running calls refer to
        // lists that end with this function.
        co_await inserting;
    }

    QCoro::Task<void> writePayments()
    {
        // Most payments settle one bill in full; the rest are advances.
        QList<const BillRef*> payable;
        // The pointers lead into m_bills, which does not change after writeBills. About one live
        // bill in ten is left out here and so stays unpaid.
        for (const BillRef& bill : m_bills) {
            if (bill.live && chance(90))
                payable << &bill;
        }
        // At least eight in a hundred payments remain advances. With 1,000 payments and 1,500
        // payable bills, min(1,500, 920) settles the first 920, which are the oldest because
        // m_bills is in date order, and 80 become advances.
        const int settling = qMin(int(payable.size()), m_size.payments * 92 / 100);
        QList<data::Payment> payments;
        QList<QList<data::PaymentAdjustment>> adjustments;
        for (int i = 0; i < m_size.payments; ++i) {
            data::Payment payment;
            payment.companyId = m_companyId;
            payment.paymentMode = pick(kPaymentModes);
            QDateTime paid;
            QList<data::PaymentAdjustment> adjusted;
            // Each payable bill is used at most once, so none is settled twice. The payment and
            // its single adjustment carry the same amount, the bill's total.
            if (i < settling) {
                const BillRef& bill = *payable[i];
                paid = bill.date.addSecs(between(0, 10) * kSecondsPerDay);
                payment.clientId = bill.clientId;
                payment.amount = bill.total;
                payment.remarks = QStringLiteral("Payment for ") + bill.number;
                payment.type = QStringLiteral("Bill Adjustment");
                adjusted << data::PaymentAdjustment{.invoiceId = bill.id, .amountAdjusted = bill.total};
            } else {
                // An advance falls anywhere in the trading span, so this last part of the list is
                // not in date order. It has no bill, and its list of adjustments stays empty.
                paid = kFirstDay.addSecs(m_random.bounded(kTradingDays * kSecondsPerDay));
                payment.clientId = pick(m_clients).id;
                payment.amount = double(between(5, 50) * 100);
                payment.remarks = QStringLiteral("Advance");
                payment.type = QStringLiteral("Advance");
            }
            payment.date = dayText(paid);
            payment.createdAt = data::dateTimeText({paid});
            payments << payment;
            adjustments << adjusted;
        }
        const data::PaymentRepository repository;
        auto inserting = pipelined(int(payments.size()), [&](int i) {
            return repository.insertPaymentWithAdjustments(payments[i], adjustments[i]);
        });
        co_await inserting;
    }

    QCoro::Task<void> writeReturns()
    {
        QList<const BillRef*> returnable;
        for (const BillRef& bill : m_bills) {
            if (bill.live)
                returnable << &bill;
        }
        // The odd one goes to sales: 5 returns make 3 sales returns and 2 purchase returns.
        const int salesReturns = (m_size.returns + 1) / 2;
        QList<data::SalesReturn> sales;
        QList<QList<data::SalesReturnItem>> salesItems;
        // pick() needs a list with something in it, so without a live bill no sales return is
        // written.
        for (int i = 0; i < salesReturns && !returnable.isEmpty(); ++i) {
            const BillRef& bill = *pick(returnable);
            sales << data::SalesReturn{.companyId = m_companyId,
                                       .clientId = bill.clientId,
                                       .invoiceId = bill.id,
                                       .returnDate = {bill.date.addDays(between(1, 20))},
                                       .totalRefund = bill.unitPrice,
                                       .remarks = pick(kReturnReasons)};
            salesItems << QList<data::SalesReturnItem>{
                {.productId = bill.productId, .quantity = 1, .refundAmount = bill.unitPrice}};
        }
        QList<data::PurchaseReturn> purchases;
        QList<QList<data::PurchaseReturnItem>> purchaseItems;
        // Continues the count where the sales returns end, so the two loops together make
        // m_size.returns when both have something to pick from.
        for (int i = salesReturns; i < m_size.returns && !m_purchases.isEmpty(); ++i) {
            const PurchaseRef& purchase = pick(m_purchases);
            purchases << data::PurchaseReturn{.companyId = m_companyId,
                                              .vendorId = purchase.vendorId,
                                              .purchaseId = purchase.id,
                                              .returnDate = {purchase.date.addDays(between(1, 20))},
                                              .totalRefund = purchase.unitPrice,
                                              .remarks = pick(kReturnReasons)};
            // The reversed GST is the tax on the one unit sent back, at the rate of its purchase:
            // 384.30 at 18 percent is round(6,917.4) / 100 = 69.17.
            purchaseItems << QList<data::PurchaseReturnItem>{
                {.productId = purchase.productId,
                 .quantity = 1,
                 .refundAmount = purchase.unitPrice,
                 .gstReversed = std::round(purchase.unitPrice * purchase.gstPercentage) / 100.0}};
        }
        const data::ReturnsRepository repository;
        auto insertingSales =
            pipelined(int(sales.size()), [&](int i) { return repository.insertSalesReturn(sales[i], salesItems[i]); });
        co_await insertingSales;
        auto insertingPurchases = pipelined(int(purchases.size()), [&](int i) {
            return repository.insertPurchaseReturn(purchases[i], purchaseItems[i]);
        });
        co_await insertingPurchases;
    }

    QCoro::Task<void> writeExpenses()
    {
        const data::ExpenseRepository repository;
        // Entry k is the id of kExpenseCategories[k]. The index drawn for an expense selects both
        // the id and the name used in its remarks, so the two lists must stay in step.
        QList<qint64> categoryIds;
        for (const QString& name : kExpenseCategories) {
            auto inserting = repository.insertExpenseCategory(m_companyId, name);
            categoryIds << co_await inserting;
        }
        // The column map that insertExpense takes.
        QList<sqlite::Row> rows;
        for (const QDateTime& date : spreadMoments(m_random, m_size.expenses)) {
            const int category = between(0, int(kExpenseCategories.size()) - 1);
            // These rows do not pass through a record's toRow(), so the keys must be the column
            // names themselves. Amounts run from 50 to 20,000 in steps of 50.
            rows << sqlite::Row{{QStringLiteral("company_id"), m_companyId},
                                {QStringLiteral("category_id"), categoryIds[category]},
                                {QStringLiteral("amount"), double(between(1, 400) * 50)},
                                {QStringLiteral("date"), dayText(date)},
                                {QStringLiteral("remarks"), kExpenseCategories[category] + QStringLiteral(" for ") +
                                                                date.toString(QStringLiteral("MMMM yyyy"))},
                                {QStringLiteral("created_at"), data::dateTimeText({date})}};
        }
        auto inserting = insertRows(QStringLiteral("expenses"), rows);
        co_await inserting;
    }

    qint64 m_companyId;
    ShopSize m_size;
    // Shared by all the steps, so adding, removing or moving a draw in one of them changes what a
    // given seed produces from that point on.
    QRandomGenerator m_random;

    QList<qint64> m_technicianIds;
    QList<qint64> m_categoryIds;
    QList<qint64> m_locationIds;
    // Clients that are not deleted. writeParties puts at least one here whenever it writes any
    // clients, so jobs, bills and quotations have someone to refer to.
    QList<ClientRef> m_clients;
    QList<VendorRef> m_vendors;
    QList<ProductRef> m_products;
    // Neither opening stock nor deleted purchases are in this list.
    QList<PurchaseRef> m_purchases;
    // writeBills holds pointers into this list while it plans, so nothing may be added to it
    // during that step.
    QList<JobRef> m_billedJobs;
    // In order of invoice number and therefore of date. Payments and returns hold pointers into
    // it.
    QList<BillRef> m_bills;
};

QCoro::Task<qint64> addCompany(QString name, ShopSize size)
{
    // Both companies get the same owner username and password, so the company's name is what tells
    // them apart.
    auto hashing = shell::hashPassword(QLatin1String(kOwnerPassword));
    const QString password = co_await hashing;
    data::Company company;
    company.name = name;
    company.username = QLatin1String(kOwnerUsername);
    company.password = password;
    company.createdAt = {kFirstDay};
    company.address = QStringLiteral("12, Laxmi Road, Pune");
    company.email = QStringLiteral("care@example.in");
    company.mobile = QStringLiteral("9822012345");
    company.state = QStringLiteral("Maharashtra");
    company.gstin = QStringLiteral("27AABCS1234F1Z5");
    // The next numbers follow the generated ones.
    company.billingIdStart = size.bills + 1;
    // With 1,000 jobs the generated ones end at JOB-1000, and this makes 1,001 the next number.
    company.jobIdStart = size.repairJobs + 1;
    const data::CompanyRepository repository;
    auto inserting = repository.insertCompany(company);
    co_return co_await inserting;
}

} // namespace

QDate lastDayOfTrade()
{
    // The first day counts as day one, hence the - 1. Adding 1,094 days to 1 April 2023, with 29
    // February 2024 in between, gives 30 March 2026.
    return kFirstDay.date().addDays(kTradingDays - 1);
}

ShopSize ShopSize::scaled(double factor) const
{
    // Rounds to the nearest whole number but never below 1, so that every kind of record is asked
    // for at least once. At 0.02, 50,000 becomes 1,000, 120 becomes 2, and 20, which would round
    // to 0, becomes 1.
    const auto scale = [factor](int count) { return qMax(1, int(std::lround(count * factor))); };
    // The values are given by position, so they must stand in the order in which ShopSize takes
    // its counts.
    return {scale(clients),    scale(vendors),    scale(products), scale(purchases), scale(bills),
            scale(quotations), scale(repairJobs), scale(payments), scale(returns),   scale(expenses)};
}

QCoro::Task<GeneratedShop> generateShop(ShopSize size, quint32 seed)
{
    GeneratedShop shop;
    auto addingLarge = addCompany(QLatin1String(kLargeShopName), size);
    shop.largeCompanyId = co_await addingLarge;
    // The writer needs the id of the stored company, since its rows carry it. The object is a
    // local of this coroutine and so stays alive while write() is awaited.
    ShopWriter large(shop.largeCompanyId, size, seed);
    auto writingLarge = large.write();
    co_await writingLarge;

    // With counts this low, the integer shares inside the steps can come to nothing: a single
    // payment gives 1 * 92 / 100 = 0 settled bills, so it is an advance.
    const ShopSize smallSize = size.scaled(0.02);
    auto addingSmall = addCompany(QLatin1String(kSmallShopName), smallSize);
    shop.smallCompanyId = co_await addingSmall;
    // A different seed gives the small company its own run of draws instead of repeating those of
    // the large one.
    ShopWriter small(shop.smallCompanyId, smallSize, seed + 1);
    auto writingSmall = small.write();
    co_await writingSmall;
    co_return shop;
}

} // namespace larkmend::bench
