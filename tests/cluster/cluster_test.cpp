// The money units on a three-node Galera cluster: workstations on different nodes collide on
// the same counter and the same subscribers; the cluster refuses one of two at commit, the
// unit runs again, and nothing is lost, doubled or half-written, not even when a node dies.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "billing/balance.h"
#include "billing/ledger.h"
#include "billing/numbering.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/cluster/cluster_fixtures.h"

namespace clustertest {
namespace {

long long scalarInt(data::Connection& c, const std::string& sql) {
    auto v = c.scalar(sql);
    return v ? std::stoll(*v) : -1;
}

long long counterNow(data::Connection& c) {
    auto v = c.scalar("SELECT TRIM(Ertek) FROM rendszer WHERE Azonositonev = 'SzamlaSzam'");
    return v && !v->empty() ? std::stoll(*v) : 0;
}

// The lines a client wrote that start with `tag` + " ", without the tag.
std::vector<std::string> tagged(const ClientReport& r, const std::string& tag) {
    std::vector<std::string> out;
    for (const auto& l : r.lines)
        if (l.rfind(tag + " ", 0) == 0) out.push_back(l.substr(tag.size() + 1));
    return out;
}

// Every drawn number is used exactly once by a whole invoice, and the numbers from `first`
// on follow each other with no gap.
void expectWholeInvoicesWithoutGaps(data::Connection& c, long long first, int linesEach) {
    EXPECT_EQ(scalarInt(c, "SELECT COUNT(*) FROM invoiceheaders WHERE finished <> 1 OR itemCount <> " +
                               std::to_string(linesEach)),
              0);
    EXPECT_EQ(scalarInt(c, "SELECT COUNT(*) FROM invoiceheaders h WHERE (SELECT COUNT(*) FROM "
                           "invoices i WHERE i.jel = 'S' AND i.biz = h.bizszam) <> " +
                               std::to_string(linesEach)),
              0);
    EXPECT_EQ(scalarInt(c, "SELECT COUNT(*) FROM invoices i WHERE i.jel = 'S' AND NOT EXISTS "
                           "(SELECT 1 FROM invoiceheaders h WHERE h.bizszam = i.biz)"),
              0);
    const long long n = scalarInt(c, "SELECT COUNT(*) FROM invoiceheaders");
    EXPECT_EQ(scalarInt(c, "SELECT COUNT(DISTINCT bizszam) FROM invoiceheaders"), n);
    if (n > 0) {
        EXPECT_EQ(scalarInt(c, "SELECT MIN(bizszam) FROM invoiceheaders"), first);
        EXPECT_EQ(scalarInt(c, "SELECT MAX(bizszam) FROM invoiceheaders"), first + n - 1);
    }
}

// What a workstation does between two documents (reading the next subscriber's items, the
// clerk typing): 2 to 8 ms here, far less than any real one. With none at all, two
// workstations on one node hand the counter to each other locally faster than a third node
// can take its turn, and the third is refused run after run.
void thinkBriefly() {
    static std::mt19937 rnd(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rnd() % 6000));
}

billing::InvoiceHeader smallHeader(tlv::RowId sub) {
    billing::InvoiceHeader h;
    h.sub_id = sub;
    h.kelt = h.telj = h.fizhat = tlv::Date::today();
    h.customer.nev = "Ügyfél " + std::to_string(sub);
    h.fizmod = "Készpénz";
    h.keszites_mod = "egyedi";
    return h;
}

billing::InvoiceItem item(const std::string& name, int gross) {
    billing::InvoiceItem it;
    it.cikk = name;
    it.ft = gross;
    it.afa = 27;
    it.me = "hó";
    return it;
}

class ClusterMoney : public ClusterTest {
  protected:
    void SetUp() override {
        ClusterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(open(admin, 0)) << admin.errorText();
        for (const char* sql : {"DELETE FROM invoices", "DELETE FROM invoiceheaders", "DELETE FROM subs"})
            ASSERT_TRUE(admin.exec(sql)) << admin.errorText();
        first = counterNow(admin) + 1;
    }
    data::Connection admin;  // node 1
    long long first = 1;
};

// Four workstations on three nodes draw 2,500 invoice numbers each, every number in a unit
// with the row that uses it: 10,000 distinct numbers, no gap, though the nodes refused many
// of the units at commit (another node had taken the counter first) and they ran again.
TEST_F(ClusterMoney, FourClientsOnThreeNodesDrawTenThousandNumbersWithoutGaps) {
    constexpr int kEach = 2500;
    auto reports = runClients({0, 1, 2, 0}, [](int, std::ostream& out) {
        int runs = 0;
        for (int i = 0; i < kEach; ++i) {
            thinkBriefly();
            std::string number;
            const std::string err = billing::runLedgerUnit([&]() -> std::string {
                ++runs;
                std::string why;
                number = billing::SZLASZAM(&why);
                if (number.empty()) return why;
                data::QueryResult r = data::SQL(data::sqlf(
                    "INSERT INTO invoiceheaders (sub_id, bizszam, finished, itemCount) "
                    "VALUES (1, ?, 1, 0)",
                    number));
                return r.NetErr() ? r.Error() : "";
            });
            if (!err.empty()) {
                out << "ERR " << err << "\n";
                return;
            }
            out << "N " << number << "\n";
        }
        out << "RUNS " << runs << "\n";
    });
    std::set<long long> numbers;
    long long runs = 0;
    for (const auto& r : reports) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(tagged(r, "ERR").empty()) << tagged(r, "ERR").front();
        const auto got = tagged(r, "N");
        EXPECT_EQ(got.size(), static_cast<size_t>(kEach));
        for (const auto& n : got) numbers.insert(std::stoll(n));
        for (const auto& n : tagged(r, "RUNS")) runs += std::stoll(n);
    }
    EXPECT_EQ(numbers.size(), 4u * kEach);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(*numbers.begin(), first);
    EXPECT_EQ(*numbers.rbegin(), first + 4 * kEach - 1);
    EXPECT_EQ(scalarInt(admin, "SELECT COUNT(DISTINCT bizszam) FROM invoiceheaders"), 4 * kEach);
    EXPECT_EQ(counterNow(admin), first + 4 * kEach - 1);
    std::cout << "[ számok ] 4 × " << kEach << " szám, " << runs - 4 * kEach
              << " egység futott újra a fürt visszautasítása után\n";
}

// Four workstations take payments and issue small invoices for the same five subscribers at
// the same time: each subscriber's balance is exactly what the workstations say they stored.
TEST_F(ClusterMoney, ConcurrentPaymentsAndInvoicesLeaveEveryBalanceAsTheClientsStoredIt) {
    constexpr int kSubs = 5, kEach = 120;
    for (int s = 1; s <= kSubs; ++s)
        ASSERT_TRUE(admin.exec("INSERT INTO subs (id, name, nyitoft) VALUES (" + std::to_string(s) +
                               ", 'Előfizető', -1000)"))
            << admin.errorText();
    auto reports = runClients({0, 1, 2, 1}, [](int client, std::ostream& out) {
        std::map<int, tlv::Decimal> stored;
        for (int i = 0; i < kEach; ++i) {
            thinkBriefly();
            const int sub = 1 + (i + client) % kSubs;
            const int amount = 1000 + 10 * client + i;
            std::string err;
            if (i % 2 == 0) {
                billing::Payment p;
                p.sub_id = sub;
                p.datum = tlv::Date::today();
                p.ft = amount;
                p.megj = "PÉNZTÁRI BEFIZETÉS";
                p.tipus = "PTAR";
                err = billing::writePayment(p).error;
                if (err.empty()) stored[sub] = stored[sub] + amount;
            } else {
                err = billing::writeInvoice(smallHeader(sub), {item("Alapcsomag", amount)}).error;
                if (err.empty()) stored[sub] = stored[sub] - amount;
            }
            if (!err.empty()) out << "ERR " << err << "\n";
        }
        for (const auto& [sub, sum] : stored) out << "S " << sub << " " << sum.toString() << "\n";
    });
    std::map<int, tlv::Decimal> expected;
    for (const auto& r : reports) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(tagged(r, "ERR").empty()) << tagged(r, "ERR").front();
        for (const auto& l : tagged(r, "S")) {
            const auto sp = l.find(' ');
            const int sub = std::stoi(l.substr(0, sp));
            expected[sub] = expected[sub] + tlv::Decimal::parseOr0(l.substr(sp + 1));
        }
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(kSubs));
    data::setCredentials(data::Family::Main,
                         {Cluster::get().nodes[2], dbName(), "root", Cluster::get().password});
    ASSERT_TRUE(data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT());
    ASSERT_FALSE(data::SQL("SET SESSION wsrep_sync_wait = 1").NetErr());
    for (const auto& [sub, sum] : expected) {
        auto b = billing::EGYENLEG(sub);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->egyenleg.toString(), (tlv::Decimal(-1000) + sum).toString()) << "előfizető " << sub;
    }
    expectWholeInvoicesWithoutGaps(admin, first, 1);
}

// A node dies while four workstations issue three-line invoices: the two on it get a clear
// message and stop; the two on the other nodes finish every invoice; no invoice is left
// half-written and no number is skipped.
TEST_F(ClusterMoney, ANodeStoppedMidwayLeavesNoHalfWrittenInvoice) {
    constexpr int kEach = 150;
    auto reports = runClients(
        {0, 1, 2, 1},
        [](int client, std::ostream& out) {
            for (int i = 0; i < kEach; ++i) {
                thinkBriefly();
                auto w = billing::writeInvoice(smallHeader(1 + client),
                                               {item("Alapcsomag", 3000), item("Internet", 5000),
                                                item("Telefon", 1270)});
                if (!w.ok()) {
                    out << "ERR " << w.error << "\n";
                    return;
                }
                out << "OK " << w.number << "\n";
                out.flush();
            }
        },
        [this] {
            // Some invoices in, then node 2 goes down under its two workstations.
            for (int i = 0; i < 1200; ++i) {
                if (scalarInt(admin, "SELECT COUNT(*) FROM invoiceheaders") >= 60) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            killNode(1);
        });
    std::set<std::string> ok;
    int unknown = 0;
    for (int c : {0, 2}) {
        EXPECT_EQ(reports[c].exitCode, 0);
        EXPECT_TRUE(tagged(reports[c], "ERR").empty()) << tagged(reports[c], "ERR").front();
        EXPECT_EQ(tagged(reports[c], "OK").size(), static_cast<size_t>(kEach));
    }
    for (int c : {1, 3}) {
        const auto err = tagged(reports[c], "ERR");
        ASSERT_EQ(err.size(), 1u) << "a leállt csomópont kliense nem kapott hibát";
        EXPECT_LT(tagged(reports[c], "OK").size(), static_cast<size_t>(kEach));
        std::cout << "[ leállt csomópont ] " << err.front() << "\n";
        unknown += err.front().rfind(data::kUnitUnknownOutcomeText, 0) == 0;
    }
    for (const auto& r : reports)
        for (const auto& n : tagged(r, "OK")) ok.insert(n);

    admin.close();
    ASSERT_TRUE(open(admin, 0)) << admin.errorText();
    expectWholeInvoicesWithoutGaps(admin, first, 3);
    for (const auto& n : ok)
        EXPECT_EQ(scalarInt(admin, "SELECT COUNT(*) FROM invoiceheaders WHERE bizszam = " + n), 1) << n;
    // Only a unit whose COMMIT was cut off may be stored without its workstation knowing.
    const long long stored = scalarInt(admin, "SELECT COUNT(*) FROM invoiceheaders");
    EXPECT_GE(stored, static_cast<long long>(ok.size()));
    EXPECT_LE(stored, static_cast<long long>(ok.size()) + unknown);
}

}  // namespace
}  // namespace clustertest
