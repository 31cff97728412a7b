#pragma once
// A loopback relay to the test server, which can misbehave on its first link the way a
// network or a cluster node does: cut the link right after the server answered a COMMIT,
// refuse a COMMIT the way a cluster's certification does, or stop passing anything at all.
// Links made after the first one (the program reconnecting) pass untouched, unless the
// relay froze: then they are accepted by the kernel and never greeted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "data/sql.h"
#include "tests/support/test_db.h"

namespace testsupport {

class LinkRelay {
  public:
    enum class Mode {
        Pass,              // passes everything until freeze()
        CutAfterCommit,    // the server has committed, the program never hears so
        RefuseCommit,      // the first COMMIT is rolled back and answered with an error
        HangAtFirstQuery,  // greets and logs in, then never answers (the session settings)
    };
    explicit LinkRelay(Mode mode = Mode::Pass, unsigned refusal = 1213)
        : mode_(mode), refusal_(refusal) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
            ::listen(listen_, 8) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { relay(); });
    }
    ~LinkRelay() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    bool cut() const { return cut_; }
    // Points the program's main connection through the relay at `database`.
    bool connectMain(const std::string& database) const {
        data::resetConnections();
        const auto& srv = TestServer::get();
        data::setCredentials(data::Family::Main, {server(), database, srv.user, srv.password});
        return data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT();
    }
    int refused() const { return refused_; }
    // From now on nothing passes either way; the link stays open (a hung server). Later
    // connects are accepted by the kernel and never greeted.
    void freeze() { frozen_ = true; }

  private:
    static bool isQuery(const char* buf, ssize_t n, const char* text) {
        const size_t len = std::strlen(text);
        return n == static_cast<ssize_t>(5 + len) && buf[4] == 0x03 &&
               std::memcmp(buf + 5, text, len) == 0;
    }
    static std::string packet(unsigned char seq, const std::string& payload) {
        std::string p(4, '\0');
        p[0] = static_cast<char>(payload.size() & 0xFF);
        p[1] = static_cast<char>((payload.size() >> 8) & 0xFF);
        p[2] = static_cast<char>((payload.size() >> 16) & 0xFF);
        p[3] = static_cast<char>(seq);
        return p + payload;
    }
    std::string refusalPacket() const {
        std::string e = "\xFF";
        e += static_cast<char>(refusal_ & 0xFF);
        e += static_cast<char>((refusal_ >> 8) & 0xFF);
        e += refusal_ == 1213 ? "#40001Deadlock found when trying to get lock; try restarting "
                                "transaction"
                              : "#HY000Got error 180 during COMMIT";
        return packet(1, e);
    }

    void relay() {
        for (bool first = true; !stop_ && !frozen_; first = false) {
            pollfd p{listen_, POLLIN, 0};
            while (!stop_ && ::poll(&p, 1, 50) == 0) {
            }
            if (stop_) return;
            link(first ? mode_ : Mode::Pass);
        }
    }

    void link(Mode mode) {
        int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const std::string srv = TestServer::get().server;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(srv.substr(srv.find(':') + 1))));
        ::inet_pton(AF_INET, srv.substr(0, srv.find(':')).c_str(), &a.sin_addr);
        int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        bool commitSent = false, swallowAnswer = false;
        char buf[65536];
        while (!stop_) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (frozen_ || ::poll(fds, 2, 50) <= 0) {
                if (frozen_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (fds[0].revents) {
                ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0) break;
                if (mode == Mode::HangAtFirstQuery && n > 4 && buf[3] == 0 && buf[4] == 0x03) {
                    frozen_ = true;
                    continue;
                }
                if (mode == Mode::RefuseCommit && refused_ == 0 && isQuery(buf, n, "COMMIT")) {
                    // What a cluster node does when certification fails: the transaction
                    // is rolled back and the COMMIT answered with an error.
                    ++refused_;
                    swallowAnswer = true;
                    const std::string rb = packet(0, "\x03ROLLBACK");
                    if (::write(server, rb.data(), rb.size()) != static_cast<ssize_t>(rb.size()))
                        break;
                    continue;
                }
                commitSent = commitSent || (n > 5 && memmem(buf + 5, n - 5, "COMMIT", 6));
                if (::write(server, buf, n) != n) break;
            }
            if (fds[1].revents) {
                ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0) break;
                if (swallowAnswer) {  // the ROLLBACK's answer: the program hears the refusal
                    swallowAnswer = false;
                    const std::string e = refusalPacket();
                    if (::write(client, e.data(), e.size()) != static_cast<ssize_t>(e.size()))
                        break;
                    continue;
                }
                if (mode == Mode::CutAfterCommit && commitSent) {
                    cut_ = true;  // the server's answer to COMMIT: dropped with the link
                    break;
                }
                if (::write(client, buf, n) != n) break;
            }
        }
        ::close(client);
        ::close(server);
    }

    Mode mode_;
    unsigned refusal_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> frozen_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> refused_{0};
};

// The relay most tests want: the first link is cut right after the server answered its COMMIT.
struct CommitCutter : LinkRelay {
    CommitCutter() : LinkRelay(Mode::CutAfterCommit) {}
};

}  // namespace testsupport
