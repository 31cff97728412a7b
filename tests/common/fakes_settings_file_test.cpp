// tlv-fakes reads its settings from a file (what the demo passes its generated passwords in):
// the file's values replace the built-in ones, a later --set replaces the file's, and a file
// that cannot be read or holds a line without "=" stops the start.
#include <gtest/gtest.h>

#include <fstream>

#include "common/http_client.h"
#include "tests/support/fakes_runner.h"
#include "tests/support/test_db.h"

using testsupport::FakesRunner;

namespace {

long loginStatus(const FakesRunner& f, const std::string& user, const std::string& password) {
    tlv::HttpClient c;
    return c
        .postForm(f.baseUrl() + "/ticketing/admin/login", {{"email", user}, {"password", password}})
        .status;
}

TEST(FakesSettingsFile, FileValuesReplaceTheBuiltInOnesAndALaterSetWins) {
    testsupport::TempWorkDir dir;
    const std::string file = (dir.path() / "fakes.cnf").string();
    std::ofstream(file) << "# the demo's own\n\nticketing.user=ugyintezo@demo.test\r\n"
                           "ticketing.password=Gen=3rated#pw\n";
    {
        FakesRunner f({"--settings-file", file});
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_EQ(loginStatus(f, "ugyintezo@demo.test", "Gen=3rated#pw"), 302);
        EXPECT_EQ(loginStatus(f, "munkalap@telvario.test", "munkalap-jelszo"), 401);
    }
    FakesRunner f({"--settings-file", file, "--set", "ticketing.password=masik"});
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(loginStatus(f, "ugyintezo@demo.test", "masik"), 302);
    EXPECT_EQ(loginStatus(f, "ugyintezo@demo.test", "Gen=3rated#pw"), 401);
}

TEST(FakesSettingsFile, MissingFileOrLineWithoutValueStopsTheStart) {
    testsupport::TempWorkDir dir;
    const std::string bad = (dir.path() / "bad.cnf").string();
    std::ofstream(bad) << "ticketing.user=a@b.test\nticketing.password\n";
    for (const std::string& file : {(dir.path() / "nincs.cnf").string(), bad}) {
        FakesRunner f({"--settings-file", file});
        EXPECT_FALSE(f.ok()) << file;
    }
}

}  // namespace
