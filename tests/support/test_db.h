#pragma once
// Test databases on the throw-away server that scripts/test starts. Each suite gets a fresh
// database built from the migrations and dropped afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"

namespace testsupport {

// The test server from TLV_TEST_DB_HOST/PORT/USER/PASSWORD.
struct TestServer {
    std::string server;  // host:port
    std::string user;
    std::string password;
    bool configured = false;
    static const TestServer& get();
};

class TestDatabase {
public:
    // migrate=false gives an empty database (for migration runner tests).
    explicit TestDatabase(bool migrate = true);
    ~TestDatabase();
    const std::string& name() const { return name_; }
    // A connection of its own to the database (root rights on the test server).
    data::Connection& conn() { return conn_; }
    // Opens another connection to the same database.
    bool open(data::Connection& c) const;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    std::string name_;
    data::Connection conn_;
    bool ok_ = false;
    std::string error_;
};

// Points the program's main connection (data::setCredentials, data::SQL) at a test database
// and connects it. Returns false when the connection failed.
bool useAsMainConnection(const TestDatabase& db);
// A fresh session (start-up values, no open connections) whose main connection is the test
// database: what most database suites start each test with.
bool freshSessionOn(const TestDatabase& db);

// A suite fixture: one migrated database per suite, reachable as db().
class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static TestDatabase& db() { return *db_; }

private:
    static std::unique_ptr<TestDatabase> db_;
};

// A temporary work folder ($TLV_HOME) for the current test, removed afterwards.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A loopback port the test holds for its whole life, so no other test can take it:
// listening (the kernel accepts connections that nobody ever answers: a silent server) or
// not (connections are refused: nobody there). Never "a free port, closed again".
class HeldPort {
public:
    explicit HeldPort(bool listening);
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    int port() const { return port_; }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Misuse of the data layer (an unknown column, a wrong '?' count) fails the running test,
// unless a MisuseCapture is alive: then it is recorded for the test to check.
void installMisuseHandler();
class MisuseCapture {
public:
    MisuseCapture();
    ~MisuseCapture();
    std::vector<std::string> reports;
};

// Text of a PDF file as pdftotext prints it (-layout, or raw with -bbox for positions).
std::string pdfToText(const std::filesystem::path& pdf, bool layout = true);
std::string pdfToBbox(const std::filesystem::path& pdf);
// Reads a whole file as bytes.
std::string readFile(const std::filesystem::path& p);

}  // namespace testsupport
