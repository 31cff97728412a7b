/*
 * Runs the tlv-fakes binary as a child process in a fresh temporary directory, learns its port
 * from a file the child writes, and talks to it over HTTP through a short-timeout client. That
 * client trusts the child's certificate when --tls was given. The constructor forks, execs and
 * polls for the port; stop() and the destructor end the child, and the destructor also deletes the
 * directory. journal() parses the child's JSON request log into JournalEntry values, requestsTo
 * filters them by path, and fail() and reset() post to its control paths.
 */
#include "tests/support/fakes_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/http_client.h"

#ifndef TLV_FAKES_BIN
#define TLV_FAKES_BIN "tlv-fakes"
#endif

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Each byte is cast to unsigned char before tolower, which is undefined for negative char values
// other than EOF.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A control client that never waits long and never goes through a proxy.
struct ControlClient : tlv::HttpClient {
    explicit ControlClient(const std::string& ca) {
        setConnectTimeoutMs(5000);
        setTimeoutMs(10000);
        // Without --tls, caFile_ is empty and no CA file is set.
        if (!ca.empty()) setCaFile(ca);
    }
};

}  // namespace

std::string JournalEntry::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (lower(k) == lower(name)) return v;
    return "";
}

int JournalEntry::headerCount(const std::string& name) const {
    int n = 0;
    for (const auto& h : headers)
        if (lower(h.first) == lower(name)) ++n;
    return n;
}

Fields decodeForm(const std::string& body) {
    return tlv::HttpClient::formDecode(body);
}

Fields JournalEntry::form() const {
    return decodeForm(body);
}

std::string fieldOf(const Fields& f, const std::string& name) {
    for (const auto& [k, v] : f)
        if (k == name) return v;
    return "";
}

FakesRunner::FakesRunner(std::vector<std::string> args) {
    char tmpl[] = "/tmp/tlv-fakes-XXXXXX";
    if (!mkdtemp(tmpl)) {
        error_ = "mkdtemp failed";
        return;
    }
    dir_ = tmpl;
    std::string portFile = dir_ + "/port";
    // Port 0 asks the child for any free port, which it writes to portFile.
    std::vector<std::string> argv = {TLV_FAKES_BIN, "--port", "0", "--port-file", portFile};
    for (const auto& a : args) {
        // --tls is replaced by the child's own options, so its certificate is written to caFile_,
        // which the control client then trusts.
        if (a == "--tls") {
            tls_ = true;
            caFile_ = dir_ + "/ca.pem";
            argv.insert(argv.end(), {"--tls", "--cert-out", caFile_});
            continue;
        }
        argv.push_back(a);
    }
    // Everything the child needs is made before fork(): between fork and exec it may only
    // make async-signal-safe calls (the test process has threads).
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The port goes to the file; keep the test's output clean.
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        // execv does not search PATH, so a bare binary name resolves against the working
        // directory; on failure the child exits with 127, which the loop below reports as an early
        // exit.
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        error_ = "fork failed";
        return;
    }
    // Wait for the port file (start-up takes milliseconds; the bound is for a broken build).
    for (int i = 0; i < 500; ++i) {
        std::ifstream f(portFile);
        int p = 0;
        if (f >> p && p > 0) {
            port_ = p;
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = std::string("tlv-fakes exited early (") + TLV_FAKES_BIN + ")";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "tlv-fakes did not report its port";
    // stop() also reaps the child, so no zombie is left.
    stop();
}

FakesRunner::~FakesRunner() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

// Sends SIGTERM first, then checks up to 250 times 20 ms apart (about 5 s) before SIGKILL and a
// blocking wait. Setting pid_ to -1 makes later calls, such as the destructor's, return at once.
void FakesRunner::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string FakesRunner::baseUrl() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string FakesRunner::control(const std::string& path) const {
    ControlClient c(caFile_);
    auto r = c.get(baseUrl() + path);
    return r.ok && r.status == 200 ? r.body : "";
}

bool FakesRunner::post(const std::string& path, const Fields& fields) const {
    ControlClient c(caFile_);
    auto r = c.postForm(baseUrl() + path, fields);
    return r.ok && r.status == 200;
}

std::vector<JournalEntry> FakesRunner::journal() const {
    std::vector<JournalEntry> out;
    // A failed control request gives "", which parses as no array, so the result is an empty
    // vector.
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(control("/_journal")));
    for (const auto& v : doc.array()) {
        QJsonObject o = v.toObject();
        JournalEntry e;
        e.seq = o["seq"].toInteger();
        e.method = o["method"].toString().toStdString();
        e.path = o["path"].toString().toStdString();
        e.query = o["query"].toString().toStdString();
        e.body = o["body"].toString().toStdString();
        e.status = o["status"].toInt();
        // Each header arrives as a two-element [name, value] array; order and repeated names are
        // kept, which headerCount relies on.
        for (const auto& h : o["headers"].toArray()) {
            QJsonArray p = h.toArray();
            e.headers.emplace_back(p[0].toString().toStdString(), p[1].toString().toStdString());
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<JournalEntry> FakesRunner::requestsTo(const std::string& path) const {
    std::vector<JournalEntry> out;
    for (auto& e : journal())
        if (e.path == path) out.push_back(std::move(e));
    return out;
}

std::vector<JournalEntry> FakesRunner::requestsTo(const std::string& path, size_t atLeast) const {
    auto out = requestsTo(path);
    // Re-reads the whole journal every 20 ms, up to 500 times (about 10 s), and returns what it
    // has even when fewer than atLeast entries matched.
    for (int i = 0; i < 500 && out.size() < atLeast; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        out = requestsTo(path);
    }
    return out;
}

bool FakesRunner::fail(const std::string& path, const std::string& mode, int arg, int times) {
    Fields f = {{"path", path}, {"mode", mode}, {"times", std::to_string(times)}};
    // Only the status and delay modes carry arg; for drop it is not sent.
    if (mode == "status") f.emplace_back("status", std::to_string(arg));
    if (mode == "delay") f.emplace_back("delay_ms", std::to_string(arg));
    return post("/_control/fail", f);
}

bool FakesRunner::reset() {
    return post("/_control/reset", {});
}

}  // namespace testsupport
