// Invoice numbers drawn per second on one server and on a three-node cluster: each number in
// a ledger unit with the row that uses it (what every invoice does), by one workstation and
// by four at once (on the cluster on nodes 1, 2, 3, 1, where they collide at commit and the
// refused units run again).
//   bench_numbering <local-db folder> <local-cluster folder> [numbers per run, default 2000]
// The folders are what scripts/local-db and scripts/local-cluster keep (port / ports,
// credentials); a database of its own is made on each and dropped afterwards.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "billing/ledger.h"
#include "billing/numbering.h"
#include "common/session.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "ui/recording_notifier.h"

namespace {

struct Target {
    std::string name;
    std::vector<std::string> nodes;  // host:port
    std::string password;
    std::string db;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string rootPassword(const std::string& dir) {
    std::istringstream in(readFile(dir + "/credentials"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ROOT_PASSWORD=", 0) == 0) return line.substr(14);
    return "";
}

bool prepare(Target& t) {
    t.db = "tlv_bench_" + std::to_string(getpid());
    data::Connection c;
    if (!c.open(t.nodes[0], "root", t.password, "", "bench") ||
        !c.exec("CREATE DATABASE " + t.db + " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci") ||
        !c.selectDatabase(t.db) || !data::migrate(c).ok) {
        std::cerr << t.name << ": " << c.errorText() << "\n";
        return false;
    }
    // Every node has the schema before the workstations start.
    for (const auto& n : t.nodes) {
        for (int i = 0; i < 300; ++i) {
            data::Connection k;
            if (k.open(n, "root", t.password, t.db, "bench") &&
                k.scalar("SELECT COUNT(*) FROM schema_migrations"))
                break;
            usleep(100000);
        }
    }
    return true;
}

void drop(const Target& t) {
    data::Connection c;
    if (c.open(t.nodes[0], "root", t.password, "", "bench")) c.exec("DROP DATABASE IF EXISTS " + t.db);
}

// One workstation's share: `count` units; returns how many runs they took in all (-1: failed).
long long drawNumbers(const Target& t, const std::string& node, int count) {
    tlv::resetSession();
    tlv::S().AUSER.usernev = "bench";
    data::setCredentials(data::Family::Main, {node, t.db, "root", t.password});
    if (!data::SQL_CONNECT() || !data::SQL_DATABASE_CONNECT()) return -1;
    long long runs = 0;
    for (int i = 0; i < count; ++i) {
        const std::string err = billing::runLedgerUnit([&]() -> std::string {
            ++runs;
            std::string why;
            const std::string number = billing::SZLASZAM(&why);
            if (number.empty()) return why;
            return data::SQL(data::sqlf("INSERT INTO invoiceheaders (sub_id, bizszam, finished) "
                                        "VALUES (1, ?, 1)",
                                        number))
                .Error();
        });
        if (!err.empty()) {
            std::cerr << err << "\n";
            return -1;
        }
    }
    data::resetConnections();
    return runs;
}

struct Run {
    double seconds = 0;
    long long reruns = 0;
    bool ok = false;
};

// `workstations` processes, the i-th on node i mod 3, `total` numbers between them.
Run measure(const Target& t, int workstations, int total) {
    data::resetConnections();
    std::vector<std::pair<pid_t, int>> kids;
    const auto t0 = std::chrono::steady_clock::now();
    for (int w = 0; w < workstations; ++w) {
        int fd[2];
        if (pipe(fd) != 0) return {};
        pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            ui::RecordingNotifier quiet;
            long long runs = drawNumbers(t, t.nodes[w % t.nodes.size()], total / workstations);
            if (write(fd[1], &runs, sizeof runs) != sizeof runs) _exit(3);
            _exit(runs < 0 ? 2 : 0);
        }
        close(fd[1]);
        kids.push_back({pid, fd[0]});
    }
    Run r;
    r.ok = true;
    for (auto [pid, fd] : kids) {
        long long runs = -1;
        if (read(fd, &runs, sizeof runs) != sizeof runs) runs = -1;
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        if (runs < 0) r.ok = false;
        else r.reruns += runs - total / workstations;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Használat: bench_numbering <local-db mappa> <local-cluster mappa> [darab]\n";
        return 2;
    }
    const int count = argc > 3 ? std::max(4, std::atoi(argv[3])) / 4 * 4 : 2000;
    Target single{"egy szerver", {"127.0.0.1:" + readFile(std::string(argv[1]) + "/port")},
                  rootPassword(argv[1]), ""};
    single.nodes[0].erase(single.nodes[0].find_last_not_of(" \n") + 1);
    Target cluster{"fürt", {}, rootPassword(argv[2]), ""};
    {
        std::istringstream ports(readFile(std::string(argv[2]) + "/ports"));
        for (std::string p; ports >> p;) cluster.nodes.push_back("127.0.0.1:" + p);
    }
    if (cluster.nodes.size() != 3) {
        std::cerr << "A fürt portjai hiányoznak: " << argv[2] << "/ports\n";
        return 2;
    }
    ui::RecordingNotifier quiet;
    if (!prepare(single) || !prepare(cluster)) return 1;
    std::printf("%d szám futásonként, mindegyik egy egységben a számlafejjel\n", count);
    int rc = 0;
    for (int workstations : {1, 4}) {
        Run a = measure(single, workstations, count);
        Run b = measure(cluster, workstations, count);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "hiba a mérés közben\n");
            rc = 1;
            break;
        }
        const double ra = count / a.seconds, rb = count / b.seconds;
        std::printf("%d munkaállomás: egy szerver %8.1f szám/s | fürt %8.1f szám/s (%lld újrafutás)"
                    " | arány fürt/egy szerver %.3f\n",
                    workstations, ra, rb, b.reruns, rb / ra);
    }
    drop(single);
    drop(cluster);
    return rc;
}
