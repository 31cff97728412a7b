#include <gtest/gtest.h>

#include "common/http_client.h"
#include "tests/support/fakes_runner.h"
#include "tests/support/test_db.h"

using testsupport::FakesRunner;
using tlv::HttpClient;
using tlv::HttpResponse;

namespace {

const char* kLogin = "/ticketing/admin/login";
const char* kAdd = "/ticketing/admin/tickets/add";

class HttpAgainstFakes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fakes_ = new FakesRunner(); }
    static void TearDownTestSuite() {
        delete fakes_;
        fakes_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(fakes_->ok()) << fakes_->error();
        ASSERT_TRUE(fakes_->reset());
    }
    static std::string url(const char* path) { return fakes_->baseUrl() + path; }
    static tlv::FormFields goodLogin() {
        return {{"email", "munkalap@telvario.test"}, {"password", "munkalap-jelszo"}};
    }
    static FakesRunner* fakes_;
};
FakesRunner* HttpAgainstFakes::fakes_ = nullptr;

TEST_F(HttpAgainstFakes, KeepsCookiesPerClientAndSendsUserAgentOnce) {
    HttpClient c;
    c.setUserAgent("Telvario-teszt/1.0");
    HttpResponse login = c.postForm(url(kLogin), goodLogin());
    ASSERT_TRUE(login.ok) << login.error;
    EXPECT_EQ(login.status, 302);
    EXPECT_FALSE(login.success());  // a redirect not followed says nothing was done
    ASSERT_EQ(c.cookies().size(), 1u);
    EXPECT_EQ(c.cookies()[0].name, "TICKETINGSESSID");

    HttpResponse add = c.postForm(url(kAdd), {{"customer_id", "1"},
                                              {"provlocation_id", "2"},
                                              {"queue_id", "3"},
                                              {"story", "<p>Árvíztűrő & társa</p>"}});
    EXPECT_EQ(add.status, 302) << add.body;
    EXPECT_EQ(add.header("location"), "/ticketing/admin/tickets/view/1");

    auto j = fakes_->requestsTo(kAdd);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].header("Cookie"), "TICKETINGSESSID=" + c.cookies()[0].value);
    EXPECT_EQ(j[0].headerCount("User-Agent"), 1);
    EXPECT_EQ(j[0].header("User-Agent"), "Telvario-teszt/1.0");
    EXPECT_EQ(testsupport::fieldOf(j[0].form(), "story"), "<p>Árvíztűrő & társa</p>");

    // Another client has its own (empty) cookie jar: the site refuses it.
    HttpClient other;
    EXPECT_EQ(other.postForm(url(kAdd), {{"customer_id", "1"}}).status, 403);
    EXPECT_TRUE(other.cookies().empty());
}

// Only a 2xx is a success: followed, the login's redirect ends on the site's page.
TEST_F(HttpAgainstFakes, FollowedRedirectsEndOnTheFinalPage) {
    HttpClient c;
    c.setFollowRedirects(true);
    HttpResponse login = c.postForm(url(kLogin), goodLogin());
    ASSERT_TRUE(login.ok) << login.error;
    EXPECT_EQ(login.status, 200);
    EXPECT_TRUE(login.success());
    EXPECT_EQ(login.url, url("/ticketing/admin/"));
    // The page behind the redirect was asked for with GET and the new session cookie.
    auto page = fakes_->requestsTo("/ticketing/admin/");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].method, "GET");
    EXPECT_EQ(page[0].header("Cookie").rfind("TICKETINGSESSID=", 0), 0u);
}

// Plain http:// is for this machine only; anything else must be https.
TEST(HttpClient, PlainTextIsRefusedExceptOnLoopback) {
    for (const char* ok : {"https://munkalap.kabel.hu/x", "http://127.0.0.1:8080/x",
                           "http://localhost/x", "http://[::1]:99/", "HTTP://127.1.2.3/"})
        EXPECT_TRUE(HttpClient::addressAllowed(ok)) << ok;
    for (const char* bad : {"http://munkalap.kabel.hu/x", "http://127.0.0.1.evil.hu/",
                            "http://10.0.0.5/", "ftp://127.0.0.1/", "munkalap.kabel.hu"})
        EXPECT_FALSE(HttpClient::addressAllowed(bad)) << bad;
    HttpClient c;
    HttpResponse r = c.get("http://munkalap.kabel.hu/ticketing/admin/login");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connected);
    EXPECT_NE(r.error.find("https://"), std::string::npos) << r.error;
}

TEST_F(HttpAgainstFakes, ErrorStatusIsAnAnswerButNoSuccess) {
    ASSERT_TRUE(fakes_->fail(kLogin, "status", 503, 1));
    HttpClient c;
    HttpResponse r = c.postForm(url(kLogin), goodLogin());
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.success());
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.reply(), "503 Service Unavailable");
    EXPECT_EQ(c.lastError(), "");
    // The failure was for one request only.
    EXPECT_EQ(c.postForm(url(kLogin), goodLogin()).status, 302);
}

TEST_F(HttpAgainstFakes, TimeOutDropAndRefusedConnectionAreTransportFailures) {
    HttpClient c;
    c.setTimeoutMs(300);
    ASSERT_TRUE(fakes_->fail(kLogin, "delay", 3000, 1));
    HttpResponse slow = c.postForm(url(kLogin), goodLogin());
    EXPECT_FALSE(slow.ok);
    EXPECT_TRUE(slow.connected);
    EXPECT_EQ(slow.failure, HttpResponse::Failure::Timeout);
    EXPECT_FALSE(c.lastError().empty());

    ASSERT_TRUE(fakes_->fail(kLogin, "drop", 0, 1));
    HttpResponse dropped = c.postForm(url(kLogin), goodLogin());
    EXPECT_FALSE(dropped.ok);
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.failure, HttpResponse::Failure::Transport);
    EXPECT_EQ(dropped.reply(), dropped.error);
    auto logins = fakes_->requestsTo(kLogin, 2);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins.back().status, -1);

    // A port nobody listens on (the fakes' own after they stopped).
    testsupport::HeldPort gone(false);  // nobody there: connections are refused
    std::string deadUrl = gone.url() + kLogin;
    HttpResponse refused = c.get(deadUrl);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.connected);
    EXPECT_EQ(refused.failure, HttpResponse::Failure::Connect);
}

TEST(HttpTls, VerifiesTheServerAgainstTheConfiguredCaFile) {
    ASSERT_TRUE(HttpClient::tlsSupported());
    FakesRunner tls({"--tls"});
    ASSERT_TRUE(tls.ok()) << tls.error();
    std::string u = tls.baseUrl() + "/_health";
    ASSERT_EQ(u.substr(0, 8), "https://");

    HttpClient strangers;  // trusts only the system store
    strangers.setCaFile("");
    HttpResponse refused = strangers.get(u);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.failure, HttpResponse::Failure::Tls) << refused.error;

    HttpClient trusting;
    trusting.setCaFile(tls.caFile());
    HttpResponse r = trusting.get(u);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "ok");
}

TEST(Urls, SplitAndEncode) {
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(tlv::SPLITURL("https://web.example.hu/pdf/ujak"),
              (P{"https://web.example.hu", "/pdf/ujak"}));
    EXPECT_EQ(tlv::SPLITURL("http://x/yz/w"), (P{"http://x/yz", "/w"}));  // searched from 10
    EXPECT_EQ(tlv::SPLITURL("https://web.example.hu"), (P{"https://web.example.hu", ""}));
    EXPECT_EQ(tlv::SPLITURLADMIN("https://kuldo.example.hu/x/admin/login"),
              (P{"https://kuldo.example.hu/x", "/admin/login"}));
    EXPECT_EQ(HttpClient::urlEncode("<p>a b&ő</p>"), "%3Cp%3Ea+b%26%C5%91%3C%2Fp%3E");
    EXPECT_EQ(HttpClient::formEncode({{"email", "a@b.hu"}, {"password", "x=y"}}),
              "email=a%40b.hu&password=x%3Dy");
}

}  // namespace
