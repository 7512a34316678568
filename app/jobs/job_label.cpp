#include "jobs/job_label.h"

#include "documents/pdf_document_service.h"
#include "jobs/job_document_output.h"
#include "platform/app_error.h"
#include "platform/pdf/pdf_barcode.h"
#include "platform/pdf/pdf_elements.h"
#include "platform/pdf/pdf_qr_code.h"
#include "ui/message_bar.h"

namespace larkmend::jobs {

using namespace platform::pdf;

namespace {

constexpr qreal kPointsPerMm = 72.0 / 25.4;
constexpr qreal kSheetMargin = 10 * kPointsPerMm;
constexpr int kRows = 5;
constexpr int kColumns = 4;
// The usable area of the page divided evenly: 190 / 4 by 277 / 5 mm.
constexpr qreal kStickerWidth = (kA4Width - 2 * kSheetMargin) / kColumns;
constexpr qreal kStickerHeight = (kA4Height - 2 * kSheetMargin) / kRows;
constexpr QColor kStickerBorder{0xE0, 0xE0, 0xE0};
constexpr qreal kStickerPadding = 2 * kPointsPerMm;
constexpr int kQrQuietModules = 4;
// The barcode takes the sticker's whole width inside its padding, quiet zones included.
constexpr qreal kBarcodeWidth = kStickerWidth - 2 * kStickerPadding;
constexpr qreal kBarcodeHeight = 15 * kPointsPerMm;
// Label printers print 203 or 300 dots per inch. A module of a hundredth of an inch is 3 dots at 300 dpi and
// 2 dots at 203 dpi (to 1.5 %), so its multiples give every bar whole dots on both; a bar of fractions of a dot
// prints a dot too wide or too narrow, and the scanner misreads it.
constexpr qreal kModuleStep = 72.0 / 100;
constexpr qreal kTooLongQrSide = 15 * kPointsPerMm;

// The sticker's box with its lines under and around the code; the code itself is the only difference.
ElementPtr sticker(const JobLabelTexts& texts, ElementPtr code, qreal space)
{
    const TextStyle small{.size = 6};
    std::vector<ElementPtr> lines{
        std::make_shared<LineText>(QStringLiteral("JOB: ") + texts.jobNumber, TextStyle{.size = 10, .bold = true}),
        gap(space), std::move(code), gap(space),
        std::make_shared<LineText>(texts.equipment + QStringLiteral(" - ") + texts.model, small)};
    if (!texts.serial.isEmpty())
        lines.push_back(std::make_shared<LineText>(QStringLiteral("SN: ") + texts.serial, small));
    lines.push_back(std::make_shared<LineText>(texts.clientName, TextStyle{.size = 6, .bold = true}));
    return box(column(std::move(lines), CrossAlign::Center),
               {.padding = QMarginsF(kStickerPadding, kStickerPadding, kStickerPadding, kStickerPadding),
                .border = {.width = 0.5,
                           .color = kStickerBorder,
                           .edges = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge},
                .width = kStickerWidth,
                .height = kStickerHeight,
                .alignment = Qt::AlignHCenter | Qt::AlignVCenter});
}

QString textOrEmpty(const sqlite::Row& job, const QString& key)
{
    return jobMapText(job, key).value_or(QString());
}

} // namespace

JobLabelTexts jobLabelTexts(const data::Client& client, const sqlite::Row& job)
{
    // An empty job number could not be scanned back either: it counts as missing.
    QString jobNumber = textOrEmpty(job, QStringLiteral("job_id"));
    if (jobNumber.isEmpty())
        jobNumber = QStringLiteral("N/A");
    return {.jobNumber = jobNumber,
            .equipment = textOrEmpty(job, QStringLiteral("equipment")),
            .model = textOrEmpty(job, QStringLiteral("product_name_model")),
            .serial = textOrEmpty(job, QStringLiteral("serial_no_imei")),
            .clientName = client.name};
}

QString unencodableJobNumberMessage()
{
    return QStringLiteral("Job number cannot be encoded as a barcode");
}

QString tooLongForBarcodeNote()
{
    return QStringLiteral("Too long for a barcode: scan the QR code");
}

std::optional<qreal> barcodeModuleWidth(const QString& jobNumber)
{
    const std::optional<BarcodeBars> bars = encodeCode128(jobNumber);
    if (!bars || bars->modules <= 0)
        return std::nullopt;
    const int steps = int(kBarcodeWidth / (bars->modules * kModuleStep));
    if (steps < 1)
        return std::nullopt;
    return steps * kModuleStep;
}

ElementPtr buildBarcodeSticker(const JobLabelTexts& texts)
{
    if (!isCode128Text(texts.jobNumber))
        throw platform::AppError(unencodableJobNumberMessage());
    const std::optional<qreal> module = barcodeModuleWidth(texts.jobNumber);
    if (!module) {
        // Its bars would be thinner than the printers can print: the QR code carries it instead, and says why.
        const TextStyle note{.size = 6, .italic = true};
        ElementPtr code = column({std::make_shared<QrCode>(texts.jobNumber, kTooLongQrSide, kQrQuietModules), gap(1),
                                  std::make_shared<LineText>(tooLongForBarcodeNote(), note)},
                                 CrossAlign::Center);
        return sticker(texts, std::move(code), 2);
    }
    BarcodeBars bars = *encodeCode128(texts.jobNumber);
    const qreal width = bars.modules * *module;
    return sticker(texts, std::make_shared<Code128Barcode>(std::move(bars), QSizeF(width, kBarcodeHeight)), 4);
}

ElementPtr buildQrSticker(const JobLabelTexts& texts)
{
    // The quiet zone stays inside the 35-mm square: the lines above and below sit only 2 pt away.
    const qreal side = 35 * kPointsPerMm;
    return sticker(texts, std::make_shared<QrCode>(texts.jobNumber, side, kQrQuietModules), 2);
}

PageFlow jobLabelSheet(JobLabelKind kind, const JobLabelTexts& texts)
{
    std::vector<ElementPtr> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        std::vector<RowItem> cells;
        cells.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c)
            cells.push_back(RowItem::fixed(
                kind == JobLabelKind::Barcode ? buildBarcodeSticker(texts) : buildQrSticker(texts), kStickerWidth));
        rows.push_back(row(std::move(cells)));
    }
    return PageFlow{.margins = QMarginsF(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin),
                    .body = {column(std::move(rows))}};
}

QByteArray jobLabelSheetPdfBytes(JobLabelKind kind, const data::Client& client, const sqlite::Row& job)
{
    const JobLabelTexts texts = jobLabelTexts(client, job);
    const QString title =
        kind == JobLabelKind::Barcode ? QStringLiteral("Barcode Label ") : QStringLiteral("QR Label ");
    return renderPdf({jobLabelSheet(kind, texts)}, title + texts.jobNumber);
}

namespace {

QCoro::Task<QByteArray> buildSheet(JobLabelKind kind, data::Client client, sqlite::Row job)
{
    QCoro::Task<QByteArray> building = buildOnWorker(
        [kind, client = std::move(client), job = std::move(job)] { return jobLabelSheetPdfBytes(kind, client, job); });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

QCoro::Task<void> exportSheet(JobLabelKind kind, QWidget* screen, const shell::PcSettings& pcSettings,
                              data::InwardEntry job, data::Client client)
{
    const bool barcode = kind == JobLabelKind::Barcode;
    if (barcode && !isCode128Text(jobLabelTexts(client, job.toRow()).jobNumber)) {
        ui::showMessage(screen, unencodableJobNumberMessage(), ui::Tone::Failure);
        co_return;
    }
    // The file is named after the job's own number, not the sheet's "N/A".
    const QString fileName =
        (barcode ? QStringLiteral("Barcode_Label_") : QStringLiteral("QR_Label_")) + job.jobId + QStringLiteral(".pdf");
    std::function<QCoro::Task<QByteArray>()> build = [kind, client, row = job.toRow()] {
        return buildSheet(kind, client, row);
    };
    QCoro::Task<void> offering =
        offerJobDocument(screen, pcSettings, std::move(build), fileName,
                         barcode ? QStringLiteral("Barcode Label") : QStringLiteral("QR Label"));
    co_await offering;
}

} // namespace

QCoro::Task<QByteArray> buildBarcodeLabelSheet(data::Client client, sqlite::Row job)
{
    return buildSheet(JobLabelKind::Barcode, std::move(client), std::move(job));
}

QCoro::Task<QByteArray> buildQrLabelSheet(data::Client client, sqlite::Row job)
{
    return buildSheet(JobLabelKind::Qr, std::move(client), std::move(job));
}

QCoro::Task<void> exportBarcodeLabels(QWidget* screen, const shell::PcSettings& pcSettings, data::InwardEntry job,
                                      data::Client client)
{
    return exportSheet(JobLabelKind::Barcode, screen, pcSettings, std::move(job), std::move(client));
}

QCoro::Task<void> exportQrLabels(QWidget* screen, const shell::PcSettings& pcSettings, data::InwardEntry job,
                                 data::Client client)
{
    return exportSheet(JobLabelKind::Qr, screen, pcSettings, std::move(job), std::move(client));
}

} // namespace larkmend::jobs
