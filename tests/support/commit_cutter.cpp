/*
 * Relays one loopback link at a time, on a background thread, from a listening socket to the test
 * server, copying bytes both ways. On the first link it drops the server's reply that follows a
 * COMMIT and sets cut_. The constructor binds the socket and starts the thread; relay() accepts
 * and connects, and pass() moves the data. stop_ is shared with the thread and checked at every 50
 * ms poll timeout, so the destructor's join returns within about that time.
 */
#include "tests/support/commit_cutter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/test_db.h"

namespace testsupport {

CommitCutter::CommitCutter() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; if any
    // step fails, port_ stays 0.
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
        ::listen(listen_, 1) == 0)
        port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { relay(); });
}

CommitCutter::~CommitCutter() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
}

namespace {

int connectToTestServer() {
    const std::string srv = TestServer::get().server;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(srv.substr(srv.find(':') + 1))));
    ::inet_pton(AF_INET, srv.substr(0, srv.find(':')).c_str(), &a.sin_addr);
    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(server);
        return -1;
    }
    return server;
}

}  // namespace

void CommitCutter::relay() {
    // One link at a time: the first is cut after its COMMIT, the ones after it (the program
    // reconnecting) pass through untouched.
    bool first = true;
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        int server = connectToTestServer();
        if (server < 0) {
            ::close(client);
            continue;
        }
        // first turns false after the first accepted link whether or not a COMMIT was seen, so
        // only that link can ever be cut.
        pass(client, server, first);
        first = false;
        ::close(client);
        ::close(server);
    }
}

void CommitCutter::pass(int client, int server, bool cutAfterCommit) {
    bool commitSent = false;
    char buf[65536];
    while (!stop_) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 50) <= 0) continue;
        if (fds[0].revents) {
            ssize_t n = ::read(client, buf, sizeof buf);
            if (n <= 0) break;
            // The search skips the first five bytes of the read (the packet header and command
            // byte) and looks only within that one read; once set, commitSent stays true.
            commitSent =
                commitSent || (cutAfterCommit && n > 5 && memmem(buf + 5, n - 5, "COMMIT", 6));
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
}

}  // namespace testsupport
