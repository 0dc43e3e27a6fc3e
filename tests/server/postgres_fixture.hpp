#pragma once
// A PostgreSQL server of a test's own: a cluster made by initdb in a
// temporary folder and run on a free loopback port, as the user "nobody"
// when the test runs as root (PostgreSQL refuses to run as root). Stopped
// and removed at the end.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {

class TestPostgres {
  public:
    TestPostgres();
    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    // Why there is no server ("" when it runs): not installed, or it would
    // not start (with the end of its log).
    const std::string& unavailable() const { return unavailable_; }
    bool installed() const { return installed_; }
    // Creates an empty database and gives its postgresql:// address.
    std::string create_database(const std::string& name);

  private:
    std::string start(const std::string& bin_dir);
    std::string address(const std::string& database) const;

    TempDir dir_;
    std::string unavailable_;
    bool installed_ = false;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

// Runs statements straight on a database (setup a test needs without
// minutes of play); throws DbError on failure.
void run_sql(const std::string& address, const char* sql);

}  // namespace tw::server::test
