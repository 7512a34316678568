#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/row.h"

#include <QList>
#include <QString>
#include <QTypeInfo>

#include <optional>

namespace larkmend::data {

// A repair job (the job card), from intake to delivery. Table `inward_entries`. Most columns are texts that
// the job screens fill with dates and JSON (the forms below); the record stores them as held and checks
// nothing. Its two flags stay integers, and its row always carries all 32 columns, `id` included (null for a
// new job, so the database assigns one).
struct InwardEntry {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 clientId = 0;
    QString jobId;
    QString equipment;
    QString productNameModel; // see joinProductNameModel
    QString serialNoImei;
    QString receivedOn;
    QString partNo;
    QString problems; // JSON list of texts
    QString problemDescription;
    QString remarks;
    QString receivingComponents; // JSON object, see writeReceivingComponents
    QString status;              // "Received", or "Billed" once a bill was saved for the job
    DateTime createdAt;
    QString jobStatus;
    QString jobStatusDate;
    QString enggReturnedOn;
    double amountByEngg = 0.0;
    QString outwardedOn;
    double finalBillAmount = 0.0;
    QString actionTaken;
    qint64 isOutwarded = 0;
    QString deliveryStatus;
    QString personNameToDeliver;
    QString courierName;
    QString courierDocketNo;
    qint64 isReturnCase = 0;
    QString partsConsumed;            // JSON, see writePartsConsumed
    QString estimateDetails;          // JSON, see writeEstimateDetails
    QString images;                   // JSON list of texts: web addresses or local file paths
    std::optional<qint64> assignedTo; // `id` of the technician's user

    bool isBilled() const { return status.toLower() == QLatin1String("billed"); }

    static InwardEntry fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// The JSON columns of a repair job. The job screens write every one of them on each save (an empty list as
// "[]", an empty object as "{}"); rows written elsewhere may hold "", and a text that is not the column's
// form reads as nothing stored. `problems` and `images` are plain lists of texts (json_text.h).

// One accessory received with the device: "Yes" or the details typed for it.
struct ReceivingComponent {
    QString name;
    QString value;
};
// {"Adapter":"Yes","RAM":"8 GB"}, members in list order.
QString writeReceivingComponents(const QList<ReceivingComponent>& components);
QList<ReceivingComponent> readReceivingComponents(const QString& text);

// One part used on the job; a record of work, not a stock movement.
struct ConsumedPart {
    QString part;
    qint64 qty = 1;
    double price = 0.0; // rupees per unit
    bool isBillable = true;
};
// [{"part":"Screen","qty":1,"price":450.0,"isBillable":true}]. Reading takes a `qty` that is missing or not a
// whole number as 1, a `price` that is no number as 0.0 and an `isBillable` that is no boolean as true, and
// skips entries that are not objects.
QString writePartsConsumed(const QList<ConsumedPart>& parts);
QList<ConsumedPart> readPartsConsumed(const QString& text);

// The estimate given to the client, both members as typed.
struct EstimateDetails {
    QString amount;
    QString remarks;
};
// {"amount":"1200","remarks":"..."}; a missing member reads as "".
QString writeEstimateDetails(const EstimateDetails& estimate);
EstimateDetails readEstimateDetails(const QString& text);

// `product_name_model`: the name and the model, each trimmed, joined by " | " (always written).
struct ProductNameModel {
    QString name;
    QString model;

    friend bool operator==(const ProductNameModel&, const ProductNameModel&) = default;
};
QString joinProductNameModel(const ProductNameModel& value);
// The first piece before " | " is the name, the second the model ("" when none); further pieces are dropped.
ProductNameModel splitProductNameModel(const QString& text);

// The file name a stored image reference names: its part after the last slash, backslashes read as slashes
// (references written on Windows hold whole paths), so a photo is found in whatever images folder holds it.
QString imageFileName(const QString& reference);

} // namespace larkmend::data

// Records are values of Qt's implicitly shared types, numbers and optionals of them: a list of them grows and
// moves its rows by copying their bytes.
Q_DECLARE_TYPEINFO(larkmend::data::InwardEntry, Q_RELOCATABLE_TYPE);
