/*
 * Builds and changes the list of bill lines: adding, stepping, replacing and removing them, and
 * turning a repair job's consumed parts into lines. The functions keep no state of their own; the
 * caller passes in the lines and the product list that stock is read from. Adding and replacing
 * share one path, which looks for an equal line, checks the combined quantity against stock and
 * only then writes, so a refusal leaves the caller's list as it was. The job a line came from is
 * part of its identity: it keeps job lines apart from typed ones, exempts them from the stock
 * limit and lets them be removed together.
 */
#include "billing/bill_lines.h"

#include "data/money.h"
#include "platform/console.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace larkmend::billing {

namespace {

// An absent source and an empty one differ here, although isStockLimited treats them alike.
bool sameSource(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// The refusal carries the stock at hand for the message. Wanting exactly the stock is allowed:
// with 5 held, 5 passes and 6 is refused with 5.
StockRefusal checkStock(const data::Product& product, const std::optional<QString>& sourceJobId, qint64 wanted,
                        const QList<data::Product>& allProducts)
{
    if (!isStockLimited(product, sourceJobId))
        return std::nullopt;
    const qint64 stock = availableStock(product, allProducts);
    return stock < wanted ? StockRefusal(stock) : std::nullopt;
}

qsizetype findSameLine(const QList<InvoiceEditorLine>& lines, const InvoiceEditorLine& line)
{
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (sameBillLine(lines.at(index), line.product, line.serial, line.unitPrice, line.sourceJobId))
            return index;
    return -1;
}

// The serial is left empty, so parts with the same product and price can merge in addBillLine.
InvoiceEditorLine jobPartLine(const data::ConsumedPart& part, const data::InwardEntry& job,
                              const QList<data::Product>& allProducts)
{
    return {.product = consumedPartProduct(part, job.companyId, allProducts),
            .quantity = part.qty,
            .unitPrice = part.price,
            .serial = QString(),
            .sourceJobId = job.jobId};
}

} // namespace

// An id of -1 counts as no id, so such a product is not held to stock.
bool hasProductId(const data::Product& product)
{
    return product.id && *product.id != -1;
}

bool sameLineItem(const data::Product& product, const QString& serial, double unitPrice,
                  const data::Product& otherProduct, const QString& otherSerial, double otherUnitPrice)
{
    // Once either product has an id, both must have the same one; a product with an id never
    // equals one without, even under the same name. Names decide only when both lack an id.
    const bool sameProduct =
        product.id || otherProduct.id
            ? product.id && otherProduct.id && *product.id == *otherProduct.id
            : product.name.trimmed().compare(otherProduct.name.trimmed(), Qt::CaseInsensitive) == 0;
    return sameProduct && serial.trimmed().compare(otherSerial.trimmed(), Qt::CaseInsensitive) == 0 &&
           data::paiseDifference(unitPrice, otherUnitPrice) == 0;
}

bool sameBillLine(const InvoiceEditorLine& line, const data::Product& product, const QString& serial, double unitPrice,
                  const std::optional<QString>& sourceJobId)
{
    return sameLineItem(line.product, line.serial, line.unitPrice, product, serial, unitPrice) &&
           sameSource(line.sourceJobId, sourceJobId);
}

// The listed product's stock wins over the figure in the passed copy, which serves only when the
// list lacks the product.
qint64 availableStock(const data::Product& product, const QList<data::Product>& allProducts)
{
    for (const data::Product& held : allProducts)
        if (held.id == product.id)
            return held.stock;
    return product.stock;
}

bool isStockLimited(const data::Product& product, const std::optional<QString>& sourceJobId)
{
    return hasProductId(product) && (!sourceJobId || sourceJobId->isEmpty());
}

QString stockRefusalMessage(qint64 stock)
{
    return QStringLiteral("Cannot exceed available stock (%1)").arg(stock);
}

std::optional<QString> lineProblem(qint64 quantity, double unitPrice)
{
    if (quantity < 1)
        return QStringLiteral("Quantity must be at least 1");
    if (!data::isAmountWithinLimit(unitPrice) || !data::isAmountWithinLimit(double(quantity) * unitPrice))
        return data::amountLimitMessage();
    return std::nullopt;
}

StockRefusal addBillLine(QList<InvoiceEditorLine>& lines, const InvoiceEditorLine& line,
                         const QList<data::Product>& allProducts)
{
    const qsizetype same = findSameLine(lines, line);
    // The limit applies to the merged quantity: with 5 in stock and 3 on the bill, adding 2 gives
    // 5 and passes, while adding 3 gives 6 and is refused.
    const qint64 wanted = line.quantity + (same >= 0 ? lines.at(same).quantity : 0);
    if (const StockRefusal refusal = checkStock(line.product, line.sourceJobId, wanted, allProducts))
        return refusal;
    // A merge changes only the quantity, so the existing line keeps its place and its serial as
    // first typed.
    if (same >= 0)
        lines[same].quantity = wanted;
    else
        lines.append(line);
    return std::nullopt;
}

StockRefusal stepLineQuantity(QList<InvoiceEditorLine>& lines, qsizetype index, int delta,
                              const QList<data::Product>& allProducts)
{
    if (index < 0 || index >= lines.size())
        return std::nullopt;
    const InvoiceEditorLine& line = lines.at(index);
    // Stepping down stops at 1 and never removes the line: quantity 1 with a delta of -1 stays 1.
    const qint64 quantity = std::max<qint64>(1, line.quantity + delta);
    if (const StockRefusal refusal = checkStock(line.product, line.sourceJobId, quantity, allProducts))
        return refusal;
    lines[index].quantity = quantity;
    return std::nullopt;
}

StockRefusal replaceBillLine(QList<InvoiceEditorLine>& lines, qsizetype index, const InvoiceEditorLine& edited,
                             const QList<data::Product>& allProducts)
{
    if (index < 0 || index >= lines.size())
        return addBillLine(lines, edited, allProducts);
    // The work is done on a copy without the edited line, so its old quantity does not count
    // towards the stock check and a refusal leaves the bill untouched.
    QList<InvoiceEditorLine> others = lines;
    others.removeAt(index);
    // Looked up before the add, since afterwards the edited line would always find a match.
    const qsizetype same = findSameLine(others, edited);
    if (const StockRefusal refusal = addBillLine(others, edited, allProducts))
        return refusal;
    // Unmerged, the line goes back where it stood rather than to the end.
    if (same < 0)
        others.move(others.size() - 1, index);
    lines = std::move(others);
    return std::nullopt;
}

data::Product unknownProduct(qint64 companyId)
{
    data::Product product;
    product.companyId = companyId;
    product.name = QStringLiteral("Unknown Product");
    return product;
}

data::Product heldProductOrUnknown(qint64 productId, qint64 companyId, const QList<data::Product>& allProducts)
{
    for (const data::Product& product : allProducts)
        if (product.id == productId)
            return product;
    return unknownProduct(companyId);
}

data::Product consumedPartProduct(const data::ConsumedPart& part, qint64 companyId,
                                  const QList<data::Product>& allProducts)
{
    for (const data::Product& product : allProducts)
        if (product.name.compare(part.part, Qt::CaseInsensitive) == 0)
            return product;
    // No id is set, so the line escapes the stock limit and is matched by name; its price is the
    // one recorded on the job.
    data::Product product;
    product.companyId = companyId;
    product.name = part.part;
    product.price = part.price;
    return product;
}

QList<data::ConsumedPart> readJobParts(const data::InwardEntry& job, const QString& failureLine)
{
    // A job without parts is normal and gives no console line, unlike text that fails to parse.
    if (job.partsConsumed.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(job.partsConsumed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        const QString reason =
            error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a list of parts");
        platform::consoleLine(failureLine + reason);
        return {};
    }
    return data::readPartsConsumed(job.partsConsumed);
}

void addJobPartLines(QList<InvoiceEditorLine>& lines, const data::InwardEntry& job,
                     const QList<data::Product>& allProducts)
{
    // Goes through addBillLine, so equal parts of the job add up on one line.
    for (const data::ConsumedPart& part : readJobParts(job, QStringLiteral("Error parsing parts consumed: ")))
        if (part.isBillable)
            addBillLine(lines, jobPartLine(part, job, allProducts), allProducts);
}

void addBillablePartsFromJob(QList<InvoiceEditorLine>& lines, const data::InwardEntry& job,
                             const QList<data::Product>& allProducts)
{
    for (const data::ConsumedPart& part : readJobParts(job, QStringLiteral("Error syncing billable parts: "))) {
        if (!part.isBillable)
            continue;
        // Matched by job and name only, so a part whose quantity or price was changed on the bill
        // is neither added again nor reset.
        const bool onBill = std::any_of(lines.cbegin(), lines.cend(), [&](const InvoiceEditorLine& line) {
            return line.sourceJobId == job.jobId && line.product.name.compare(part.part, Qt::CaseInsensitive) == 0;
        });
        if (!onBill)
            lines.append(jobPartLine(part, job, allProducts));
    }
}

void removeJobLines(QList<InvoiceEditorLine>& lines, const QString& jobId)
{
    // Typed lines have no source job and so never equal the id; they stay.
    lines.removeIf([&jobId](const InvoiceEditorLine& line) { return line.sourceJobId == jobId; });
}

// Compares names, not ids, and counts parts that are not billable too.
bool jobNamesProduct(const QList<data::ConsumedPart>& parts, const data::Product& product)
{
    return std::any_of(parts.cbegin(), parts.cend(), [&product](const data::ConsumedPart& part) {
        return part.part.toLower() == product.name.toLower();
    });
}

} // namespace larkmend::billing
