#pragma once
// The three-node Galera cluster that scripts/test starts (scripts/local-cluster) and
// workstations on it: each client is a process of its own (the program has one main
// connection per process), connected to one node, writing its results as lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/connection.h"
#include "ui/recording_notifier.h"

namespace clustertest {

// TLV_TEST_CLUSTER_NODES ("host:port,host:port,host:port"), _PASSWORD (root), _DIR.
struct Cluster {
    std::vector<std::string> nodes;
    std::string password;
    std::string dir;
    bool configured() const { return nodes.size() == 3; }
    static const Cluster& get();
};

// What one client process wrote, line by line, and how it ended.
struct ClientReport {
    std::vector<std::string> lines;
    int exitCode = -1;
};

class ClusterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The suite's database, migrated, seen by every node.
    static const std::string& dbName() { return dbName_; }
    // A root link of the test's own to a node (0-based), reading what every node committed.
    bool open(data::Connection& c, int node) const;
    // Runs job(client, out) in one process per entry of `nodeOf` (the node of each client,
    // 0-based), each logged in as "klienN" on the main connection of its own. `meanwhile`
    // runs in this process while they work. Bounded: a client still running after
    // `timeoutSec` is killed and reported with exit code -1.
    std::vector<ClientReport> runClients(const std::vector<int>& nodeOf,
                                         const std::function<void(int, std::ostream&)>& job,
                                         const std::function<void()>& meanwhile = {},
                                         int timeoutSec = 600);
    // Stops a node at once (SIGKILL), as a crash or a pulled cable would; the test's end
    // starts it again (healCluster), whatever happened in between.
    void killNode(int node);
    // Starts the nodes that are not running (scripts/local-cluster start) and waits for all
    // three to be synced.
    static bool healCluster();

    ui::RecordingNotifier notes;

  private:
    bool killed_ = false;
    static std::string dbName_;
    static bool ready_;
    static std::string setupError_;
};

}  // namespace clustertest
