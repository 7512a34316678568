/*
 * Checks that hashing gives a different result each time and still verifies, and that values
 * stored before hashing was in use are compared as plain text.
 */
#include "await.h"
#include "test_registry.h"

#include "shell/password_hash.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class PasswordHashTest : public QObject {
    Q_OBJECT

private slots:
    void hashIsSaltedAndVerifies()
    {
        const QString first = await(shell::hashPassword("s3cret ₹"));
        const QString second = await(shell::hashPassword("s3cret ₹"));
        QVERIFY(first != second); // a fresh salt each time
        QVERIFY(!first.contains("s3cret"));
        QVERIFY(shell::isPasswordHash(first));
        // The stored form is split at each dollar sign: the scheme name, a number, then a Base64
        // part that decodes to 16 bytes.
        const QStringList parts = first.split('$');
        QCOMPARE(parts[0], QStringLiteral("pbkdf2-sha256"));
        QVERIFY(parts[1].toInt() >= 210000);
        QCOMPARE(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);

        QVERIFY(await(shell::verifyPassword("s3cret ₹", first)));
        QVERIFY(!await(shell::verifyPassword("s3cret", first)));
        // The leading space must make the password fail: nothing is trimmed before hashing.
        QVERIFY(!await(shell::verifyPassword(" s3cret ₹", first)));
    }

    void storedValuesThatAreNotHashes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("legacy plain match") << "admin123"
                                            << "admin123" << true;
        QTest::newRow("legacy plain mismatch") << "admin123"
                                               << "Admin123" << false;
        // Typed and stored are the same text, so a plain comparison would accept it. The prefix
        // marks it as a hash, and a hash that cannot be read matches nothing.
        QTest::newRow("damaged hash") << "pbkdf2-sha256$x$$"
                                      << "pbkdf2-sha256$x$$" << false;
        // An empty stored value does not let any typed password in.
        QTest::newRow("empty stored") << ""
                                      << "anything" << false;
    }

    void storedValuesThatAreNotHashes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(await(shell::verifyPassword(typed, stored)), matches);
    }
};

LARKMEND_TEST_GUILESS_MAIN(PasswordHashTest)
#include "tst_password_hash.moc"
