/*
 * Tests the emergency-register client: number normalisation, the exact SOAP bodies, and
 * SOAPKSAFUNC. SOAPKSAFUNC draws a request id from the KSA_req_id row of rendszer, posts the same
 * document to two endpoints in turn, writes one ksa_logs row per server, archives request and
 * response files under Xml/KSA, and returns server 2's text. The Ksa fixture starts one
 * FakesRunner per suite and resets it before each test. It points both endpoint settings at the
 * fake and deletes the counter row, so each test sets its own. Failure tests inject a 500 status,
 * delays, a closed port, a missing address or a cancel, and check the #42, #41 and #43 texts each
 * one produces.
 */
#include "telephony/ksa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "common/http_client.h"
#include "common/logs.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/fakes_runner.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

using telephony::KsaAddress;
using telephony::SOAPKSAFUNC;
using testsupport::FakesRunner;

const std::string kService = "/esr-middleware-peer-tsz/ESR112TelephonyService";
const std::string kPath1 = "/ksa1" + kService;
const std::string kPath2 = "/ksa2" + kService;
// The fixed clock given to the session. Every timestamp in bodies, log rows and archive file names
// comes from it, which is why the golden strings and file names can be exact.
const tlv::TimePoint kNow = tlv::fromLocal(2026, 7, 3, 9, 5, 7);

// The second field holds an ampersand and angle brackets to test XML escaping. The fifth field
// never shows up in the body or in the fake's record; Address_line5 stays empty.
KsaAddress tricky() {
    return {"Szeged", "Kiss & <Nagy>", "utca", "12/B", "3. em. 4.", "6720"};
}

// Length alone decides: 8 or 9 digits get "36" in front, and any other length is returned
// unchanged. For example, "36123456" has 8 digits, so it becomes "3636123456" even though it
// already starts with 36.
TEST(KsaNumber, EightAndNineDigitsGetTheCountryPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"72123456", "3672123456"},    // 8 digits
        {"36123456", "3636123456"},    // 36 is an area code too: the length decides
        {"301234567", "36301234567"},  // 9 digits
        {"3672123456", "3672123456"},  // 10: unchanged
        {"36301234567", "36301234567"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(telephony::ksaNumber(in), out) << in;
}

// The comparisons are exact, so any change of whitespace or attribute order breaks them. The
// delete body carries only the number, with no request id, time or address.
TEST(KsaBodies, GoldenDocumentsEscapeTheAddress) {
    EXPECT_EQ(telephony::ksaInsertModifyBody(4711, "3672123456", tricky(), kNow),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:ns2=\"http://esr112.telvario.test/Etsi/\">\n<soapenv:Body>\n"
              "<ns2:SendEtsiMessageInsMod ver=\"3.2.0\">\n"
              "<req_id>4711</req_id>\n"
              "<time>2026-07-03T09:05:07.265+02:00</time>\n"
              "<sk_d>830</sk_d>\n<sk_s>830</sk_s>\n<bnr>112</bnr>\n"
              "<eme_pos><msid type=\"MSISDN\">3672123456</msid></eme_pos>\n"
              "<caller_location>\n"
              "<Address_line1>Szeged</Address_line1>\n"
              "<Address_line2>Kiss &amp; &lt;Nagy&gt;</Address_line2>\n"
              "<Address_line3>utca</Address_line3>\n"
              "<Address_line4>12/B</Address_line4>\n"
              "<Address_line5></Address_line5>\n"
              "<postcode>6720</postcode>\n"
              "<comment></comment>\n"
              "</caller_location>\n</ns2:SendEtsiMessageInsMod>\n</soapenv:Body>\n"
              "</soapenv:Envelope>\n");
    EXPECT_EQ(telephony::ksaDeleteBody("3672123456"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:ns2=\"http://esr112.telvario.test/Etsi/\">\n<soapenv:Body>\n"
              "<ns2:DeleteRecord>\n<skCode>830</skCode>\n<msId>3672123456</msId>\n"
              "</ns2:DeleteRecord>\n</soapenv:Body>\n</soapenv:Envelope>\n");
}

// Fields in the column order of the query in logs(), which fills them by position.
struct LogRow {
    std::string server, action, reqId, telszam, varos, utca, comment, response, created;
};

class Ksa : public testsupport::SessionTest {
  protected:
    // The two tables the tests read back, and the fixed clock.
    Ksa() : SessionTest({"ksa_logs", "system_events"}, kNow) {}
    // The fake runs once for the whole suite through a static pointer. SetUp resets it, so
    // requests and injected failures do not carry over between tests.
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        fakes_ = new FakesRunner();
    }
    static void TearDownTestSuite() {
        delete fakes_;
        fakes_ = nullptr;
        DbTest::TearDownTestSuite();
    }
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(fakes_->ok()) << fakes_->error();
        ASSERT_TRUE(fakes_->reset());
        auto& s = tlv::S();
        // The user name ends up in the error log's file name, KSA_ERROR_<user>.log, which the
        // failure tests read.
        s.AUSER.usernev = "kovacs";
        s.CKSAENDPOINTURL = fakes_->baseUrl() + kPath1;
        s.CKSAENDPOINTURL2 = fakes_->baseUrl() + kPath2;
        // The counter row is removed, so a test that never calls setCounter runs the missing-row
        // path.
        ASSERT_TRUE(db().conn().exec("DELETE FROM rendszer WHERE Azonositonev = 'KSA_req_id'"));
        // Clears any timeouts a test set. TearDown does the same, so a short timeout never leaks
        // into later tests.
        telephony::setKsaTimeouts({});
    }
    void TearDown() override {
        telephony::setKsaTimeouts({});
        SessionTest::TearDown();
    }
    void setCounter(const std::string& v) {
        // The value is pasted into the SQL text, so callers pass digits only.
        ASSERT_TRUE(db().conn().exec(
            "INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'KSA_req_id', '" + v +
            "')"));
    }
    std::string counter() {
        return db()
            .conn()
            .scalar("SELECT Ertek FROM rendszer WHERE Azonositonev = 'KSA_req_id'")
            .value_or("<none>");
    }
    std::vector<LogRow> logs() {
        std::vector<LogRow> out;
        // Ordering by id puts server 1's row before server 2's, because the servers are called in
        // that order.
        auto r = db().conn().query(
            "SELECT server, action, req_id, telszam, varos, kozterulet_neve, comment, response, "
            "created FROM ksa_logs ORDER BY id");
        for (const auto& row : r->rows) {
            LogRow l;
            std::string* f[] = {&l.server, &l.action,  &l.reqId,    &l.telszam, &l.varos,
                                &l.utca,   &l.comment, &l.response, &l.created};
            for (size_t i = 0; i < 9; ++i) *f[i] = row[i].value_or("");
            out.push_back(l);
        }
        return out;
    }
    std::set<std::string> archive() {
        std::set<std::string> names;
        std::error_code ec;
        // The error_code overload turns a missing directory into an empty set instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(home.path() / "Xml" / "KSA", ec))
            names.insert(e.path().filename().string());
        return names;
    }
    static std::string between(const std::string& s, const std::string& a, const std::string& b) {
        size_t i = s.find(a);
        if (i == std::string::npos) return "<none>";
        size_t j = s.find(b, i);
        return s.substr(i + a.size(), j - i - a.size());
    }
    std::string insert(const std::string& number = "72123456") {
        // The default 8-digit number becomes 3672123456 once normalised, and that is the number
        // seen in the bodies and file names.
        return SOAPKSAFUNC("InsertModify", number, 17, tricky(), "Kiss Anna");
    }

    static FakesRunner* fakes_;
};
FakesRunner* Ksa::fakes_ = nullptr;

TEST_F(Ksa, RegistersAtBothServersAndTheFakeHoldsTheAddress) {
    setCounter("4711");
    EXPECT_EQ(insert(), "00 - OK");
    auto one = fakes_->requestsTo(kPath1, 1), two = fakes_->requestsTo(kPath2, 1);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    // The same document to both, the counter drawn once.
    EXPECT_EQ(one[0].body, telephony::ksaInsertModifyBody(4711, "3672123456", tricky(), kNow));
    EXPECT_EQ(two[0].body, one[0].body);
    // The exact header text, trailing semicolon included; the fake refuses any other Content-Type.
    EXPECT_EQ(one[0].header("Content-Type"), "application/soap+xml; charset=UTF-8;");
    EXPECT_EQ(counter(), "4712");
    // Every wait window of the call shows the number and the subscriber.
    std::set<std::string> shown;
    // Empty wait texts are skipped, and all the non-empty ones must be this single text.
    for (const auto& w : notes.waits())
        if (!w.empty()) shown.insert(w);
    EXPECT_EQ(shown, std::set<std::string>{"72123456 feltöltése/törlése KSA-ba: Kiss Anna"});
    // The fake keeps one line per server with the unescaped address joined by '|'. The fifth field
    // is empty there too.
    EXPECT_EQ(fakes_->control("/_control/ksa/numbers"),
              "1\t3672123456\tSzeged|Kiss & <Nagy>|utca|12/B||6720\n"
              "2\t3672123456\tSzeged|Kiss & <Nagy>|utca|12/B||6720\n");

    auto rows = logs();
    ASSERT_EQ(rows.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i].server, std::to_string(i + 1));
        EXPECT_EQ(rows[i].action, "InsertModify");
        EXPECT_EQ(rows[i].reqId, "4711");
        EXPECT_EQ(rows[i].telszam, "3672123456");
        EXPECT_EQ(rows[i].utca, "Kiss & <Nagy>");
        EXPECT_EQ(rows[i].comment, "Kiss Anna");
        EXPECT_EQ(rows[i].response, "00 - OK");
        EXPECT_EQ(rows[i].created, "2026-07-03 09:05:07");
    }
    EXPECT_EQ(archive(),
              (std::set<std::string>{"20260703090507_3672123456_server-1_ins.xml",
                                     "20260703090507_3672123456_server-1_Response.xml",
                                     "20260703090507_3672123456_server-2_ins.xml",
                                     "20260703090507_3672123456_server-2_Response.xml"}));
    // The archive directory gets owner-only permissions: read, write and execute for the owner,
    // nothing for group or others.
    auto perms = std::filesystem::status(home.path() / "Xml" / "KSA").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // A second call in the same second keeps the first call's files.
    EXPECT_EQ(SOAPKSAFUNC("Delete", "72123456", 17, tricky(), "Kiss Anna"), "00 - OK");
    // Delete removes the number from both servers' records on the fake.
    EXPECT_EQ(fakes_->control("/_control/ksa/numbers"), "");
    // The delete adds four files under different names (the _del suffix seen later), which brings
    // the total from 4 to 8.
    EXPECT_EQ(archive().size(), 8u);
}

TEST_F(Ksa, CounterWrapsAfter99999AndStartsAtOneWhenMissing) {
    // 99999 is sent and 1 is stored. The next call sends 1 and stores 2.
    setCounter("99999");
    ASSERT_EQ(insert(), "00 - OK");
    EXPECT_EQ(counter(), "1");
    ASSERT_EQ(insert("301234567"), "00 - OK");
    EXPECT_EQ(counter(), "2");
    auto sent = fakes_->requestsTo(kPath1, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(between(sent[0].body, "<req_id>", "</req_id>"), "99999");
    EXPECT_EQ(between(sent[1].body, "<req_id>", "</req_id>"), "1");

    // With the row gone, the draw starts from 1 and leaves 2 behind.
    ASSERT_TRUE(db().conn().exec("DELETE FROM rendszer WHERE Azonositonev = 'KSA_req_id'"));
    // Resetting the fake clears the journal, so index 0 is the new request.
    ASSERT_TRUE(fakes_->reset());
    ASSERT_EQ(insert(), "00 - OK");
    EXPECT_EQ(between(fakes_->requestsTo(kPath1, 1)[0].body, "<req_id>", "</req_id>"), "1");
    EXPECT_EQ(counter(), "2");
}

TEST_F(Ksa, DeleteConsumesNoCounterValue) {
    setCounter("500");
    EXPECT_EQ(SOAPKSAFUNC("Delete", "3672123456", 17, tricky(), "Kiss Anna"), "00 - OK");
    // Delete draws no value, and its log rows carry an empty req_id.
    EXPECT_EQ(counter(), "500");
    auto rows = logs();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.action, "Delete");
        EXPECT_EQ(r.reqId, "");
    }
    EXPECT_EQ(archive().count("20260703090507_3672123456_server-1_del.xml"), 1u);
}

// Two workstations drawing at the same time: the row lock keeps every value single.
TEST_F(Ksa, TwoLinksNeverDrawTheSameValue) {
    setCounter("1");
    // Each thread draws 150 values on its own connection, inside its own transaction.
    constexpr int kEach = 150;
    std::vector<long long> got[2];
    std::string errors[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            data::Connection link;
            if (!db().open(link)) {
                errors[t] = "no link";
                return;
            }
            for (int i = 0; i < kEach && errors[t].empty(); ++i) {
                for (int attempt = 0;; ++attempt) {
                    if (!link.exec("START TRANSACTION")) {
                        errors[t] = link.errorText();
                        break;
                    }
                    long long sent = 0;
                    // drawKsaReqIdWith runs through the given callbacks, so the draw happens
                    // inside this thread's transaction. The query callback marks a failed query
                    // and returns the first cell, or nullopt when there is no row.
                    std::string err = telephony::drawKsaReqIdWith(
                        [&](const std::string& sql, bool& failed) -> std::optional<std::string> {
                            auto v = link.query(sql);
                            failed = !v;
                            if (!v || v->rows.empty()) return std::nullopt;
                            return v->rows[0][0];
                        },
                        [&](const std::string& sql) { return link.exec(sql); }, sent);
                    // The error number is read before COMMIT or ROLLBACK overwrites it.
                    unsigned code = link.errorNumber();
                    if (err.empty() && link.exec("COMMIT")) {
                        got[t].push_back(sent);
                        break;
                    }
                    link.exec("ROLLBACK");
                    // Only the two error numbers listed here are retried, whether they come from
                    // the draw or from the commit, and never more than 22 times per value. Any
                    // other error stops the thread with its text.
                    if ((code != 1213 && code != 1205 && link.errorNumber() != 1213) ||
                        attempt > 20) {
                        errors[t] = err + " (" + std::to_string(code) + ")";
                        break;
                    }
                }
            }
        });
    for (auto& th : threads) th.join();
    std::set<long long> all;
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(errors[t], "");
        all.insert(got[t].begin(), got[t].end());
    }
    // 300 distinct values, running from 1 to 300, mean every value was drawn exactly once with no
    // gaps.
    EXPECT_EQ(all.size(), size_t{2 * kEach});
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * kEach);
}

TEST_F(Ksa, FirstServerFailingStillCallsTheSecondAndRaisesAnAlert) {
    setCounter("7");
    // Server 1 answers with status 500, yet server 2 is still called, and the result is server 2's
    // OK.
    ASSERT_TRUE(fakes_->fail(kPath1, "status", 500));
    EXPECT_EQ(insert(), "00 - OK");
    EXPECT_EQ(fakes_->requestsTo(kPath1, 1).size(), 1u);
    EXPECT_EQ(fakes_->requestsTo(kPath2, 1).size(), 1u);

    const std::string first =
        "Hiba a szerver elérésében. Szerver: 1  #42: Ole2TxtError(): "
        "500 Internal Server Error\n  oErr:description: \n";
    // A failed server's row holds the #42 text with the status line, and its archived response
    // file is named with ERROR_42.
    auto rows = logs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].response, first);
    EXPECT_EQ(rows[1].response, "00 - OK");
    EXPECT_EQ(archive(),
              (std::set<std::string>{"20260703090507_3672123456_server-1_ins.xml",
                                     "20260703090507_3672123456_server-1_Response_ERROR_42.xml",
                                     "20260703090507_3672123456_server-2_ins.xml",
                                     "20260703090507_3672123456_server-2_Response.xml"}));
    std::string log = testsupport::readFile(tlv::sqlLogPath("KSA_ERROR_kovacs.log"));
    EXPECT_NE(log.find("Szerver: 1  #42"), std::string::npos) << log;
    // One error event is raised that names the normalised number.
    auto ev = db().conn().query("SELECT `type`, modul, msg FROM system_events");
    ASSERT_EQ(ev->rows.size(), 1u);
    EXPECT_EQ(ev->rows[0][0].value_or(""), "error");
    EXPECT_NE(ev->rows[0][2].value_or("").find("3672123456"), std::string::npos);

    // And the other way round: server 2's text is the result even after server 1 said OK.
    ASSERT_TRUE(fakes_->control("/_control/ksa/answer?server=2&text=12%20-%20Hibas%20cim") != "");
    EXPECT_EQ(insert("301234567"), "12 - Hibas cim");
}

TEST_F(Ksa, RefusedAndSlowServersGiveTheTransportText) {
    setCounter("7");
    // A port that refuses connections gives server 1 a #41 refusal. The short timeouts together
    // with the 5000 ms delay on server 2 give a #41 timeout.
    testsupport::HeldPort closed(false);
    tlv::S().CKSAENDPOINTURL = closed.url() + "/ksa1" + kService;
    telephony::setKsaTimeouts({2000, 1000});
    ASSERT_TRUE(fakes_->fail(kPath2, "delay", 5000));
    const std::string result = insert();
    const std::string prefix2 = "Hiba a szerver elérésében. Szerver: 2  #41: Ole2TxtError(): ";
    EXPECT_EQ(result.rfind(prefix2, 0), 0u) << result;
    EXPECT_NE(result.find("\n  oErr:description: A szerver nem válaszolt időben.\n"),
              std::string::npos)
        << result;
    auto rows = logs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(
        rows[0].response.rfind("Hiba a szerver elérésében. Szerver: 1  #41: Ole2TxtError(): ", 0),
        0u)
        << rows[0].response;
    EXPECT_NE(rows[0].response.find("\n  oErr:description: A szerver nem fogadta a kapcsolatot.\n"),
              std::string::npos)
        << rows[0].response;
    // The returned text is exactly server 2's row, so the caller sees the last server's failure.
    EXPECT_EQ(rows[1].response, result);
    EXPECT_EQ(archive().count("20260703090507_3672123456_server-1_Response_ERROR_41.xml"), 1u);
    EXPECT_EQ(archive().count("20260703090507_3672123456_server-2_Response_ERROR_41.xml"), 1u);
}

TEST_F(Ksa, MissingAddressIsAFailureOfItsOwnAndNothingIsSent) {
    setCounter("7");
    // An empty server 2 address gives #43 without a request, but server 1 is still called first,
    // and the failure still gets a log line and an ERROR_43 file.
    tlv::S().CKSAENDPOINTURL2 = "";
    const std::string r = insert();
    EXPECT_EQ(r.rfind("Hiba a szerver elérésében. Szerver: 2  #43: Ole2TxtError(): ", 0), 0u) << r;
    EXPECT_EQ(fakes_->requestsTo(kPath1, 1).size(), 1u);
    EXPECT_EQ(archive().count("20260703090507_3672123456_server-2_Response_ERROR_43.xml"), 1u);
    std::string log = testsupport::readFile(tlv::sqlLogPath("KSA_ERROR_kovacs.log"));
    EXPECT_NE(log.find("Szerver: 2  #43"), std::string::npos) << log;
}

TEST_F(Ksa, UnknownActionSendsNothing) {
    setCounter("7");
    // An action other than InsertModify or Delete returns an empty text with one message. It draws
    // nothing, sends nothing and logs nothing.
    EXPECT_EQ(SOAPKSAFUNC("Insert", "72123456", 17, tricky(), "Kiss Anna"), "");
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"A függvény műveleti paraméter hiányában nem futott le!"});
    EXPECT_TRUE(fakes_->journal().empty());
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(counter(), "7");
}

// A test session registers at the test servers only, whatever the production settings say.
TEST_F(Ksa, TestSessionUsesTheTestServers) {
    setCounter("7");
    // With LDEV set, the addresses come from the KsaTesztEndpointURL rows of rendszer, and the
    // production settings are ignored.
    tlv::S().LDEV = true;
    tlv::S().CKSAENDPOINTURL = fakes_->baseUrl() + "/production1";
    tlv::S().CKSAENDPOINTURL2 = fakes_->baseUrl() + "/production2";
    ASSERT_TRUE(
        db().conn().exec("DELETE FROM rendszer WHERE Azonositonev IN ('KsaTesztEndpointURL', "
                         "'KsaTesztEndpointURL2')"));
    // With those rows removed, server 2 has no address, so the result is its #43 text.
    EXPECT_EQ(insert().rfind("Hiba a szerver elérésében. Szerver: 2  #43: ", 0), 0u);
    ASSERT_TRUE(db().conn().exec(
        "INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'KsaTesztEndpointURL', '" +
        fakes_->baseUrl() + kPath1 + "'), (1, 'KsaTesztEndpointURL2', '" + fakes_->baseUrl() +
        kPath2 + "')"));
    EXPECT_EQ(insert("301234567"), "00 - OK");
    EXPECT_EQ(fakes_->requestsTo(kPath2, 1).size(), 1u);
    // No request at any point went to a production path.
    for (const auto& e : fakes_->journal())
        EXPECT_EQ(e.path.find("/production"), std::string::npos);
    ASSERT_TRUE(
        db().conn().exec("DELETE FROM rendszer WHERE Azonositonev IN ('KsaTesztEndpointURL', "
                         "'KsaTesztEndpointURL2')"));
}

// The fake refuses what the register would refuse, naming the fault.
TEST_F(Ksa, FakeNamesWhatItRefuses) {
    const std::string good = telephony::ksaInsertModifyBody(12, "3672123456", tricky(), kNow);
    // Swaps the first occurrence of from in the good body, so each case changes exactly one thing.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string b = good;
        b.replace(b.find(from), from.size(), to);
        return b;
    };
    struct Case {
        std::string body, contentType, fault;
    };
    const std::string ct = telephony::kKsaContentType;
    // The last two cases send the same good body. The first is accepted, and the second is refused
    // because the fake remembers id 12, so the order of this table matters.
    const Case cases[] = {
        {good, "text/xml; charset=utf-8", "ERR - Content-Type"},
        {with("<req_id>12", "<req_id>100000"), ct, "ERR - req_id"},
        {with(".265+02:00", ".000+01:00"), ct, "ERR - time"},
        {with(">3672123456<", ">72123456<"), ct, "ERR - msid"},
        {with("<comment></comment>", "<comment>x</comment>"), ct, "ERR - comment"},
        {with("<sk_d>830</sk_d>\n<sk_s>830</sk_s>", "<sk_s>830</sk_s>\n<sk_d>830</sk_d>"), ct,
         "ERR - SendEtsiMessageInsMod: sk_d helyett sk_s"},
        {with("/Etsi/", "/Other/"), ct, "ERR - ismeretlen művelet"},
        {good, ct, "00 - OK"},
        {good, ct, "ERR - req_id már szerepelt: 12"},
    };
    for (const auto& c : cases) {
        tlv::HttpClient http;
        tlv::HttpResponse r = http.post(fakes_->baseUrl() + kPath1, c.body, c.contentType);
        // The fake answers every fault with status 200 and puts the fault text in <out>.
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(between(r.body, "<out>", "</out>").rfind(c.fault, 0), 0u)
            << c.fault << ": " << r.body;
    }
}

// The demo is a test environment: its counter starts at 1 and its servers are the stand-in's.
TEST_F(Ksa, DemoSettingsPointAtTheStandIn) {
    ASSERT_TRUE(db().conn().exec("DELETE FROM rendszer WHERE Azonositonev LIKE 'Ksa%'"));
    // Loads only the demo files whose names contain emergency_register; an empty return means
    // success.
    ASSERT_EQ(
        testsupport::loadDemoData(
            db(), [](const std::string& n) { return n.find("emergency_register") != n.npos; }),
        "");
    long long sent = 0;
    ASSERT_EQ(telephony::drawKsaReqId(sent), "");
    EXPECT_EQ(sent, 1);
    tlv::S().LDEV = true;
    // ksaEndpoints returns both addresses, and with LDEV set both end in the fake's paths.
    auto [one, two] = telephony::ksaEndpoints();
    EXPECT_EQ(one.substr(one.find("/ksa1/")), "/ksa1" + kService);
    EXPECT_EQ(two.substr(two.find("/ksa2/")), "/ksa2" + kService);
    // Removes the demo's Ksa rows so later tests start without them.
    ASSERT_TRUE(db().conn().exec("DELETE FROM rendszer WHERE Azonositonev LIKE 'Ksa%'"));
}

// "Mégsem" on the wait window abandons the request under way and sends nothing more; both
// servers' rows say so.
TEST_F(Ksa, CancelStopsTheCall) {
    setCounter("7");
    // Server 1 is slowed once by 5000 ms, and the notifier presses cancel at the wait given to
    // cancelWaitAt.
    ASSERT_TRUE(fakes_->fail(kPath1, "delay", 5000, 1));
    notes.cancelWaitAt(3);
    const std::string result = insert();
    auto rows = logs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].response.rfind("Hiba a szerver elérésében. Szerver: 1  #41: ", 0), 0u)
        << rows[0].response;
    EXPECT_EQ(result.rfind(
                  "Hiba a szerver elérésében. Szerver: 2  #41: Ole2TxtError(): Nem küldtem el", 0),
              0u)
        << result;
    // Both rows mention the cancel. Server 2 still gets a row and an ERROR_41 file even though
    // nothing reached it.
    for (const auto& r : rows)
        EXPECT_NE(r.response.find("Mégsem"), std::string::npos) << r.response;
    EXPECT_TRUE(fakes_->requestsTo(kPath2).empty());
    EXPECT_EQ(archive().count("20260703090507_3672123456_server-2_Response_ERROR_41.xml"), 1u);
}

}  // namespace
