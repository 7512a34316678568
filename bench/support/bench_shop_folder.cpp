#include "bench_shop_folder.h"

#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"

#include <QDir>

namespace larkmend::bench {

void useProgramTimeZone()
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

ShopFolder prepareShopFolder(int argc, char** argv, const QTemporaryDir& scratch)
{
    ShopFolder shop;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("--shop=")))
            shop.path = QDir(argument.mid(7)).absolutePath();
    }
    shop.build = shop.path.isEmpty();
    if (shop.build)
        shop.path = scratch.filePath(QStringLiteral("shop"));
    QDir().mkpath(shop.path);
    platform::StandardFolders::setRootForTests(scratch.filePath(QStringLiteral("home")));
    platform::DriveRoots::setRootsForTests({shop.path});
    platform::setConsoleSink([](const QString&) {});
    return shop;
}

} // namespace larkmend::bench
