#include "data/inward_entry.h"

#include "data/row_reader.h"

#include <nlohmann/json.hpp>

namespace larkmend::data {

using Json = nlohmann::ordered_json;

InwardEntry InwardEntry::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("InwardEntry"));
    return InwardEntry{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .clientId = read.requiredInteger("client_id"),
        .jobId = read.requiredText("job_id"),
        .equipment = read.requiredText("equipment"),
        .productNameModel = read.requiredText("product_name_model"),
        .serialNoImei = read.requiredText("serial_no_imei"),
        .receivedOn = read.requiredText("received_on"),
        .partNo = read.requiredText("part_no"),
        .problems = read.requiredText("problems"),
        .problemDescription = read.requiredText("problem_description"),
        .remarks = read.requiredText("remarks"),
        .receivingComponents = read.requiredText("receiving_components"),
        .status = read.requiredText("status"),
        .createdAt = read.dateTime("created_at"),
        .jobStatus = read.text("job_status"),
        .jobStatusDate = read.text("job_status_date"),
        .enggReturnedOn = read.text("engg_returned_on"),
        .amountByEngg = read.real("amount_by_engg"),
        .outwardedOn = read.text("outwarded_on"),
        .finalBillAmount = read.real("final_bill_amount"),
        .actionTaken = read.text("action_taken"),
        .isOutwarded = read.integer("is_outwarded", 0),
        .deliveryStatus = read.text("delivery_status"),
        .personNameToDeliver = read.text("person_name_to_deliver"),
        .courierName = read.text("courier_name"),
        .courierDocketNo = read.text("courier_docket_no"),
        .isReturnCase = read.integer("is_return_case", 0),
        .partsConsumed = read.text("parts_consumed"),
        .estimateDetails = read.text("estimate_details"),
        .images = read.text("images"),
        .assignedTo = read.optionalInteger("assigned_to"),
    };
}

sqlite::Row InwardEntry::toRow() const
{
    sqlite::Row row;
    row.insert("id", nullable(id));
    row.insert("company_id", companyId);
    row.insert("client_id", clientId);
    row.insert("job_id", jobId);
    row.insert("equipment", equipment);
    row.insert("product_name_model", productNameModel);
    row.insert("serial_no_imei", serialNoImei);
    row.insert("received_on", receivedOn);
    row.insert("part_no", partNo);
    row.insert("problems", problems);
    row.insert("problem_description", problemDescription);
    row.insert("remarks", remarks);
    row.insert("receiving_components", receivingComponents);
    row.insert("status", status);
    row.insert("created_at", dateTimeText(createdAt));
    row.insert("job_status", jobStatus);
    row.insert("job_status_date", jobStatusDate);
    row.insert("engg_returned_on", enggReturnedOn);
    row.insert("amount_by_engg", amountByEngg);
    row.insert("outwarded_on", outwardedOn);
    row.insert("final_bill_amount", finalBillAmount);
    row.insert("action_taken", actionTaken);
    row.insert("is_outwarded", isOutwarded);
    row.insert("delivery_status", deliveryStatus);
    row.insert("person_name_to_deliver", personNameToDeliver);
    row.insert("courier_name", courierName);
    row.insert("courier_docket_no", courierDocketNo);
    row.insert("is_return_case", isReturnCase);
    row.insert("parts_consumed", partsConsumed);
    row.insert("estimate_details", estimateDetails);
    row.insert("images", images);
    row.insert("assigned_to", nullable(assignedTo));
    return row;
}

namespace {

Json parse(const QString& text)
{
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
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

QString memberText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? QString() : valueText(*it);
}

} // namespace

QString writeReceivingComponents(const QList<ReceivingComponent>& components)
{
    Json object = Json::object();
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
        ConsumedPart part{.part = memberText(entry, "part")};
        if (const auto qty = entry.find("qty"); qty != entry.end() && qty->is_number_integer())
            part.qty = qty->get<qint64>();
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
    return value.name.trimmed() + QStringLiteral(" | ") + value.model.trimmed();
}

ProductNameModel splitProductNameModel(const QString& text)
{
    const QStringList pieces = text.split(QStringLiteral(" | "));
    return {pieces.value(0), pieces.value(1)};
}

QString imageFileName(const QString& reference)
{
    return QString(reference).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
}

} // namespace larkmend::data
