// Building blocks of the online-invoice requests: known answers from the authority's own
// samples, the header times, reading answers, escaping, the token decryption, masking.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <regex>

#include "common/hashing.h"
#include "common/session.h"
#include "taxauthority/nav_xml.h"
#include "tests/taxauthority/nav_fixtures.h"

namespace {

using namespace taxauthority;

std::string sampleDir() {
    return std::string(TLV_NAV_FIXTURES) + "/samples/";
}

// The texts between `open` and the next "<", in order (the samples are too large for
// std::regex).
std::vector<std::string> all(const std::string& text, const std::string& open) {
    std::vector<std::string> out;
    for (size_t p = text.find(open); p != std::string::npos; p = text.find(open, p + 1)) {
        size_t b = p + open.size();
        out.push_back(text.substr(b, text.find('<', b) - b));
    }
    return out;
}

std::string first(const std::string& text, const std::string& open) {
    auto v = all(text, open);
    return v.empty() ? "" : v[0];
}

// The signatures of the authority's samples, recomputed from the sign key and the document
// hashes their comments give.
TEST(NavSignature, ReproducesTheAuthoritySamples) {
    for (const char* name : {"tokenExchange.xml", "queryTaxpayer.xml", "queryTransactionStatus.xml",
                             "queryInvoiceCheck.xml", "manageInvoice.xml", "manageAnnulment.xml"}) {
        SCOPED_TRACE(name);
        std::string x = navtest::readAll(sampleDir() + name);
        ASSERT_FALSE(x.empty());
        std::string key = first(x, "<signKey>");
        std::string rid = first(x, "<common:requestId>");
        std::string ts = first(x, "<common:timestamp>");
        std::string sigTs = std::regex_replace(ts.substr(0, 19), std::regex("[^0-9]"), "");
        bool annul = x.find("<annulmentOperations>") != std::string::npos;
        auto ops = all(x, annul ? "<annulmentOperation>" : "<invoiceOperation>");
        std::erase_if(ops, [](const std::string& o) {  // the list items themselves
            return o.empty() || o.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
        });
        auto docs = all(x, annul ? "<invoiceAnnulment>" : "<invoiceData>");
        auto given = all(x, "IndexHash>");
        for (size_t i = 1; i < given.size(); ++i) given.erase(given.begin() + i);  // closing tags
        ASSERT_EQ(ops.size(), docs.size());
        ASSERT_EQ(given.size(), docs.size());
        std::vector<std::string> hashes;
        for (size_t i = 0; i < docs.size(); ++i) {
            hashes.push_back(NAVDOCUMENTHASHV3(ops[i], docs[i]));
            EXPECT_EQ(hashes.back(), given[i]) << "document " << i + 1;
        }
        EXPECT_EQ(NAVREQUESTSIGNATUREV3(rid, sigTs, key, hashes),
                  first(x, "requestSignature cryptoType=\"SHA3-512\">"));
    }
}

// Two annulments: "ANNUL" + Base64 of each, both hashes appended in order, all upper-case.
TEST(NavSignature, TwoAnnulmentsHashEachDocumentInOrder) {
    const std::string a = "PD94bWwgdmVyc2lvbj0iMS4wIj8+PGE+MTwvYT4=", b = "PGI+MjwvYj4=";
    auto up = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::string ha = up(tlv::sha3_512Hex("ANNUL" + a)), hb = up(tlv::sha3_512Hex("ANNUL" + b));
    EXPECT_EQ(NAVDOCUMENTHASHV3("annul", a), ha);  // the operation is hashed upper-case
    std::string want = up(tlv::sha3_512Hex("RID20210305140709123" "20210305140709" "kulcs" + ha + hb));
    EXPECT_EQ(NAVREQUESTSIGNATUREV3("RID20210305140709123", "20210305140709", "kulcs", {ha, hb}),
              want);
    EXPECT_NE(NAVREQUESTSIGNATUREV3("RID20210305140709123", "20210305140709", "kulcs", {hb, ha}),
              want);
    EXPECT_EQ(want.size(), 128u);
    EXPECT_EQ(NAVPASSWORDHASHV3("jelszo"), up(tlv::sha512Hex("jelszo")));
}

class NavClock : public ::testing::Test {
  protected:
    void TearDown() override {
        tlv::Clock::reset();
        taxauthority::resetNavSession();
        tlv::resetSession();
    }
    void at(int h, int m, int s, int ms) {
        auto t = tlv::fromLocal(2021, 3, 5, h, m, s) + std::chrono::milliseconds(ms);
        tlv::Clock::setNow([t] { return t; });
    }
};

// Local wall-clock time with "Z", whatever the zone; the request id is "RID" + 17 digits.
TEST_F(NavClock, HeaderTimesAreLocalAndTheRequestIdHas20Characters) {
    at(14, 7, 9, 123);
    HeaderData h = headerTimes(tlv::Clock::now());
    EXPECT_EQ(h.timestamp, "2021-03-05T14:07:09.123Z");
    EXPECT_EQ(h.signatureTimestamp, "20210305140709");
    EXPECT_EQ(h.dateText, "2021.03.05");
    EXPECT_EQ(h.timeText, "14:07:09");
    std::string id = GENERATEREQUESTIDV3();
    EXPECT_EQ(id, "RID20210305140709123");
    at(14, 7, 9, 124);
    EXPECT_NE(GENERATEREQUESTIDV3(), id);

    XMLSIMPLEHEADERV3();
    EXPECT_EQ(NAV().AHEADERDATA.requestId, "RID20210305140709124");
    EXPECT_EQ(NAVTIMESTAMPV3(), "2021-03-05T14:07:09.000Z");
}

TEST(NavTimestamp, FormatsTimesAndDateTexts) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2021-05-31", "2021-05-31T00:00:00.000Z"},
        {"2021.05.31 23:59:58", "2021-05-31T23:59:58.000Z"},
        {"2021-5-3", "2021-05-03T00:00:00.000Z"},
        {"31.05.2021", ""},
        {"", ""},
        {"2021-13-01", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NAVTIMESTAMPV3(std::string(c.in)), c.out) << c.in;
}

const std::string kAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<ns2:QueryTaxpayerResponse xmlns=\"http://schemas.nav.gov.hu/NTCA/1.0/common\" "
    "xmlns:ns2=\"http://schemas.nav.gov.hu/OSA/3.0/api\" "
    "xmlns:ns3=\"http://schemas.nav.gov.hu/OSA/3.0/base\">"
    "<header><requestId>RID1</requestId></header>"
    "<result><ns2:funcCode>OK</ns2:funcCode></result>"
    "<ns2:infoDate>2021-03-05T00:00:00.000Z</ns2:infoDate>"
    "<ns2:taxpayerData><ns2:taxpayerName>Kovács &amp; Fia &#39;Bt&#39;</ns2:taxpayerName>"
    "<ns2:taxpayerAddressList><ns2:taxpayerAddressItem>"
    "<ns2:taxpayerAddressType>SITE</ns2:taxpayerAddressType><ns2:taxpayerAddress>"
    "<ns3:postalCode>7100</ns3:postalCode></ns2:taxpayerAddress></ns2:taxpayerAddressItem>"
    "</ns2:taxpayerAddressList></ns2:taxpayerData>"
    "<ns2:encodedExchangeToken>QUJDREVGR0g=</ns2:encodedExchangeToken>"
    "</ns2:QueryTaxpayerResponse>";

TEST(NavLookup, FindsValuesWithThePrefixesOfTheAnswer) {
    testsupport::TempWorkDir home;
    struct {
        const char* main;
        const char* sub;
        std::string want;
    } cases[] = {
        {"result", "funcCode", "OK"},                            // ns2: found by itself
        {"taxpayerAddress", "ns3:postalCode", "7100"},           // a caller-named prefix
        {"taxpayerAddressItem", "taxpayerAddressType", "SITE"},  // main found via ...List
        {"QueryTaxpayerResponse", "infoDate", "2021-03-05T00:00:00.000Z"},  // root: whole text
        {"taxpayerData", "taxpayerName", "Kovács & Fia 'Bt'"},  // references resolved
        {"result", "transactionId", kMissingXmlKey},
        {"result", "errorCode", kMissingXmlKey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GETXMLVALUEV3(kAnswer, c.main, c.sub), c.want) << c.main << "/" << c.sub;
    EXPECT_EQ(navValue(kAnswer, "result", "transactionId"), "");
    // The first sub element after the main element's tag, not necessarily inside it.
    EXPECT_EQ(GETXMLVALUEV3(kAnswer, "header", "funcCode"), "OK");

    // Each lookup leaves four lines in xml.log; a token is never written out.
    GETXMLVALUEV3(kAnswer, "QueryTaxpayerResponse", "encodedExchangeToken");
    std::string log = navtest::readAll(home.path() / "LOG" / "_xml.log");
    EXPECT_NE(log.find("pMainKey: ns2:QueryTaxpayerResponse"), std::string::npos);
    EXPECT_NE(log.find("pSubKey: ns2:taxpayerAddressType"), std::string::npos);
    EXPECT_EQ(log.find("QUJDREVGR0g="), std::string::npos);
}

// Read once, looked up many times: the same values as the one-off lookups, and a lookup
// inside an element never reaches past its end.
TEST(NavLookup, AnAnswerReadOnceAndLookupsInsideAnElement) {
    testsupport::TempWorkDir home;
    const std::string twoAddresses =
        "<?xml version=\"1.0\"?><ns2:R xmlns:ns2=\"a\" xmlns:ns3=\"b\"><ns2:taxpayerAddressList>"
        "<ns2:taxpayerAddressItem><ns2:taxpayerAddressType>HQ</ns2:taxpayerAddressType>"
        "<ns2:taxpayerAddress><ns3:city>Szekszárd</ns3:city></ns2:taxpayerAddress>"
        "</ns2:taxpayerAddressItem><ns2:taxpayerAddressItem><ns2:taxpayerAddressType>SITE"
        "</ns2:taxpayerAddressType><ns2:taxpayerAddress><ns3:city>Bonyhád</ns3:city>"
        "<ns3:number>40.</ns3:number></ns2:taxpayerAddress></ns2:taxpayerAddressItem>"
        "</ns2:taxpayerAddressList></ns2:R>";
    const NavAnswer a(twoAddresses);
    struct {
        const char* main;
        const char* sub;
        std::string within, after;  // valueWithin, value
    } cases[] = {
        {"taxpayerAddress", "ns3:city", "Szekszárd", "Szekszárd"},
        {"taxpayerAddress", "ns3:number", "", "40."},  // only the second address has one
        {"taxpayerAddressItem", "taxpayerAddressType", "HQ", "HQ"},
        {"noSuchElement", "ns3:city", "", "Szekszárd"},  // no main: the whole text, or nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.main) + "/" + c.sub);
        EXPECT_EQ(a.valueWithin(c.main, c.sub), c.within);
        EXPECT_EQ(a.value(c.main, c.sub), c.after);
        EXPECT_EQ(navValue(twoAddresses, c.main, c.sub), c.after);
    }
    const NavAnswer b(kAnswer);
    EXPECT_EQ(b.value("result", "funcCode"), "OK");
    EXPECT_EQ(b.value("taxpayerData", "taxpayerName"), "Kovács & Fia 'Bt'");
    EXPECT_EQ(b.value("result", "transactionId"), "");
}

TEST(NavLookup, VersionTwoFindsOnlyExactNames) {
    std::string v2 = "<?xml version=\"1.0\"?><R xmlns=\"x\"><result><funcCode>OK</funcCode>"
                     "</result><taxpayerData><ns2:city>Tolna</ns2:city></taxpayerData></R>";
    EXPECT_EQ(navValueV2(v2, "result", "funcCode"), "OK");
    EXPECT_EQ(navValueV2(v2, "taxpayerData", "ns2:city"), "Tolna");
    EXPECT_EQ(navValueV2(v2, "taxpayerData", "city"), "");
}

TEST(NavEscape, ReplacesOnlyTheMarkupCharacters) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"O'Brien", "O&#39;Brien"},
        {"Kovács & Társa", "Kovács &#38; Társa"},
        {"<a href=\"x\">", "&#60;a href=&#34;x&#34;&#62;"},
        {"Árvíztűrő tükörfúrógép ø °", "Árvíztűrő tükörfúrógép ø °"},
        {"12345676", "12345676"},
    };
    for (const auto& c : cases) EXPECT_EQ(DEMARKV3(c.in), c.out) << c.in;
}

std::string encrypt(const std::string& plain, const std::string& key) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(plain.size() + 16, '\0');
    int len = 0, fin = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    EVP_EncryptUpdate(ctx, o, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, o + len, &fin);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(len + fin));
    return base64Encode(out);
}

TEST(NavDecrypt, StripsThePaddingAndRefusesAWrongKey) {
    const std::string key = "CSEREKULCS-12345";
    for (std::string token : {std::string("b1aca173-d9e8-4561-9237-0511eed99eaa2P0ZHLXBRI2U"),
                              std::string("0123456789ABCDEF"), std::string("x")}) {
        std::string b64 = encrypt(token, key);
        EXPECT_EQ(NAVDECRYPTV3(b64, key), token);
    }
    EXPECT_EQ(NAVDECRYPTV3(encrypt("0123456789ABCDEF-token", key), "CSEREKULCS-99999"), "");
    EXPECT_EQ(NAVDECRYPTV3("nem base64!", key), "");
    EXPECT_EQ(NAVDECRYPTV3(encrypt("abc", key), "rövid"), "");
}

TEST(NavMask, ShortensCredentialsAndKeepsEverythingElse) {
    std::string x =
        "<common:passwordHash cryptoType=\"SHA-512\">ABCDEF0123</common:passwordHash>"
        "<exchangeToken>tok-en-value</exchangeToken><ns2:encodedExchangeToken>QUJD"
        "REVG</ns2:encodedExchangeToken><common:requestSignature cryptoType=\"SHA3-512\">"
        "SIG</common:requestSignature><empty/><passwordHash></passwordHash>";
    EXPECT_EQ(maskSecrets(x),
              "<common:passwordHash cryptoType=\"SHA-512\">ABCD…</common:passwordHash>"
              "<exchangeToken>tok-…</exchangeToken><ns2:encodedExchangeToken>QUJD…"
              "</ns2:encodedExchangeToken><common:requestSignature cryptoType=\"SHA3-512\">"
              "SIG</common:requestSignature><empty/><passwordHash></passwordHash>");
    EXPECT_EQ(maskSecret("ŐŰÁÉÍ"), "ŐŰÁÉ…");
}

// What the client builds is valid against the published schema, also with markup
// characters in the values, and signed over the documents of a submission.
class NavRequestSchema : public navtest::NavFakeTest {};

TEST_F(NavRequestSchema, EveryRequestValidates) {
    LOADNAVSETTINGS();
    NAV().CSOFTWARE.softwareName = "Telvario <Dorvik & Társa>";
    NAV().CSOFTWARE.softwareDevContact = "o'brien@dorvik.test";
    std::string token = "<exchangeToken>b1aca173-d9e8-4561-9237-0511eed99eaa2P0ZHLXBRI2U"
                        "</exchangeToken>";
    std::string doc = first(navtest::readAll(sampleDir() + "manageAnnulment.xml"),
                            "<invoiceAnnulment>");
    struct {
        const char* name;
        std::string xml;
    } requests[] = {
        {"token", requestOpen(Api::V3, "TokenExchangeRequest") + XMLSIMPLEHEADERV3() +
                      "</TokenExchangeRequest>"},
        {"taxpayer", requestOpen(Api::V3, "QueryTaxpayerRequest") + XMLSIMPLEHEADERV3() +
                         "<taxNumber>24681353</taxNumber></QueryTaxpayerRequest>"},
        {"status", requestOpen(Api::V3, "QueryTransactionStatusRequest") + XMLSIMPLEHEADERV3() +
                       "<transactionId>2T9KQZ3GXJ1OIA7R</transactionId>"
                       "</QueryTransactionStatusRequest>"},
        {"annulment", requestOpen(Api::V3, "ManageAnnulmentRequest") +
                          XMLFULLHEADERV3("ANNUL", std::vector<std::string>{doc, doc}) + token +
                          "<annulmentOperations><annulmentOperation><index>1</index>"
                          "<annulmentOperation>ANNUL</annulmentOperation><invoiceAnnulment>" +
                          doc +
                          "</invoiceAnnulment></annulmentOperation><annulmentOperation><index>2"
                          "</index><annulmentOperation>ANNUL</annulmentOperation>"
                          "<invoiceAnnulment>" +
                          doc +
                          "</invoiceAnnulment></annulmentOperation></annulmentOperations>"
                          "</ManageAnnulmentRequest>"},
    };
    for (const auto& r : requests) EXPECT_EQ(schemaErrors(r.xml), "") << r.name << "\n" << r.xml;
    // The schema's spelling of the password hash's method.
    EXPECT_NE(requests[0].xml.find("<common:passwordHash cryptoType=\"SHA-512\">"),
              std::string::npos);
    // An invalid one is told apart (the validator is not a yes-man).
    EXPECT_NE(schemaErrors(requestOpen(Api::V3, "QueryTaxpayerRequest") + XMLSIMPLEHEADERV3() +
                           "<taxNumber>2468135</taxNumber></QueryTaxpayerRequest>"),
              "");
}

}  // namespace
