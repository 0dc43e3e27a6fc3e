#include "server/db/database.hpp"

#include <sqlite3.h>

namespace tw::server {

Stmt::~Stmt() {
    if (!s_) return;
    if (owned_) {
        sqlite3_finalize(s_);
        return;
    }
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    if (busy_) *busy_ = false;
}

void Stmt::bind_int(int i, int64_t v) {
    if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) db_->fail("bind");
}
void Stmt::bind(int i, double v) {
    if (sqlite3_bind_double(s_, i, v) != SQLITE_OK) db_->fail("bind");
}
void Stmt::bind(int i, std::string_view v) {
    if (sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db_->fail("bind");
}
void Stmt::bind(int i, Null) {
    if (sqlite3_bind_null(s_, i) != SQLITE_OK) db_->fail("bind");
}
void Stmt::bind(int i, const std::optional<int64_t>& v) {
    if (v) bind_int(i, *v);
    else bind(i, Null{});
}

bool Stmt::next() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_->fail("step");
}

void Stmt::run() {
    while (next()) {
    }
}

int64_t Stmt::i64(int col) const { return sqlite3_column_int64(s_, col); }
double Stmt::real(int col) const { return sqlite3_column_double(s_, col); }
std::string Stmt::text(int col) const {
    const unsigned char* t = sqlite3_column_text(s_, col);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s_, col)));
}
bool Stmt::is_null(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
std::optional<int64_t> Stmt::opt_i64(int col) const {
    if (is_null(col)) return std::nullopt;
    return i64(col);
}

Db::~Db() { close(); }

std::string Db::open(const std::string& path) {
    close();
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string err = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        return err;
    }
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
    char* msg = nullptr;
    // WAL with synchronous=NORMAL keeps every committed transaction across a
    // killed process (the log is written before COMMIT returns); only a power
    // cut may lose the last few commits, never corrupt the file.
    rc = sqlite3_exec(db_,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                      "PRAGMA temp_store=MEMORY;",
                      nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string err = msg ? msg : "cannot configure database";
        sqlite3_free(msg);
        close();
        return err;
    }
    return {};
}

void Db::close() {
    for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
    cache_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void Db::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string err = msg ? msg : "exec failed";
        sqlite3_free(msg);
        throw DbError(err);
    }
}

Stmt Db::make(const char* sql) {
    Cached& c = cache_[sql];
    if (c.stmt && !c.busy) {
        if (read_only_ && !sqlite3_stmt_readonly(c.stmt)) throw WriteNeeded{};
        c.busy = true;
        return Stmt(*this, c.stmt, &c.busy, false);
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) fail("prepare");
    if (read_only_ && !sqlite3_stmt_readonly(st)) {
        if (!c.stmt) c.stmt = st;
        else sqlite3_finalize(st);
        throw WriteNeeded{};
    }
    if (!c.stmt) {
        c.stmt = st;
        c.busy = true;
        return Stmt(*this, st, &c.busy, false);
    }
    return Stmt(*this, st, nullptr, true);
}

int64_t Db::last_id() const { return sqlite3_last_insert_rowid(db_); }
int64_t Db::changes() const { return sqlite3_changes64(db_); }

void Db::fail(const char* what) const {
    throw DbError(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database"));
}

Transaction::Transaction(Db& db, Kind kind) : db_(db) {
    db_.exec(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (open_) {
        try {
            db_.exec("ROLLBACK");
        } catch (const DbError&) {
            // A failed rollback leaves SQLite to roll back on its own when
            // the next statement runs; nothing more can be done here.
        }
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    open_ = false;
}

}  // namespace tw::server
