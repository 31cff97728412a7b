// The desk's search over the operator-scale database: every filter of the combo with every
// search field, values as a clerk types them (a name growing letter by letter, towns and
// streets of real subscribers, house numbers, ids, states, Kieg). Each case runs
// subscribers::runSearch (plan, data layer, row mapping) and, alternating with it, its anchor:
// the same statement text sent straight through Connector/C (mysql_real_query +
// mysql_store_result, every row fetched). Prints p50 / p95 / max in ms per case, the anchor's
// p95, the ratio of the p95s, the case against its target (p95 ≤ 50 ms; "Egyenlegek"
// ≤ 300 ms) and the peak memory.
//
//   bench_desk_search [samples per case] [filter number] [seconds per case]
//                                          (default 40, every filter (0), 20 s)
//
// A case slower than its budget stops early, after at least 6 samples (column n).
//
// The server comes from TLV_TEST_DB_HOST/PORT/USER/PASSWORD, the database from TLV_SCALE_DB
// (tlv-db create-scale makes it). Nothing is written.
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bare_link.h"
#include "bench/bench_support.h"
#include "billing/balance.h"
#include "common/codepage.h"
#include "subscribers/desk.h"

namespace {

using subscribers::SearchFields;

// Text values of one column of a statement's rows.
std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    data::QueryResult r = data::SQL(sql);
    for (const data::Row& row : r.rows()) out.push_back(row.FieldGet(1).trimmed());
    return out;
}

struct Samples {
    std::vector<std::string> names, towns, streets, ids, phones;
};

Samples drawSamples() {
    Samples s;
    // Random subscribers' own data, as the clerk would have them on the phone.
    s.names = column("SELECT name FROM subs ORDER BY RAND(7) LIMIT 200");
    s.towns = column(
        "SELECT cities.name FROM subs INNER JOIN cities ON cities.id = subs.city_id "
        "ORDER BY RAND(8) LIMIT 200");
    s.streets = column(
        "SELECT streets.name FROM subs INNER JOIN streets ON streets.id = subs.street_id "
        "ORDER BY RAND(9) LIMIT 200");
    s.ids = column("SELECT id FROM subs ORDER BY RAND(10) LIMIT 200");
    s.phones = column("SELECT telszam FROM phones WHERE telszam <> '' ORDER BY RAND(11) LIMIT 200");
    return s;
}

// A case: one filter with one field; `make` fills the field for the i-th sample.
struct Case {
    int filter;
    std::string field;
    std::function<void(SearchFields&, std::mt19937&)> make;
};

std::string pick(const std::vector<std::string>& v, std::mt19937& rng) {
    if (v.empty()) return "";
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
}

std::vector<Case> casesOf(int filter, const Samples& s) {
    std::vector<Case> c;
    c.push_back({filter, "-", [](SearchFields&, std::mt19937&) {}});
    c.push_back({filter, "állapot", [](SearchFields& f, std::mt19937& rng) {
                     static const char* st[] = {"A", "A", "A", "S", "M", "L", "U"};
                     f.state = st[std::uniform_int_distribution<int>(0, 6)(rng)];
                 }});
    c.push_back(
        {filter, "kód", [&s](SearchFields& f, std::mt19937& rng) { f.id = pick(s.ids, rng); }});
    for (size_t n : {1, 2, 3, 5})
        c.push_back({filter, "név " + std::to_string(n) + " betű",
                     [&s, n](SearchFields& f, std::mt19937& rng) {
                         f.name = tlv::utf8Left(pick(s.names, rng), n);
                     }});
    c.push_back({filter, "név teljes",
                 [&s](SearchFields& f, std::mt19937& rng) { f.name = pick(s.names, rng); }});
    c.push_back({filter, "város 4 betű", [&s](SearchFields& f, std::mt19937& rng) {
                     f.varos = tlv::utf8Left(pick(s.towns, rng), 4);
                 }});
    c.push_back({filter, "város teljes",
                 [&s](SearchFields& f, std::mt19937& rng) { f.varos = pick(s.towns, rng); }});
    c.push_back({filter, "utca 5 betű", [&s](SearchFields& f, std::mt19937& rng) {
                     f.utca = tlv::utf8Left(pick(s.streets, rng), 5);
                 }});
    c.push_back({filter, "város + utca", [&s](SearchFields& f, std::mt19937& rng) {
                     f.varos = pick(s.towns, rng);
                     f.utca = tlv::utf8Left(pick(s.streets, rng), 5);
                 }});
    c.push_back({filter, "házszám", [](SearchFields& f, std::mt19937& rng) {
                     f.hsz = std::to_string(std::uniform_int_distribution<int>(1, 120)(rng));
                 }});
    c.push_back({filter, "név 3 + város", [&s](SearchFields& f, std::mt19937& rng) {
                     f.name = tlv::utf8Left(pick(s.names, rng), 3);
                     f.varos = pick(s.towns, rng);
                 }});
    if (subscribers::deskFilters()[filter - 1].kieg) {
        using subscribers::DeskFilterNo;
        c.push_back({filter, "Kieg", [&s, filter](SearchFields& f, std::mt19937& rng) {
                         switch (filter) {
                             case subscribers::kEgyenlegek: {
                                 static const char* lim[] = {"0", "-1000", "-5000", "-20000"};
                                 f.kieg = lim[std::uniform_int_distribution<int>(0, 3)(rng)];
                                 break;
                             }
                             case subscribers::kTelefonos:
                             case subscribers::kDeaktivaltTelefon:
                                 f.kieg = pick(s.phones, rng).substr(4, 3);
                                 break;
                             case subscribers::kInternet:
                                 f.kieg = "Net";
                                 break;
                             case subscribers::kLezaratlanHibajegy:
                                 f.kieg = "-1";  // part of the report date
                                 break;
                             case subscribers::kMinosegiHibajegy:
                                 f.kieg = "internet";  // part of the complaint
                                 break;
                             default:
                                 f.kieg = "egyedi";
                                 break;
                         }
                     }});
    }
    return c;
}

// The anchor: the statement sent and every row fetched with the C API; the row count.
long bare(MYSQL* h, const std::string& sql) {
    if (mysql_real_query(h, sql.data(), sql.size()) != 0) {
        std::fprintf(stderr, "anchor: %s\n", mysql_error(h));
        return -1;
    }
    MYSQL_RES* res = mysql_store_result(h);
    if (!res && mysql_errno(h) != 0) {
        std::fprintf(stderr, "anchor: %s\n", mysql_error(h));
        return -1;
    }
    long n = 0;
    if (res) {
        while (mysql_fetch_row(res)) ++n;
        mysql_free_result(res);
    }
    return n;
}

constexpr int kMinSamples = 6;

double ms(bench::Clock::time_point t0) {
    return bench::secondsSince(t0) * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;
    const double caseBudget = argc > 3 ? std::atof(argv[3]) : 20;
    const bench::Server server = bench::serverFromEnvironment();
    const std::string database = bench::scaleDatabase();
    if (!bench::useDatabase(server, database)) return 1;
    std::shared_ptr<MYSQL> link = bench::bareLink(server, database);
    if (!link) return 1;
    // As the program installs it at start-up.
    subscribers::setBalanceTable([] { return billing::balanceTableSql(); });

    const Samples s = drawSamples();
    std::printf("Ügyfélpult keresés, %s (%s előfizető), %d minta esetenként; ms\n",
                database.c_str(), column("SELECT COUNT(*) FROM subs").at(0).c_str(), samples);
    std::printf("%-36s %-16s %4s %6s %8s %8s %8s %9s %6s %6s %s\n", "szűrő", "mező", "n", "sor",
                "p50", "p95", "max", "horgony95", "arány", "cél", "");
    int over = 0;
    std::mt19937 rng(2026);
    for (int filter = 1; filter <= static_cast<int>(subscribers::deskFilters().size()); ++filter) {
        if (only && filter != only) continue;
        const std::string filterName = subscribers::deskFilters()[filter - 1].text;
        if (!subscribers::filterAvailable(filter)) {
            std::printf("%-36s nem érhető el ezen az adatbázison\n", filterName.c_str());
            continue;
        }
        const double target = filter == subscribers::kEgyenlegek ? 300 : 50;
        for (const Case& c : casesOf(filter, s)) {
            std::vector<double> ours, anchor;
            long rows = 0;
            bool mismatch = false;
            const auto caseStart = bench::Clock::now();
            for (int i = 0; i < samples; ++i) {
                // A slow case stops after the budget with at least kMinSamples.
                if (i >= kMinSamples && bench::secondsSince(caseStart) > caseBudget) break;
                SearchFields f;
                f.filter = filter;
                c.make(f, rng);
                const subscribers::SearchPlan plan = subscribers::searchPlan(f);
                if (plan.kind != subscribers::SearchPlan::Kind::Run) continue;
                const std::string sql = plan.statement.str();
                auto runOurs = [&] {
                    const auto t0 = bench::Clock::now();
                    const subscribers::SearchOutcome out = subscribers::runSearch(f);
                    ours.push_back(ms(t0));
                    if (out.failed) std::fprintf(stderr, "hiba: %s\n", out.error.c_str());
                    return static_cast<long>(out.rows.size());
                };
                auto runAnchor = [&] {
                    const auto t0 = bench::Clock::now();
                    const long n = bare(link.get(), sql);
                    anchor.push_back(ms(t0));
                    return n;
                };
                long a = 0, b = 0;
                // Alternate which goes first, so neither always finds the cache warm.
                if (i % 2 == 0) {
                    a = runOurs();
                    b = runAnchor();
                } else {
                    b = runAnchor();
                    a = runOurs();
                }
                if (a != b) mismatch = true;
                rows += a;
            }
            const bench::Percentiles p = bench::percentiles(ours);
            const bench::Percentiles q = bench::percentiles(anchor);
            const bool ok = p.p95 <= target;
            if (!ok) ++over;
            std::printf("%-36s %-16s %4zu %6ld %8.1f %8.1f %8.1f %9.1f %6.2f %6.0f %s%s\n",
                        filterName.c_str(), c.field.c_str(), ours.size(),
                        ours.empty() ? 0L : rows / static_cast<long>(ours.size()), p.p50, p.p95,
                        p.max, q.p95, q.p95 > 0 ? p.p95 / q.p95 : 0.0, target, ok ? "OK" : "OVER",
                        mismatch ? " (sorszám eltér!)" : "");
            std::fflush(stdout);
        }
    }
    std::printf("Célon felül: %d eset. Csúcsmemória: %.1f MiB\n", over,
                bench::peakRssKb() / 1024.0);
    return 0;
}
