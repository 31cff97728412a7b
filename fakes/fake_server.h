#pragma once
// The core of tlv-fakes: an HTTP(S) server on loopback that journals every request and
// fails on demand. Roles add their routes through route(); tests read the journal
// (GET /_journal) and switch failures per path (POST /_control/fail).
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A failure switched on for one path: an error status, an answer held back for a while,
// the connection dropped without an answer, or an answer of `bytes` bytes (streamed, with
// or without its length announced; the fake stops when the client goes away; or as header
// lines). `times` < 0: until cleared.
struct Failure {
    enum class Mode { Status, Delay, Drop, Large } mode = Mode::Status;
    int status = 500;
    int delayMs = 0;
    long long bytes = 0;
    bool chunked = true;
    bool inHeaders = false;  // "large": the bytes as header lines, a short body
    int times = -1;
};

class FakeServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // tls: serve HTTPS with a freshly made self-signed certificate for 127.0.0.1/localhost.
    explicit FakeServer(bool tls);
    bool valid() const;

    // A role's route (method "GET" or "POST", path pattern as httplib takes it).
    void route(const std::string& method, const std::string& pattern, Handler h);
    // Settings of the roles ("ticketing.user" ...), from --set key=value.
    std::string setting(const std::string& key, const std::string& fallback) const;
    void set(const std::string& key, const std::string& value) { settings_[key] = value; }
    // Called by POST /_control/reset so roles forget their state.
    void onReset(std::function<void()> fn) { resetters_.push_back(std::move(fn)); }

    void fail(const std::string& path, const Failure& f);
    void clearFailures();
    void clearJournal();
    std::string journalJson() const;
    void setJournalFile(const std::string& path) { journalFile_ = path; }

    // Certificate (PEM) that clients trust as their CA file; "" without TLS.
    const std::string& certificatePem() const { return certPem_; }

    // Binds 127.0.0.1:port (0: a free port); returns the port or -1.
    int bind(int port);
    void serve();  // blocks until stop()
    void stop();

  private:
    struct Entry {
        long seq;
        std::string method, path, query, body;
        Fields headers;
        int status;
    };
    size_t record(const httplib::Request& req);
    void setStatus(size_t index, int status);
    bool takeFailure(const std::string& path, Failure& out);
    void installControl();
    void installFallback();

    std::unique_ptr<httplib::Server> svr_;
    std::string certPem_;
    std::map<std::string, std::string> settings_;
    std::vector<std::function<void()>> resetters_;
    mutable std::mutex mu_;
    std::vector<Entry> journal_;
    long seq_ = 0;
    std::map<std::string, Failure> failures_;
    std::string journalFile_;
    std::atomic<bool> stopping_{false};
};

// Helpers for roles.
std::string jsonString(const std::string& s);
std::string field(const Fields& f, const std::string& name);
// The value of one cookie in the request's Cookie headers, "" when absent.
std::string cookie(const httplib::Request& req, const std::string& name);
std::string randomToken();

}  // namespace fakes
