#pragma once

namespace larkmend::sqlite {
class Executor;
}

namespace larkmend::data {

// The upgrade callback of the open: brings a file of an older schema version to the tables and columns of the
// current one, inside the open's transaction. Columns added here stand after the older columns of their
// table. The new version argument is not used.
void onUpgradeDatabase(sqlite::Executor& db, int oldVersion, int newVersion);

} // namespace larkmend::data
