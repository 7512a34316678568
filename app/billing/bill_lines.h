#pragma once

#include "data/inward_entry.h"
#include "data/stock_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace larkmend::billing {

// One line of the bill being edited.
struct InvoiceEditorLine {
    // May have no id: a placeholder, or a job part that is not a product yet (the save creates it).
    data::Product product;
    qint64 quantity = 1;
    double unitPrice = 0.0;
    QString serial;
    // The job number of the repair job the line came from; none for a line sold from stock.
    std::optional<QString> sourceJobId;
};

// A product has an id, for the stock rule and the save, when it carries one other than -1.
bool hasProductId(const data::Product& product);

// Whether two lines of a bill or a quotation hold the same item, so that an added one merges: the same product
// (both carrying an id and the ids equal, -1 included; or neither and the names equal, trimmed and case ignored),
// the same serial (trimmed, case ignored) and exactly the same unit price.
bool sameLineItem(const data::Product& product, const QString& serial, double unitPrice,
                  const data::Product& otherProduct, const QString& otherSerial, double otherUnitPrice);

// Whether an added line is the same as `line` and merges into it: the same item (sameLineItem) from the same
// source job.
bool sameBillLine(const InvoiceEditorLine& line, const data::Product& product, const QString& serial, double unitPrice,
                  const std::optional<QString>& sourceJobId);

// The stock a line may sell: that of the held product with the same id, else what the product itself carries.
qint64 availableStock(const data::Product& product, const QList<data::Product>& allProducts);

// Only a product with an id sold from stock is limited by its stock: job lines and products without id are
// never limited, and the serial plays no part.
bool isStockLimited(const data::Product& product, const std::optional<QString>& sourceJobId);

// The stock that refused a change of the lines; none when the change was made.
using StockRefusal = std::optional<qint64>;

// "Cannot exceed available stock (2)".
QString stockRefusalMessage(qint64 stock);

// Why a line cannot go on a bill: a quantity below 1 ("Quantity must be at least 1"), or a price or an amount
// (quantity x price) beyond the largest the application takes; none when it can.
std::optional<QString> lineProblem(qint64 quantity, double unitPrice);

// Appends the line, or adds its quantity to the first line that is the same (which keeps its own serial text
// and place), unless the stock is smaller than the quantity wanted.
StockRefusal addBillLine(QList<InvoiceEditorLine>& lines, const InvoiceEditorLine& line,
                         const QList<data::Product>& allProducts);

// Raises or lowers a line's quantity by one, never below 1, under the stock rule (a minus step too is refused
// while the new quantity still exceeds the stock).
StockRefusal stepLineQuantity(QList<InvoiceEditorLine>& lines, qsizetype index, int delta,
                              const QList<data::Product>& allProducts);

// Puts the edited values in place of the line at `index` as adding them would (merging with a same line, under
// the stock rule); the line keeps its place when it merges with none. A refusal leaves the lines as they were.
StockRefusal replaceBillLine(QList<InvoiceEditorLine>& lines, qsizetype index, const InvoiceEditorLine& edited,
                             const QList<data::Product>& allProducts);

// Stands in for a stored item whose product is no longer held: no id, name "Unknown Product", price 0.
data::Product unknownProduct(qint64 companyId);
// The held product with that id, else unknownProduct.
data::Product heldProductOrUnknown(qint64 productId, qint64 companyId, const QList<data::Product>& allProducts);

// The product a consumed part is billed as: the first held product whose name equals the part's, case ignored;
// else a product without id named after the part, at the part's price, in the job's company.
data::Product consumedPartProduct(const data::ConsumedPart& part, qint64 companyId,
                                  const QList<data::Product>& allProducts);

// The job's consumed parts; a text that is not a list of parts writes `failureLine` + the error to the console
// and reads as none.
QList<data::ConsumedPart> readJobParts(const data::InwardEntry& job, const QString& failureLine);

// Adds the job's billable parts through addBillLine, so equal parts merge (job lines are never limited by stock).
void addJobPartLines(QList<InvoiceEditorLine>& lines, const data::InwardEntry& job,
                     const QList<data::Product>& allProducts);
// Appends the job's billable parts that the bill does not hold yet (a line of the part's name, case ignored,
// from this job), without merging.
void addBillablePartsFromJob(QList<InvoiceEditorLine>& lines, const data::InwardEntry& job,
                             const QList<data::Product>& allProducts);
// Removes every line that came from the job.
void removeJobLines(QList<InvoiceEditorLine>& lines, const QString& jobId);
// Whether one of the job's consumed parts (billable or not) has the product's name, case ignored: a stored line
// of a bill with a job came from the job only then.
bool jobNamesProduct(const QList<data::ConsumedPart>& parts, const data::Product& product);

} // namespace larkmend::billing
