#include "tests/taxauthority/nav_fixtures.h"

#include <fstream>
#include <sstream>

#include "common/clock.h"
#include "common/http_client.h"
#include "common/session.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "taxauthority/nav_session.h"

namespace navtest {

const char* const kLogin = "telvariotech01";
const char* const kPassword = "Nav-Teszt-Jelszo-1";
const char* const kSignKey = "a1-b2c3-d4e5f6a7b8c9TESZTKULCS01";
const char* const kExchangeKey = "CSEREKULCS-12345";
const char* const kTaxNumber = "12345676";

testsupport::FakesRunner* NavFakeTest::fakes_ = nullptr;

void NavFakeTest::SetUpTestSuite() {
    DbTest::SetUpTestSuite();
    fakes_ = new testsupport::FakesRunner({"--tls"});
}

void NavFakeTest::TearDownTestSuite() {
    delete fakes_;
    fakes_ = nullptr;
    DbTest::TearDownTestSuite();
}

void NavFakeTest::SetUp() {
    DbTest::SetUp();
    ASSERT_TRUE(fakes_->ok()) << fakes_->error();
    ASSERT_TRUE(fakes_->reset());
    ASSERT_TRUE(testsupport::freshSessionOn(db()));
    taxauthority::resetNavSession();
    tlv::InstallSettings::set("CAFILE", fakes_->caFile());
    auto& s = tlv::S();
    s.AUSER.usernev = "kovacs";
    s.LDEV = true;
    ASSERT_FALSE(data::SQL("DELETE FROM rendszer WHERE Azonositonev LIKE 'Nav%'").NetErr());
    setSetting("_NavEndpointURL", fakes_->baseUrl());
    setSetting("_UserName", kLogin);
    setSetting("_Password", kPassword);
    setSetting("_SignKey", kSignKey);
    setSetting("_KeyExchange", kExchangeKey);
    setSetting("_TaxNumber", kTaxNumber);
    setSetting("_SoftWareArray",
               "{HU12345676TLV00001|Telvario|LOCAL_SOFTWARE|3|DORVIK_STUDIO|"
               "fejlesztes@dorvik.test|HU|12345676}");
    // Production settings point nowhere: a test session must never use them.
    ASSERT_FALSE(data::SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES "
                           "(1, 'Nav_NavEndpointURL', 'https://127.0.0.1:9')")
                     .NetErr());
    tlv::Clock::setSleep([](int) {});
}

void NavFakeTest::TearDown() {
    tlv::Clock::reset();
    taxauthority::resetNavSession();
    data::resetConnections();
    tlv::resetSession();
}

void NavFakeTest::setSetting(const std::string& suffix, const std::string& value) {
    std::string key = "NavTeszt" + suffix;
    ASSERT_FALSE(data::SQL(data::sqlf("DELETE FROM rendszer WHERE Azonositonev=?", key)).NetErr());
    ASSERT_FALSE(data::SQL(data::sqlf("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) "
                                      "VALUES (1, ?, ?)",
                                      key, value))
                     .NetErr());
}

bool NavFakeTest::control(const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
    tlv::HttpClient c;
    c.setCaFile(fakes_->caFile());
    return c.postForm(fakes_->baseUrl() + path, fields).status == 200;
}

std::string NavFakeTest::schemaErrors(const std::string& xml, const std::string& schema) {
    tlv::HttpClient c;
    c.setCaFile(fakes_->caFile());
    tlv::HttpResponse r =
        c.post(fakes_->baseUrl() + "/_nav/validate?schema=" + schema, xml, "application/xml");
    if (!r.ok) return "no answer: " + r.error;
    return r.status == 200 ? "" : r.body;
}

std::vector<std::filesystem::path> NavFakeTest::filesUnderHome() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.path()))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace navtest
