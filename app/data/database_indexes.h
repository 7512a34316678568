#pragma once

namespace larkmend::sqlite {
class Executor;
}

namespace larkmend::data {

// Creates the indexes that the list pages and the reload of a company's data need on large shops, where
// missing. They change no table or column: a file with them is a file of the same version, and one without
// them (made before them, or by another program) gets them at its next open.
void createListIndexes(sqlite::Executor& db);

} // namespace larkmend::data
