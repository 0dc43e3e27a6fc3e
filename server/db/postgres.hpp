#pragma once
// The PostgreSQL side of Db: a statement of a connection, its bound values
// and its result, and the translation of the game's SQL (positional `?`) to
// PostgreSQL's numbered parameters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tw::server {

struct PgStatement {
    std::string name;  // "": run unprepared (a one-off while the cached one is in use)
    std::string sql;   // with $1, $2, ...
    bool writes = false;
    bool busy = false;
    std::vector<std::string> values;
    std::vector<char> nulls;
    pg_result* result = nullptr;
    int row = -1;
    int rows = 0;

    void clear();
};

// `?` outside quotes becomes $1, $2, ...; `count` gets how many.
std::string pg_placeholders(std::string_view sql, int& count);
// Whether a statement only reads (SELECT, or WITH ... SELECT).
bool pg_reads_only(std::string_view sql);
// Serialisation failures and deadlocks: the transaction may simply run again.
bool pg_retryable(const char* sqlstate);

}  // namespace tw::server
