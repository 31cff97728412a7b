// The taxpayer query (versions 3 and 2) and the check window, driven against the fake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "taxauthority/nav_client.h"
#include "taxauthority/nav_files.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/screens/check_tax_number_window.h"
#include "taxauthority/taxpayer.h"
#include "tests/taxauthority/nav_fixtures.h"

namespace {

using namespace taxauthority;

// Request paths the fake records for each API version. Tests count the requests logged under them
// to prove whether a query was actually sent.
const char* kQueryV3 = "/invoiceService/v3/queryTaxpayer";
const char* kQueryV2 = "/invoiceService/v2/queryTaxpayer";

// Fixture that drives the taxpayer query against the fake. The helpers it inherits seed the fake
// (control), inject failures (fakes_), read the sent requests (requestsTo), change settings and
// collect what the clerk is shown (notes).
class TaxpayerTest : public navtest::NavFakeTest {
  protected:
    // Registers one taxpayer with the fake, always with the same address. Tests therefore vary
    // only the number, the name and the address type. Because ASSERT_TRUE sits in a void helper, a
    // failed control call ends only this helper, and the caller's test goes on.
    void addTaxpayer(const std::string& id, const std::string& name, const std::string& type) {
        ASSERT_TRUE(control("/_nav/taxpayer", {{"taxNumber", id},
                                               {"name", name},
                                               {"addressType", type},
                                               {"postalCode", "7150"},
                                               {"city", "Bonyhád"},
                                               {"streetName", "Perczel Mór"},
                                               {"publicPlaceCategory", "utca"},
                                               {"number", "40."}}));
    }
};

TEST_F(TaxpayerTest, VersionThreeFillsTheResultList) {
    addTaxpayer("87654321", "Kovács & Fia Bt.", "SITE");
    // The full form with the VAT and county parts is accepted, but the request body carries only
    // the first 8 digits, as the body check below shows.
    auto t = NAVRESTAPIV3("QueryTaxpayerRequest", "87654321-2-17");
    // A version 3 answer is a 15-entry vector read through the k* position constants, and position
    // 14 stays empty.
    ASSERT_EQ(t.size(), 15u);
    EXPECT_EQ(t[kFuncCode], "OK");
    EXPECT_EQ(t[kTaxpayerName], "Kovács & Fia Bt.");
    EXPECT_EQ(t[kPostalCode], "7150");
    EXPECT_EQ(t[kCity], "Bonyhád");
    EXPECT_EQ(t[kStreetName], "Perczel Mór");
    EXPECT_EQ(t[kPublicPlaceCategory], "utca");
    EXPECT_EQ(t[kHouseNumber], "40.");
    EXPECT_EQ(t[kAddressType], "SITE");
    EXPECT_EQ(t[kTaxpayerId], "87654321");
    EXPECT_EQ(t[kVatCode], "2");
    // The information date changes with every run, so only its 24-character length is checked.
    EXPECT_EQ(t[kInfoDate].size(), 24u);
    EXPECT_EQ(t[kTaxpayerValidity], "true");
    EXPECT_EQ(t[14], "");
    // Exactly one request went out, so the full-form number caused no second call.
    auto sent = requestsTo(kQueryV3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].body.find("<taxNumber>87654321</taxNumber>"), std::string::npos);
    // The same vector is also kept in the session's ATAXPAYER, so callers can read the last answer
    // there.
    EXPECT_EQ(NAV().ATAXPAYER, t);

    // A taxpayer the service does not know: the previous name never comes back.
    auto unknown = NAVRESTAPIV3("QueryTaxpayerRequest", "99999999");
    // The unknown number still gives a full 15-entry vector with OK, an empty name and validity
    // "false". The vector is built fresh on each call, not patched from the last one.
    ASSERT_EQ(unknown.size(), 15u);
    EXPECT_EQ(unknown[kFuncCode], "OK");
    EXPECT_EQ(unknown[kTaxpayerName], "");
    EXPECT_EQ(unknown[kTaxpayerValidity], "false");

    // A failed query neither (dropped twice: the transfer library tries a reused connection
    // once more on a fresh one).
    NAVRESTAPIV3("QueryTaxpayerRequest", "87654321");
    // The successful query just before leaves a name behind. After the injected drops, an empty
    // name therefore shows that a failed call does not reuse the earlier answer.
    ASSERT_TRUE(fakes_->fail(kQueryV3, "drop", 0, 2));
    auto dropped = NAVRESTAPIV3("QueryTaxpayerRequest", "87654321");
    // A failed transfer keeps the 15-entry shape, so positional reads by callers stay in range.
    ASSERT_EQ(dropped.size(), 15u);
    EXPECT_EQ(dropped[kTaxpayerName], "");
}

// Nothing is sent for a number that is not 8 digits at its start.
TEST_F(TaxpayerTest, ShortOrMalformedNumbersSendNothing) {
    // Each input fails the check on the first 8 characters: a 7-digit number, padding that pushes
    // a digit out of the first eight, an empty string, a letter at position 8, and a space inside
    // the digits.
    for (const char* n : {"1234567", "  1234567  ", "", "1234567A-2-17", "12 45678"}) {
        EXPECT_TRUE(NAVRESTAPIV3("QueryTaxpayerRequest", n).empty()) << n;
        // A rejected number also leaves ATAXPAYER empty rather than holding an earlier result.
        EXPECT_TRUE(NAV().ATAXPAYER.empty());
    }
    EXPECT_TRUE(requestsTo(kQueryV3).empty());
    // Only one note is expected in the end. This shows that the five version 3 rejections above
    // told the clerk nothing, while the version 2 rejection shows exactly one message.
    EXPECT_TRUE(NAVRESTAPIV2("QueryTaxpayerRequest", "1234567").empty());
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{
                  "Nincs megadva adószám vagy nem 8 számjegyű az első 8 számjegye!"});
    EXPECT_TRUE(requestsTo(kQueryV2).empty());
}

TEST_F(TaxpayerTest, VersionTwoAnswersWithItsOwnNames) {
    addTaxpayer("87654321", "Bonyhádi Kft.", "BRANCH");
    auto t = NAVRESTAPIV2("QueryTaxpayerRequest", "87654321");
    // Version 2 answers with 13 entries, read through the same position constants as version 3.
    ASSERT_EQ(t.size(), 13u);
    EXPECT_EQ(t[kFuncCode], "OK");
    EXPECT_EQ(t[kTaxpayerName], "Bonyhádi Kft.");
    EXPECT_EQ(t[kCity], "Bonyhád");
    EXPECT_EQ(t[kAddressType], "BRANCH");
    EXPECT_EQ(t[kTaxpayerId], "87654321");
    auto sent = requestsTo(kQueryV2);
    ASSERT_EQ(sent.size(), 1u);
    // The version 2 body carries the 2.0 namespace and no cryptoType element at all.
    EXPECT_NE(sent[0].body.find("xmlns=\"http://schemas.nav.gov.hu/OSA/2.0/api\""),
              std::string::npos);
    EXPECT_EQ(sent[0].body.find("cryptoType"), std::string::npos);

    // A version 2 token exchange stores its function code and a 46-character token in the session.
    NAVRESTAPIV2("TokenExchange");
    EXPECT_EQ(NAV().CFUNCCODE, "OK");
    EXPECT_EQ(NAV().CNAVTOKEN.size(), 46u);
}

// A taxpayer with a site besides its seat: every address position comes from the first
// address, even one the first address leaves out (no house number), in both versions.
TEST_F(TaxpayerTest, AddressValuesComeFromTheFirstAddressOnly) {
    // The seat has an empty house number, and the site has one. This makes it visible whether a
    // missing value is filled from the next address.
    ASSERT_TRUE(control("/_nav/taxpayer", {{"taxNumber", "87654321"},
                                           {"name", "Kéttelephelyes Kft."},
                                           {"addressType", "HQ"},
                                           {"postalCode", "7100"},
                                           {"city", "Szekszárd"},
                                           {"streetName", "Garay"},
                                           {"publicPlaceCategory", "tér"},
                                           {"number", ""},
                                           {"site.addressType", "SITE"},
                                           {"site.postalCode", "7150"},
                                           {"site.city", "Bonyhád"},
                                           {"site.streetName", "Perczel Mór"},
                                           {"site.publicPlaceCategory", "utca"},
                                           {"site.number", "40."}}));
    using Query = std::vector<std::string> (*)(const std::string&);
    // Each entry pairs a trace label with a captureless lambda turned into a plain function
    // pointer, so both versions run through the same checks.
    const struct {
        const char* name;
        Query query;
    } versions[] = {
        {"v3", [](const std::string& n) { return NAVRESTAPIV3("QueryTaxpayerRequest", n); }},
        {"v2", [](const std::string& n) { return NAVRESTAPIV2("QueryTaxpayerRequest", n); }},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.name);
        auto t = v.query("87654321");
        // The lower bound covers both answer sizes (13 and 15), and every position read below
        // exists in both.
        ASSERT_GE(t.size(), 13u);
        ASSERT_EQ(t[kFuncCode], "OK");
        EXPECT_EQ(t[kPostalCode], "7100");
        EXPECT_EQ(t[kCity], "Szekszárd");
        EXPECT_EQ(t[kStreetName], "Garay");
        EXPECT_EQ(t[kPublicPlaceCategory], "tér");
        EXPECT_EQ(t[kHouseNumber], "");  // not the site's "40."
        EXPECT_EQ(t[kAddressType], "HQ");
        EXPECT_EQ(t[kTaxpayerId], "87654321");  // what follows the addresses is still found

        // The fake's own operator: a seat and a site, the seat is taken.
        auto own = v.query("12345676");
        // The fake's own operator number is answered without any control call, and its seat
        // address is the one taken.
        EXPECT_EQ(own[kCity], "Szekszárd");
        EXPECT_EQ(own[kHouseNumber], "12.");
    }
    // Only the v3 pass counts here: two numbers were each queried once, which gives 2.
    auto sent = requestsTo(kQueryV3);
    ASSERT_EQ(sent.size(), 2u);
}

// A software block the service's schema would refuse: nothing is sent, the reason reaches
// the error log and the clerk (the check window's message), whatever the operation.
TEST_F(TaxpayerTest, IncompleteSoftwareSettingsSendNothing) {
    // Apart from the empty setting and the all-empty block, each entry breaks one field
    // differently: a lowercase id, a blank name, an unrecognised type value, an empty contact, and
    // a three-letter country code.
    const char* blocks[] = {
        "",  // not set: the built-in items carry no software id and no contact
        "{|||||||}",
        "{hu12345676tlv00001|Telvario|LOCAL_SOFTWARE|3|DORVIK_STUDIO|f@d.test|HU|12345676}",
        "{HU12345676TLV00001|   |LOCAL_SOFTWARE|3|DORVIK_STUDIO|f@d.test|HU|12345676}",
        "{HU12345676TLV00001|Telvario|HELYI|3|DORVIK_STUDIO|f@d.test|HU|12345676}",
        "{HU12345676TLV00001|Telvario|LOCAL_SOFTWARE|3|DORVIK_STUDIO||HU|12345676}",
        "{HU12345676TLV00001|Telvario|LOCAL_SOFTWARE|3|DORVIK_STUDIO|f@d.test|hun|12345676}",
    };
    for (const char* block : blocks) {
        SCOPED_TRACE(block);
        // The session is reset after each setting change, and the notes are cleared, so the
        // one-message count below holds for each block on its own.
        setSetting("_SoftWareArray", block);
        resetNavSession();
        notes.clear();

        auto t = NAVRESTAPIV3("QueryTaxpayerRequest", "24681353");
        ASSERT_EQ(t.size(), 15u);
        // A refused block gives a 15-entry vector with an empty function code, and its message
        // names the setting key.
        EXPECT_EQ(t[kFuncCode], "");
        EXPECT_NE(t[kMessage].find("NavTeszt_SoftWareArray"), std::string::npos) << t[kMessage];
        // The token exchange is refused the same way. The token becomes "ERROR 1", the message
        // matches the query's, and the global error flag is set.
        NAVRESTAPIV3("TokenExchange");
        EXPECT_EQ(NAV().CNAVTOKEN, "ERROR 1");
        EXPECT_EQ(NAV().CMESSAGE, t[kMessage]);
        EXPECT_TRUE(NAV().LGLOBALNAVERROR);
        // The version 3 error log names each operation with its argument, followed by the same
        // XmlSoftware reason.
        std::string errors = navtest::readAll(navLogPath(Api::V3, LogKind::Error));
        EXPECT_NE(errors.find("QueryTaxpayerRequestV3(24681353) -> XmlSoftware #5"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("TokenExchangeV3() -> XmlSoftware #5"), std::string::npos);

        // The check window fails on the same refusal and shows the clerk one message about
        // incomplete or wrong settings.
        EXPECT_FALSE(CHECKTAXNUMBERNAV("24681353"));
        ASSERT_EQ(notes.messages().size(), 1u);
        EXPECT_NE(notes.messages()[0].find("hiányosak vagy hibásak"), std::string::npos);
        // The journal is still empty after the query, the token exchange and the check, so no
        // operation reached the fake with a bad block.
        EXPECT_TRUE(fakes_->journal().empty());
    }
    // Mended, the same calls go out.
    setSetting("_SoftWareArray",
               "{HU12345676TLV00001|Telvario|ONLINE_SERVICE|3|DORVIK_STUDIO|f@d.test|HU|12345676}");
    auto mended = NAVRESTAPIV3("QueryTaxpayerRequest", "24681353");
    EXPECT_EQ(mended[kFuncCode], "OK") << mended[kMessage];
    // Exactly one version 3 request in total proves that every refused iteration above sent
    // nothing.
    EXPECT_EQ(requestsTo(kQueryV3).size(), 1u);
}

TEST(TaxpayerAddressType, ShownWithItsMeaning) {
    // Known codes come back as the code, a colon and its meaning. "H" gets a question mark, and
    // "X" comes back unchanged.
    EXPECT_EQ(addressTypeText("HQ"), "HQ: Székhely");
    EXPECT_EQ(addressTypeText("SITE"), "SITE: Telephely");
    EXPECT_EQ(addressTypeText("BRANCH"), "BRANCH: Fióktelep");
    EXPECT_EQ(addressTypeText("H"), "H: ?");
    EXPECT_EQ(addressTypeText("X"), "X");
}

// The check window's outcomes: short number, refused query, empty name, found.
TEST_F(TaxpayerTest, CheckWindowOutcomes) {
    // One taxpayer with an empty name, plus an injected OPERATION_FAILED error on the version 2
    // path, give the check window its refused and empty-name outcomes.
    addTaxpayer("11112222", "", "HQ");
    ASSERT_TRUE(control(
        "/_nav/error",
        {{"path", kQueryV2}, {"errorCode", "OPERATION_FAILED"}, {"message", "Átmeneti hiba"}}));
    // The request counts add up because nothing is reset between cases. The short number sends
    // nothing (0), the refused query makes 1, and the empty-name query makes 2.
    struct {
        const char* number;
        std::string message;
        size_t requests;
    } cases[] = {
        {"1234567", "Az adószám rövidebb mint 8 karakter!\nKérem ellenőrizze!", 0},
        {"24681353", "ERROR\nOPERATION_FAILED\nÁtmeneti hiba", 1},
        {"11112222",
         "A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben.\nAz adószám vagy nem "
         "létezik vagy hibás!\n* * * Az ügyfél nem menthető! * * *",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        notes.clear();
        EXPECT_FALSE(CHECKTAXNUMBERNAV(c.number));
        EXPECT_EQ(notes.messages(), std::vector<std::string>{c.message});
        ASSERT_FALSE(notes.entries().empty());
        EXPECT_EQ(requestsTo(kQueryV2).size(), c.requests);
    }
    // Every entry of kind "message" recorded across the cases carries the same window title.
    for (const auto& e : notes.entries())
        if (e.kind == "message") {
            EXPECT_EQ(e.title, "Hibaüzenet:");
        }

    addTaxpayer("13572468", "Mészáros & Fia Bt.", "SITE");
    // checkTaxNumber takes the full form, and the window is built from its result rather than by
    // querying again.
    TaxNumberCheck found = checkTaxNumber("13572468-2-17");
    ASSERT_TRUE(found.found);
    CheckTaxNumberWindow w(found);
    EXPECT_EQ(w.field("inputName")->text().toStdString(), "Mészáros & Fia Bt.");
    // The address type field shows the addressTypeText form, code plus meaning, not the bare code.
    EXPECT_EQ(w.field("inputAddressType")->text().toStdString(), "SITE: Telephely");
    EXPECT_EQ(w.field("inputCity")->text().toStdString(), "Bonyhád");
    EXPECT_EQ(w.field("InputPublicPlace")->text().toStdString(), "utca");
    EXPECT_TRUE(w.field("inputHouseNumber")->isReadOnly());
    // The label shows only the 8 digits sent. The title shows both the typed number and the parsed
    // parts.
    EXPECT_EQ(w.findChild<QLabel*>("labelTaxNumber")->text().toStdString(), "13572468");
    EXPECT_EQ(w.windowTitle().toStdString(),
              "Adószám lekérdezése NAV-tól ügyfél adat ellenőrzés céljából - Lekérdezett "
              "adószám: 13572468-2-17 -> NAV adószám: 13572468 :: 2 :: ");

    // Shown modally; true once the clerk closes it.
    QTimer::singleShot(0, [] {
        // The zero-delay timer fires only once the modal window's event loop is running. It closes
        // that window so CHECKTAXNUMBERNAV can return; without it the call would block the test
        // for good.
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    // A found taxpayer gives true once the window is closed.
    EXPECT_TRUE(CHECKTAXNUMBERNAV("13572468"));
}

}  // namespace
