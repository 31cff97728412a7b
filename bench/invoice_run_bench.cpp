// Invoices issued per second by the batch run of one town, without and with PDF invoices,
// against the bare cost of the same work: the same header and line rows written with
// multi-row INSERTs (500 rows a statement, no collecting, no checks, no unit per invoice),
// and the same pages drawn with libharu calls only. Prints both rates and their ratio.
//
//   bench_invoice_run [subscribers]      (default 5000)
//
// The server comes from TLV_TEST_DB_HOST/PORT/USER/PASSWORD (as for the tests); a database of
// its own is made, filled with two towns of generated subscribers (three fee items each,
// a bundle discount, telephone charges for every fifth) and dropped afterwards. PDFs go to a
// temporary work folder. Build and run it from a Release build (see README).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pdf_anchor.h"
#include "billing/invoice_document.h"
#include "billing/invoice_generation.h"
#include "common/session.h"
#include "data/connection.h"
#include "data/migrations.h"
#include "data/sql.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string env(const char* n, const char* d) {
    const char* v = std::getenv(n);
    return v && *v ? v : d;
}

bool run(const std::string& sql) {
    data::QueryResult r = data::SQL(sql);
    if (r.NetErr()) std::fprintf(stderr, "%s\n%s\n", r.Error().c_str(), sql.c_str());
    return !r.NetErr();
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
               "SELECT 'Kapcsolási díj', 8, 'KD') k WHERE id % 5 = 0");
}

tlv::RowId batchRow(int city) {
    run("INSERT INTO cities_for_invoices (city_id, year, month, billing_cycle, status) VALUES (" +
        std::to_string(city) + ", 2026, 3, 'Havi', 0)");
    return data::SQL("SELECT MAX(id) FROM cities_for_invoices").GetRow(1).FieldGet(1).toInt();
}

double invoiceTown(int city, int* issued) {
    billing::BatchSettings s;
    s.period = "Március";
    s.telj = s.kelt = tlv::Date::today();
    s.fizhat = s.kelt;
    s.tokenExchange = [] { return true; };
    s.taxpayerQuery = [](const std::string&) -> std::vector<std::string> { return {"OK"}; };
    billing::TaxpayerCache cache(s.taxpayerQuery);
    const tlv::RowId row = batchRow(city);
    const auto t0 = Clock::now();
    billing::BatchRowOutcome out = billing::invoiceBatchRow(row, s, cache);
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!out.error.empty()) std::fprintf(stderr, "%s\n", out.error.c_str());
    *issued = out.issued;
    return secs;
}

// The same header and line rows, copied as they were written, into tables of their own
// with multi-row INSERTs: the bare database cost of the invoices' rows.
double bareRows(int city) {
    run("CREATE TABLE IF NOT EXISTS bare_headers LIKE invoiceheaders");
    run("CREATE TABLE IF NOT EXISTS bare_lines LIKE invoices");
    auto copy = [](const char* from, const char* to, const std::string& where) {
        data::QueryResult rows = data::SQL(std::string("SELECT * FROM ") + from + where);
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
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const std::string batch =
        " WHERE cities_for_invoices_id IN (SELECT id FROM cities_for_invoices WHERE city_id = " +
        std::to_string(city) + ")";
    return copy("invoiceheaders", "bare_headers", batch) +
           copy("invoices", "bare_lines",
                " WHERE biz IN (SELECT bizszam FROM invoiceheaders" + batch + ")");
}

// The pages of one of the town's PDF invoices, drawn n times with libharu only.
double barePdf(int n, const fs::path& dir) {
    data::QueryResult r = data::SQL(
        "SELECT MAX(bizszam) FROM invoiceheaders WHERE NavInvoiceAppearance = 'ELECTRONIC'");
    billing::PrintRequest req;
    req.mode = billing::OutputMode::Pdf;
    req.pdf = true;
    req.counting = false;
    req.number = r.GetRow(1).FieldGet(1).trimmed();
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
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
    const std::string address =
        env("TLV_TEST_DB_HOST", "127.0.0.1") + ":" + env("TLV_TEST_DB_PORT", "3306");
    const std::string user = env("TLV_TEST_DB_USER", "root"),
                      password = env("TLV_TEST_DB_PASSWORD", "");
    const std::string database = "tlv_bench_invoicing_" + std::to_string(::getpid());
    const fs::path home = fs::temp_directory_path() / database;
    fs::create_directories(home);
    ::setenv("TLV_HOME", home.c_str(), 1);

    data::Connection admin;
    if (!admin.open(address, user, password)) {
        std::fprintf(stderr, "Nincs kapcsolat a szerverrel (%s): %s\n", address.c_str(),
                     admin.errorText().c_str());
        return 1;
    }
    admin.exec("CREATE DATABASE " + database +
               " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci");
    admin.selectDatabase(database);
    data::MigrationResult m = data::migrate(admin);
    int status = 1;
    data::setCredentials(data::Family::Main, {address, database, user, password});
    tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                        "12345676-2-17", "11746005-20012345-00000000", "info@dorvik.hu", ""};
    tlv::S().AUSER.usernev = "bench";
    tlv::S().CGEPNEV = "BENCH";
    if (!m.ok) {
        std::fprintf(stderr, "%s: %s\n", m.failedFile.c_str(), m.error.c_str());
    } else if (data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT() && seed(n)) {
        int plain = 0, withPdf = 0;
        const double ours = invoiceTown(1, &plain);
        const double oursPdf = invoiceTown(2, &withPdf);
        const double rows = bareRows(1);
        const double rowsPdf = bareRows(2);
        const double pages = barePdf(withPdf, home);
        std::printf("subscribers per town: %d, invoices: %d by post, %d with PDF\n", n, plain,
                    withPdf);
        std::printf("batch run, no PDF:   %.1f invoices/s; bare rows (multi-row INSERT): "
                    "%.1f invoices/s; ratio %.2f\n",
                    plain / ours, plain / rows, ours / rows);
        std::printf("batch run, with PDF: %.1f invoices/s; bare rows + libharu pages: "
                    "%.1f invoices/s; ratio %.2f\n",
                    withPdf / oursPdf, withPdf / (rowsPdf + pages), oursPdf / (rowsPdf + pages));
        status = plain == n && withPdf == n ? 0 : 1;
    }
    admin.exec("DROP DATABASE " + database);
    fs::remove_all(home);
    return status;
}
