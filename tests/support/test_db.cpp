/*
 * Supplies test fixtures around a database server named by environment variables. Each
 * TestDatabase is a scratch database created on construction and dropped on destruction. gtest
 * suites share one such database and reset the session, tables and clock per test. Also provides a
 * temporary work directory, a held loopback port, helpers that run pdftotext or read files, and a
 * hook that turns data-layer misuse into test failures or into a capture.
 */
#include "tests/support/test_db.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/workdir.h"
#include "common/session.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "ui/recording_notifier.h"

namespace testsupport {

const TestServer& TestServer::get() {
    static TestServer s = [] {
        TestServer t;
        const char* port = std::getenv("TLV_TEST_DB_PORT");
        const char* host = std::getenv("TLV_TEST_DB_HOST");
        const char* user = std::getenv("TLV_TEST_DB_USER");
        const char* pw = std::getenv("TLV_TEST_DB_PASSWORD");
        t.configured = port && *port;
        t.server = std::string(host && *host ? host : "127.0.0.1") + ":" + (port ? port : "3306");
        t.user = user && *user ? user : "root";
        t.password = pw ? pw : "";
        return t;
    }();
    return s;
}

TestDatabase::TestDatabase(bool migrate) {
    // The process id plus a counter shared by all instances keeps names apart across parallel test
    // processes and within one, e.g. tlvt_4242_1 then tlvt_4242_2.
    static std::atomic<int> counter{0};
    const auto& srv = TestServer::get();
    if (!srv.configured) {
        error_ = "No test server: run the tests through scripts/test (TLV_TEST_DB_PORT unset)";
        return;
    }
    name_ = "tlvt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    data::Connection admin;
    if (!admin.open(srv.server, srv.user, srv.password)) {
        error_ = "Cannot reach the test server: " + admin.errorText();
        return;
    }
    // A leftover database with the same name, from an earlier process with the same id, is dropped
    // before creating a new one.
    admin.exec("DROP DATABASE IF EXISTS " + name_);
    if (!admin.exec("CREATE DATABASE " + name_ +
                    " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci")) {
        error_ = admin.errorText();
        return;
    }
    if (!open(conn_)) {
        error_ = conn_.errorText();
        return;
    }
    if (migrate) {
        auto r = data::migrate(conn_);
        if (!r.ok) {
            error_ = r.failedFile + ": " + r.error;
            return;
        }
    }
    // ok_ is set only when every step passed; each earlier return leaves error_ holding the
    // reason.
    ok_ = true;
}

TestDatabase::~TestDatabase() {
    conn_.close();
    // name_ is set before the server is reached, so a database is dropped even when the
    // constructor failed after naming it.
    if (name_.empty()) return;
    const auto& srv = TestServer::get();
    data::Connection admin;
    if (admin.open(srv.server, srv.user, srv.password)) admin.exec("DROP DATABASE IF EXISTS " + name_);
}

bool TestDatabase::open(data::Connection& c) const {
    const auto& srv = TestServer::get();
    return c.open(srv.server, srv.user, srv.password, name_, "teszt");
}

bool useAsMainConnection(const TestDatabase& db) {
    const auto& srv = TestServer::get();
    data::setCredentials(data::Family::Main, {srv.server, db.name(), srv.user, srv.password});
    return data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT();
}

std::string loadDemoData(TestDatabase& db, const std::function<bool(const std::string&)>& wanted) {
    for (const data::SqlFile& f : data::builtinDemoData()) {
        if (wanted && !wanted(f.name)) continue;
        std::string error;
        if (!data::runSqlFile(db.conn(), f, &error)) return f.name + ": " + error;
    }
    return "";
}

bool freshSessionOn(const TestDatabase& db) {
    tlv::resetSession();
    data::resetConnections();
    return useAsMainConnection(db);
}

// One database per test suite, created in SetUpTestSuite and dropped in TearDownTestSuite; the
// suite's tests share its contents.
std::unique_ptr<TestDatabase> DbTest::db_;

void DbTest::SetUpTestSuite() { db_ = std::make_unique<TestDatabase>(); }
void DbTest::TearDownTestSuite() { db_.reset(); }
void DbTest::SetUp() { ASSERT_TRUE(db_ && db_->ok()) << (db_ ? db_->error() : "no database"); }

void SessionTest::SetUp() {
    DbTest::SetUp();
    ASSERT_TRUE(freshSessionOn(db()));
    // The database outlives single tests, so rows of the listed tables are deleted before each
    // one.
    for (const auto& t : tables_)
        ASSERT_TRUE(db().conn().exec("DELETE FROM " + data::quoteName(t)))
            << t << ": " << db().conn().errorText();
    // The clock is pinned to now_ when it is set, otherwise to the moment of SetUp, so every
    // reading during the test returns the same time until TearDown resets it.
    const tlv::TimePoint pinned = now_.value_or(std::chrono::system_clock::now());
    tlv::Clock::setNow([pinned] { return pinned; });
}

void SessionTest::TearDown() {
    tlv::Clock::reset();
    data::resetConnections();
    tlv::resetSession();
}

TempWorkDir::TempWorkDir() {
    char tmpl[] = "/tmp/tlvhome-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    tlv::setWorkDir(path_);
}

TempWorkDir::~TempWorkDir() {
    tlv::setWorkDir({});
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// popen runs cmd through the shell; output is read until EOF, and "" is returned when the pipe
// cannot be started.
static std::string runCapture(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

// stderr is discarded, so a missing tool or a bad file yields "" rather than an error message.
std::string pdfToText(const std::filesystem::path& pdf, bool layout) {
    return runCapture(std::string("pdftotext ") + (layout ? "-layout " : "") + "'" + pdf.string() +
                      "' - 2>/dev/null");
}

std::string pdfToBbox(const std::filesystem::path& pdf) {
    return runCapture("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

HeldPort::HeldPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 makes the kernel choose; the socket holds that port until destruction, and without
    // listen a connect to it is refused.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
    if (listening) ::listen(fd_, 8);
}

HeldPort::~HeldPort() { ::close(fd_); }

namespace {
MisuseCapture*& activeCapture() {
    static MisuseCapture* c = nullptr;
    return c;
}
}  // namespace

void installMisuseHandler() {
    // The rule of the data layer: roll back first, then tell the clerk.
    ui::RecordingNotifier::setDialogGuard([](const std::string& text) {
        if (data::inTransaction(data::Family::Main))
            ADD_FAILURE() << "Párbeszédablak nyitott tranzakció közben: " << text;
    });
    data::setMisuseHandler([](const std::string& what) {
        // While a MisuseCapture exists, the message is collected in its reports instead of failing
        // the test.
        if (activeCapture()) {
            activeCapture()->reports.push_back(what);
            return;
        }
        ADD_FAILURE() << "Az adatréteg hibás használata: " << what;
    });
}

// The pointer holds the most recently constructed capture and is cleared when any capture is
// destroyed.
MisuseCapture::MisuseCapture() { activeCapture() = this; }
MisuseCapture::~MisuseCapture() { activeCapture() = nullptr; }

}  // namespace testsupport
