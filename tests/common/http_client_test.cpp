#include <gtest/gtest.h>

#include "common/http_client.h"
#include "common/workdir.h"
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

// The address is read by the transfer library's parser: what is checked is where it would
// connect. Only checked here, never requested: a wrong verdict must not reach the network.
TEST(HttpClient, AddressesAreCheckedAsTheTransferLibraryReadsThem) {
    struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:1@203.0.113.9/", false},  // user "127.0.0.1", host 203.0.113.9
        {"http://localhost:80@evil.example/", false},
        {"http://127.0.0.1:80@127.0.0.1/", false},  // loopback, but with a user in it
        {"https://nav:jelszo@api.example.hu/", false},
        {"http://evil.example#@127.0.0.1/", false},
        {"http://evil.example?@127.0.0.1/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http//127.0.0.1/", false},
        {"https://", false},
        {"https://api-test.onlineszamla.example.hu/invoiceService", true},
        {"HTTPS://Munkalap.Kabel.hu/x", true},
        {"http://127.0.0.1:49152/", true},
        {"http://127.1/", true},  // written by the parser as 127.0.0.1
        {"http://localhost/", true},
        {"HTTP://LOCALHOST:8080/x", true},
        {"http://[::1]/", true},
        {"http://[::1]:8443/x?y=1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpClient::addressAllowed(c.url), c.allowed) << c.url;
        EXPECT_EQ(HttpClient::addressProblem(c.url).empty(), c.allowed) << c.url;
    }
    EXPECT_FALSE(HttpClient::isLoopbackUrl("http://127.0.0.1:1@203.0.113.9/"));
    EXPECT_TRUE(HttpClient::isLoopbackUrl("http://[::1]:81/"));
    // The reason is Hungarian and never repeats a password.
    std::string why = HttpClient::addressProblem("https://nav:jelszo@api.example.hu/");
    EXPECT_NE(why.find("jelszót"), std::string::npos) << why;
    EXPECT_EQ(why.find("jelszo@"), std::string::npos) << why;
    EXPECT_NE(HttpClient::addressProblem("http://localhost:80@evil.example/").find("evil.example"),
              std::string::npos);
}

// An answer over the bound is abandoned while it arrives, announced length or not; one of
// exactly the bound is taken. The client stays usable afterwards.
TEST_F(HttpAgainstFakes, AnAnswerOverTheBoundIsRefusedWhileItArrives) {
    const long long bound = 64 * 1024;
    struct {
        const char* name;
        long long bytes;
        bool chunked;
        bool ok;
        bool inHeaders = false;
    } cases[] = {
        {"chunked, exactly the bound", bound, true, true},
        {"chunked, one byte over", bound + 1, true, false},
        {"chunked, far over", 256LL * 1024 * 1024, true, false},
        {"announced, exactly the bound", bound, false, true},
        {"announced, one byte over", bound + 1, false, false},
        {"announced, far over", 256LL * 1024 * 1024, false, false},
        {"header lines over the bound", 4 * bound, false, false, true},
    };
    HttpClient c;
    c.setMaxAnswerBytes(bound);
    HttpClient control;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(control
                      .postForm(url("/_control/fail"), {{"path", kLogin},
                                                        {"mode", "large"},
                                                        {"bytes", std::to_string(k.bytes)},
                                                        {"chunked", k.chunked ? "1" : "0"},
                                                        {"headers", k.inHeaders ? "1" : "0"},
                                                        {"times", "1"}})
                      .status,
                  200);
        HttpResponse r = c.postForm(url(kLogin), goodLogin());
        EXPECT_LE(static_cast<long long>(r.body.size()), bound);
        if (k.ok) {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(static_cast<long long>(r.body.size()), bound);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, HttpResponse::Failure::TooLarge) << r.error;
        EXPECT_NE(r.error.find("túl nagy"), std::string::npos) << r.error;
        EXPECT_EQ(c.lastError(), r.error);
        EXPECT_EQ(c.postForm(url(kLogin), goodLogin()).status, 302);  // still usable
    }
}

// The bound comes from the installation setting HttpMaxAnswer; nonsense keeps the default.
TEST(HttpClient, AnswerBoundFromTheInstallationSetting) {
    testsupport::TempWorkDir home;
    struct {
        const char* value;
        long long want;
    } cases[] = {{"", HttpClient::kDefaultMaxAnswer},
                 {"65536", 65536},
                 {" 1048576 ", 1048576},
                 {"0", HttpClient::kDefaultMaxAnswer},
                 {"-5", HttpClient::kDefaultMaxAnswer},
                 {"4MB", HttpClient::kDefaultMaxAnswer},
                 {"99999999999999999999", HttpClient::kDefaultMaxAnswer}};
    for (const auto& c : cases) {
        tlv::InstallSettings::set("HttpMaxAnswer", c.value);
        EXPECT_EQ(HttpClient::configuredMaxAnswer(), c.want) << c.value;
        EXPECT_EQ(HttpClient().maxAnswerBytes(), c.want) << c.value;
    }
}

// One handle serves every request of a client: nothing of one request leaks into the next
// (method, body, redirects), while the cookies stay.
TEST_F(HttpAgainstFakes, EachRequestIsSetUpAfresh) {
    HttpClient c;
    c.setFollowRedirects(true);
    ASSERT_EQ(c.postForm(url(kLogin), goodLogin()).status, 200);  // followed to the site
    c.setFollowRedirects(false);
    EXPECT_EQ(c.postForm(url(kLogin), goodLogin()).status, 302);  // not followed any more
    HttpResponse page = c.get(url("/ticketing/admin/"));
    ASSERT_TRUE(page.ok) << page.error;
    auto j = fakes_->requestsTo("/ticketing/admin/");
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.back().method, "GET");
    EXPECT_EQ(j.back().body, "");
    EXPECT_EQ(j.back().header("Content-Type"), "");
    EXPECT_EQ(j.back().header("Cookie").rfind("TICKETINGSESSID=", 0), 0u);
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

    // The same client without the CA file is back on the system store: refused again.
    trusting.setCaFile("");
    EXPECT_EQ(trusting.get(u).failure, HttpResponse::Failure::Tls);
    trusting.setCaFile(tls.caFile());
    EXPECT_TRUE(trusting.get(u).ok);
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
