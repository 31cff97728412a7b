#pragma once
// Starts tlv-fakes on a free loopback port for a test and stops it afterwards; reads its
// journal and switches its failures.
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct JournalEntry {
    long seq = 0;
    std::string method, path, query, body;
    Fields headers;
    int status = 0;  // -1: the connection was dropped
    // First header of that name (any letter case), "" when none; how many there are.
    std::string header(const std::string& name) const;
    int headerCount(const std::string& name) const;
    // The body decoded as an URL-encoded form, fields in order.
    Fields form() const;
};

// Decoded value of the first field of that name, "" when none.
std::string fieldOf(const Fields& f, const std::string& name);
Fields decodeForm(const std::string& body);

class FakesRunner {
  public:
    // Extra command-line arguments, e.g. {"--tls"} or {"--set", "ticketing.user=x"}.
    explicit FakesRunner(std::vector<std::string> args = {});
    ~FakesRunner();
    FakesRunner(const FakesRunner&) = delete;
    FakesRunner& operator=(const FakesRunner&) = delete;

    bool ok() const { return port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" ("https://" with --tls).
    std::string baseUrl() const;
    // The certificate to trust (with --tls).
    const std::string& caFile() const { return caFile_; }

    std::vector<JournalEntry> journal() const;
    // Journal entries of one path.
    std::vector<JournalEntry> requestsTo(const std::string& path) const;
    // The same, once at least `atLeast` of them are there (the fake may write an entry just
    // after the client has seen the answer or the dropped connection); waits up to 10 s.
    std::vector<JournalEntry> requestsTo(const std::string& path, size_t atLeast) const;
    // mode "status" (arg: status), "delay" (arg: ms) or "drop"; times < 0: until cleared.
    bool fail(const std::string& path, const std::string& mode, int arg = 0, int times = -1);
    bool reset();
    // GET of a control path, body ("" on failure).
    std::string control(const std::string& path) const;
    void stop();

  private:
    bool post(const std::string& path, const Fields& fields) const;
    pid_t pid_ = -1;
    int port_ = 0;
    bool tls_ = false;
    std::string dir_, caFile_, error_;
};

}  // namespace testsupport
