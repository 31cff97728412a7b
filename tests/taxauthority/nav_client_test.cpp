// The client against the tax authority's fake: token exchange and its wait loop, failures of
// every kind, the files a session leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/session.h"
#include "common/workdir.h"
#include "taxauthority/nav_client.h"
#include "taxauthority/nav_xml.h"
#include "taxauthority/taxpayer.h"
#include "tests/taxauthority/nav_fixtures.h"

namespace {

using namespace taxauthority;
using navtest::readAll;

const char* kToken = "/invoiceService/v3/tokenExchange";

class NavClientTest : public navtest::NavFakeTest {
  protected:
    std::string errorLog() { return readAll(navLogPath(Api::V3, LogKind::Error)); }
    std::string warningLog() { return readAll(navLogPath(Api::V3, LogKind::Warning)); }
    std::string trace() { return readAll(navLogPath(Api::V3, LogKind::Trace)); }
    // A submission-like request signed over one annulment document, with the held token.
    NavReply annul(const std::string& token) {
        std::string doc = base64Encode(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceAnnulment "
            "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/annul\"><annulmentReference>SZ-2021-1"
            "</annulmentReference><annulmentTimestamp>2021-03-05T14:07:09.000Z"
            "</annulmentTimestamp><annulmentCode>ERRATIC_DATA</annulmentCode>"
            "<annulmentReason>create szamla annul</annulmentReason></InvoiceAnnulment>");
        std::string xml = requestOpen(Api::V3, "ManageAnnulmentRequest") +
                          XMLFULLHEADERV3("ANNUL", doc) + "<exchangeToken>" + token +
                          "</exchangeToken><annulmentOperations><annulmentOperation><index>1"
                          "</index><annulmentOperation>ANNUL</annulmentOperation>"
                          "<invoiceAnnulment>" +
                          doc +
                          "</invoiceAnnulment></annulmentOperation></annulmentOperations>"
                          "</ManageAnnulmentRequest>";
        return navExchange(Api::V3, "test", kManageAnnulmentV3, xml, "annul");
    }
};

// The token the fake encrypted comes back decrypted: it is accepted once, then refused.
TEST_F(NavClientTest, TokenRoundTripAndSingleUse) {
    auto ret = NAVRESTAPIV3("TokenExchange");
    EXPECT_TRUE(ret.empty());
    NavSession& n = NAV();
    ASSERT_EQ(n.CFUNCCODE, "OK") << n.CERRORCODE << " " << n.CMESSAGE;
    EXPECT_EQ(n.CNAVTOKEN.size(), 46u) << n.CNAVTOKEN;  // padding stripped
    EXPECT_EQ(n.CNAVTOKENVALIDFROM.size(), 24u);
    EXPECT_EQ(n.CNAVTOKENVALIDTO.size(), 24u);

    auto sent = requestsTo(kToken);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/xml; charset=UTF-8;");
    EXPECT_EQ(sent[0].header("Accept"), "application/xml; charset=utf-8");
    EXPECT_EQ(schemaErrors(sent[0].body), "");

    NavReply first = annul(n.CNAVTOKEN);
    EXPECT_EQ(navValue(first.body, "result", "funcCode"), "OK") << first.body;
    EXPECT_EQ(navValue(first.body, "ManageAnnulmentResponse", "transactionId").size(), 16u);
    NavReply again = annul(n.CNAVTOKEN);
    EXPECT_EQ(navValue(again.body, "result", "errorCode"), "INVALID_EXCHANGE_TOKEN");
}

// The service's refusals: a wrong password, a planned error; the placeholders and the
// loop's bound, N failures then success.
TEST_F(NavClientTest, FailedExchangeSetsThePlaceholdersAndTheLoopStopsAtItsBound) {
    setSetting("_Password", "rossz jelszo");
    NAVRESTAPIV3("TokenExchange");
    NavSession& n = NAV();
    EXPECT_EQ(n.CFUNCCODE, "ERROR");
    EXPECT_EQ(n.CERRORCODE, "INVALID_SECURITY_USER");
    EXPECT_EQ(n.CNAVTOKEN, "ERROR 1");
    EXPECT_EQ(n.CNAVTOKENVALIDFROM, "ERROR 2");
    EXPECT_EQ(n.CNAVTOKENVALIDTO, "ERROR 3");
    EXPECT_NE(trace().find("    ERROR TokenExchangeV3 - XmlRet: <?xml"), std::string::npos);

    setSetting("_Password", navtest::kPassword);
    setSetting("_TokenMaxAttempts", "3");
    LOADNAVSETTINGS();
    ASSERT_TRUE(control("/_nav/error",
                        {{"path", kToken}, {"errorCode", "OPERATION_FAILED"}, {"times", "100"}}));
    std::vector<int> sleeps;
    tlv::Clock::setSleep([&](int ms) { sleeps.push_back(ms); });
    size_t before = requestsTo(kToken).size();
    EXPECT_FALSE(NAVTOKENWAITV3("ManageInvoiceRequestV3(SZ-2021-1, CREATE)"));
    EXPECT_EQ(requestsTo(kToken).size() - before, 3u);
    EXPECT_EQ(n.CNAVTOKEN, "ERROR 1");
    EXPECT_EQ(sleeps.size(), 20u);  // two pauses of a second in short steps
    EXPECT_TRUE(notes.saw("VÁRAKOZÁS NAV SZERVERRE: 1"));
    EXPECT_NE(warningLog().find("Tokenre várakozás mielőtt meghívódik a "
                                "ManageInvoiceRequestV3(SZ-2021-1, CREATE); Várakozás mSec: 100"),
              std::string::npos);
    EXPECT_TRUE(n.LGLOBALNAVERROR);
    EXPECT_TRUE(n.LGLOBALNAVWARNING);

    ASSERT_TRUE(fakes_->reset());
    ASSERT_TRUE(control("/_nav/error",
                        {{"path", kToken}, {"errorCode", "OPERATION_FAILED"}, {"times", "2"}}));
    EXPECT_TRUE(NAVTOKENWAITV3("ManageAnnulmentRequestV3([SZ-2021-1], ERRATIC_DATA)", true));
    EXPECT_EQ(requestsTo(kToken).size(), 3u);
    EXPECT_EQ(n.CFUNCCODE, "OK");
    EXPECT_NE(n.CNAVTOKEN, "ERROR 1");
    // Sticky: a later success does not clear them.
    EXPECT_TRUE(n.LGLOBALNAVERROR);
}

// "Mégsem" on the wait window abandons a request the service holds back; the loop stops.
TEST_F(NavClientTest, CancelStopsTheWaitLoop) {
    LOADNAVSETTINGS();
    ASSERT_TRUE(fakes_->fail(kToken, "delay", 20000));
    notes.cancelWaitAt(3);
    EXPECT_FALSE(NAVTOKENWAITV3("ManageInvoiceRequestV3(SZ-2021-2, CREATE)"));
    EXPECT_EQ(requestsTo(kToken).size(), 1u);
    EXPECT_EQ(NAV().CNAVTOKEN, "ERROR 1");
    EXPECT_NE(errorLog().find("Mégsem"), std::string::npos);
}

// Transport failures leave an error entry naming the step; nothing is taken as success.
TEST_F(NavClientTest, TransportFailuresAreErrors) {
    struct {
        const char* name;
        std::function<void()> arrange;
        const char* step;
    } cases[] = {
        {"time-out",
         [&] {
             tlv::S().ATIMEOUT = {300, 300, 300, 300};
             fakes_->fail(kToken, "delay", 5000, 1);
         },
         "oHTTP:Send() #6"},
        {"dropped", [&] { fakes_->fail(kToken, "drop", 0, 1); }, "oHTTP:Send() #6"},
        {"not XML", [&] { fakes_->fail(kToken, "status", 200, 1); }, "oHTTP:ResponseText #7"},
        {"plain http elsewhere", [&] { setSetting("_NavEndpointURL", "http://nav.example.test"); },
         "oHTTP:Open() #3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        NAVRESTAPIV3("TokenExchange");
        EXPECT_EQ(NAV().CNAVTOKEN, "ERROR 1");
        EXPECT_NE(errorLog().find("TokenExchangeV3() -> " + std::string(c.step)), std::string::npos)
            << errorLog();
        tlv::S().ATIMEOUT = {30000, 30000, 30000, 30000};
    }
    EXPECT_TRUE(requestsTo("/invoiceService/v3/tokenExchange").size() == 3u);
}

// An operation this client does not build yet, or a name nobody knows, is an error entry
// (the sticky flag with it), never a silent nothing; nothing is sent.
TEST_F(NavClientTest, OperationsNotBuiltAreErrorEntries) {
    const struct {
        const char* operation;
        const char* text;
    } cases[] = {
        {"ManageInvoiceRequest", "még nem érhető el"},
        {"QueryTransactionStatusRequest", "még nem érhető el"},
        {"QueryInvoiceDataRequest", "még nem érhető el"},
        {"CheckFromNavAllInvoiceStatus", "még nem érhető el"},
        {"CheckFromNavInvoiceStatus", "még nem érhető el"},
        {"ManageAnnulmentRequest", "még nem érhető el"},
        {"ManageInvoicerequest", "Ismeretlen NAV művelet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        resetNavSession();
        EXPECT_TRUE(NAVRESTAPIV3(c.operation, "SZ-2021-1", "CREATE").empty());
        EXPECT_TRUE(NAV().LGLOBALNAVERROR);
        std::string log = errorLog();
        std::string call =
            "NavRestApiV3(" + std::string(c.operation) + ", SZ-2021-1, CREATE, ) -> NavRestApiV3()";
        size_t at = log.rfind(call);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(c.text, at), std::string::npos) << log;
        EXPECT_NE(log.find(c.operation, at + call.size()), std::string::npos) << log;
    }
    resetNavSession();
    NAVRESTAPIV2("QueryTaxpayer", "24681353");
    EXPECT_TRUE(NAV().LGLOBALNAVERROR);
    EXPECT_NE(readAll(navLogPath(Api::V2, LogKind::Error)).find("Ismeretlen NAV művelet"),
              std::string::npos);
    EXPECT_TRUE(fakes_->journal().empty());
}

// An answer over the installation's bound is refused while it arrives: the step fails with
// the Hungarian reason, nothing of it is taken as an answer.
TEST_F(NavClientTest, AnOversizedAnswerIsRefused) {
    tlv::InstallSettings::set("HttpMaxAnswer", "65536");
    for (const char* chunked : {"1", "0"}) {
        SCOPED_TRACE(chunked);
        ASSERT_TRUE(control("/_control/fail", {{"path", kToken},
                                               {"mode", "large"},
                                               {"bytes", std::to_string(64LL << 20)},
                                               {"chunked", chunked},
                                               {"times", "1"}}));
        resetNavSession();
        LOADNAVSETTINGS();
        NavReply r = navExchange(Api::V3, "TokenExchangeV3()", kTokenExchangeV3,
                                 requestOpen(Api::V3, "TokenExchangeRequest") +
                                     XMLSIMPLEHEADERV3() + "</TokenExchangeRequest>",
                                 "TokenExchangeV3...");
        EXPECT_FALSE(r.answered);
        EXPECT_TRUE(r.body.empty());
        EXPECT_NE(r.error.find("túl nagy"), std::string::npos) << r.error;
        EXPECT_NE(errorLog().find("TokenExchangeV3() -> oHTTP:Send() #6"), std::string::npos);
    }
    // Within the bound the same exchange goes through.
    NAVRESTAPIV3("TokenExchange");
    EXPECT_EQ(NAV().CFUNCCODE, "OK");
}

TEST(NavEndpoint, HttpsOrLoopback) {
    struct {
        const char* url;
        bool ok;
    } cases[] = {{"https://api-test.onlineszamla.nav.gov.hu", true},
                 {"http://127.0.0.1:8080", true},
                 {"http://localhost", true},
                 {"http://[::1]:81", true},
                 {"http://api.onlineszamla.nav.gov.hu", false},
                 {"http://127.0.0.1.example.test", false},
                 {"http://localhost@evil.test", false},
                 {"http://127.0.0.1:1@203.0.113.9", false},
                 {"http://localhost:80@evil.example", false},
                 {"https://nav:jelszo@api-test.onlineszamla.nav.gov.hu", false},
                 {"HTTPS://api-test.onlineszamla.nav.gov.hu", true},
                 {"http://[::1]", true},
                 {"ftp://127.0.0.1", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(endpointAllowed(c.url), c.ok) << c.url;
}

// A session of requests leaves its trace and archive under the test folders, private to the
// user, and no credential in any file.
TEST_F(NavClientTest, FilesKeepNoCredentials) {
    tlv::Clock::setNow([] { return tlv::fromLocal(2021, 5, 3, 10, 0, 0); });
    NAVRESTAPIV3("TokenExchange");
    std::string token = NAV().CNAVTOKEN;
    ASSERT_EQ(NAV().CFUNCCODE, "OK");
    NAVRESTAPIV3("QueryTaxpayerRequest", "24681353-2-17");
    NAVRESTAPIV2("QueryTaxpayerRequest", "24681353");
    NAVRESTAPIV2("TokenExchange");
    std::string token2 = NAV().CNAVTOKEN;
    annul(token);

    auto root = home.path() / "Xml" / "NAV3-TESZT";
    auto log = root / "LOG" / "NavRestApiV2_kovacs_2021_5.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_TRUE(std::filesystem::exists(root / "LOG" / "NavRestApiV2_kovacs_2021_5.log"));
    EXPECT_NE(readAll(log).find("• BEGIN NavRestApiV3(QueryTaxpayerRequest, 24681353-2-17, , )"),
              std::string::npos);
    for (auto dir :
         {root, root / "QueryTaxpayer", root / "LOG", home.path() / "Xml" / "NAV-TESZT"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Xml" / "NAV3" / "QueryTaxpayer" /
                                         "20210503100000_QueryTaxpayerRequest_24681353_XML.xml"));

    // The archive holds the bytes exchanged, credentials shortened.
    auto sent = requestsTo("/invoiceService/v3/queryTaxpayer");
    ASSERT_EQ(sent.size(), 1u);
    std::string archived =
        readAll(root / "QueryTaxpayer" / "20210503100000_QueryTaxpayerRequest_24681353_XML.xml");
    EXPECT_EQ(archived, maskSecrets(sent[0].body));
    EXPECT_NE(archived, sent[0].body);

    const std::string hash = NAVPASSWORDHASHV3(navtest::kPassword);
    size_t files = 0;
    for (const auto& f : filesUnderHome()) {
        if (f.filename() == "telvario.conf") continue;
        ++files;
        std::string bytes = readAll(f);
        for (const std::string& secret :
             {hash, token, token2, std::string(navtest::kPassword),
              std::string(navtest::kExchangeKey), std::string(navtest::kSignKey)})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << f << " holds " << secret;
    }
    EXPECT_GE(files, 10u);
}

}  // namespace
