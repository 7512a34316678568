/*
 * Turns a bill file into a JSON object by asking a generative-AI model. extractBillData wraps
 * extract and turns whatever it throws into one kind of AppError. extract checks the size, reads
 * the file in the background, sends it with the instruction, then strips and parses the reply. A
 * reply without text is no error and comes back as an empty optional.
 */
#include "inventory/bill_extraction_service.h"

#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "ui/write_outcome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <exception>

namespace larkmend::inventory {

const QString BillExtractionService::kModel = QStringLiteral("gemini-1.5-flash");

// These fields are requested but not verified: extract() only makes sure that the answer is an
// object, so a missing or mistyped field reaches the caller as it came.
const QString BillExtractionService::kInstruction =
    QStringLiteral("Analyze this purchase invoice/bill and extract the following details in standard JSON format:\n"
                   "- supplier_name (string)\n"
                   "- invoice_no (string)\n"
                   "- date (string, in yyyy-MM-dd format)\n"
                   "- total_amount (double)\n"
                   "- items: array of objects containing:\n"
                   "   - name (string)\n"
                   "   - quantity (integer)\n"
                   "   - unit_price (double)\n"
                   "   - total_price (double)\n"
                   "\n"
                   "Return ONLY the raw JSON string without markdown code block syntax.\n");

// The ending is compared without regard to case, so "scan.PDF" gives application/pdf. A path with
// another ending, or none, is sent as JPEG.
QString billMimeType(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QStringLiteral(".pdf")))
        return QStringLiteral("application/pdf");
    return QStringLiteral("image/jpeg");
}

QString withoutCodeFences(QString text)
{
    // The longer fence has to go first. Removing the bare backticks before it would leave the word
    // "json" in front of the object, and parsing would fail.
    text.remove(QStringLiteral("```json"));
    text.remove(QStringLiteral("```"));
    return text.trimmed();
}

BillExtractionService::BillExtractionService(QString apiKey, QUrl baseAddress, std::chrono::milliseconds timeout)
    : m_client(std::move(apiKey), std::move(baseAddress), timeout)
{
}

// extract() uses m_client after it has suspended, so the service must stay alive until this task
// is done.
QCoro::Task<std::optional<QJsonObject>> BillExtractionService::extractBillData(QString path)
{
    try {
        auto extracting = extract(std::move(path));
        const std::optional<QJsonObject> answer = co_await extracting;
        co_return answer;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        platform::consoleLine(QStringLiteral("Gemini API Error: ") + platform::describeError(error));
        throw platform::AppError(QStringLiteral("Failed to extract data: ") + ui::failureReason(error));
    }
}

QCoro::Task<std::optional<QJsonObject>> BillExtractionService::extract(QString path)
{
    // Refuses a large file before any of it is read. A missing file has size 0 here and passes;
    // opening it below reports the error.
    if (QFileInfo(path).size() > kMaxFileBytes)
        throw platform::AppError(QStringLiteral("The bill file is larger than 20 MB."));
    auto reading = platform::runInBackground<QByteArray>([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::AppError(QStringLiteral("Cannot read the bill file: ") + file.errorString());
        // Read no further than the limit, should the file have grown since it was measured.
        QByteArray bytes = file.read(kMaxFileBytes + 1);
        // The one extra byte requested tells a full file from one that is too large: 20971520
        // bytes pass, 20971521 fail.
        if (bytes.size() > kMaxFileBytes)
            throw platform::AppError(QStringLiteral("The bill file is larger than 20 MB."));
        return bytes;
    });
    QByteArray bytes = co_await reading;
    QList<platform::ContentPart> parts{platform::ContentPart::fromText(kInstruction),
                                       platform::ContentPart::fromData(std::move(bytes), billMimeType(path))};
    auto asking = m_client.generateContent(kModel, std::move(parts));
    const std::optional<QString> text = co_await asking;
    if (!text)
        co_return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(withoutCodeFences(*text).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw platform::AppError(QStringLiteral("The answer is not JSON: ") + parseError.errorString());
    // A JSON array parses without error, but object() would turn it into an empty object, so it is
    // refused here.
    if (!document.isObject())
        throw platform::AppError(QStringLiteral("The answer is not a JSON object."));
    co_return document.object();
}

} // namespace larkmend::inventory
