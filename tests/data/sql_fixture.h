#pragma once
// The main connection of the program pointed at the suite's database, a recording notifier,
// instant waits, and every statement the runners send.
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

class SqlTest : public testsupport::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        tlv::resetSession();
        data::resetConnections();
        tlv::S().AUSER.usernev = "kovacs";
        tlv::Clock::setSleep([this](int ms) { sleeps.push_back(ms); });
        data::setStatementObserver(
            [this](data::Family, std::string_view s) { sent.emplace_back(s); });
        ASSERT_TRUE(testsupport::useAsMainConnection(db()));
        sent.clear();
    }
    void TearDown() override {
        data::setStatementObserver(nullptr);
        data::resetConnections();
        tlv::Clock::reset();
        tlv::resetSession();
    }
    int count(const std::string& statement) const {
        int n = 0;
        for (const auto& s : sent) n += s == statement;
        return n;
    }
    // Ends the main connection from the server side, as a server restart or a network
    // fault would.
    void killMainConnection() {
        auto id = data::OSERVER().scalar("SELECT CONNECTION_ID()");
        ASSERT_TRUE(id);
        ASSERT_TRUE(db().conn().exec("KILL " + *id)) << db().conn().errorText();
    }

    ui::RecordingNotifier notes;
    testsupport::TempWorkDir home;
    std::vector<int> sleeps;
    std::vector<std::string> sent;
};
