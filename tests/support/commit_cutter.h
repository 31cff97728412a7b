#pragma once
// A loopback relay to the test server for one link that cuts it right after the server
// answered a COMMIT: the server has committed, the program never hears so. Point the main
// connection at server() (data::setCredentials) and run the unit through it. Links made
// after the cut (the program reconnecting) are passed through untouched.
#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class CommitCutter {
  public:
    CommitCutter();
    ~CommitCutter();
    CommitCutter(const CommitCutter&) = delete;
    CommitCutter& operator=(const CommitCutter&) = delete;
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    // True once a COMMIT's answer was dropped with the link.
    bool cut() const { return cut_; }

  private:
    void relay();
    void pass(int client, int server, bool cutAfterCommit);

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
};

}  // namespace testsupport
