/*
 * Helpers that let the shared SQL run on PostgreSQL: they rewrite `?` marks, tell reads from
 * writes by the first keyword, recognise errors worth a retry, and empty a statement of its values
 * and result.
 */
#include "server/db/postgres.hpp"

#include <libpq-fe.h>

#include <cctype>
#include <cstring>

namespace tw::server {

// Both vectors keep their size, so the parameter slots stay in place.
void PgStatement::clear() {
    if (result) PQclear(result);
    result = nullptr;
    row = -1;
    rows = 0;
    for (auto& v : values) v.clear();
    std::fill(nulls.begin(), nulls.end(), 1);
}

std::string pg_placeholders(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    bool quoted = false;
    for (char c : sql) {
        // A doubled quote inside a literal flips this twice, so the state holds: in 'it''s ?' the
        // mark stays as text.
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++count);
        } else {
            out += c;
        }
    }
    return out;
}

bool pg_reads_only(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    auto starts = [&](const char* word) {
        size_t n = std::strlen(word);
        if (sql.size() - i < n) return false;
        for (size_t k = 0; k < n; ++k)
            if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
        return true;
    };
    return starts("SELECT") || starts("WITH");
}

bool pg_retryable(const char* sqlstate) {
    return sqlstate && (std::strcmp(sqlstate, "40001") == 0 || std::strcmp(sqlstate, "40P01") == 0);
}

}  // namespace tw::server
