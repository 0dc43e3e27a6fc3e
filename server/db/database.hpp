#pragma once
// A thin layer over one database connection, SQLite or PostgreSQL: prepared
// statements kept in a cache and bound by position, and the transactions the
// requests run in. The game's SQL is written once, in the dialect both
// engines share, with `?` for each bound value.
// SQL text is always a constant of the caller; values only ever travel as
// bound parameters, never spliced into the text.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace tw::server {

// Raised only for failures of the storage itself (disk full, corrupt file);
// the request layer turns it into a 500 and the transaction is rolled back.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A transaction that lost against another one (a serialisation failure or
// a deadlock on PostgreSQL): running it again from the start is safe.
class DbRetry : public DbError {
public:
    using DbError::DbError;
};

// Raised when a statement that writes is made on a connection that serves
// reads only: the request is run again as a write.
struct WriteNeeded {};

struct Null {};

class Db;
struct PgStatement;

// One use of a cached statement; resets it when it goes out of scope.
class Stmt {
public:
    // `owned`: a one-off statement (its cached twin was busy), finalized here.
    Stmt(Db& db, sqlite3_stmt* s, bool* busy_flag, bool owned) : db_(&db), s_(s), busy_(busy_flag), owned_(owned) {}
    Stmt(Db& db, PgStatement* p, bool owned) : db_(&db), s_(nullptr), busy_(nullptr), owned_(owned), pg_(p) {}
    Stmt(Stmt&& o) noexcept : db_(o.db_), s_(o.s_), busy_(o.busy_), owned_(o.owned_), pg_(o.pg_) {
        o.s_ = nullptr;
        o.busy_ = nullptr;
        o.pg_ = nullptr;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();

    template <std::integral T>
    void bind(int i, T v) {
        bind_int(i, static_cast<int64_t>(v));
    }
    void bind(int i, double v);
    void bind(int i, std::string_view v);
    void bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
    void bind(int i, const char* v) { bind(i, std::string_view(v)); }
    void bind(int i, Null);
    void bind(int i, const std::optional<int64_t>& v);

    // Steps to the next row; false when there is none left.
    bool next();
    // Steps through the whole statement (for writes).
    void run();

    int64_t i64(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    bool is_null(int col) const;
    std::optional<int64_t> opt_i64(int col) const;

private:
    void bind_int(int i, int64_t v);
    void pg_bind(int i, std::string v, bool null = false);
    const char* pg_value(int col) const;

    Db* db_;
    sqlite3_stmt* s_;
    bool* busy_;
    bool owned_;
    PgStatement* pg_ = nullptr;
};

class Db {
public:
    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when needed) the database file with write-ahead logging
    // and foreign keys on, or connects to the PostgreSQL database a
    // postgresql:// (or postgres://) address names. Gives an error text on
    // failure, "" on success.
    std::string open(const std::string& path);
    static bool is_postgres_address(std::string_view path);
    bool postgres() const { return pg_ != nullptr; }
    // After a failure: a PostgreSQL connection that was lost (its server
    // restarted, say) is opened again, so that the next request finds it
    // working. Nothing for SQLite.
    void recover();
    void close();

    void exec(const char* sql);

    // A statement with its parameters bound in order (1-based).
    template <class... A>
    Stmt query(const char* sql, const A&... args) {
        Stmt s = make(sql);
        int i = 1;
        (s.bind(i++, args), ...);
        return s;
    }
    template <class... A>
    int64_t run(const char* sql, const A&... args) {
        Stmt s = query(sql, args...);
        s.run();
        return changes();
    }
    // First column of the first row, or `def` when there is no row.
    template <class... A>
    int64_t scalar(const char* sql, int64_t def, const A&... args) {
        Stmt s = query(sql, args...);
        return s.next() && !s.is_null(0) ? s.i64(0) : def;
    }

    // A reading connection refuses every statement that writes (WriteNeeded).
    void set_read_only(bool on) { read_only_ = on; }
    bool read_only() const { return read_only_; }

    int64_t last_id() const;
    int64_t changes() const;
    [[noreturn]] void fail(const char* what) const;
    sqlite3* handle() const { return db_; }
    pg_conn* pg_handle() const { return pg_; }
    // After a statement ran on PostgreSQL: the rows it changed.
    void set_pg_changes(int64_t n) { pg_changes_ = n; }

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    Stmt make(const char* sql);

    Stmt make_pg(const char* sql);

    sqlite3* db_ = nullptr;
    pg_conn* pg_ = nullptr;
    int64_t pg_changes_ = 0;
    bool read_only_ = false;
    // Keyed by the address of the caller's constant text (every call site
    // passes a string literal). A statement still in use by an outer loop is
    // never handed out twice: the inner use gets a one-off copy.
    std::unordered_map<const char*, Cached> cache_;
    std::unordered_map<const char*, std::unique_ptr<PgStatement>> pg_cache_;
};

// BEGIN IMMEDIATE takes the write lock at once, so two requests can never both
// read a balance and then both spend it. Rolls back unless committed.
// A reading transaction (BEGIN) sees one snapshot of the file from its first
// read to its end, whatever commits meanwhile (write-ahead log).
// On PostgreSQL a write transaction takes the game's advisory lock first,
// the same rule across every server process sharing the database; a reading
// one is REPEATABLE READ, READ ONLY: one snapshot, never blocked.
class Transaction {
public:
    enum Kind { Write, Read };
    explicit Transaction(Db& db, Kind kind = Write);
    ~Transaction();
    void commit();

private:
    Db& db_;
    bool open_ = true;
};

}  // namespace tw::server
