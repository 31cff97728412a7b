#pragma once
// A loopback relay to the test server for one link that cuts it right after the server
// answered a COMMIT: the server has committed, the program never hears so. The same relay
// as the unit-of-work suite's; the subscriber, recipe and number-register suites point the
// main connection through it to see what a save does when its outcome is unknown.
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

namespace subtest {

class CommitCutter {
  public:
    CommitCutter() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
            ::listen(listen_, 1) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { relay(); });
    }
    ~CommitCutter() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    CommitCutter(const CommitCutter&) = delete;
    CommitCutter& operator=(const CommitCutter&) = delete;
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    bool cut() const { return cut_; }

    // Points the program's main connection at `database` through this relay.
    bool connectMain(const std::string& database) const {
        data::resetConnections();
        const auto& srv = testsupport::TestServer::get();
        data::setCredentials(data::Family::Main, {server(), database, srv.user, srv.password});
        return data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT();
    }

  private:
    void relay() {
        pollfd p{listen_, POLLIN, 0};
        while (!stop_ && ::poll(&p, 1, 50) == 0) {
        }
        if (stop_) return;
        int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const std::string srv = testsupport::TestServer::get().server;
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
        bool commitSent = false;
        char buf[65536];
        while (!stop_) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) continue;
            if (fds[0].revents) {
                ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0) break;
                commitSent = commitSent || (n > 5 && memmem(buf + 5, n - 5, "COMMIT", 6));
                if (::write(server, buf, n) != n) break;
            }
            if (fds[1].revents) {
                ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0) break;
                if (commitSent) {  // the server's answer to COMMIT: dropped with the link
                    cut_ = true;
                    break;
                }
                if (::write(client, buf, n) != n) break;
            }
        }
        ::close(client);
        ::close(server);
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
};

}  // namespace subtest
