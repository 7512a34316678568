#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/row.h"

#include <QString>
#include <QStringList>
#include <QTypeInfo>

#include <optional>

namespace larkmend::data {

// A company (shop): its profile, numbering and document settings. Table `companies`.
struct Company {
    std::optional<qint64> id;
    QString name;
    QString username;
    QString password;
    bool isDefault = false;
    DateTime createdAt;
    QString country = QStringLiteral("India");
    QString address;
    QString email;
    QString mobile;
    QString state;
    QString gstin;
    QString upiId;
    QString website;
    QString logoBase64;
    QString signatureBase64;
    QString jobIdStyle;
    qint64 jobIdStart = 1;
    QString billingIdStyle;
    qint64 billingIdStart = 1;
    QString googleReviewLink;
    QString termsInward;
    QString termsOutward;
    QString termsPayment;
    QString termsBill;

    // The counters that change once a job or bill number has been used.
    struct Counters {
        std::optional<qint64> jobIdStart;
        std::optional<qint64> billingIdStart;
    };
    Company copyWith(const Counters& counters) const;

    static Company fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// A user of a company besides its owner. Table `users`.
struct User {
    std::optional<qint64> id;
    qint64 companyId = 0;
    QString fullName;
    QString mobile;
    QString email;
    QString username;
    QString password;
    QString role = QStringLiteral("Technician");
    QStringList permissions; // page keys; "all" for every page
    DateTime createdAt;

    static User fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// A customer of a company. Table `clients`.
struct Client {
    std::optional<qint64> id;
    qint64 companyId = 0;
    QString type;
    QString name;
    QString address;
    QString state;
    QString email;
    QString mobile;
    QString gstin;
    QString dob; // "yyyy-MM-dd" or empty
    double openingBalance = 0.0;
    QString source;
    bool isDeleted = false;
    DateTime createdAt;

    static Client fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// A supplier. Table `vendors`.
struct Vendor {
    std::optional<qint64> id;
    qint64 companyId = 0;
    QString name;
    QString mobile;
    QString email;
    QString gstin;
    QString address;
    QString state;
    double openingBalance = 0.0;
    DateTime createdAt;
    bool isDeleted = false;

    static Vendor fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// The named masters of a company share one shape and one row form; the kind keeps them apart as types.
template<typename Kind>
struct MasterEntry {
    std::optional<qint64> id;
    qint64 companyId = 0;
    QString name;
    bool isDeleted = false;

    static MasterEntry fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

struct EquipmentKind {
    static constexpr const char* recordName = "Equipment";
};
struct ProblemKind {
    static constexpr const char* recordName = "Problem";
};
struct CategoryKind {
    static constexpr const char* recordName = "Category";
};
struct LocationKind {
    static constexpr const char* recordName = "Location";
};

using Equipment = MasterEntry<EquipmentKind>; // table `equipments`
using Problem = MasterEntry<ProblemKind>;     // table `problems`
using Category = MasterEntry<CategoryKind>;   // table `categories`
using Location = MasterEntry<LocationKind>;   // table `locations`

extern template struct MasterEntry<EquipmentKind>;
extern template struct MasterEntry<ProblemKind>;
extern template struct MasterEntry<CategoryKind>;
extern template struct MasterEntry<LocationKind>;

} // namespace larkmend::data

// Records are values of Qt's implicitly shared types, numbers and optionals of them: a list of them grows and
// moves its rows by copying their bytes.
Q_DECLARE_TYPEINFO(larkmend::data::Client, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::Vendor, Q_RELOCATABLE_TYPE);
