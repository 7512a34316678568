#include "data/company_records.h"

#include "data/json_text.h"
#include "data/row_reader.h"

namespace larkmend::data {

Company Company::copyWith(const Counters& counters) const
{
    Company copy = *this;
    copy.jobIdStart = counters.jobIdStart.value_or(jobIdStart);
    copy.billingIdStart = counters.billingIdStart.value_or(billingIdStart);
    return copy;
}

Company Company::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Company"));
    return Company{
        .id = read.optionalInteger("id"),
        .name = read.requiredText("name"),
        .username = read.requiredText("username"),
        .password = read.requiredText("password"),
        .isDefault = read.requiredFlag("is_default"),
        .createdAt = read.dateTime("created_at"),
        .country = read.text("country", QStringLiteral("India")),
        .address = read.text("address"),
        .email = read.text("email"),
        .mobile = read.text("mobile"),
        .state = read.text("state"),
        .gstin = read.text("gstin"),
        .upiId = read.text("upi_id"),
        .website = read.text("website"),
        .logoBase64 = read.text("logo_base64"),
        .signatureBase64 = read.text("signature_base64"),
        .jobIdStyle = read.text("job_id_style"),
        .jobIdStart = read.integer("job_id_start", 1),
        .billingIdStyle = read.text("billing_id_style"),
        .billingIdStart = read.integer("billing_id_start", 1),
        .googleReviewLink = read.text("google_review_link"),
        .termsInward = read.text("terms_inward"),
        .termsOutward = read.text("terms_outward"),
        .termsPayment = read.text("terms_payment"),
        .termsBill = read.text("terms_bill"),
    };
}

sqlite::Row Company::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("name", name);
    row.insert("username", username);
    row.insert("password", password);
    row.insert("is_default", flagValue(isDefault));
    row.insert("created_at", dateTimeText(createdAt));
    row.insert("country", country);
    row.insert("address", address);
    row.insert("email", email);
    row.insert("mobile", mobile);
    row.insert("state", state);
    row.insert("gstin", gstin);
    row.insert("upi_id", upiId);
    row.insert("website", website);
    row.insert("logo_base64", logoBase64);
    row.insert("signature_base64", signatureBase64);
    row.insert("job_id_style", jobIdStyle);
    row.insert("job_id_start", jobIdStart);
    row.insert("billing_id_style", billingIdStyle);
    row.insert("billing_id_start", billingIdStart);
    row.insert("google_review_link", googleReviewLink);
    row.insert("terms_inward", termsInward);
    row.insert("terms_outward", termsOutward);
    row.insert("terms_payment", termsPayment);
    row.insert("terms_bill", termsBill);
    return row;
}

namespace {

// Older databases hold the plain text "all"; anything unreadable grants nothing.
QStringList readPermissions(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text == QLatin1String("all"))
        return {text};
    return readJsonList(text);
}

} // namespace

User User::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("User"));
    return User{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .fullName = read.text("full_name"),
        .mobile = read.text("mobile"),
        .email = read.text("email"),
        .username = read.requiredText("username"),
        .password = read.requiredText("password"),
        .role = read.text("role", QStringLiteral("Technician")),
        .permissions = readPermissions(row.value("permissions")),
        .createdAt = read.dateTime("created_at"),
    };
}

sqlite::Row User::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("full_name", fullName);
    row.insert("mobile", mobile);
    row.insert("email", email);
    row.insert("username", username);
    row.insert("password", password);
    row.insert("role", role);
    row.insert("permissions", writeJsonList(permissions));
    row.insert("created_at", dateTimeText(createdAt));
    return row;
}

Client Client::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Client"));
    return Client{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .type = read.requiredText("type"),
        .name = read.requiredText("name"),
        .address = read.requiredText("address"),
        .state = read.requiredText("state"),
        .email = read.requiredText("email"),
        .mobile = read.requiredText("mobile"),
        .gstin = read.requiredText("gstin"),
        .dob = read.requiredText("dob"),
        .openingBalance = read.requiredReal("opening_balance"),
        .source = read.requiredText("source"),
        .isDeleted = read.requiredFlag("is_deleted"),
        .createdAt = read.dateTime("created_at"),
    };
}

sqlite::Row Client::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("type", type);
    row.insert("name", name);
    row.insert("address", address);
    row.insert("state", state);
    row.insert("email", email);
    row.insert("mobile", mobile);
    row.insert("gstin", gstin);
    row.insert("dob", dob);
    row.insert("opening_balance", openingBalance);
    row.insert("source", source);
    row.insert("is_deleted", flagValue(isDeleted));
    row.insert("created_at", dateTimeText(createdAt));
    return row;
}

Vendor Vendor::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Vendor"));
    return Vendor{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .name = read.requiredText("name"),
        .mobile = read.text("mobile"),
        .email = read.text("email"),
        .gstin = read.text("gstin"),
        .address = read.text("address"),
        .state = read.text("state"),
        .openingBalance = read.real("opening_balance"),
        .createdAt = read.dateTime("created_at"),
        .isDeleted = read.flag("is_deleted"),
    };
}

sqlite::Row Vendor::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("name", name);
    row.insert("mobile", mobile);
    row.insert("email", email);
    row.insert("gstin", gstin);
    row.insert("address", address);
    row.insert("state", state);
    row.insert("opening_balance", openingBalance);
    row.insert("created_at", dateTimeText(createdAt));
    row.insert("is_deleted", flagValue(isDeleted));
    return row;
}

template<typename Kind>
MasterEntry<Kind> MasterEntry<Kind>::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QLatin1String(Kind::recordName));
    return MasterEntry{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .name = read.requiredText("name"),
        .isDeleted = read.flag("is_deleted"),
    };
}

template<typename Kind>
sqlite::Row MasterEntry<Kind>::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("name", name);
    row.insert("is_deleted", flagValue(isDeleted));
    return row;
}

template struct MasterEntry<EquipmentKind>;
template struct MasterEntry<ProblemKind>;
template struct MasterEntry<CategoryKind>;
template struct MasterEntry<LocationKind>;

} // namespace larkmend::data
