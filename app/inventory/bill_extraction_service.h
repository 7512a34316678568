#pragma once

#include "platform/generative_ai_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace larkmend::inventory {

// Reads a supplier's bill (a PDF or a picture) with the generative-AI service: one request with the instruction
// text and the file, answered by a JSON object with the supplier, invoice number, date and items. Made for one
// scan with the key of the settings.
class BillExtractionService {
public:
    static constexpr qint64 kMaxFileBytes = qint64{20} * 1024 * 1024;
    static constexpr std::chrono::seconds kTimeout{120};
    static const QString kModel;
    static const QString kInstruction;

    explicit BillExtractionService(QString apiKey, QUrl baseAddress = platform::generativeAiAddress(),
                                   std::chrono::milliseconds timeout = kTimeout);

    // The decoded answer, none when the reply carries no text. Any failure (the file, the service, a reply
    // that is no JSON object) writes "Gemini API Error: " and the error to the console and fails with an
    // AppError "Failed to extract data: " followed by the error.
    QCoro::Task<std::optional<QJsonObject>> extractBillData(QString path);

private:
    QCoro::Task<std::optional<QJsonObject>> extract(QString path);

    platform::GenerativeAiClient m_client;
};

// The MIME type sent for a bill file, from the ending of its path.
QString billMimeType(const QString& path);
// The reply's text without its Markdown code fences, trimmed.
QString withoutCodeFences(QString text);

} // namespace larkmend::inventory
