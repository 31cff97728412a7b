#pragma once
// Test databases on the throw-away server that scripts/test starts. Each suite gets a fresh
// database built from the migrations and dropped afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "data/connection.h"
#include "data/record_delete.h"
#include "ui/recording_notifier.h"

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
// Runs the built-in demo files `wanted` accepts (every one when it is empty), in their
// order, on the test database: "" or the failing file's name and the server's message.
std::string loadDemoData(TestDatabase& db,
                         const std::function<bool(const std::string& file)>& wanted = {});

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

// A stand-in for a grid on screen, for the delete helpers: rows of cells (1-based from
// outside), the selected row, what was selected last.
struct StandInGrid : data::GridRows {
    std::vector<std::vector<std::string>> rows;
    int current = 0;   // 0: nothing selected
    int selected = 0;  // the row selectRow chose last
    int rowCount() const override { return static_cast<int>(rows.size()); }
    int currentRow() const override { return current; }
    std::string cell(int r, int c) const override { return rows[r - 1][c - 1]; }
    void removeRow(int r) override { rows.erase(rows.begin() + (r - 1)); }
    void selectRow(int r, int) override { selected = r; }
    void focus() override {}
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

// The common start of a database suite's test: a temporary work folder, a recording
// notifier, a fresh session whose main connection is the suite's database, the given tables
// emptied and "now" pinned (to the given moment, else to the real time at the start, so the
// date stays one across a slow test). Everything is put back after the test.
class SessionTest : public DbTest {
protected:
    explicit SessionTest(std::vector<std::string> tablesToClear = {},
                         std::optional<tlv::TimePoint> now = std::nullopt)
        : tables_(std::move(tablesToClear)), now_(now) {}
    void SetUp() override;
    void TearDown() override;

    TempWorkDir home;
    ui::RecordingNotifier notes;

private:
    std::vector<std::string> tables_;
    std::optional<tlv::TimePoint> now_;
};

// Text of a PDF file as pdftotext prints it (-layout, or raw with -bbox for positions).
std::string pdfToText(const std::filesystem::path& pdf, bool layout = true);
std::string pdfToBbox(const std::filesystem::path& pdf);
// Reads a whole file as bytes.
std::string readFile(const std::filesystem::path& p);

}  // namespace testsupport
