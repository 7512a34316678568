#pragma once

#include <sqlite3.h>

#include <string>
#include <variant>
#include <vector>

// What the benchmarks' bare side does with a query's answer: every value read into memory, as a caller of the
// C API would, so that both sides of a comparison do the same work.
using BareValue = std::variant<std::monostate, sqlite3_int64, double, std::string>;
using BareRows = std::vector<std::vector<BareValue>>;

// Steps a prepared and bound statement to its end and reads every row.
BareRows readBareRows(sqlite3_stmt* statement);

// A value bound to a bare statement: a number or a text.
using BareArg = std::variant<sqlite3_int64, std::string>;

// Prepare, bind, step and finalize, reading every value into memory as a caller would; answers the rows read.
size_t bareQuery(sqlite3* db, const char* sql, const std::vector<BareArg>& args);
