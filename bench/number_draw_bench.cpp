// Drawing document numbers against its bare anchor. Numbers are drawn with 1 and with 4
// links at once (each link its own thread, as workstations would), once through
// billing::drawNumber and once by the same UPDATE sent straight through Connector/C
// (mysql_real_query + mysql_insert_id). Five rounds alternate between the two; prints the
// best rate of each, their ratio and the peak memory, and checks that every number came out
// once.
//
//   bench_number_draw [numbers per link]      (default 2500)
//
// The server comes from TLV_TEST_DB_HOST/PORT/USER/PASSWORD (as for the tests); a database of
// its own is made for the run and dropped afterwards.
#include <mysql.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "billing/numbering.h"
#include "data/connection.h"
#include "data/migrations.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

struct Server {
    std::string address, user, password, database;
};

Server serverFromEnvironment() {
    auto env = [](const char* n, const char* d) {
        const char* v = std::getenv(n);
        return std::string(v && *v ? v : d);
    };
    Server s;
    s.address = env("TLV_TEST_DB_HOST", "127.0.0.1") + ":" + env("TLV_TEST_DB_PORT", "3306");
    s.user = env("TLV_TEST_DB_USER", "root");
    s.password = env("TLV_TEST_DB_PASSWORD", "");
    s.database = "tlv_bench_numbers_" + std::to_string(::getpid());
    return s;
}

// One link's work: draws `count` numbers and keeps them.
using Drawer = std::function<bool(int count, std::vector<unsigned long long>& out)>;

struct Run {
    double perSecond = 0;
    bool distinct = false;
};

Run timed(int links, int each, const std::function<Drawer()>& makeDrawer) {
    std::vector<std::vector<unsigned long long>> got(links);
    std::vector<Drawer> drawers;
    for (int i = 0; i < links; ++i) drawers.push_back(makeDrawer());
    std::vector<char> ok(links, 0);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < links; ++i)
        threads.emplace_back([&, i] { ok[i] = drawers[i](each, got[i]); });
    for (auto& t : threads) t.join();
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::set<unsigned long long> all;
    bool fine = true;
    for (int i = 0; i < links; ++i) {
        fine = fine && ok[i];
        all.insert(got[i].begin(), got[i].end());
    }
    return {links * each / secs, fine && all.size() == size_t(links) * each};
}

// billing::drawNumber on a data::Connection of the link's own.
Drawer programDrawer(const Server& s) {
    auto link = std::make_shared<data::Connection>();
    link->open(s.address, s.user, s.password, s.database);
    return [link](int count, std::vector<unsigned long long>& out) {
        for (int i = 0; i < count; ++i) {
            billing::NumberDraw d = billing::drawNumber(*link, billing::Counter::Invoice);
            if (!d.ok()) return false;
            out.push_back(std::stoull(d.number));
        }
        return true;
    };
}

// The anchor: the same statement text, sent with the C API only.
Drawer bareDrawer(const Server& s) {
    std::shared_ptr<MYSQL> h(mysql_init(nullptr), mysql_close);
    const size_t colon = s.address.rfind(':');
    const std::string host = s.address.substr(0, colon);
    const unsigned port = static_cast<unsigned>(std::stoul(s.address.substr(colon + 1)));
    if (!mysql_real_connect(h.get(), host.c_str(), s.user.c_str(), s.password.c_str(),
                            s.database.c_str(), port, nullptr, 0))
        std::fprintf(stderr, "anchor: %s\n", mysql_error(h.get()));
    return [h](int count, std::vector<unsigned long long>& out) {
        static const std::string sql =
            "UPDATE rendszer SET Ertek = LAST_INSERT_ID(IF(TRIM(Ertek) = '', 0, "
            "CAST(TRIM(Ertek) AS UNSIGNED)) + 1) WHERE Azonositonev = 'SzamlaSzam' "
            "ORDER BY Id LIMIT 1";
        for (int i = 0; i < count; ++i) {
            if (mysql_real_query(h.get(), sql.data(), sql.size()) != 0) return false;
            out.push_back(mysql_insert_id(h.get()));
        }
        return true;
    };
}

}  // namespace

int main(int argc, char** argv) {
    const int each = argc > 1 ? std::atoi(argv[1]) : 2500;
    const Server s = serverFromEnvironment();
    data::Connection admin;
    if (!admin.open(s.address, s.user, s.password)) {
        std::fprintf(stderr, "Nincs kapcsolat a szerverrel (%s): %s\n", s.address.c_str(),
                     admin.errorText().c_str());
        return 1;
    }
    admin.exec("CREATE DATABASE " + s.database +
               " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci");
    admin.selectDatabase(s.database);
    data::MigrationResult m = data::migrate(admin);
    if (!m.ok) {
        std::fprintf(stderr, "%s: %s\n", m.failedFile.c_str(), m.error.c_str());
        admin.exec("DROP DATABASE " + s.database);
        return 1;
    }
    std::printf("numbers per link: %d\n", each);
    bool allDistinct = true;
    for (int links : {1, 4}) {
        // Rounds alternate between the two paths and the best of each counts, so a burst of
        // load on a shared machine does not land on one side only.
        Run bare, ours;
        for (int round = 0; round < kRounds; ++round) {
            Run b = timed(links, each, [&] { return bareDrawer(s); });
            Run o = timed(links, each, [&] { return programDrawer(s); });
            bare = {std::max(bare.perSecond, b.perSecond),
                    (round == 0 || bare.distinct) && b.distinct};
            ours = {std::max(ours.perSecond, o.perSecond),
                    (round == 0 || ours.distinct) && o.distinct};
        }
        allDistinct = allDistinct && bare.distinct && ours.distinct;
        std::printf(
            "%d link(s): drawNumber %.0f numbers/s, bare Connector/C %.0f numbers/s, "
            "ratio %.2f%s\n",
            links, ours.perSecond, bare.perSecond, ours.perSecond / bare.perSecond,
            ours.distinct && bare.distinct ? "" : "  (DUPLICATE OR FAILED DRAWS)");
    }
    std::printf("peak memory: %ld KiB\n", bench::peakRssKb());
    admin.exec("DROP DATABASE " + s.database);
    return allDistinct ? 0 : 1;
}
