/*
 * Checks the rule that keeps a product name and its model separable once they are joined into one
 * text. The first test runs chosen pairs through the check and compares the verdict for each
 * field; the second tries every short text made of three characters. In both, a pair that passes
 * is joined, split again and must come back as the same two fields.
 */
#include "test_registry.h"

#include "data/inward_entry.h"
#include "jobs/product_name_model_rules.h"

#include <QTest>

using namespace larkmend;

class ProductNameModelRulesTest : public QObject {
    Q_OBJECT

private slots:
    void separatorIsRefusedInEitherField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("nameRefused");
        QTest::addColumn<bool>("modelRefused");
        QTest::newRow("plain") << "Dell"
                               << "Inspiron 15" << false << false;
        // A bar alone is no separator; only one with a blank on both sides is.
        QTest::newRow("bar without blanks") << "HP|Compaq"
                                            << "A|B" << false << false;
        QTest::newRow("separator in the name") << "Dell | Alienware"
                                               << "M15" << true << false;
        QTest::newRow("separator in the model") << "Dell"
                                                << "M15 | R2" << false << true;
        // The join puts a blank beside the edge: these would become separators.
        QTest::newRow("name ends in a bar") << "Dell |"
                                            << "M15" << true << false;
        // Trimming leaves "| M15", which starts with the bar; as typed, the text already holds the
        // separator too.
        QTest::newRow("model starts with a bar") << "Dell"
                                                 << "  | M15" << false << true;
        QTest::newRow("empty") << ""
                               << "" << false << false;
    }

    void separatorIsRefusedInEitherField()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(bool, nameRefused);
        QFETCH(bool, modelRefused);
        // The same check serves both fields without being told which one it has, so it must cover
        // a bar at either end.
        QCOMPARE(!jobs::productNameModelFieldError(name).isEmpty(), nameRefused);
        QCOMPARE(!jobs::productNameModelFieldError(model).isEmpty(), modelRefused);
        if (!nameRefused)
            QCOMPARE(jobs::productNameModelFieldError(name), QString());
        else
            QCOMPARE(jobs::productNameModelFieldError(name), QStringLiteral("Cannot contain \" | \""));
        // What the check lets through is split back into the same two fields.
        if (!nameRefused && !modelRefused) {
            // The fields are trimmed before joining, so the trimmed pair is what has to come back,
            // not the text as typed.
            const data::ProductNameModel entered{name.trimmed(), model.trimmed()};
            QCOMPARE(data::splitProductNameModel(data::joinProductNameModel(entered)), entered);
        }
    }

    void everyAcceptedPairSplitsBackWhole()
    {
        // Every name and model of up to five blanks, bars and letters: what passes both checks round-trips.
        QStringList texts{QString()};
        // Each round adds one character to the texts of the round before, picked out by their
        // length. The loop walks a copy because texts grows meanwhile. In all that makes 1 + 3 + 9
        // + 27 + 81 + 243 = 364 texts and 132,496 pairs.
        for (int length = 1; length <= 5; ++length)
            for (const QString& shorter : QStringList(texts))
                if (shorter.size() == length - 1)
                    for (const QChar c : {QLatin1Char(' '), QLatin1Char('|'), QLatin1Char('a')})
                        texts << shorter + c;
        int accepted = 0;
        for (const QString& name : texts) {
            for (const QString& model : texts) {
                if (!jobs::productNameModelFieldError(name).isEmpty() ||
                    !jobs::productNameModelFieldError(model).isEmpty())
                    continue;
                const data::ProductNameModel entered{name.trimmed(), model.trimmed()};
                QCOMPARE(data::splitProductNameModel(data::joinProductNameModel(entered)), entered);
                ++accepted;
            }
        }
        // Guards against an empty success: a check that refused nearly everything would leave no
        // pairs to compare and pass the loop unnoticed.
        QVERIFY(accepted > 1000);
    }
};

LARKMEND_TEST_MAIN(ProductNameModelRulesTest)
#include "tst_product_name_model_rules.moc"
