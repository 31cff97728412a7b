#pragma once
// A migrated database as the main connection, a recording notifier, the code lists the
// registers show, and small stand-ins for the tables of later modules that point at the
// registers (created only where those tables do not exist yet).
#include <gtest/gtest.h>

#include <QSettings>
#include <string>
#include <vector>

#include "common/session.h"
#include "data/sql.h"
#include "tests/support/test_db.h"
#include "ui/grid_model.h"
#include "ui/recording_notifier.h"

namespace regtest {

class RegistersTest : public testsupport::DbTest {
  protected:
    ui::RecordingNotifier rec;
    testsupport::TempWorkDir home;

    void SetUp() override {
        DbTest::SetUp();
        tlv::resetSession();
        auto& s = tlv::S();
        s.CIKKCSOP = {"Kábeltévé", "Internet", "Egyéb", "Telefon",     "Bérelt vonal",
                      "Eszköz",    "Szerviz",  "Akció", "Digitális TV"};
        s.MERTEKEGYSEG = {"db", "hó", "óra", "alkalom"};
        s.DIGITTYPE = {"SMART", "BOX_PAIR", "CAM_PAIR", "SMART_PAIR", "ROUTER", "WEBCODE"};
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(home.path().string()));
        ASSERT_TRUE(testsupport::useAsMainConnection(db()));
        for (const char* t : {"cities", "koztertip", "streets", "banks", "digit_types", "digits",
                              "phones", "products", "provlocations", "rates"})
            exec(std::string("DELETE FROM ") + t);
    }
    void TearDown() override { data::resetConnections(); }

    void exec(const std::string& sql) {
        ASSERT_TRUE(db().conn().exec(sql)) << sql << "\n" << db().conn().errorText();
    }
    std::string scalar(const std::string& sql) {
        return db().conn().scalar(sql).value_or("<NULL>");
    }
    // Minimal forms of tables other modules own, enough for the joins and the reference
    // checks (a no-op where the migrations already made them).
    void standIns() {
        exec(
            "CREATE TABLE IF NOT EXISTS subs (id INT AUTO_INCREMENT PRIMARY KEY, "
            "name VARCHAR(100) NOT NULL DEFAULT '', city_id INT NOT NULL DEFAULT 0, "
            "street_id INT NOT NULL DEFAULT 0, bank_id INT NOT NULL DEFAULT 0)");
        exec(
            "CREATE TABLE IF NOT EXISTS provlocations (id INT AUTO_INCREMENT PRIMARY KEY, "
            "sub_id INT NOT NULL DEFAULT 0, city_id INT NOT NULL DEFAULT 0, "
            "street_id INT NOT NULL DEFAULT 0, hsz VARCHAR(10) NOT NULL DEFAULT '')");
        exec(
            "CREATE TABLE IF NOT EXISTS rates (id INT AUTO_INCREMENT PRIMARY KEY, "
            "product_id INT NOT NULL DEFAULT 0, provlocation_id INT NOT NULL DEFAULT 0)");
        for (const char* t : {"subs", "provlocations", "rates"})
            exec(std::string("DELETE FROM ") + t);
    }
    // Trimmed column `col` (0-based) of every row.
    static std::vector<std::string> column(const ui::GridModel& m, int col) {
        std::vector<std::string> out;
        for (int r = 0; r < m.rowCount(); ++r) {
            std::string c = m.cell(r, col);
            size_t b = c.find_first_not_of(' ');
            out.push_back(b == std::string::npos ? "" : c.substr(b));
        }
        return out;
    }
};

}  // namespace regtest
