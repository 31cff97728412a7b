// Invoices issued per second by the batch run, without and with PDF invoices, against the
// bare cost of the same work: the same header and line rows written with multi-row INSERTs
// (500 rows a statement, no collecting, no checks, no units) and the same pages drawn with
// libharu calls only. Prints both rates, their ratio and the peak memory.
//
//   bench_invoice_run [--rounds N] [town] [town-nopdf] [town-pdf] [all] [all-pdf]  (default: town)
//   bench_invoice_run --self [subscribers]                              (default 1000)
//
// Over the operator-scale database (TLV_SCALE_DB, default "telvario_scale"; made by
// `tlv-db create-scale`): "town" runs the 5,000-subscriber town (id 1) without and then with
// PDFs ("town-nopdf", "town-pdf": one of them), "all" every town's batch row of the current
// month (all active subscribers) without PDFs, "all-pdf" with PDFs (long). Without PDFs the
// run's e-mailed invoices go by post for the run; with PDFs every subscriber of the run is
// switched to e-mailed invoices, so every invoice gets its PDF. Rounds (--rounds; default 3
// for the town without PDFs, else 1) alternate the run and its anchor; the best of each
// counts, as the machine may be busy. Each mode
// leaves the database as it found it: its invoices, headers, batch rows and events are
// deleted, the telephone charges unmarked, the counter and the delivery modes put back (a run
// that was killed is cleaned up by the next one). Peak memory is the process's peak after the
// run, before its anchor; run one mode alone to see that mode's own peak.
//
// --self, or without a scale database: a database of its own with two towns of generated
// subscribers (three fee items each, a bundle discount, telephone charges for every fifth),
// town 1 by post, town 2 by e-mail, dropped afterwards.
//
// The server comes from TLV_TEST_DB_HOST/PORT/USER/PASSWORD (as for the tests). PDFs go to a
// temporary work folder. Build and run it from a Release build (see README).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/pdf_anchor.h"
#include "billing/invoice_document.h"
#include "billing/invoice_generation.h"
#include "common/session.h"
#include "data/connection.h"
#include "data/migrations.h"
#include "data/sql.h"

namespace {

using bench::Clock;
using bench::secondsSince;

bool run(const std::string& sql) {
    data::QueryResult r = data::SQL(sql);
    if (r.NetErr()) std::fprintf(stderr, "%s\n%s\n", r.Error().c_str(), sql.c_str());
    return !r.NetErr();
}

std::string scalar(const std::string& sql) {
    data::QueryResult r = data::SQL(sql);
    if (r.NetErr()) std::fprintf(stderr, "%s\n%s\n", r.Error().c_str(), sql.c_str());
    return r.LastRec() ? r.FieldGet(1).trimmed() : "";
}

// Two towns of n subscribers each: town 1 gets its invoices by post, town 2 by e-mail.
bool seed(int n) {
    const std::string seq =
        "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < " +
        std::to_string(2 * n) + ") ";
    return run("SET SESSION max_recursive_iterations = 1000000") &&
           run("INSERT INTO cities (id, name, irsz) VALUES (1, 'Posta', '7100'), "
               "(2, 'Email', '7130')") &&
           run("INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
               "(1, 'Fő utca', 'Fő', 'utca')") &&
           run("INSERT INTO products (id, csoport, nev, itj, afa, me, ft) VALUES "
               "(1, 1, 'Kábel TV alapcsomag', '64.20.11', 27, 'hó', 5080), "
               "(2, 2, 'Internet 100M', '64.20.18', 27, 'hó', 6350), "
               "(3, 8, 'Duo csomag', '64.20', 27, 'hó', 0), "
               "(20, 4, 'Telefon alapdíj', '64.20.16', 27, 'hó', 1490)") &&
           run("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES "
               "(3, 1, -500, -800, -1000), (3, 2, -500, -800, -1000)") &&
           run("INSERT INTO subs (id, name, city_id, street_id, hazszam, hsz, aktiv, "
               "billing_cycle, szla_kezbesites, email, fizmod, tipus) " + seq + "SELECT i, "
               "CONCAT('Előfizető ', i), IF(i <= " + std::to_string(n) + ", 1, 2), 1, i, i, "
               "'A', 'Havi', IF(i <= " + std::to_string(n) + ", 'Posta', 'Email'), "
               "CONCAT('e', i, '@example.hu'), 'Csekk', 'MAGÁNSZEMÉLY' FROM seq") &&
           run("INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) "
               "SELECT id, id, city_id, 1, hsz FROM subs") &&
           run("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) "
               "SELECT id, p.pid, id, 1, 0, '2020-01-01', '2050-01-02' FROM subs "
               "CROSS JOIN (SELECT 1 AS pid UNION ALL SELECT 2 UNION ALL SELECT 3) p") &&
           run("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) "
               "SELECT id, 20, id, 1, 0, '2020-01-01', '2050-01-02' FROM subs WHERE id % 5 = 0") &&
           run("INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, description, "
               "quantity, unit_price, netto, vat_key, szj_num, date_from, date_to, "
               "invoice_group_1) SELECT id, id, CONCAT('74', LPAD(id, 6, '0')), k.d, 600, 6, "
               "k.net, 'A27', '64.20.16', '2026-02-01', '2026-02-28', k.g FROM subs "
               "CROSS JOIN (SELECT 'Helyi hívás' AS d, 60 AS net, 'HH' AS g UNION ALL "
               "SELECT 'Kapcsolási díj', 8, 'KD') k WHERE id % 5 = 0") &&
           // A working database has its statistics.
           run("ANALYZE TABLE subs, provlocations, rates, products, akcios, nf_invoices");
}

billing::BatchSettings batchSettings() {
    billing::BatchSettings s;
    const tlv::Date today = tlv::Date::today();
    s.period = "Havi díj";
    s.telj = s.kelt = s.fizhat = today;
    s.tokenExchange = [] { return true; };
    s.taxpayerQuery = [](const std::string&) -> std::vector<std::string> {
        return {"OK", "", "", "Adózó Kft."};
    };
    return s;
}

struct Outcome {
    int issued = 0, pdfs = 0;
    double seconds = 0;
    long peakKb = 0;
};

// Runs the batch rows in order, as the batch screen does.
Outcome invoiceRows(const std::vector<tlv::RowId>& rows) {
    const billing::BatchSettings s = batchSettings();
    billing::TaxpayerCache cache(s.taxpayerQuery);
    Outcome o;
    const auto t0 = Clock::now();
    for (tlv::RowId row : rows) {
        billing::BatchRowOutcome out = billing::invoiceBatchRow(row, s, cache);
        if (!out.error.empty()) std::fprintf(stderr, "%s\n", out.error.c_str());
        o.issued += out.issued;
        o.pdfs += out.pdfs;
    }
    o.seconds = secondsSince(t0);
    o.peakKb = bench::peakRssKb();
    return o;
}

// The headers numbered after `counter` and their lines, copied as they were written into
// tables of their own with multi-row INSERTs: the bare database cost of the invoices' rows.
// Read 500 invoices at a time (only the writing is timed).
double bareRows(long long counter, const char* headers, const char* lines) {
    run(std::string("CREATE TABLE IF NOT EXISTS ") + headers + " LIKE invoiceheaders");
    run(std::string("CREATE TABLE IF NOT EXISTS ") + lines + " LIKE invoices");
    double seconds = 0;
    auto copy = [&](const std::string& select, const char* to) {
        data::QueryResult rows = data::SQL(select);
        const auto t0 = Clock::now();
        for (int first = 1; first <= rows.LastRec(); first += 500) {
            std::string sql = std::string("INSERT INTO ") + to + " VALUES ";
            for (int r = first; r < first + 500 && r <= rows.LastRec(); ++r) {
                const std::vector<data::Value>& cells = rows.rows()[r - 1].aRow();
                std::vector<data::Value> values;
                std::string marks = "(";
                for (size_t c = 0; c < cells.size(); ++c) {
                    // A new id; NULL stays NULL.
                    values.push_back(c == 0 || cells[c].isNull() ? data::Value() : cells[c]);
                    marks += c == 0 ? "?" : ", ?";
                }
                sql += (r == first ? "" : ", ") + data::sqlfValues(marks + ")", values);
            }
            run(sql);
        }
        seconds += secondsSince(t0);
    };
    const long long last = std::atoll(
        scalar("SELECT IFNULL(MAX(bizszam), 0) FROM invoiceheaders WHERE bizszam > " +
               std::to_string(counter)).c_str());
    for (long long from = counter + 1; from <= last; from += 500) {
        const std::string to = std::to_string(std::min(last, from + 499));
        const std::string range = std::to_string(from) + " AND " + to;
        copy("SELECT * FROM invoiceheaders WHERE bizszam BETWEEN " + range, headers);
        std::string numbers;
        for (long long n = from; n <= std::min(last, from + 499); ++n)
            numbers += (numbers.empty() ? "'" : ", '") + std::to_string(n) + "'";
        copy("SELECT * FROM invoices WHERE jel = 'S' AND biz IN (" + numbers + ")", lines);
    }
    return seconds;
}

// The pages of one of the run's PDF invoices, drawn n times with libharu only.
double barePdf(int n, long long counter, const fs::path& dir) {
    billing::PrintRequest req;
    req.mode = billing::OutputMode::Pdf;
    req.pdf = true;
    req.counting = false;
    req.number = scalar("SELECT MAX(bizszam) FROM invoiceheaders WHERE bizszam > " +
                        std::to_string(counter) + " AND NavInvoiceAppearance = 'ELECTRONIC'");
    std::optional<billing::InvoiceSheet> sheet = billing::loadSheet(req);
    if (!sheet) return 0;
    Placed placed;
    reports::Document doc;
    billing::drawInvoice(doc, *sheet);
    doc.finish();
    Collect c(placed);
    reports::renderAll(doc, c);
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) viaLibharu(placed, dir / ("bare_" + std::to_string(i % 10) + ".pdf"));
    return secondsSince(t0);
}

void report(const char* what, const Outcome& o, double bare) {
    std::printf("%s: %d invoices%s in %.1f s: %.1f invoices/s; bare anchor %.1f invoices/s; "
                "ratio %.2f; peak memory %.1f MiB\n",
                what, o.issued, o.pdfs ? (" (" + std::to_string(o.pdfs) + " PDF)").c_str() : "",
                o.seconds, o.issued / o.seconds, o.issued / bare, o.seconds / bare,
                o.peakKb / 1024.0);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// The scale database

// What a mode changes, kept in the database itself until it is put back.
const char* const kState = "bench_invoice_run_state";
const char* const kSavedDelivery = "bench_invoice_run_delivery";

// Puts back what a run (this one, or one that was killed) changed.
void restoreScale() {
    if (scalar(std::string("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '") + kState + "'") != "1")
        return;
    data::QueryResult st = data::SQL(std::string("SELECT * FROM ") + kState);
    if (st.LastRec() != 1) return;
    const std::string counter = st.FieldGet("counter").trimmed(),
                      events = st.FieldGet("events").trimmed(),
                      batches = st.FieldGet("batches").trimmed();
    run("DELETE i FROM invoiceheaders h JOIN invoices i ON i.biz = CAST(h.bizszam AS CHAR) "
        "AND i.jel = 'S' WHERE h.bizszam > " + counter);
    run("UPDATE nf_invoices SET szlazva = NULL, invoice_biz = NULL WHERE invoice_biz > " +
        counter);
    run("DELETE FROM invoiceheaders WHERE bizszam > " + counter);
    run("DELETE FROM cities_for_invoices WHERE id > " + batches);
    run("DELETE FROM system_events WHERE id > " + events);
    run("UPDATE rendszer SET Ertek = '" + counter + "' WHERE Azonositonev = 'SzamlaSzam'");
    if (scalar(std::string("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '") + kSavedDelivery +
               "'") == "1") {
        run(std::string("UPDATE subs JOIN ") + kSavedDelivery + " d ON d.id = subs.id "
            "SET subs.szla_kezbesites = d.szla_kezbesites, subs.email = d.email");
        run(std::string("DROP TABLE ") + kSavedDelivery);
    }
    // The next ids as they were.
    for (const char* t : {"invoices", "invoiceheaders", "cities_for_invoices", "system_events"})
        run(std::string("ALTER TABLE ") + t + " AUTO_INCREMENT = 1");
    run("DROP TABLE IF EXISTS bench_bare_headers, bench_bare_lines");
    run(std::string("DROP TABLE ") + kState);
}

struct Prepared {
    long long counter = 0;  // the invoice counter before the run
    std::vector<tlv::RowId> rows;
    std::string subscribers;
};

// Records the state to put back, sets the delivery modes and adds the month's batch rows:
// one per town and billing cycle of the run's subscribers, as the batch screen lists them.
std::optional<Prepared> prepareScale(bool allTowns, bool pdf) {
    restoreScale();
    Prepared p;
    const std::string counter =
        scalar("SELECT IFNULL(MAX(Ertek), '0') FROM rendszer WHERE Azonositonev = 'SzamlaSzam'");
    p.counter = std::atoll(counter.c_str());
    const std::string scope =
        allTowns ? "subs.aktiv = 'A'" : "subs.aktiv = 'A' AND subs.city_id = 1";
    if (!run(std::string("CREATE TABLE ") + kState + " AS SELECT '" + counter +
             "' AS counter, (SELECT IFNULL(MAX(id), 0) FROM system_events) AS events, "
             "(SELECT IFNULL(MAX(id), 0) FROM cities_for_invoices) AS batches"))
        return std::nullopt;
    // Every invoice of the run by e-mail (with its PDF), or none (by post instead).
    run(std::string("CREATE TABLE ") + kSavedDelivery +
        " (PRIMARY KEY (id)) AS SELECT id, szla_kezbesites, email FROM subs WHERE " + scope);
    if (pdf)
        run("UPDATE subs SET szla_kezbesites = 'Email', email = IF(TRIM(email) = '', "
            "CONCAT('szamla', id, '@example.hu'), email) WHERE " + scope);
    else
        run("UPDATE subs SET szla_kezbesites = 'Posta' WHERE szla_kezbesites = 'Email' AND " +
            scope);
    const tlv::Date today = tlv::Date::today();
    const std::string batches = scalar(std::string("SELECT batches FROM ") + kState);
    run("INSERT INTO cities_for_invoices (city_id, year, month, billing_cycle, status) "
        "SELECT DISTINCT city_id, " + std::to_string(today.year) + ", " +
        std::to_string(today.month) + ", billing_cycle, 0 FROM subs WHERE " + scope +
        " ORDER BY city_id, billing_cycle");
    data::QueryResult r =
        data::SQL("SELECT id FROM cities_for_invoices WHERE id > " + batches + " ORDER BY id");
    for (const data::Row& row : r.rows()) p.rows.push_back(row.FieldGet("id").toInt());
    p.subscribers = scalar("SELECT COUNT(*) FROM subs WHERE " + scope);
    return p;
}

// One mode over the scale database: the town (id 1) or every town, with or without PDFs.
// Rounds alternate the run and its anchor; the best of each is reported.
bool scaleMode(bool allTowns, bool pdf, int rounds, const fs::path& home) {
    Outcome best;
    double bestBare = 0;
    long peak = 0;  // after the runs, before their anchors
    std::string what;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        std::optional<Prepared> p = prepareScale(allTowns, pdf);
        if (!p) return false;
        const Outcome ours = invoiceRows(p->rows);
        peak = std::max(peak, ours.peakKb);
        double bare = bareRows(p->counter, "bench_bare_headers", "bench_bare_lines");
        if (pdf) bare += barePdf(ours.pdfs, p->counter, home);
        restoreScale();
        ok = ok && ours.issued > 0 && ours.pdfs == (pdf ? ours.issued : 0);
        if (round == 0 || ours.seconds < best.seconds) best = ours;
        if (round == 0 || bare < bestBare) bestBare = bare;
        what = std::string(allTowns ? "all towns (" : "town 1 (") + p->subscribers +
               " active subscribers, " + std::to_string(p->rows.size()) + " batch rows), " +
               (pdf ? "with PDF" : "no PDF") +
               (rounds > 1 ? ", best of " + std::to_string(rounds) + " rounds" : "");
    }
    best.peakKb = peak;
    report(what.c_str(), best, bestBare);
    return ok;
}

// ---------------------------------------------------------------------------------------
// A database of the bench's own

tlv::RowId batchRow(int city) {
    run("INSERT INTO cities_for_invoices (city_id, year, month, billing_cycle, status) VALUES (" +
        std::to_string(city) + ", 2026, 3, 'Havi', 0)");
    return data::SQL("SELECT MAX(id) FROM cities_for_invoices").GetRow(1).FieldGet(1).toInt();
}

int selfFilled(const bench::Server& server, int n, const fs::path& home) {
    const std::string database = "tlv_bench_invoicing_" + std::to_string(::getpid());
    data::Connection admin;
    if (!admin.open(server.address, server.user, server.password)) {
        std::fprintf(stderr, "Nincs kapcsolat a szerverrel (%s): %s\n", server.address.c_str(),
                     admin.errorText().c_str());
        return 1;
    }
    admin.exec("CREATE DATABASE " + database +
               " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci");
    admin.selectDatabase(database);
    data::MigrationResult m = data::migrate(admin);
    int status = 1;
    if (!m.ok) {
        std::fprintf(stderr, "%s: %s\n", m.failedFile.c_str(), m.error.c_str());
    } else if (bench::useDatabase(server, database) && seed(n)) {
        std::printf("own database, two towns of %d subscribers\n", n);
        const Outcome plain = invoiceRows({batchRow(1)});
        report("town by post, no PDF", plain, bareRows(0, "bare_headers", "bare_lines"));
        const long long counter = std::atoll(
            scalar("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'").c_str());
        const Outcome withPdf = invoiceRows({batchRow(2)});
        report("town by e-mail, with PDF", withPdf,
               bareRows(counter, "bare_headers2", "bare_lines2") +
                   barePdf(withPdf.pdfs, counter, home));
        status = plain.issued == n && withPdf.issued == n && withPdf.pdfs == n ? 0 : 1;
    }
    admin.exec("DROP DATABASE " + database);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bench::Server server = bench::serverFromEnvironment();
    const fs::path home = fs::temp_directory_path() / ("tlv_bench_invoicing_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("TLV_HOME", home.c_str(), 1);
    tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                        "12345676-2-17", "11746005-20012345-00000000", "info@dorvik.hu", ""};
    tlv::S().AUSER.usernev = "bench";
    tlv::S().CGEPNEV = "BENCH";

    int status = 1;
    const std::string scale = bench::scaleDatabase();
    bool selfMode = !args.empty() && args[0] == "--self";
    if (!selfMode) {
        data::Connection probe;
        selfMode = !probe.open(server.address, server.user, server.password) ||
                   !probe.selectDatabase(scale);
        if (selfMode)
            std::printf("no scale database %s (tlv-db create-scale): own database instead\n",
                        scale.c_str());
    }
    if (selfMode) {
        status = selfFilled(server, args.size() > 1 ? std::atoi(args[1].c_str()) : 1000, home);
    } else if (bench::useDatabase(server, scale)) {
        // --rounds N: rounds of each mode (default 3 for the town without PDFs, else 1).
        int rounds = 0;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--rounds") {
                rounds = std::max(1, std::atoi(args[i + 1].c_str()));
                args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
                break;
            }
        if (args.empty()) args = {"town"};
        std::vector<std::pair<bool, bool>> modes;  // all towns, with PDFs
        for (const std::string& mode : args) {
            if (mode == "town" || mode == "town-nopdf") modes.push_back({false, false});
            if (mode == "town" || mode == "town-pdf") modes.push_back({false, true});
            if (mode == "all") modes.push_back({true, false});
            if (mode == "all-pdf") modes.push_back({true, true});
            if (!std::set<std::string>{"town", "town-nopdf", "town-pdf", "all", "all-pdf"}.count(mode)) {
                std::fprintf(stderr, "Ismeretlen mód: %s (town, town-nopdf, town-pdf, all, "
                             "all-pdf)\n", mode.c_str());
                modes.clear();
                status = 2;
                break;
            }
        }
        if (!modes.empty()) status = 0;
        for (const auto& [allTowns, pdf] : modes)
            if (!scaleMode(allTowns, pdf, rounds ? rounds : (allTowns || pdf ? 1 : 3), home))
                status = 1;
    }
    fs::remove_all(home);
    return status;
}
