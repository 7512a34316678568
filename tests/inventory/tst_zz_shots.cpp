/*
 * Renders the purchase list and the purchase entry screen over seeded data and saves each as a PNG
 * at two window widths, 1280 and 700. It asserts nothing; the images are its result. Products and
 * purchases are stored first and then fetched into the business data, which both screens reach
 * through the session's scope. Every grab follows a timed wait, because pushes and resizes need
 * the event loop to run before they show.
 */
#include "await.h"
#include "shop_session.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "inventory/purchase_entry_screen.h"
#include "inventory/purchases_screen.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class Shots : public QObject {
    Q_OBJECT
private slots:
    void shots()
    {
        ui::applyTheme(*qApp);
        test::ShopSession session;
        auto& business = session.scope().businessData();
        QList<qint64> ids;
        for (const char* name : {"Battery 4000mAh", "Display Assembly 6.5\"", "USB-C Charging Port", "Back Glass"}) {
            data::Product p;
            p.companyId = session.companyId();
            p.name = name;
            p.price = 450.0;
            ids << await(business.addProduct(p, 0));
        }
        // The fourteen purchases fall in pairs: i / 2 gives both of a pair the same day and
        // invoice number, so i = 12 and 13 are INV-106 on 7 March at 10:30 and 11:30. Every third
        // one has no serial number.
        for (int i = 0; i < 14; ++i) {
            data::Purchase pu;
            pu.companyId = session.companyId();
            pu.productId = ids.at(i % 4);
            pu.quantity = 1 + i % 3;
            pu.unitPrice = 120.5 + i;
            pu.date = data::DateTime{QDateTime(QDate(2026, 3, 1 + i / 2), QTime(10 + i % 2, 30))};
            pu.invoiceNo = QString("INV-%1").arg(100 + i / 2);
            pu.sellerName = i % 4 ? "Ravi Traders" : "Mohan Electronics";
            pu.serialNo = i % 3 ? QString("SN%1").arg(5000 + i) : QString();
            await(data::BusinessRepository().insertPurchase(pu));
        }
        // The purchases went in through a repository, not through this object, so it is fetched
        // before allPurchases() is read below.
        await(business.fetchAll());
        ui::Navigator nav;
        nav.resize(1280, 800);
        nav.show();
        auto* list = new inventory::PurchasesScreen(session.scope());
        nav.push(list);
        QTest::qWait(500);
        nav.grab().save("/tmp/pur/shots/list-wide.png");
        nav.resize(700, 800);
        QTest::qWait(500);
        nav.grab().save("/tmp/pur/shots/list-narrow.png");
        nav.resize(1280, 800);
        auto* entry = new inventory::PurchaseEntryScreen(session.scope(), business.allPurchases().at(0));
        nav.push(entry);
        QTest::qWait(500);
        entry->addScannedProduct(business.allProducts().at(2), "IMEI-8866");
        entry->takePickedProduct(business.allProducts().at(0));
        QTest::qWait(300);
        nav.grab().save("/tmp/pur/shots/entry-wide.png");
        nav.resize(700, 800);
        QTest::qWait(500);
        nav.grab().save("/tmp/pur/shots/entry-narrow.png");
    }
};

QTEST_MAIN(Shots)
#include "tst_zz_shots.moc"
