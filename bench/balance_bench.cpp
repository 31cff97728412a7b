// The balance of every subscriber over the operator-scale database: billing::allBalances
// (what the list reports, debt recovery and direct debit read) against its anchor, one
// grouped statement written by hand and sent straight through Connector/C, its rows read
// into a plain map of minor units. Rounds alternate; prints the best of each, their ratio
// (target ≤ 1.3), checks that both give the same sums, and the peak memory.
//
//   bench_balance [rounds]      (default 7)
//
// The server comes from TLV_TEST_DB_HOST/PORT/USER/PASSWORD, the database from TLV_SCALE_DB
// (tlv-db create-scale makes it). Nothing is written.
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/bare_link.h"
#include "bench/bench_support.h"
#include "billing/balance.h"

namespace {

struct Sums {
    long long nyito = 0, szamlazott = 0, befizetett = 0, egyenleg = 0;  // 1/10,000 forint
};

// "-1234.5" → -12345000: four places, as many as db × ft carries.
long long minor(const char* s) {
    if (!s) return 0;
    bool neg = *s == '-';
    if (neg || *s == '+') ++s;
    long long v = 0;
    int frac = -1;
    for (; *s; ++s) {
        if (*s == '.') {
            frac = 0;
            continue;
        }
        if (frac >= 4) continue;
        v = v * 10 + (*s - '0');
        if (frac >= 0) ++frac;
    }
    for (int f = frac < 0 ? 0 : frac; f < 4; ++f) v *= 10;
    return neg ? -v : v;
}

// The same sums by hand: valid invoice lines and payments of the current-year ledger per
// subscriber, every subscriber with its opening balance; the balance in whole forints.
const char* kGrouped =
    "SELECT s.id, s.nyitoft, COALESCE(l.sz, 0), COALESCE(l.be, 0), "
    "ROUND(s.nyitoft + COALESCE(l.be, 0) - COALESCE(l.sz, 0), 0) "
    "FROM subs s LEFT JOIN (SELECT sub_id, SUM(IF(jel = 'S', db * ft, 0)) AS sz, "
    "SUM(IF(jel = 'B', ft, 0)) AS be FROM invoices WHERE jel IN ('S', 'B') AND storno <> 'F' "
    "GROUP BY sub_id) l ON l.sub_id = s.id";

bool anchor(MYSQL* h, std::map<long long, Sums>& out) {
    if (mysql_real_query(h, kGrouped, std::strlen(kGrouped)) != 0) {
        std::fprintf(stderr, "anchor: %s\n", mysql_error(h));
        return false;
    }
    MYSQL_RES* res = mysql_store_result(h);
    if (!res) return false;
    while (MYSQL_ROW r = mysql_fetch_row(res))
        out[std::atoll(r[0])] = {minor(r[1]), minor(r[2]), minor(r[3]), minor(r[4])};
    mysql_free_result(res);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const bench::Server server = bench::serverFromEnvironment();
    const std::string database = bench::scaleDatabase();
    if (!bench::useDatabase(server, database)) return 1;
    std::shared_ptr<MYSQL> link = bench::bareLink(server, database);
    if (!link) return 1;

    double bestOurs = 1e9, bestAnchor = 1e9;
    size_t count = 0;
    bool same = true;
    for (int round = 0; round < rounds; ++round) {
        std::map<long long, Sums> bare;
        std::optional<std::map<tlv::RowId, billing::Balance>> ours;
        auto runOurs = [&] {
            const auto t0 = bench::Clock::now();
            ours = billing::allBalances();
            bestOurs = std::min(bestOurs, bench::secondsSince(t0));
        };
        auto runAnchor = [&] {
            const auto t0 = bench::Clock::now();
            anchor(link.get(), bare);
            bestAnchor = std::min(bestAnchor, bench::secondsSince(t0));
        };
        if (round % 2 == 0) {
            runOurs();
            runAnchor();
        } else {
            runAnchor();
            runOurs();
        }
        if (!ours) {
            std::fprintf(stderr, "allBalances: adatbázis hiba\n");
            return 1;
        }
        count = ours->size();
        if (ours->size() != bare.size()) same = false;
        for (const auto& [id, b] : *ours) {
            auto it = bare.find(id);
            auto same4 = [](const tlv::Decimal& d, long long v) { return d.units() == v * 100; };
            if (it == bare.end() || !same4(b.egyenleg, it->second.egyenleg) ||
                !same4(b.szamlazott, it->second.szamlazott) ||
                !same4(b.befizetett, it->second.befizetett)) {
                same = false;
                break;
            }
        }
    }
    const double ratio = bestOurs / bestAnchor;
    std::printf("Minden előfizető egyenlege, %s: %zu előfizető, legjobb %d körből\n",
                database.c_str(), count, rounds);
    std::printf("  billing::allBalances   %8.1f ms\n", bestOurs * 1000);
    std::printf("  csoportos SQL (C API)  %8.1f ms\n", bestAnchor * 1000);
    std::printf("  arány %.2f (cél ≤ 1.30) %s; összegek %s\n", ratio, ratio <= 1.3 ? "OK" : "OVER",
                same ? "egyeznek" : "ELTÉRNEK!");
    std::printf("  csúcsmemória: %.1f MiB\n", bench::peakRssKb() / 1024.0);
    return same ? 0 : 1;
}
