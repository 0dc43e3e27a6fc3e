/*
 * Runs the same SQL on SQLite or on PostgreSQL. Db::open() picks the engine by the address, and
 * from then on a set pg_ sends calls down the PostgreSQL branch. make() hands out a Stmt over a
 * cached prepared statement, marked busy until that Stmt is destroyed; the caller binds values,
 * steps with next() and reads columns. A failed bind, step or exec throws, while open() returns
 * its error as text. A Transaction wraps such calls and rolls back unless commit() succeeded.
 */
#include "server/db/database.hpp"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "server/db/postgres.hpp"

namespace tw::server {
namespace {

void exec_quietly(PGconn* c, const char* sql) { PQclear(PQexec(c, sql)); }

}  // namespace

// An owned one-off is freed here; a cached statement goes back to its cache with the busy mark
// lifted, so a Stmt must be gone before the Db closes.
Stmt::~Stmt() {
    if (pg_) {
        if (owned_) {
            pg_->clear();
            delete pg_;
        } else {
            pg_->clear();
            pg_->busy = false;
        }
        return;
    }
    if (!s_) return;
    if (owned_) {
        sqlite3_finalize(s_);
        return;
    }
    // A reset alone keeps the bound values; clearing them makes each parameter NULL again, so the
    // next user does not run with values left from this one.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    if (busy_) *busy_ = false;
}

void Stmt::pg_bind(int i, std::string v, bool null) {
    // Parameters count from 1 as in SQLite, the vectors from 0: i = 1 fills slot 0. With two
    // parameters, i = 3 gives k = 2 and throws.
    size_t k = static_cast<size_t>(i - 1);
    if (i < 1 || k >= pg_->values.size()) throw DbError("bind: no parameter " + std::to_string(i));
    pg_->values[k] = std::move(v);
    pg_->nulls[k] = null ? 1 : 0;
}

void Stmt::bind_int(int i, int64_t v) {
    if (pg_) return pg_bind(i, std::to_string(v));
    if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) db_->fail("bind");
}
void Stmt::bind(int i, double v) {
    if (pg_) {
        char buf[32];
        // Seventeen significant digits bring a finite double back exactly: 0.1 goes out as
        // 0.10000000000000001. The longest such text has 24 characters, so 32 bytes hold it.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return pg_bind(i, buf);
    }
    if (sqlite3_bind_double(s_, i, v) != SQLITE_OK) db_->fail("bind");
}
void Stmt::bind(int i, std::string_view v) {
    if (pg_) return pg_bind(i, std::string(v));
    if (sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db_->fail("bind");
}
void Stmt::bind(int i, Null) {
    if (pg_) return pg_bind(i, {}, true);
    if (sqlite3_bind_null(s_, i) != SQLITE_OK) db_->fail("bind");
}
void Stmt::bind(int i, const std::optional<int64_t>& v) {
    if (v) bind_int(i, *v);
    else bind(i, Null{});
}

bool Stmt::next() {
    if (pg_) {
        // PostgreSQL runs the statement on the first call and brings all its rows at once; later
        // calls only move `row` on. Values bound after that have no effect on this run.
        if (!pg_->result) {
            std::vector<const char*> values(pg_->values.size());
            for (size_t k = 0; k < values.size(); ++k)
                values[k] = pg_->nulls[k] ? nullptr : pg_->values[k].c_str();
            int n = static_cast<int>(values.size());
            // An empty name marks a one-off from make_pg(), sent as SQL text. The last argument,
            // 0, asks for results as text, which i64() and real() then parse.
            pg_->result = pg_->name.empty()
                              ? PQexecParams(db_->pg_handle(), pg_->sql.c_str(), n, nullptr,
                                             values.data(), nullptr, nullptr, 0)
                              : PQexecPrepared(db_->pg_handle(), pg_->name.c_str(), n,
                                               values.data(), nullptr, nullptr, 0);
            ExecStatusType st = PQresultStatus(pg_->result);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
                // `state` and the message live inside the result, so both are used before
                // PQclear() frees it.
                const char* state = PQresultErrorField(pg_->result, PG_DIAG_SQLSTATE);
                std::string msg = std::string("step: ") + PQresultErrorMessage(pg_->result);
                bool retry = pg_retryable(state);
                PQclear(pg_->result);
                pg_->result = nullptr;
                if (retry) throw DbRetry(msg);
                throw DbError(msg);
            }
            pg_->rows = PQntuples(pg_->result);
            const char* changed = PQcmdTuples(pg_->result);
            db_->set_pg_changes(changed && *changed ? std::atoll(changed) : 0);
        }
        return ++pg_->row < pg_->rows;
    }
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_->fail("step");
}

void Stmt::run() {
    while (next()) {
    }
}

// Gives nullptr for SQL NULL, for a column past the last and when no row is current. The readers
// turn that into 0, 0.0 or an empty string; opt_i64() tells NULL from 0.
const char* Stmt::pg_value(int col) const {
    if (!pg_->result || pg_->row < 0 || pg_->row >= pg_->rows || col >= PQnfields(pg_->result))
        return nullptr;
    if (PQgetisnull(pg_->result, pg_->row, col)) return nullptr;
    return PQgetvalue(pg_->result, pg_->row, col);
}

int64_t Stmt::i64(int col) const {
    if (pg_) {
        const char* v = pg_value(col);
        if (!v) return 0;
        // A comparison in a select list is a boolean there, 1 or 0 in SQLite.
        if (v[0] == 't' || v[0] == 'f') return v[0] == 't' ? 1 : 0;
        // A whole number shown as numeric (a SUM) still reads.
        return static_cast<int64_t>(std::strtoll(v, nullptr, 10));
    }
    return sqlite3_column_int64(s_, col);
}
double Stmt::real(int col) const {
    if (pg_) {
        const char* v = pg_value(col);
        return v ? std::strtod(v, nullptr) : 0.0;
    }
    return sqlite3_column_double(s_, col);
}
std::string Stmt::text(int col) const {
    if (pg_) {
        const char* v = pg_value(col);
        return v ? std::string(v, static_cast<size_t>(PQgetlength(pg_->result, pg_->row, col)))
                 : std::string();
    }
    // The text is fetched before its length: sqlite3_column_text() may convert the value, and
    // sqlite3_column_bytes() then counts the converted bytes.
    const unsigned char* t = sqlite3_column_text(s_, col);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s_, col)));
}
bool Stmt::is_null(int col) const {
    if (pg_) return pg_value(col) == nullptr;
    return sqlite3_column_type(s_, col) == SQLITE_NULL;
}
std::optional<int64_t> Stmt::opt_i64(int col) const {
    if (is_null(col)) return std::nullopt;
    return i64(col);
}

Db::Db() = default;
Db::~Db() { close(); }

bool Db::is_postgres_address(std::string_view path) {
    return path.starts_with("postgresql://") || path.starts_with("postgres://");
}

std::string Db::open(const std::string& path) {
    close();
    if (is_postgres_address(path)) {
        pg_ = PQconnectdb(path.c_str());
        if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
            std::string err = pg_ ? PQerrorMessage(pg_) : "out of memory";
            while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
            close();
            return err;
        }
        try {
            exec("SET client_min_messages = warning");
        } catch (const DbError& e) {
            close();
            return e.what();
        }
        return {};
    }
    // Memory statistics would take one process-wide lock on every allocation
    // of every connection: reads running side by side would queue on it.
    static std::once_flag configured;
    // sqlite3_config() takes effect only before the library is initialized, so it must come ahead
    // of the first open in the process.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // NOMUTEX leaves out the connection's own lock: two threads must never use one Db at the same
    // time.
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

// Does nothing on SQLite or on a live connection. Stmts from the cache must be gone by now, as
// they point into it. If the reset fails too, a later call tries again.
void Db::recover() {
    if (!pg_ || PQstatus(pg_) == CONNECTION_OK) return;
    // Statements prepared on the lost session are gone with it.
    pg_cache_.clear();
    PQreset(pg_);
    if (PQstatus(pg_) == CONNECTION_OK) exec_quietly(pg_, "SET client_min_messages = warning");
}

void Db::close() {
    // sqlite3_close() refuses while statements are not finalized, so they go first.
    for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
    cache_.clear();
    pg_cache_.clear();
    if (pg_) PQfinish(pg_);
    pg_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void Db::exec(const char* sql) {
    if (pg_) {
        PGresult* r = PQexec(pg_, sql);
        ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            bool retry = pg_retryable(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            std::string err = PQresultErrorMessage(r);
            PQclear(r);
            if (retry) throw DbRetry(err);
            throw DbError(err);
        }
        PQclear(r);
        return;
    }
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string err = msg ? msg : "exec failed";
        sqlite3_free(msg);
        throw DbError(err);
    }
}

Stmt Db::make_pg(const char* sql) {
    std::unique_ptr<PgStatement>& c = pg_cache_[sql];
    if (!c) {
        auto p = std::make_unique<PgStatement>();
        int params = 0;
        p->sql = pg_placeholders(sql, params);
        p->writes = !pg_reads_only(p->sql);
        p->values.resize(static_cast<size_t>(params));
        p->nulls.assign(static_cast<size_t>(params), 1);
        // This entry is already counted, so the first name is s1. A failed prepare erases its
        // entry below, and its number can be used again because the server never took the name.
        p->name = "s" + std::to_string(pg_cache_.size());
        PGresult* r = PQprepare(pg_, p->name.c_str(), p->sql.c_str(), params, nullptr);
        bool good = PQresultStatus(r) == PGRES_COMMAND_OK;
        std::string err = good ? "" : PQresultErrorMessage(r);
        PQclear(r);
        if (!good) {
            pg_cache_.erase(sql);
            throw DbError("prepare: " + err);
        }
        c = std::move(p);
    }
    // Checked after caching: a refused write stays prepared and idle for a later call with writes
    // allowed.
    if (read_only_ && c->writes) throw WriteNeeded{};
    if (!c->busy) {
        c->busy = true;
        return Stmt(*this, c.get(), false);
    }
    // The cached one is in use by an outer loop: a one-off, run unprepared.
    auto* once = new PgStatement();
    once->sql = c->sql;
    once->writes = c->writes;
    once->values.resize(c->values.size());
    once->nulls.assign(c->values.size(), 1);
    return Stmt(*this, once, true);
}

// An idle cached statement is reused, and a first use is prepared and cached. When the cached one
// is busy, as in a loop whose body makes the same SQL again, a one-off is prepared, because
// sharing would disturb the outer loop's place in its rows.
Stmt Db::make(const char* sql) {
    if (pg_) return make_pg(sql);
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

int64_t Db::last_id() const {
    if (pg_) {
        // The value the last insert drew from its table's sequence, in
        // this session.
        PGresult* r = PQexec(pg_, "SELECT lastval()");
        int64_t id = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                         ? std::atoll(PQgetvalue(r, 0, 0))
                         : 0;
        PQclear(r);
        return id;
    }
    return sqlite3_last_insert_rowid(db_);
}
int64_t Db::changes() const { return pg_ ? pg_changes_ : sqlite3_changes64(db_); }

// Both branches throw, which is why next() needs no return after it. Call it before anything else
// uses the connection, or the message may be another's.
void Db::fail(const char* what) const {
    if (pg_) throw DbError(std::string(what) + ": " + PQerrorMessage(pg_));
    throw DbError(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database"));
}

// The advisory lock every writing transaction on PostgreSQL holds until it
// ends: one writer at a time across all server processes.
constexpr const char* PG_WRITE_LOCK = "SELECT pg_advisory_xact_lock(7466977)";

Transaction::Transaction(Db& db, Kind kind) : db_(db) {
    if (db_.postgres()) {
        db_.exec(kind == Write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        if (kind == Write) {
            try {
                db_.exec(PG_WRITE_LOCK);
            } catch (const DbError&) {
                // A destructor does not run when its constructor throws, so the BEGIN is undone
                // here.
                open_ = false;
                db_.exec("ROLLBACK");
                throw;
            }
        }
        return;
    }
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not at the first write halfway through.
    db_.exec(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // Reached with `open_` set when the scope is left without a commit, also by an exception. An
    // error escaping a destructor would end the process, so it is swallowed.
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
    // Cleared only after COMMIT went through: if that throws, the destructor still rolls back.
    open_ = false;
}

}  // namespace tw::server
