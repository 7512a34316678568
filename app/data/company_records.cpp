/*
 * Converts companies, users, clients, vendors and named masters to database rows and back. Each
 * record type has one table that pairs its members with column names, and its fromRow and toRow
 * both go through that table, so reading and writing use the same names. The tables are
 * function-local statics, built at the first conversion and shared by later ones. Only a user's
 * permissions need converters of their own, because a list has to fit into one column.
 */
#include "data/company_records.h"

#include "data/json_text.h"
#include "data/record_columns.h"

namespace larkmend::data {

namespace {

// A member of Company that is not listed here is neither loaded nor stored. The fallbacks for the
// country and the two number starts repeat the member initialisers in the header, so a change of
// one belongs in both places.
const auto& companyColumns()
{
    static const auto table = recordColumns(
        QStringLiteral("Company"), rowId<&Company::id>(), required<&Company::name>("name"),
        required<&Company::username>("username"), required<&Company::password>("password"),
        required<&Company::isDefault>("is_default"), required<&Company::createdAt>("created_at"),
        column<&Company::country>("country", QStringLiteral("India")), column<&Company::address>("address"),
        column<&Company::email>("email"), column<&Company::mobile>("mobile"), column<&Company::state>("state"),
        column<&Company::gstin>("gstin"), column<&Company::upiId>("upi_id"), column<&Company::website>("website"),
        column<&Company::logoBase64>("logo_base64"), column<&Company::signatureBase64>("signature_base64"),
        column<&Company::jobIdStyle>("job_id_style"), column<&Company::jobIdStart>("job_id_start", 1),
        column<&Company::billingIdStyle>("billing_id_style"), column<&Company::billingIdStart>("billing_id_start", 1),
        column<&Company::googleReviewLink>("google_review_link"), column<&Company::termsInward>("terms_inward"),
        column<&Company::termsOutward>("terms_outward"), column<&Company::termsPayment>("terms_payment"),
        column<&Company::termsBill>("terms_bill"));
    return table;
}

// Each client column is declared as required, unlike the vendor's, where contact details, opening
// balance and deleted flag are plain columns. Copying a line from one table to the other changes
// that.
const auto& clientColumns()
{
    static const auto table = recordColumns(
        QStringLiteral("Client"), rowId<&Client::id>(), required<&Client::companyId>("company_id"),
        required<&Client::type>("type"), required<&Client::name>("name"), required<&Client::address>("address"),
        required<&Client::state>("state"), required<&Client::email>("email"), required<&Client::mobile>("mobile"),
        required<&Client::gstin>("gstin"), required<&Client::dob>("dob"),
        required<&Client::openingBalance>("opening_balance"), required<&Client::source>("source"),
        required<&Client::isDeleted>("is_deleted"), required<&Client::createdAt>("created_at"));
    return table;
}

const auto& vendorColumns()
{
    static const auto table = recordColumns(
        QStringLiteral("Vendor"), rowId<&Vendor::id>(), required<&Vendor::companyId>("company_id"),
        required<&Vendor::name>("name"), column<&Vendor::mobile>("mobile"), column<&Vendor::email>("email"),
        column<&Vendor::gstin>("gstin"), column<&Vendor::address>("address"), column<&Vendor::state>("state"),
        column<&Vendor::openingBalance>("opening_balance"), required<&Vendor::createdAt>("created_at"),
        column<&Vendor::isDeleted>("is_deleted"));
    return table;
}

// Each kind gets its own instance of this function and so its own static table, which differs from
// the others only in the record name.
template<typename Kind>
const auto& masterColumns()
{
    using Entry = MasterEntry<Kind>;
    // QStringLiteral takes only a literal, so the kind's char pointer is converted at run time,
    // once per kind.
    static const auto table = recordColumns(QString::fromLatin1(Kind::recordName), rowId<&Entry::id>(),
                                            required<&Entry::companyId>("company_id"), required<&Entry::name>("name"),
                                            column<&Entry::isDeleted>("is_deleted"));
    return table;
}

} // namespace

// Replaces only the counters that are given. With a job start of 41 and a billing start of 7,
// counters of 42 and nothing give 42 and 7. A given 0 counts as a value and is taken.
Company Company::copyWith(const Counters& counters) const
{
    Company copy = *this;
    copy.jobIdStart = counters.jobIdStart.value_or(jobIdStart);
    copy.billingIdStart = counters.billingIdStart.value_or(billingIdStart);
    return copy;
}

Company Company::fromRow(const sqlite::Row& row)
{
    return companyColumns().read(row);
}

// Covers the whole record, so a caller that must leave a column alone removes it from the row
// first, as insertCompany does with the id.
sqlite::Row Company::toRow() const
{
    return companyColumns().write(*this);
}

namespace {

// Older databases hold the plain text "all"; anything unreadable grants nothing.
QStringList readPermissions(const QVariant& value)
{
    // The type is tested before toString(), which would also turn a number into text: NULL or a
    // stored 5 gives an empty list.
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    // The bare word is not valid JSON, so it is caught before the parser. The match is exact:
    // "All" goes on to the parser.
    if (text == QLatin1String("all"))
        return {text};
    return readJsonList(text);
}

QVariant writePermissions(const QStringList& permissions)
{
    return writeJsonList(permissions);
}

// Stands below the two permission functions because it takes their addresses. The fallback role
// repeats the initialiser of User::role.
const auto& userColumns()
{
    static const auto table =
        recordColumns(QStringLiteral("User"), rowId<&User::id>(), required<&User::companyId>("company_id"),
                      column<&User::fullName>("full_name"), column<&User::mobile>("mobile"),
                      column<&User::email>("email"), required<&User::username>("username"),
                      required<&User::password>("password"), column<&User::role>("role", QStringLiteral("Technician")),
                      coded<&User::permissions>("permissions", &readPermissions, &writePermissions),
                      required<&User::createdAt>("created_at"));
    return table;
}

} // namespace

User User::fromRow(const sqlite::Row& row)
{
    return userColumns().read(row);
}

sqlite::Row User::toRow() const
{
    return userColumns().write(*this);
}

Client Client::fromRow(const sqlite::Row& row)
{
    return clientColumns().read(row);
}

sqlite::Row Client::toRow() const
{
    return clientColumns().write(*this);
}

Vendor Vendor::fromRow(const sqlite::Row& row)
{
    return vendorColumns().read(row);
}

sqlite::Row Vendor::toRow() const
{
    return vendorColumns().write(*this);
}

template<typename Kind>
MasterEntry<Kind> MasterEntry<Kind>::fromRow(const sqlite::Row& row)
{
    return masterColumns<Kind>().read(row);
}

template<typename Kind>
sqlite::Row MasterEntry<Kind>::toRow() const
{
    return masterColumns<Kind>().write(*this);
}

// The member templates are defined in a .cpp, so other units can link only the kinds instantiated
// here. A new kind needs its own line, placed after those definitions.
template struct MasterEntry<EquipmentKind>;
template struct MasterEntry<ProblemKind>;
template struct MasterEntry<CategoryKind>;
template struct MasterEntry<LocationKind>;

} // namespace larkmend::data
