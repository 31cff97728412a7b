#pragma once
// The tax-authority suites: a migrated database with the test-session settings pointing at
// the fake service (HTTPS, its certificate trusted through CAFILE), a temporary work folder
// and a recording notifier.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fakes_runner.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace navtest {

// The technical user the fake knows (its defaults).
extern const char* const kLogin;
extern const char* const kPassword;
extern const char* const kSignKey;
extern const char* const kExchangeKey;
extern const char* const kTaxNumber;

class NavFakeTest : public testsupport::DbTest {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Stores a NavTeszt_ setting (group 1).
    void setSetting(const std::string& suffix, const std::string& value);
    // POSTs a form to a test control of the fake; true on 200.
    bool control(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& fields);
    // Validates a document against the published schema ("api", "data", "annul"): "" or
    // the errors.
    std::string schemaErrors(const std::string& xml, const std::string& schema = "api");
    std::vector<testsupport::JournalEntry> requestsTo(const std::string& path) {
        return fakes_->requestsTo(path);
    }
    // Every regular file below the work folder.
    std::vector<std::filesystem::path> filesUnderHome() const;

    ui::RecordingNotifier notes;
    testsupport::TempWorkDir home;
    static testsupport::FakesRunner* fakes_;
};

std::string readAll(const std::filesystem::path& p);

}  // namespace navtest
