/*
 * Checks the way of a finished PDF from its building to the printer, the preview, the file picker
 * or the share sheet. init() puts a file-writing printer list, a recording share sheet and a
 * console list in place of the real ones and shows a window with one screen; cleanup() takes them
 * away in reverse order. The tests start a coroutine or open a dialog, let the event loop run, and
 * then look at the files, widgets and console lines that came of it.
 */
#include "await.h"
#include "test_environment.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "documents/document_output.h"
#include "documents/document_printer.h"
#include "documents/pdf_preview.h"
#include "documents/pdf_progress.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/printers.h"
#include "platform/share_sheet.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTimer>
#include <QFileDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace larkmend;
using namespace std::chrono_literals;
using larkmend::test::await;

namespace {

// Printers that print into PDF files of the test's folder on their own default paper, Letter.
class FilePrinters : public platform::Printers {
public:
    // Printer name to output path. The tests fill it in after the object is installed, and the
    // sorted map gives names() a fixed order.
    std::map<QString, QString> outputs;

    QStringList names() const override
    {
        QStringList list;
        for (const auto& [name, path] : outputs)
            list.append(name);
        return list;
    }

    std::unique_ptr<QPrinter> open(const QString& name) const override
    {
        const auto found = outputs.find(name);
        // An unknown name gives null, which the printing code has to report as a printer that is
        // not installed.
        if (found == outputs.end())
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(found->second);
        // Letter here gives the A4 check its meaning: the source document is Letter too, so A4
        // pages in the output must come from the layout set by the printing code.
        printer->setPageSize(QPageSize(QPageSize::Letter));
        return printer;
    }
};

class RecordingShareSheet : public platform::ShareSheet {
public:
    struct Shared {
        QByteArray bytes;
        QString fileName;
    };
    QList<Shared> shared;

    // The arguments are taken by value, since a coroutine may still run after the caller's
    // temporaries are gone. Without co_return the body would be an ordinary function with no task
    // to return.
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override
    {
        shared.append({bytes, fileName});
        co_return;
    }
};

// A two-page document on Letter paper: printing has to bring it onto A4.
QByteArray letterDocument()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    QPainter painter(&writer);
    painter.drawText(QPointF(1200, 1200), QStringLiteral("Page one")); // an inch in, at 1200 dpi
    writer.newPage();
    painter.drawText(QPointF(1200, 1200), QStringLiteral("Page two"));
    // The end of the PDF is written when painting ends, so the buffer is read only after this.
    painter.end();
    return buffer.data();
}

// The pages' sizes in points of a PDF file; empty while the file cannot be read (not yet written in full).
QList<QSizeF> pageSizes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QPdfDocument document;
    document.load(&file);
    QList<QSizeF> sizes;
    if (document.status() == QPdfDocument::Status::Ready)
        for (int page = 0; page < document.pageCount(); ++page)
            sizes.append(document.pagePointSize(page));
    return sizes;
}

bool isA4(const QSizeF& points)
{
    // A4 is 210 x 297 mm, which is 595.28 x 841.89 points. One point of tolerance takes up
    // rounding; Letter, 612 x 792 points, is well outside it.
    return qAbs(points.width() - 595.28) < 1 && qAbs(points.height() - 841.89) < 1;
}

// Hidden dialogs count too, unlike in shownDialogs(), so an empty list means that the progress
// dialog has been deleted, not just closed.
QList<billing::PdfProgressDialog*> progressDialogs()
{
    QList<billing::PdfProgressDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<billing::PdfProgressDialog*>(widget))
            dialogs.append(dialog);
    return dialogs;
}

QList<QDialog*> shownDialogs()
{
    QList<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    return dialogs;
}

// The texts of the dialog's buttons from left to right.
QStringList buttonTexts(QDialog* dialog)
{
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // findChildren() goes by the object tree, not by place, so the buttons are sorted by x. The
    // positions hold once the dialog is shown and laid out.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QPushButton* button : buttons)
        texts.append(button->text());
    return texts;
}

// Filled in by the running builder and read by the test afterwards, so it has to outlive the
// builder. The QPointer turns null if the dialog is deleted.
struct BuildProbe {
    bool progressShownWhileBuilding = false;
    QPointer<QDialog> dialogOnTop;
};

// A builder that takes a while; it may throw at the end, and it may open another dialog over the progress.
QCoro::Task<QByteArray> buildSlowly(QWidget* screen, bool fail, bool openDialogOnTop, BuildProbe* probe)
{
    // Suspending returns control to the event loop, so the progress dialog gets the chance to
    // appear before it is looked for.
    auto building = QCoro::sleepFor(20ms);
    co_await building;
    const QList<billing::PdfProgressDialog*> shown = progressDialogs();
    probe->progressShownWhileBuilding = shown.size() == 1 && shown.first()->isVisible() && shown.first()->isModal();
    if (openDialogOnTop) {
        probe->dialogOnTop = new QDialog(screen);
        probe->dialogOnTop->open();
        auto finishing = QCoro::sleepFor(20ms);
        co_await finishing;
    }
    if (fail)
        throw platform::AppError(QStringLiteral("the layout broke"));
    co_return QByteArray("%PDF-built");
}

} // namespace

class DocumentOutputTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_environment = std::make_unique<test::TestEnvironment>();
        platform::Printers::setInstanceForTests(&m_printers);
        platform::ShareSheet::setInstanceForTests(&m_share);
        m_console.clear();
        platform::setConsoleSink([this](const QString& line) { m_console.append(line); });
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(900, 700);
        m_screen = new QWidget;
        m_navigator->push(m_screen);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    void cleanup()
    {
        // A failed check returns from its test early and may leave a dialog open. Those go first,
        // while the screen they were opened over and the test's printers and share sheet still
        // exist.
        for (QDialog* dialog : shownDialogs())
            delete dialog;
        m_navigator.reset();
        // The sink captures this and the two instances are members, so they are taken out before
        // this object can go away.
        platform::setConsoleSink({});
        platform::ShareSheet::setInstanceForTests(nullptr);
        platform::Printers::setInstanceForTests(nullptr);
        m_printers.outputs.clear();
        m_share.shared.clear();
        m_environment.reset();
    }

    void progressIsShownWhileBuildingAndClosedAfterwards_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("builder succeeds") << false;
        QTest::newRow("builder throws") << true;
    }

    void progressIsShownWhileBuildingAndClosedAfterwards()
    {
        QFETCH(bool, fail);
        BuildProbe probe;
        QWidget* screen = m_screen;
        // The lambda only calls the coroutine and hands everything over as arguments, so the
        // coroutine does not depend on the lambda's captures. The probe is a local, so the build
        // has to be awaited within this function.
        auto builder = [&] { return buildSlowly(screen, fail, false, &probe); };

        QString error;
        QByteArray built;
        try {
            built = await(billing::runWithPdfProgress(m_screen, builder));
        } catch (const platform::AppError& thrown) {
            error = thrown.message();
        }

        QVERIFY(probe.progressShownWhileBuilding);
        QCOMPARE(error, fail ? QStringLiteral("the layout broke") : QString());
        QCOMPARE(built, fail ? QByteArray() : QByteArray("%PDF-built"));
        // The dialog has to be hidden by the time the await returns, whether or not the builder
        // threw; its deletion may come a little later and is waited for.
        QVERIFY(shownDialogs().isEmpty());
        QTRY_VERIFY(progressDialogs().isEmpty());
    }

    // Closing "whatever dialog is on top" would close the other dialog and leave the progress up for good.
    void progressIsClosedByItsOwnHandleUnderAnotherDialog()
    {
        BuildProbe probe;
        QWidget* screen = m_screen;
        auto builder = [&] { return buildSlowly(screen, false, true, &probe); };

        await(billing::runWithPdfProgress(m_screen, builder));

        QVERIFY(probe.dialogOnTop);
        QVERIFY(probe.dialogOnTop->isVisible());
        QTRY_VERIFY(progressDialogs().isEmpty());
    }

    void progressCannotBeClosedByTheUser()
    {
        auto* dialog = new billing::PdfProgressDialog(m_screen);
        dialog->open();
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog->isVisible());
        // Escape and close() have both been ignored up to here; finish() is what closes the
        // dialog. It is read once more afterwards, so finish() must not delete it at once.
        dialog->finish();
        QVERIFY(!dialog->isVisible());
    }

    void outputChoicesFollowThePrinterSettings_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<std::optional<QString>>("printer");
        QTest::addColumn<QStringList>("buttons");
        const QStringList viaPreview{"Share", "Preview / Print"};
        const QStringList straight{"Share", "Print", "Preview"};
        QTest::newRow("off, no printer") << false << std::optional<QString>() << viaPreview;
        QTest::newRow("off, printer") << false << std::optional<QString>("Office") << viaPreview;
        QTest::newRow("on, no printer") << true << std::optional<QString>() << viaPreview;
        QTest::newRow("on, empty name") << true << std::optional<QString>("") << viaPreview;
        // Printing directly needs both the switch and a printer name that is not empty; the other
        // combinations fall back to the way through the preview.
        QTest::newRow("on, printer") << true << std::optional<QString>("Office") << straight;
    }

    void outputChoicesFollowThePrinterSettings()
    {
        QFETCH(bool, direct);
        QFETCH(std::optional<QString>, printer);
        QFETCH(QStringList, buttons);
        const billing::PrintSettings settings{.enableDirectPrint = direct, .defaultPrinterName = printer};

        auto* dialog = new billing::DocumentOutputDialog(m_screen, document(), billing::directPrinter(settings));
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        QCOMPARE(dialog->findChild<QLabel*>("title")->text(), QStringLiteral("Invoice INV/7"));
        QCOMPARE(buttonTexts(dialog), buttons);
        QCOMPARE(billing::directPrinter(settings).has_value(), buttons.size() == 3);
    }

    void eachChoiceDoesWhatItSays_data()
    {
        QTest::addColumn<std::optional<QString>>("printer");
        QTest::addColumn<QString>("button"); // empty: the dialog is closed without a choice
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<bool>("printed");
        QTest::newRow("preview / print") << std::optional<QString>() << "Preview / Print" << true << false;
        QTest::newRow("print") << std::optional<QString>("Office") << "Print" << false << true;
        QTest::newRow("preview") << std::optional<QString>("Office") << "Preview" << true << false;
        QTest::newRow("closed") << std::optional<QString>("Office") << "" << false << false;
    }

    void eachChoiceDoesWhatItSays()
    {
        QFETCH(std::optional<QString>, printer);
        QFETCH(QString, button);
        QFETCH(bool, previewed);
        QFETCH(bool, printed);
        const QString output = m_environment->filePath("office.pdf");
        m_printers.outputs["Office"] = output;

        // The dialog deletes itself after the choice; the QPointer turns null then, which is what
        // the wait below looks for.
        const QPointer<billing::DocumentOutputDialog> dialog =
            new billing::DocumentOutputDialog(m_screen, document(), printer);
        dialog->open();
        if (button.isEmpty())
            dialog->reject();
        else
            test::buttonLabelled(dialog, button)->click();
        QTRY_VERIFY(!dialog);

        if (printed) {
            // The click may return before the print is done, so the file may be absent or half
            // written. pageSizes() is empty until it can be read, so the check is repeated until
            // both pages are there.
            QTRY_COMPARE(pageSizes(output).size(), 2);
        }
        // Something that must not happen cannot be waited for, so this gives an unwanted print,
        // preview or share time to show itself.
        QTest::qWait(50);
        QCOMPARE(QFile::exists(output), printed);
        auto* preview = qobject_cast<billing::PdfPreviewScreen*>(m_navigator->currentPage());
        QCOMPARE(preview != nullptr, previewed);
        if (preview) {
            QCOMPARE(preview->title(), QStringLiteral("Invoice INV/7"));
            QCOMPARE(preview->fileName(), QStringLiteral("Invoice_INV_7.pdf"));
            QCOMPARE(preview->findChild<QPdfDocument*>()->pageCount(), 2);
        }
        QVERIFY(!m_screen->window()->findChild<QFileDialog*>());
        QVERIFY(m_share.shared.isEmpty());
    }

    void directPrintMakesA4PagesNamedAfterTheFile()
    {
        const QString output = m_environment->filePath("office.pdf");
        m_printers.outputs["Office"] = output;

        await(billing::printDocument(m_screen, document(), QStringLiteral("Office")));

        const QList<QSizeF> sizes = pageSizes(output);
        QCOMPARE(sizes.size(), 2);
        QVERIFY(std::all_of(sizes.begin(), sizes.end(), isA4));
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QPdfDocument printed;
        printed.load(&file);
        // The print job carries the file name as its title, not the document's own title with the
        // slash.
        QCOMPARE(printed.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Invoice_INV_7.pdf"));
        // The page's text arrives inside the 2 cm margins: ink there, none in the margin above it.
        const QImage page = printed.render(0, QSize(595, 842));
        // Transparent pixels can have a gray value of 0 and would pass for black, so alpha is
        // tested as well.
        const auto inkIn = [&page](const QRect& area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (const QRgb pixel = page.pixel(x, y); qAlpha(pixel) > 128 && qGray(pixel) < 128)
                        return true;
            return false;
        };
        // At 595 x 842 pixels one pixel is about one point. 2 cm are 56.7 points, rounded to 57,
        // which leaves 595 - 114 = 481 by 842 - 114 = 728 inside the margins.
        QVERIFY(inkIn(QRect(57, 57, 481, 728)));
        QVERIFY(!inkIn(QRect(0, 0, 595, 56)));
        QVERIFY(!m_screen->window()->findChild<ui::MessageBar*>());
        QVERIFY(m_console.isEmpty());
    }

    void aFailedPrintIsReportedInRed_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("reason");
        // The two rows fail at different steps: Gone is not in the printer list and opens as null,
        // while Jammed opens but its output path lies in a folder that does not exist.
        QTest::newRow("not installed") << "Gone"
                                       << "Exception: the printer \"Gone\" is not installed";
        QTest::newRow("cannot start") << "Jammed"
                                      << "Exception: the printer could not start the job";
    }

    void aFailedPrintIsReportedInRed()
    {
        QFETCH(QString, printer);
        QFETCH(QString, reason);
        m_printers.outputs["Jammed"] = m_environment->filePath("no-such-folder/jammed.pdf");

        await(billing::printDocument(m_screen, document(), printer));

        auto* bar = m_screen->window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Print failed: ") + reason);
        QCOMPARE(bar->tone(), ui::Tone::Failure);
        QCOMPARE(m_console, QStringList{QStringLiteral("Direct Print failed: ") + reason});
    }

    void saveAsksWhereAndWritesThere_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("saved") << "saved";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("write fails") << "write fails";
    }

    void saveAsksWhereAndWritesThere()
    {
        QFETCH(QString, outcome);
        // Built once and kept for the comparisons: a PDF records its time of creation, so a second
        // build could differ in its bytes.
        const QByteArray pdf = letterDocument();
        // No file system takes a name this long, whoever runs the test.
        const QString name = outcome == "write fails" ? QString(300, 'x') + ".pdf" : QStringLiteral("Invoice.pdf");
        const QString target = m_environment->filePath(name);

        // The name is made safe before the dialog suggests it.
        QCoro::Task<void> saving = billing::savePdfWithFilePicker(m_screen, pdf, QStringLiteral("Invoice_INV/7.pdf"));
        QFileDialog* picker = nullptr;
        // The task has to get as far as the open picker and waits there. It must not be awaited
        // before the picker is answered, or the test would wait for an answer that never comes.
        QTRY_VERIFY((picker = m_screen->findChild<QFileDialog*>()));
        QCOMPARE(picker->windowTitle(), QStringLiteral("Save PDF Document"));
        QCOMPARE(picker->nameFilters(), QStringList{"PDF (*.pdf)"});
        QCOMPARE(QFileInfo(picker->selectedFiles().value(0)).fileName(), QStringLiteral("Invoice_INV_7.pdf"));
        if (outcome == "cancelled") {
            picker->reject();
        } else {
            picker->selectFile(target);
            // QFileDialog makes done() protected, so it is called through QDialog, where it is
            // public; the call is virtual and still runs the picker's own version. It also passes
            // by accept(), which looks at the typed name before it closes.
            static_cast<QDialog*>(picker)->done(QDialog::Accepted); // the chosen name as the user confirmed it
        }
        await(std::move(saving));

        QFile written(target);
        // A file that cannot be opened reads as empty, so one comparison covers the cancelled and
        // the failed save.
        QCOMPARE(written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray(),
                 outcome == "saved" ? pdf : QByteArray());
        if (outcome == "write fails") {
            QCOMPARE(m_console.size(), 1);
            QVERIFY(m_console.first().startsWith("Error saving PDF via file picker: Exception: cannot write"));
            // A failed write does not lose the document: the same bytes go to the share sheet
            // under the safe name, not under the name chosen in the picker.
            QCOMPARE(m_share.shared.size(), 1);
            QCOMPARE(m_share.shared.first().bytes, pdf);
            QCOMPARE(m_share.shared.first().fileName, QStringLiteral("Invoice_INV_7.pdf"));
        } else {
            QVERIFY(m_console.isEmpty());
            QVERIFY(m_share.shared.isEmpty());
        }
    }

    void folderShareSavesTheFileAndOpensItsFolder()
    {
        QList<QUrl> opened;
        // The opener is replaced by one that notes the URL and reports success, so no file manager
        // opens during the test.
        platform::FolderShareSheet sheet([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });

        await(sheet.share("%PDF-1", QStringLiteral("Invoice_INV_7.pdf")));
        // A name never places the file outside the folder.
        await(sheet.share("%PDF-2", QStringLiteral("../Outside.pdf")));

        const QDir folder(platform::FolderShareSheet::folder());
        QVERIFY(folder.absolutePath().startsWith(m_environment->path()));
        QFile first(folder.filePath("Invoice_INV_7.pdf"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("%PDF-1"));
        // ../Outside.pdf is reduced to its last part and lands in the folder beside the first
        // file.
        QVERIFY(QFile::exists(folder.filePath("Outside.pdf")));
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(folder.path()), QUrl::fromLocalFile(folder.path())}));
    }

    void previewOffersA4ThenLetter()
    {
        const std::vector<billing::PreviewPageFormat> formats = billing::previewPageFormats();
        QCOMPARE(formats.size(), 2u);
        QCOMPARE(formats[0].name, QStringLiteral("A4"));
        QCOMPARE(formats[0].layout.pageSize().id(), QPageSize::A4);
        QCOMPARE(formats[0].layout.margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
        QCOMPARE(formats[1].name, QStringLiteral("Letter"));
        QCOMPARE(formats[1].layout.pageSize().id(), QPageSize::Letter);
        QCOMPARE(formats[1].layout.margins(QPageLayout::Point), QMarginsF(72, 72, 72, 72));
        // Direct printing uses the same paper and margins as the first preview format.
        QCOMPARE(billing::directPrintPageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(billing::directPrintPageLayout().margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
    }

private:
    // The title keeps the slash while the file name has it replaced, so the tests can tell which
    // of the two was used.
    static billing::OutputDocument document()
    {
        return {.pdf = letterDocument(),
                .fileName = QStringLiteral("Invoice_INV_7.pdf"),
                .title = QStringLiteral("Invoice INV/7")};
    }

    std::unique_ptr<test::TestEnvironment> m_environment;
    FilePrinters m_printers;
    RecordingShareSheet m_share;
    QStringList m_console;
    std::unique_ptr<ui::Navigator> m_navigator;
    QWidget* m_screen = nullptr;
};

LARKMEND_TEST_MAIN(DocumentOutputTest)
#include "tst_document_output.moc"
