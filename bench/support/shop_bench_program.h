#pragma once

#include "large_shop_generator.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::bench {

// What the benchmarks of a program read: the logged-in shop's scope, its company and the folder it lies in.
struct LoggedInShop {
    shell::AppScope* scope = nullptr;
    qint64 companyId = 0;
    QString folder;
};

// The life of a benchmark program that opens screens on a shop: the offscreen platform unless one is set, the
// shop (--shop=DIR, else a scratch shop of `size` generated from `seed`), its owner logged in and the business data
// loaded into `shop`; then `prepare` (further waits, the benchmarks' registration), the run, and the database closed
// and encrypted. Answers the program's exit code.
int runShopBenchmarks(int argc, char** argv, ShopSize size, quint32 seed, LoggedInShop& shop,
                      const std::function<void()>& prepare);

} // namespace larkmend::bench
