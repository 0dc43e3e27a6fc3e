#pragma once
// A thin layer over one SQLite connection: prepared statements kept in a cache
// and bound by position, and the write transaction every command runs in.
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

namespace tw::server {

// Raised only for failures of the storage itself (disk full, corrupt file);
// the request layer turns it into a 500 and the transaction is rolled back.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a statement that writes is made on a connection that serves
// reads only: the request is run again as a write.
struct WriteNeeded {};

struct Null {};

class Db;

// One use of a cached statement; resets it when it goes out of scope.
class Stmt {
public:
    // `owned`: a one-off statement (its cached twin was busy), finalized here.
    Stmt(Db& db, sqlite3_stmt* s, bool* busy_flag, bool owned) : db_(&db), s_(s), busy_(busy_flag), owned_(owned) {}
    Stmt(Stmt&& o) noexcept : db_(o.db_), s_(o.s_), busy_(o.busy_), owned_(o.owned_) {
        o.s_ = nullptr;
        o.busy_ = nullptr;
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

    Db* db_;
    sqlite3_stmt* s_;
    bool* busy_;
    bool owned_;
};

class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when needed) the database file with write-ahead logging
    // and foreign keys on. Gives an error text on failure, "" on success.
    std::string open(const std::string& path);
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

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    Stmt make(const char* sql);

    sqlite3* db_ = nullptr;
    bool read_only_ = false;
    // Keyed by the address of the caller's constant text (every call site
    // passes a string literal). A statement still in use by an outer loop is
    // never handed out twice: the inner use gets a one-off copy.
    std::unordered_map<const char*, Cached> cache_;
};

// BEGIN IMMEDIATE takes the write lock at once, so two requests can never both
// read a balance and then both spend it. Rolls back unless committed.
// A reading transaction (BEGIN) sees one snapshot of the file from its first
// read to its end, whatever commits meanwhile (write-ahead log).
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
