/*
 * Checks how application parts are loaded and what they deliver once loaded. A small PDF is
 * painted in memory and given to the PDF part, whose page count, page size and rendered pixels are
 * compared with what was painted. The camera part is reached through SystemCameras, and a table of
 * bad part names drives the failure messages.
 */
#include "await.h"
#include "test_registry.h"

#include "platform/app_error.h"
#include "platform/application_part.h"
#include "platform/pdf_part.h"
#include "platform/system_cameras.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace larkmend;

namespace {

// A PDF of `pages` A4 pages, each with a black bar across its top.
QByteArray pdfOfPages(int pages)
{
    // The buffer writes straight into these bytes, so they hold a complete PDF only after the
    // painter has ended.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 10), Qt::black);
    }
    painter.end();
    return bytes;
}

} // namespace

class ApplicationPartTest : public QObject {
    Q_OBJECT

private slots:
    void aPartIsLoadedOnceAndServes()
    {
        platform::PdfPart& part = platform::pdfPart();
        // Comparing addresses shows that a second request hands back the same object.
        QCOMPARE(&platform::pdfPart(), &part);

        const std::unique_ptr<platform::PdfPages> pages = part.readPdf(pdfOfPages(2));
        QVERIFY(pages);
        QCOMPARE(pages->pageCount(), 2);
        // A4 is 210 x 297 mm, about 595.3 x 841.9 points, which rounds to 595 x 842.
        QCOMPARE(pages->pagePointSize(1).toSize(), QSize(595, 842));
        const QImage top = pages->render(0, QSize(60, 85));
        QCOMPARE(top.size(), QSize(60, 85));
        // The bar is a tenth of the height, about 8 of the 85 pixels, so a pixel two rows down
        // lies inside it.
        QCOMPARE(top.pixelColor(30, 2), QColor(Qt::black));

        QVERIFY(!part.readPdf(QByteArrayLiteral("not a PDF")));
    }

    void theCameraPartAnswersForTheSystemsCameras()
    {
        platform::SystemCameras cameras;
        const QList<platform::CameraDescription> listed = test::await(cameras.availableCameras());
        // An empty list passes too, so the test also runs on a machine without a camera.
        QVERIFY(std::all_of(listed.begin(), listed.end(),
                            [](const platform::CameraDescription& camera) { return !camera.id.isEmpty(); }));
    }

    void aPartThatCannotServeSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "no_such_part"
                                 << "The application part no_such_part is missing from ";
        QTest::newRow("not a part") << "app"
                                    << "Cannot load the application part app: ";
        // This part exists but is asked for as a PdfPart, so the mismatch shows only when its
        // interface is checked.
        QTest::newRow("another interface")
            << "camera_part"
            << "The application part camera_part does not offer what the application needs";
    }

    void aPartThatCannotServeSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        try {
            platform::applicationPart<platform::PdfPart>(name);
            QFAIL("the part served");
        } catch (const platform::AppError& error) {
            // Only the start of the message is compared; the rest may differ between machines.
            QVERIFY2(error.message().startsWith(why), qPrintable(error.message()));
        }
    }
};

LARKMEND_TEST_MAIN(ApplicationPartTest)
#include "tst_application_part.moc"
