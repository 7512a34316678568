#pragma once

#include "data/records.h"
#include "platform/pdf/pdf_document.h"
#include "platform/sqlite/row.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::shell {
class PcSettings;
}

namespace larkmend::jobs {

// Sticker sheets that tag a device with its job number: one A4 page of 20 identical stickers (5 rows of 4,
// 47.5 x 55.4 mm, edge to edge inside 10-mm margins), each carrying the job number as a Code 128 barcode or
// a QR code, and nothing else in the code.
enum class JobLabelKind { Barcode, Qr };

// What a sticker prints, taken from the job in its row-map form: the job number ("N/A" when the job has
// none), the equipment, the model, the serial (its line only when not empty) and the client's name.
struct JobLabelTexts {
    QString jobNumber;
    QString equipment;
    QString model;
    QString serial;
    QString clientName;
};
JobLabelTexts jobLabelTexts(const data::Client& client, const sqlite::Row& job);

// The message of a job number a barcode cannot carry (a character outside printable ASCII).
QString unencodableJobNumberMessage();

// The width of the barcode's modules (points) for the job number: the widest whole number of hundredths of an
// inch (whole printer dots at 203 and 300 dpi) with which the symbol fits the sticker; none when even one
// hundredth is too wide, or Code 128 cannot carry the number.
std::optional<qreal> barcodeModuleWidth(const QString& jobNumber);

// The line a barcode sticker prints under the QR code that stands in for a job number too long for a barcode.
QString tooLongForBarcodeNote();

// One sticker, to fill one cell of the sheet. The barcode sticker needs a job number Code 128 can carry; one too
// long for a barcode that scans carries its QR code in place of the bars, with tooLongForBarcodeNote().
platform::pdf::ElementPtr buildBarcodeSticker(const JobLabelTexts& texts);
platform::pdf::ElementPtr buildQrSticker(const JobLabelTexts& texts);

// The sheet's page, and its PDF built on the calling thread. A barcode sheet of a job number Code 128 cannot
// carry fails with unencodableJobNumberMessage().
platform::pdf::PageFlow jobLabelSheet(JobLabelKind kind, const JobLabelTexts& texts);
QByteArray jobLabelSheetPdfBytes(JobLabelKind kind, const data::Client& client, const sqlite::Row& job);

// The sheets laid out and written on a worker thread.
QCoro::Task<QByteArray> buildBarcodeLabelSheet(data::Client client, sqlite::Row job);
QCoro::Task<QByteArray> buildQrLabelSheet(data::Client client, sqlite::Row job);

// Build the job's sheet and offer it as "Barcode_Label_<job_id>.pdf" ("Barcode Label") or
// "QR_Label_<job_id>.pdf" ("QR Label"). A job number the barcode cannot carry is said in red on the screen
// and nothing is built. Nothing is offered when the screen went away meanwhile; a failed build reaches the caller.
QCoro::Task<void> exportBarcodeLabels(QWidget* screen, const shell::PcSettings& pcSettings, data::InwardEntry job,
                                      data::Client client);
QCoro::Task<void> exportQrLabels(QWidget* screen, const shell::PcSettings& pcSettings, data::InwardEntry job,
                                 data::Client client);

} // namespace larkmend::jobs
