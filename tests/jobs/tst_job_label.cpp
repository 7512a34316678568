/*
 * Builds the sheets of job stickers as PDF bytes and reads them back, by extracting the page text
 * and by decoding the printed codes, so the checks rest on what a reader or a scanner gets. The
 * tests cover the printed lines, long job numbers at two printer resolutions and the characters a
 * barcode can carry. The export tests go further: they need a loaded application state and a
 * screen in a navigator, start the export, and look at the dialog or the message bar that follows.
 */
#include "await.h"
#include "database_fixture.h"
#include "pdf_reading.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "documents/document_output.h"
#include "jobs/job_label.h"
#include "platform/app_error.h"
#include "platform/pdf/pdf_barcode.h"
#include "shell/app_state.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace larkmend;
using jobs::JobLabelKind;

namespace {

data::Client labelClient(const QString& name = QStringLiteral("Anil Kumar"))
{
    data::Client result;
    result.name = name;
    return result;
}

// The job number is a QVariant so that a test can pass a null one, for a job without a number.
sqlite::Row labelJob(const QVariant& jobId = QStringLiteral("JOB-0042"),
                     const QString& serial = QStringLiteral("SN-778"))
{
    sqlite::Row row{{QStringLiteral("job_id"), jobId},
                    {QStringLiteral("equipment"), QStringLiteral("Laptop")},
                    {QStringLiteral("product_name_model"), QStringLiteral("Dell | Inspiron 15")},
                    {QStringLiteral("serial_no_imei"), serial}};
    return row;
}

// Skips the export and its dialogs, so an error in building the sheet reaches the test as an
// exception.
QByteArray sheet(JobLabelKind kind, const sqlite::Row& job, const data::Client& owner = labelClient())
{
    return jobs::jobLabelSheetPdfBytes(kind, owner, job);
}

} // namespace

class JobLabelTest : public QObject {
    Q_OBJECT

private slots:
    void everyStickerScansToTheJobNumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("jobId");
        QTest::addColumn<QString>("scanned");
        QTest::newRow("barcode") << int(JobLabelKind::Barcode) << QVariant(QStringLiteral("JOB-0042")) << "JOB-0042";
        // Digits only: the encoder switches to code set C on its own.
        QTest::newRow("barcode, digits") << int(JobLabelKind::Barcode) << QVariant(QStringLiteral("20250042"))
                                         << "20250042";
        // A null and an empty job number are treated alike: both print and scan as "N/A".
        QTest::newRow("barcode, no job number") << int(JobLabelKind::Barcode) << QVariant() << "N/A";
        QTest::newRow("qr") << int(JobLabelKind::Qr) << QVariant(QStringLiteral("JOB-0042")) << "JOB-0042";
        QTest::newRow("qr, empty job number") << int(JobLabelKind::Qr) << QVariant(QString()) << "N/A";
    }

    void everyStickerScansToTheJobNumber()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, jobId);
        QFETCH(QString, scanned);
        // The kind travels through the table as an int and is cast back here.
        const QByteArray pdf = sheet(JobLabelKind(kind), labelJob(jobId));
        QCOMPARE(test::pdfPageTexts(pdf).size(), 1);
        const QSizeF page = test::pdfPageSize(pdf, 0);
        // A4 in points: 210 by 297 mm is 595.28 by 841.89, with half a point allowed for rounding.
        QVERIFY(qAbs(page.width() - 595.28) < 0.5 && qAbs(page.height() - 841.89) < 0.5);
        // zbarimg reports a barcode repeated across the page once.
        QStringList codes = test::decodeCodesOnPage(pdf, 0);
        codes.removeDuplicates();
        QCOMPARE(codes, QStringList{scanned});
        // A sheet holds 20 stickers, and each prints the job number as text once.
        QCOMPARE(test::pdfPageTexts(pdf).first().count(QStringLiteral("JOB: ") + scanned), 20);
    }

    void stickersPrintTheirLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("equipment");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("equipmentLine");
        QTest::newRow("barcode with serial") << int(JobLabelKind::Barcode) << "SN-778"
                                             << "Laptop"
                                             << "Dell | X1"
                                             << "Laptop - Dell | X1";
        QTest::newRow("qr without serial") << int(JobLabelKind::Qr) << ""
                                           << "Laptop"
                                           << "Dell | X1"
                                           << "Laptop - Dell | X1";
        // The separator is printed even with nothing on either side of it.
        QTest::newRow("neither equipment nor model") << int(JobLabelKind::Barcode) << ""
                                                     << ""
                                                     << ""
                                                     << " - ";
    }

    void stickersPrintTheirLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, serial);
        QFETCH(QString, equipment);
        QFETCH(QString, model);
        QFETCH(QString, equipmentLine);
        // A job number without a dash: the equipment line of neither is a lone "-".
        sqlite::Row row = labelJob(QStringLiteral("JOB7"), serial);
        row.insert(QStringLiteral("equipment"), equipment);
        row.insert(QStringLiteral("product_name_model"), model);
        const QString text = test::pdfPageTexts(sheet(JobLabelKind(kind), row)).first();
        QCOMPARE(text.count(QStringLiteral("Anil Kumar")), 20);
        // Trimmed, so that the outer blanks of " - " need not survive in the extracted text; in
        // that row the search is for "-".
        QCOMPARE(text.count(equipmentLine.trimmed()), 20);
        // Without a serial number the whole line is left out, its "SN: " label included.
        QCOMPARE(text.count(QStringLiteral("SN: ")), serial.isEmpty() ? 0 : 20);
        if (!serial.isEmpty())
            QCOMPARE(text.count(QStringLiteral("SN: ") + serial), 20);
    }

    void longLinesStayOnOneLineOfTheirSticker()
    {
        // A name far wider than a sticker keeps the sheet one page of 20 stickers that still scan.
        const QByteArray pdf =
            sheet(JobLabelKind::Barcode, labelJob(), labelClient(QString(12, QLatin1Char('W')).repeated(8)));
        // The name is 96 letters long. If it wrapped, the stickers would grow and could push some
        // of them onto a second page.
        QCOMPARE(test::pdfPageTexts(pdf).size(), 1);
        // `value(0)` gives an empty string when nothing was decoded, so the comparison fails
        // cleanly where an index would be out of range.
        QCOMPARE(test::decodeCodesOnPage(pdf, 0).value(0), QStringLiteral("JOB-0042"));
    }

    // The first sticker, printed by a label printer of either resolution, scans back to the job number: in bars
    // while they fit the sticker with whole printer dots, else in the QR code that the sticker says stands in.
    void longJobNumbersStillScan_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("inBars");
        // The limit is the same at both resolutions: 10 characters still go in bars, 11 go in the
        // QR code.
        for (const int dpi : {203, 300}) {
            const QByteArray at = QByteArray::number(dpi) + " dpi, ";
            QTest::newRow(at + "1 character") << dpi << 1 << true;
            QTest::newRow(at + "10 characters, the longest in bars") << dpi << 10 << true;
            QTest::newRow(at + "11 characters") << dpi << 11 << false;
            QTest::newRow(at + "40 characters") << dpi << 40 << false;
        }
    }

    void longJobNumbersStillScan()
    {
        QFETCH(int, dpi);
        QFETCH(int, length);
        QFETCH(bool, inBars);
        // Letters and a dash: one character per symbol, the densest case (digits pack two to a symbol).
        const QString jobNumber = QStringLiteral("JOB-ABCDEFGHIJKLMNOPQRSTUVWXYZ-abcdefghijk").left(length);
        // `left()` returns the whole string when asked for more than it has, so a new row longer
        // than the 42 characters above is caught here.
        QCOMPARE(jobNumber.size(), length);
        // The width is chosen without knowing the printer, so one answer has to serve both
        // resolutions.
        QCOMPARE(jobs::barcodeModuleWidth(jobNumber).has_value(), inBars);
        const QByteArray pdf = sheet(JobLabelKind::Barcode, labelJob(jobNumber));
        const QString text = test::pdfPageTexts(pdf).first();
        // The note is expected on each of the 20 stickers or on none, as they share one job
        // number.
        QCOMPARE(text.count(jobs::tooLongForBarcodeNote()), inBars ? 0 : 20);
        // The top left sticker: 10 mm in from the page's corner, 47.5 by 55.4 mm.
        constexpr qreal mm = 72.0 / 25.4;
        // In points, 10 mm is about 28.3 and 47.5 mm about 134.6. Four such widths and five such
        // heights fill an A4 page inside 10 mm margins, 190 by 277 mm, which agrees with the 20
        // stickers.
        const QRectF firstSticker(10 * mm, 10 * mm, 47.5 * mm, 55.4 * mm);
        // Only the first sticker's area is read, so the list has to hold one code: the full job
        // number, whether it came from bars or from the QR code.
        QCOMPARE(test::decodeCodesInArea(pdf, 0, firstSticker, dpi), QStringList{jobNumber});
    }

    void code128TakesPrintableAsciiOnly_data()
    {
        // The range runs from the space (32) to the tilde (126), both included. The tab (9) and
        // delete (127) lie just outside it, and an empty text is refused as well.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("encodable");
        QTest::newRow("job number") << "INW/2025-07 #3" << true;
        QTest::newRow("space and tilde") << " ~" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("accented") << QStringLiteral("JOB-é1") << false;
        QTest::newRow("rupee") << QStringLiteral("₹12") << false;
        QTest::newRow("tab") << "JOB\t1" << false;
        QTest::newRow("delete") << "JOB\x7f" << false;
    }

    void code128TakesPrintableAsciiOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, encodable);
        QCOMPARE(platform::pdf::isCode128Text(text), encodable);
        // The predicate and the encoder have to agree, since a caller may ask one and then rely on
        // the other.
        QCOMPARE(platform::pdf::encodeCode128(text).has_value(), encodable);
    }

    void unencodableJobNumberIsSaidNotBuilt()
    {
        const sqlite::Row accented = labelJob(QStringLiteral("JOB-é1"));
        // `QFAIL` leaves the test at once, so the checks below run only if the exception came.
        try {
            sheet(JobLabelKind::Barcode, accented);
            QFAIL("the barcode sheet was built");
        } catch (const platform::AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Job number cannot be encoded as a barcode"));
        }
        // The QR code carries it as it is.
        const QString scanned = test::decodeOnlyCodeOnPage(sheet(JobLabelKind::Qr, accented), 0);
        QVERIFY(scanned.startsWith(QStringLiteral("JOB-é1")));
        // Removing the job number wherever it occurs has to leave nothing, so the code may carry
        // no other text. The copy is needed because `remove()` changes the string in place.
        QCOMPARE(QString(scanned).remove(QStringLiteral("JOB-é1")), QString());

        // The export says so in red and builds nothing.
        // The state reads its settings from a database of the test's own before documents are offered.
        const test::DatabaseFixture database;
        shell::AppState appState;
        // The settings are loaded in the background, and `pcSettings()` is handed to the export
        // only after that has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!appState.isLoading(), 10000);
        ui::Navigator navigator;
        auto* screen = new QWidget;
        navigator.push(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        data::InwardEntry entry;
        entry.jobId = QStringLiteral("JOB-é1");
        entry.createdAt = {QDateTime::currentDateTime()};
        // The await returns normally here, unlike the direct call above: the export catches the
        // failure and puts the same message on the bar.
        test::await(jobs::exportBarcodeLabels(screen, appState.pcSettings(), entry, labelClient()));
        auto* bar = screen->window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Job number cannot be encoded as a barcode"));
        QCOMPARE(bar->tone(), ui::Tone::Failure);
        // Hidden dialogs are allowed; a visible one would mean that something was offered after
        // the failure.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QDialog*>(widget) || !widget->isVisible());
    }

    void exportOffersTheSheetUnderTheJobsOwnNumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("jobId");
        QTest::addColumn<bool>("screenGone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("barcode") << int(JobLabelKind::Barcode) << "JOB-7" << false << "Barcode Label"
                                 << "Barcode_Label_JOB-7.pdf";
        // The sheet prints "N/A"; the file keeps the record's own, empty number.
        QTest::newRow("qr, no job number") << int(JobLabelKind::Qr) << "" << false << "QR Label"
                                           << "QR_Label_.pdf";
        // The title and file name stay empty because the test returns before it reads them.
        QTest::newRow("screen gone while building") << int(JobLabelKind::Qr) << "JOB-7" << true << ""
                                                    << "";
    }

    void exportOffersTheSheetUnderTheJobsOwnNumber()
    {
        QFETCH(int, kind);
        QFETCH(QString, jobId);
        QFETCH(bool, screenGone);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        // The state reads its settings from a database of the test's own before documents are offered.
        const test::DatabaseFixture database;
        shell::AppState appState;
        QTRY_VERIFY_WITH_TIMEOUT(!appState.isLoading(), 10000);
        ui::Navigator navigator;
        auto* screen = new QWidget;
        navigator.push(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        data::InwardEntry entry;
        entry.jobId = jobId;
        entry.createdAt = {QDateTime::currentDateTime()};

        // The task is kept and not awaited yet, so that the screen can be deleted while the export
        // is under way.
        QCoro::Task<void> exporting =
            JobLabelKind(kind) == JobLabelKind::Barcode
                ? jobs::exportBarcodeLabels(screen, appState.pcSettings(), entry, labelClient())
                : jobs::exportQrLabels(screen, appState.pcSettings(), entry, labelClient());
        // The export still holds the pointer to this screen, so it has to notice the deletion by
        // itself and end without offering a dialog.
        if (screenGone)
            delete screen;
        // A task cannot be copied, so it is moved into the await.
        test::await(std::move(exporting));

        billing::DocumentOutputDialog* dialog = nullptr;
        // The dialog is searched among the top-level widgets of the application, which also works
        // when the screen is gone.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<billing::DocumentOutputDialog*>(widget))
                dialog = found;
        if (screenGone) {
            QVERIFY(!dialog);
            return;
        }
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), title);
        test::buttonLabelled(dialog, QStringLiteral("Share"))->click();
        QFileDialog* picker = nullptr;
        // The extra parentheses keep the assignment as one condition, which the macro evaluates
        // again until the file dialog has appeared.
        QTRY_VERIFY((picker = screen->findChild<QFileDialog*>()));
        // Only the name is compared, since the proposed folder depends on the machine.
        QCOMPARE(QFileInfo(picker->selectedFiles().value(0)).fileName(), fileName);
        picker->reject();
        // Waits for the file dialog to go before the navigator, the state and the database are
        // destroyed at the end of the test, in that order.
        QTRY_VERIFY(!screen->findChild<QFileDialog*>());
    }
};

LARKMEND_TEST_MAIN(JobLabelTest)
#include "tst_job_label.moc"
