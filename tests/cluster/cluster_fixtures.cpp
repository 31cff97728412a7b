/*
 * Sets up the three-node Galera test cluster: the node list, root password and cluster directory
 * are read from the environment once per process. SetUpTestSuite creates a database with a unique
 * name on the first node, migrates it and waits until every node reports the latest migration.
 * SetUp skips when no cluster is configured and fails on any setup error; TearDownTestSuite drops
 * the database. runClients forks one process per client, each on its own main connection to a
 * chosen node, and collects their output files, while killNode SIGKILLs a node's server and marks
 * it so that TearDown restarts the cluster.
 */
#include "tests/cluster/cluster_fixtures.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "common/clock.h"
#include "common/session.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "tests/support/test_db.h"

namespace clustertest {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable reads as empty.
    return v ? v : "";
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    // Empty parts are dropped, so "a,,b," gives two nodes.
    for (std::string part; std::getline(in, part, sep);)
        if (!part.empty()) out.push_back(part);
    return out;
}

std::string sourceDir() {
    std::string s = env("TLV_SOURCE_DIR");
    // Without TLV_SOURCE_DIR the scripts are looked for under the current directory.
    return s.empty() ? "." : s;
}

// Every node applied the whole schema (a node applies what another committed a moment later).
bool schemaEverywhere(const std::string& db) {
    const std::string latest = std::to_string(data::latestMigration());
    // Up to 300 tries 100 ms apart, about 30 seconds, before giving up.
    for (int tries = 0; tries < 300; ++tries) {
        bool all = true;
        for (const auto& node : Cluster::get().nodes) {
            data::Connection c;
            // A node that cannot be opened, or a query with no value, counts as not caught up.
            auto v = c.open(node, "root", Cluster::get().password, db, "teszt")
                         ? c.scalar("SELECT MAX(version) FROM schema_migrations")
                         : std::nullopt;
            all = all && v && *v == latest;
        }
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

const Cluster& Cluster::get() {
    // Read once on first use; later changes to the environment are not seen.
    static const Cluster c = [] {
        Cluster k;
        k.nodes = split(env("TLV_TEST_CLUSTER_NODES"), ',');
        k.password = env("TLV_TEST_CLUSTER_PASSWORD");
        k.dir = env("TLV_TEST_CLUSTER_DIR");
        return k;
    }();
    return c;
}

std::string ClusterTest::dbName_;
bool ClusterTest::ready_ = false;
std::string ClusterTest::setupError_;

bool ClusterTest::healCluster() {
    const Cluster& k = Cluster::get();
    // Both paths are single-quoted for the shell; the call succeeds only when the script exits
    // with 0.
    const std::string cmd = "TLV_CLUSTER_DIR='" + k.dir + "' '" + sourceDir() +
                            "/scripts/local-cluster' start >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

void ClusterTest::SetUpTestSuite() {
    const Cluster& k = Cluster::get();
    if (!k.configured()) return;
    std::mt19937 rnd(std::random_device{}());
    // The pid plus a random number below 100000 keeps parallel runs from sharing a database name.
    dbName_ = "tlv_cluster_" + std::to_string(getpid()) + "_" + std::to_string(rnd() % 100000);
    data::Connection c;
    // Opens with no database selected, since the suite's database does not exist yet.
    if (!c.open(k.nodes[0], "root", k.password, "", "teszt") ||
        !c.exec("CREATE DATABASE " + dbName_ +
                " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci") ||
        !c.selectDatabase(dbName_)) {
        setupError_ = "a fürt adatbázisa nem jött létre: " + c.errorText();
        return;
    }
    auto m = data::migrate(c);
    if (!m.ok) {
        setupError_ = "migráció a fürtön: " + m.failedFile + ": " + m.error;
        return;
    }
    if (!schemaEverywhere(dbName_)) {
        setupError_ = "a séma nem ért el minden csomópontra";
        return;
    }
    ready_ = true;
}

void ClusterTest::TearDownTestSuite() {
    // There is nothing to drop when setup never chose a name, as happens with no cluster
    // configured.
    if (dbName_.empty()) return;
    data::Connection c;
    if (c.open(Cluster::get().nodes[0], "root", Cluster::get().password, "", "teszt"))
        c.exec("DROP DATABASE IF EXISTS " + dbName_);
}

void ClusterTest::SetUp() {
    if (!Cluster::get().configured())
        GTEST_SKIP() << "Nincs tesztfürt: a Galera könyvtár (galera-4) hiányzik, vagy a tesztet "
                        "nem a scripts/test indította (TLV_TEST_CLUSTER_NODES).";
    // A failed suite setup fails every test with its reason.
    ASSERT_TRUE(ready_) << setupError_;
    tlv::resetSession();
    data::resetConnections();
}

void ClusterTest::TearDown() {
    // Only a test that killed a node restarts the cluster.
    if (killed_) {
        EXPECT_TRUE(healCluster()) << "a leállított csomópont nem tért vissza";
    }
    data::resetConnections();
    tlv::resetSession();
    // The clock is reset too, so a test's clock settings do not carry into the next test.
    tlv::Clock::reset();
}

bool ClusterTest::open(data::Connection& c, int node) const {
    if (!c.open(Cluster::get().nodes.at(node), "root", Cluster::get().password, dbName_, "teszt"))
        return false;
    // Reads wait until this node applied everything committed anywhere before them.
    return c.exec("SET SESSION wsrep_sync_wait = 1");
}

std::vector<ClientReport> ClusterTest::runClients(
    const std::vector<int>& nodeOf, const std::function<void(int, std::ostream&)>& job,
    const std::function<void()>& meanwhile, int timeoutSec) {
    // A child must not share a link of ours: it would talk on the same socket.
    data::resetConnections();
    // Each child writes its own file in a temporary directory; the parent reads them after all
    // children have ended.
    testsupport::TempWorkDir tmp;
    std::vector<pid_t> pids;
    std::vector<std::string> files;
    for (size_t i = 0; i < nodeOf.size(); ++i) {
        files.push_back((tmp.path() / ("client" + std::to_string(i) + ".txt")).string());
        pid_t pid = fork();
        if (pid == 0) {
            std::ofstream out(files.back());
            // The child gets a fresh session named kliens1, kliens2 and so on by index, with its
            // main connection aimed at its own node.
            tlv::resetSession();
            tlv::S().AUSER.usernev = "kliens" + std::to_string(i + 1);
            data::setCredentials(data::Family::Main, {Cluster::get().nodes.at(nodeOf[i]),
                                                      dbName_, "root", Cluster::get().password});
            if (!data::SQL_CONNECT() || !data::SQL_DATABASE_CONNECT()) {
                out << "NOCONNECT\n";
                out.flush();
                // Exit code 2 marks a child that could not connect; _exit skips destructors here
                // too.
                _exit(2);
            }
            job(static_cast<int>(i), out);
            out.flush();
            // No destructors: they would close links and files the parent shares.
            _exit(0);
        }
        pids.push_back(pid);
    }
    // The meanwhile callback runs while the children work.
    if (meanwhile) meanwhile();
    std::vector<ClientReport> reports(nodeOf.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    size_t left = pids.size();
    while (left > 0) {
        for (size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] == 0) continue;
            int status = 0;
            // WNOHANG polls without blocking; a reaped child's slot becomes 0 so it is not waited
            // on again, and a child ended by a signal reports -1.
            if (waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                reports[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pids[i] = 0;
                --left;
            }
        }
        if (left == 0) break;
        // Past the deadline the remaining children are killed and reaped, and their reports keep
        // exit code -1.
        if (std::chrono::steady_clock::now() > deadline) {
            for (pid_t& p : pids) {
                if (p == 0) continue;
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
                p = 0;
            }
            ADD_FAILURE() << "a kliensek nem végeztek " << timeoutSec << " másodperc alatt";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reads whatever each child wrote, including a killed child's partial output.
    for (size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i]);
        for (std::string line; std::getline(in, line);) reports[i].lines.push_back(line);
    }
    return reports;
}

void ClusterTest::killNode(int node) {
    // Nodes are 0-based here but their directories are 1-based: node 0 lives in node1.
    const std::string pidFile = Cluster::get().dir + "/node" + std::to_string(node + 1) +
                                "/mariadbd.pid";
    std::ifstream in(pidFile);
    pid_t pid = 0;
    in >> pid;
    // A missing or unreadable pid file leaves pid at 0 and fails here, before killed_ is set.
    ASSERT_GT(pid, 0) << pidFile;
    // Set before the kill, so TearDown heals the cluster even when the kill assertion fails.
    killed_ = true;
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Gone, or a zombie nobody reaped yet: either way it serves no one.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // Waits up to 400 × 25 ms, 10 seconds, until the stat file can no longer be read or shows a
    // zombie.
    for (int i = 0; i < 400; ++i) {
        std::ifstream st(stat);
        std::string pidText, comm, state;
        if (!(st >> pidText >> comm >> state) || state == "Z") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace clustertest
