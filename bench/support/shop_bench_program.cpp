/*
 * Owns the application, the scratch folder and the scope for the whole run, and lends the scope to
 * the benchmarks through `shop`, so its pointer must not be used once the run is over.
 */
#include "shop_bench_program.h"

#include "bench_shop_folder.h"

#include "data/app_database.h"
#include "shell/app_scope.h"

#include <QApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace larkmend::bench {

int runShopBenchmarks(int argc, char** argv, ShopSize size, quint32 seed, LoggedInShop& shop,
                      const std::function<void()>& prepare)
{
    prepareScreensProgram();
    QApplication application(argc, argv);
    // Takes the benchmark library's own flags out of argv before the shop's are read.
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const ShopFolder folder = prepareShopFolder(argc, argv, scratch);
    if (folder.build)
        QCoro::waitFor(generateScratchShop(size, seed));

    auto scope = std::make_unique<shell::AppScope>();
    shop.scope = scope.get();
    const std::optional<qint64> company = logInAndLoadShop(*scope, folder.path);
    if (!company)
        return 1;
    shop.companyId = *company;
    shop.folder = folder.path;
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The borrowed pointer is cleared before its scope is destroyed, and the scope goes before the
    // database closes.
    shop.scope = nullptr;
    scope.reset();
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}

} // namespace larkmend::bench
