/*
 * Converts a repair job to and from its database row, and the structured texts inside it to and
 * from small value types. One column table serves both row directions, so they cannot disagree on
 * a name. The JSON writers produce compact text in a fixed or given member order, which
 * ordered_json preserves; the readers accept whatever text a row holds and fall back to defaults
 * instead of throwing on malformed JSON.
 */
#include "data/inward_entry.h"

#include "data/record_columns.h"

#include <nlohmann/json.hpp>

namespace larkmend::data {

namespace {

// The table is built on the first call and shared afterwards, so returning a reference to it is
// valid.
const auto& inwardEntryColumns()
{
    // Pairs each member with its column name. A field added to InwardEntry needs an entry here
    // too, or it is neither read nor written.
    static const auto table = recordColumns(
        QStringLiteral("InwardEntry"), column<&InwardEntry::id>("id"), required<&InwardEntry::companyId>("company_id"),
        required<&InwardEntry::clientId>("client_id"), required<&InwardEntry::jobId>("job_id"),
        required<&InwardEntry::equipment>("equipment"), required<&InwardEntry::productNameModel>("product_name_model"),
        required<&InwardEntry::serialNoImei>("serial_no_imei"), required<&InwardEntry::receivedOn>("received_on"),
        required<&InwardEntry::partNo>("part_no"), required<&InwardEntry::problems>("problems"),
        required<&InwardEntry::problemDescription>("problem_description"), required<&InwardEntry::remarks>("remarks"),
        required<&InwardEntry::receivingComponents>("receiving_components"), required<&InwardEntry::status>("status"),
        required<&InwardEntry::createdAt>("created_at"), column<&InwardEntry::jobStatus>("job_status"),
        column<&InwardEntry::jobStatusDate>("job_status_date"),
        column<&InwardEntry::enggReturnedOn>("engg_returned_on"), column<&InwardEntry::amountByEngg>("amount_by_engg"),
        column<&InwardEntry::outwardedOn>("outwarded_on"), column<&InwardEntry::finalBillAmount>("final_bill_amount"),
        column<&InwardEntry::actionTaken>("action_taken"), column<&InwardEntry::isOutwarded>("is_outwarded"),
        column<&InwardEntry::deliveryStatus>("delivery_status"),
        column<&InwardEntry::personNameToDeliver>("person_name_to_deliver"),
        column<&InwardEntry::courierName>("courier_name"), column<&InwardEntry::courierDocketNo>("courier_docket_no"),
        column<&InwardEntry::isReturnCase>("is_return_case"), column<&InwardEntry::partsConsumed>("parts_consumed"),
        column<&InwardEntry::estimateDetails>("estimate_details"), column<&InwardEntry::images>("images"),
        column<&InwardEntry::assignedTo>("assigned_to"));
    return table;
}

} // namespace

using Json = nlohmann::ordered_json;

InwardEntry InwardEntry::fromRow(const sqlite::Row& row)
{
    return inwardEntryColumns().read(row);
}

sqlite::Row InwardEntry::toRow() const
{
    return inwardEntryColumns().write(*this);
}

namespace {

Json parse(const QString& text)
{
    // With exceptions switched off, broken or empty text gives a discarded value that is neither
    // object nor array, so the type checks in the readers catch it.
    return Json::parse(text.toStdString(), nullptr, false);
}

QString dump(const Json& json)
{
    return QString::fromStdString(json.dump());
}

// A value shown as text: a string as it is, null as "", any other value as its JSON text.
QString valueText(const Json& value)
{
    if (value.is_null())
        return {};
    // Strings are taken out directly because dump() would put quotes around them; a number such as
    // 1200 becomes "1200".
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

QString memberText(const Json& object, const char* key)
{
    // A missing member and a null one both end up as "".
    const auto it = object.find(key);
    return it == object.end() ? QString() : valueText(*it);
}

} // namespace

QString writeReceivingComponents(const QList<ReceivingComponent>& components)
{
    Json object = Json::object();
    // Assigning by key keeps names unique: a repeated name overwrites the value but stays at its
    // first position. Adapter "Yes", RAM "8 GB", Adapter "No" gives {"Adapter":"No","RAM":"8 GB"}.
    for (const ReceivingComponent& component : components)
        object[component.name.toStdString()] = component.value.toStdString();
    return dump(object);
}

QList<ReceivingComponent> readReceivingComponents(const QString& text)
{
    const Json object = parse(text);
    if (!object.is_object())
        return {};
    QList<ReceivingComponent> components;
    for (const auto& [key, value] : object.items())
        components.append({QString::fromStdString(key), valueText(value)});
    return components;
}

QString writePartsConsumed(const QList<ConsumedPart>& parts)
{
    Json list = Json::array();
    for (const ConsumedPart& part : parts) {
        Json entry = Json::object();
        entry["part"] = part.part.toStdString();
        entry["qty"] = part.qty;
        entry["price"] = part.price;
        entry["isBillable"] = part.isBillable;
        list.push_back(std::move(entry));
    }
    return dump(list);
}

QList<ConsumedPart> readPartsConsumed(const QString& text)
{
    const Json list = parse(text);
    if (!list.is_array())
        return {};
    QList<ConsumedPart> parts;
    for (const Json& entry : list) {
        if (!entry.is_object())
            continue;
        // The other members start at the defaults of ConsumedPart, and each check below replaces
        // one only when the stored value has the right type. One bad member therefore does not
        // cost the whole part.
        ConsumedPart part{.part = memberText(entry, "part")};
        // 2.0 and "2" are not integers in JSON terms, so both leave the quantity at 1.
        if (const auto qty = entry.find("qty"); qty != entry.end() && qty->is_number_integer())
            part.qty = qty->get<qint64>();
        // Whole numbers count as well, so 450 reads as 450.0, while the text "450" leaves 0.0.
        if (const auto price = entry.find("price"); price != entry.end() && price->is_number())
            part.price = price->get<double>();
        if (const auto billable = entry.find("isBillable"); billable != entry.end() && billable->is_boolean())
            part.isBillable = billable->get<bool>();
        parts.append(part);
    }
    return parts;
}

QString writeEstimateDetails(const EstimateDetails& estimate)
{
    Json object = Json::object();
    // The amount is stored as a JSON string, exactly as typed. Reading goes through memberText, so
    // a row that holds the number 1200 still gives "1200".
    object["amount"] = estimate.amount.toStdString();
    object["remarks"] = estimate.remarks.toStdString();
    return dump(object);
}

EstimateDetails readEstimateDetails(const QString& text)
{
    const Json object = parse(text);
    if (!object.is_object())
        return {};
    return {memberText(object, "amount"), memberText(object, "remarks")};
}

QString joinProductNameModel(const ProductNameModel& value)
{
    // The separator is written even when a side is empty: "Laptop" without a model becomes "Laptop
    // | ", which splits back into "Laptop" and "".
    return value.name.trimmed() + QStringLiteral(" | ") + value.model.trimmed();
}

ProductNameModel splitProductNameModel(const QString& text)
{
    const QStringList pieces = text.split(QStringLiteral(" | "));
    // value() gives an empty text for an index past the end, so a text without the separator
    // becomes the name alone. The separator includes its spaces: "Laptop|X1" is not split.
    return {pieces.value(0), pieces.value(1)};
}

QString imageFileName(const QString& reference)
{
    // replace() changes the string in place, hence the copy. "C:\photos\a.jpg" becomes
    // "C:/photos/a.jpg" and then "a.jpg"; a reference without slashes comes back whole, and one
    // ending in a slash gives "".
    return QString(reference).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
}

} // namespace larkmend::data
