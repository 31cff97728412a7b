/*
 * Drives CREATE_WORKSHEET against a fake ticketing server: it checks the login request, the ticket
 * form posted with the session cookie, the rows logged in system_events and what the clerk is
 * told. The fake server is started once per suite with the same credentials that SetUp puts into
 * the session, and reset before each test so its recorded requests start empty. SetUp points the
 * test server address at the fake and sends the production address to an unused local port.
 * events() reads the log in id order, and texts() turns it into "type: msg" lines for whole-list
 * comparisons.
 */
#include "subscribers/worksheet.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/fakes_runner.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

using testsupport::FakesRunner;
using testsupport::fieldOf;

// These are the paths and the browser identification that every request is expected to use.
const char* kLogin = "/ticketing/admin/login";
const char* kAdd = "/ticketing/admin/tickets/add";
const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:66.0) Gecko/20100101 Firefox/66.0";

struct Event {
    std::string modul, msg, sub_id, type;
};

class WorksheetTest : public testsupport::SessionTest {
  protected:
    WorksheetTest() : SessionTest({"system_events"}) {}
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        // The password contains an apostrophe and an ampersand, so the form encoding of the login
        // and the quoting in the log are both exercised.
        fakes_ = new FakesRunner({"--set", "ticketing.user=diszpecser@kabel.test", "--set",
                                  "ticketing.password=Ti'tok&1"});
    }
    static void TearDownTestSuite() {
        delete fakes_;
        fakes_ = nullptr;
        DbTest::TearDownTestSuite();
    }
    void SetUp() override {
        SessionTest::SetUp();
        // A fake server that failed to start is reported in every test, with its own error text.
        ASSERT_TRUE(fakes_->ok()) << fakes_->error();
        ASSERT_TRUE(fakes_->reset());
        auto& s = tlv::S();
        s.AUSER.usernev = "kovacs";
        // With LDEV on, CREATE_WORKSHEET uses the test server address; the second test switches it
        // off to reach the production address.
        s.LDEV = true;
        s.CTICKETINGWEBTESTSERVER = fakes_->baseUrl();
        s.CTICKETINGWEBSERVER = "http://127.0.0.1:9";  // production must not be touched
        s.CTICKETINGPOSTUSER = "diszpecser@kabel.test";
        s.CTICKETINGPOSTPASSWORD = "Ti'tok&1";
    }
    std::vector<Event> events() {
        std::vector<Event> out;
        data::QueryResult r =
            data::SQL("SELECT modul, msg, sub_id, `type` FROM system_events ORDER BY id");
        // Rows are numbered from 1 to LastRec(); msg is kept as stored, while the other columns
        // pass through HU_WIN.
        for (int i = 1; i <= r.LastRec(); ++i) {
            data::Row row = r.GetRow(i);
            out.push_back({data::HU_WIN(row.FieldGet("modul")), row.FieldGet("msg").str(),
                           data::HU_WIN(row.FieldGet("sub_id")),
                           data::HU_WIN(row.FieldGet("type"))});
        }
        return out;
    }
    static std::vector<std::string> texts(const std::vector<Event>& ev) {
        std::vector<std::string> t;
        for (const auto& e : ev) t.push_back(e.type + ": " + e.msg);
        return t;
    }

    static FakesRunner* fakes_;
};
FakesRunner* WorksheetTest::fakes_ = nullptr;

TEST_F(WorksheetTest, LogsInAndOpensTheTicketWithTheLoginCookie) {
    // The four flags map to service ids by position, so the flags at positions 0 and 2 become ids
    // 1 and 3; the story is trimmed and sent wrapped in a paragraph tag.
    ASSERT_TRUE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {1, 0, 1, 0},
                                              "  Nincs kép a nappaliban  "));

    auto login = fakes_->requestsTo(kLogin);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(fieldOf(login[0].form(), "email"), "diszpecser@kabel.test");
    EXPECT_EQ(fieldOf(login[0].form(), "password"), "Ti'tok&1");
    EXPECT_EQ(login[0].headerCount("User-Agent"), 1);
    EXPECT_EQ(login[0].header("User-Agent"), kUserAgent);

    auto add = fakes_->requestsTo(kAdd);
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0].status, 302);
    EXPECT_EQ(add[0].header("User-Agent"), kUserAgent);
    // Exactly one Cookie header must be sent, and it must carry the session cookie set at login.
    EXPECT_EQ(add[0].headerCount("Cookie"), 1);
    EXPECT_EQ(add[0].header("Cookie").rfind("TICKETINGSESSID=", 0), 0u) << add[0].header("Cookie");
    const std::string body =
        "Content-Type=application/x-www-form-urlencoded&new=new&eventsource_id=9"
        "&ticket_state_id=1&dt=&template_id=&owner_id=22&customer_id=4711&provlocation_id=12"
        "&queue_id=3&services%5B_ids%5D=&services%5B_ids%5D%5B%5D=1&services%5B_ids%5D%5B%5D=3"
        "&story=%3Cp%3ENincs+k%C3%A9p+a+nappaliban%3C%2Fp%3E";
    EXPECT_EQ(add[0].body, body);
    EXPECT_EQ(add[0].header("Content-Type"), "application/x-www-form-urlencoded");

    // A successful run logs two hidden rows, the server used and the full body sent, and it shows
    // no message, only a wait text that is then cleared.
    EXPECT_EQ(texts(events()),
              (std::vector<std::string>{"hidden: Munkalapkezelő szerver: " + fakes_->baseUrl(),
                                        "hidden: Munkalap létrehozva: " + body}));
    EXPECT_EQ(events()[0].modul, "CreateWorkSheet(fg)");
    EXPECT_EQ(events()[0].sub_id, "4711");
    EXPECT_TRUE(notes.messages().empty());
    EXPECT_EQ(notes.waits(),
              (std::vector<std::string>{"Munkalap küldése munkalapkezelőnek...", ""}));
}

TEST_F(WorksheetTest, StoryIsSentAsUtf8AndServicesOnlyWhenFlagged) {
    // Text from an old Windows-1250 source and text already in UTF-8 arrive alike.
    const std::string story = "Zajos adás – Kőszeg, Fő út 1. \"B\" lépcsőház & 50% jel";
    ASSERT_TRUE(subscribers::CREATE_WORKSHEET("15", "7", "2", {0, 0, 0, 0}, story));
    // Empty flags send no services fields at all, the same as all-zero flags, and text converted
    // to Windows-1250 arrives as the same UTF-8 as text that started in UTF-8.
    ASSERT_TRUE(subscribers::CREATE_WORKSHEET("15", "7", "2", {}, tlv::toWin1250("Árvíztűrő")));
    auto add = fakes_->requestsTo(kAdd);
    ASSERT_EQ(add.size(), 2u);
    EXPECT_EQ(fieldOf(add[0].form(), "story"), "<p>" + story + "</p>");
    EXPECT_EQ(fieldOf(add[1].form(), "story"), "<p>Árvíztűrő</p>");
    for (const auto& a : add) EXPECT_EQ(a.body.find("services"), std::string::npos);

    // Outside the test environment the production address is used.
    tlv::S().LDEV = false;
    // The trailing slash on the production address must not double the path, since the post is
    // still counted under the same path.
    tlv::S().CTICKETINGWEBSERVER = fakes_->baseUrl() + "/";
    tlv::S().CTICKETINGWEBTESTSERVER = "";
    ASSERT_TRUE(subscribers::CREATE_WORKSHEET("15", "7", "2", {0, 1, 0, 0}, "x"));
    EXPECT_EQ(fakes_->requestsTo(kAdd).size(), 3u);
    EXPECT_NE(fakes_->requestsTo(kAdd)[2].body.find(
                  "&services%5B_ids%5D=&services%5B_ids%5D%5B%5D=2&story="),
              std::string::npos);
}

TEST_F(WorksheetTest, ServerDownIsLoggedRaisedAsAlertAndToldToTheClerk) {
    testsupport::HeldPort gone(false);  // nobody there: connections are refused
    tlv::S().CTICKETINGWEBTESTSERVER = gone.url();

    // A refused connection gives three log rows: the open failure, the transport error and an
    // error row for the subscriber, followed by a single message to the clerk.
    EXPECT_FALSE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {}, "Nincs jel"));
    auto ev = events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].msg, "Open NEM OK! -> Can't connect with - oUrl:cServer: 127.0.0.1");
    EXPECT_EQ(ev[0].type, "hidden");
    EXPECT_EQ(ev[1].msg.rfind("Error in connection - hb_inetErrorDesc(oCon:SocketCon): ", 0), 0u);
    EXPECT_GT(ev[1].msg.size(), 58u);  // carries the transport's own error text
    EXPECT_EQ(ev[2].type, "error");
    EXPECT_EQ(ev[2].sub_id, "4711");
    EXPECT_EQ(ev[2].msg.rfind("SIKERTELEN munkalap küldés: A munkalapkezelő nem érhető el", 0), 0u);
    ASSERT_EQ(notes.messages().size(), 1u);
    EXPECT_EQ(notes.messages()[0].rfind("A munkalap nincs elküldve!\n", 0), 0u);
    EXPECT_EQ(notes.waits().back(), "");
    // No log row may contain the password.
    for (const auto& e : ev) EXPECT_EQ(e.msg.find("Ti'tok"), std::string::npos);
}

TEST_F(WorksheetTest, RefusedLoginAndFailedTicketPostAreFailures) {
    tlv::S().CTICKETINGPOSTPASSWORD = "rossz";
    EXPECT_FALSE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {}, "x"));
    // A refused login stops the run before any ticket is posted, and the 401 answer appears in
    // both the hidden row and the error row.
    EXPECT_TRUE(fakes_->requestsTo(kAdd).empty());
    EXPECT_EQ(texts(events()),
              (std::vector<std::string>{
                  "hidden: SIKERTELEN munkalap - Get failure (server reply: 401 Unauthorized)",
                  "error: SIKERTELEN munkalap küldés: Sikertelen bejelentkezés a "
                  "munkalapkezelőbe: 401 Unauthorized"}));

    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    tlv::S().CTICKETINGPOSTPASSWORD = "Ti'tok&1";
    // The fake answers the next post, once, with 500; the log then holds the server row, the
    // failed post and the error row.
    ASSERT_TRUE(fakes_->fail(kAdd, "status", 500, 1));
    EXPECT_FALSE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {}, "x"));
    auto ev = texts(events());
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1],
              "hidden: SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): 500 Internal "
              "Server Error");
    EXPECT_EQ(ev[2],
              "error: SIKERTELEN munkalap küldés: A munkalapkezelő nem fogadta el a "
              "munkalapot: 500 Internal Server Error");

    // A redirect that leads nowhere is no "Munkalap létrehozva" either.
    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    ASSERT_TRUE(fakes_->fail(kAdd, "status", 302, 1));
    EXPECT_FALSE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {}, "x"));
    ev = texts(events());
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[2].rfind("error: SIKERTELEN munkalap küldés: A munkalapkezelő nem fogadta el", 0),
              0u)
        << ev[2];

    // A connection dropped while the ticket is posted is no success either.
    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    ASSERT_TRUE(fakes_->fail(kAdd, "drop", 0, 1));
    EXPECT_FALSE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {}, "x"));
    ev = texts(events());
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(
        ev[1].rfind("hidden: SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): ", 0),
        0u);
    EXPECT_EQ(ev[2].rfind("error: ", 0), 0u);
    // Messages build up through the test, one for each of the four failed runs so far, because
    // notes is not cleared between them.
    EXPECT_EQ(notes.messages().size(), 4u);

    // A site outside this machine must be reached over https: nothing is sent in clear.
    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    // A plain http address outside this machine is refused before login, so the login count stays
    // the same and the message points to https.
    tlv::S().CTICKETINGWEBTESTSERVER = "http://munkalap.kabel.hu";
    const size_t logins = fakes_->requestsTo(kLogin).size();
    EXPECT_FALSE(subscribers::CREATE_WORKSHEET("4711", "12", "3", {}, "x"));
    EXPECT_EQ(fakes_->requestsTo(kLogin).size(), logins);
    EXPECT_NE(notes.messages().back().find("https://"), std::string::npos)
        << notes.messages().back();
}

}  // namespace
