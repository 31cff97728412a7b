#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <fstream>

#include "app/main_window.h"
#include "app/menu.h"
#include "app/startup.h"
#include "common/session.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

TEST(WorkingFolders, AnythingStartingWithTheNameCountsAsPresent) {
    testsupport::TempWorkDir home;
    std::ofstream(home.path() / "Ugiro_regi.txt") << "x";
    auto created = app::createWorkingFolders(home.path());
    EXPECT_EQ(std::count(created.begin(), created.end(), "Ugiro"), 0);
    EXPECT_FALSE(std::filesystem::is_directory(home.path() / "Ugiro"));
    for (const char* f : {"Import", "Dokumentumok", "Szerzodések", "Rendszer", "Xml", "Xml/KSA"})
        EXPECT_TRUE(std::filesystem::is_directory(home.path() / f)) << f;
    EXPECT_TRUE(app::createWorkingFolders(home.path()).empty());
}

TEST(Startup, TitleCarriesTheCompanyNameAndTlsIsAvailable) {
    tlv::resetSession();
    EXPECT_EQ(app::mainTitle(), "Dorvik Telvario 4.0.1");
    tlv::S().CEGTOMB = {"Kábel Kft.", "", "", "", "", ""};
    EXPECT_EQ(app::mainTitle(), "Dorvik Telvario 4.0.1          [ Kábel Kft. ]");
    EXPECT_TRUE(app::tlsSupported());
}

class MainMenu : public ::testing::Test {
protected:
    testsupport::TempWorkDir home;
    ui::RecordingNotifier rec;
    void SetUp() override { tlv::resetSession(); }
};

TEST_F(MainMenu, EntriesWithoutAScreenAreDisabledAndTestMenuOnlyInTestSession) {
    app::MainWindow w;
    EXPECT_EQ(w.objectName(), "FoAblak");
    EXPECT_EQ(w.windowTitle(), "Dorvik Telvario 4.0.1");
    ASSERT_TRUE(w.entry("INFO/Névjegy"));
    EXPECT_TRUE(w.entry("INFO/Névjegy")->isEnabled());
    ASSERT_TRUE(w.entry("VÉGE/Kilépés a programból :) Bye Bye"));
    ASSERT_TRUE(w.entry("RIPORTOK/Befizetések (új)"));
    EXPECT_FALSE(w.entry("RIPORTOK/Befizetések (új)")->isEnabled());
    EXPECT_FALSE(w.findChild<QLabel*>("image_alert")->isVisible());
    EXPECT_FALSE(w.findChild<QLabel*>("image_db_error")->isVisible());

    auto navMenu = [&] {
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == "NAV-2-TESZT") return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(navMenu());
    EXPECT_FALSE(navMenu()->isVisible());
    tlv::S().LDEV = true;
    w.retitle();
    EXPECT_TRUE(navMenu()->isVisible());
}

TEST_F(MainMenu, AdministratorEntriesCheckTheUserWhenTriggered) {
    int opened = 0;
    // Every entry of the table: each has a menu and text, administrators entries are guarded.
    for (const auto& item : app::mainMenu()) {
        EXPECT_FALSE(item.menu.isEmpty());
        if (item.entry == "Felhasználók" || item.entry == "Eseménynapló") {
            EXPECT_EQ(item.condition, app::Condition::Administrator);
        }
        if (item.entry == "Csoportos számla készítés") {
            EXPECT_EQ(item.condition, app::Condition::Right1);
        }
    }
    tlv::S().AUSER = {"3", "feri", "", "", "00110021", 0};
    if (app::conditionMet(app::Condition::Administrator)) ++opened;
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(rec.messages().back(), "Ezt a funkciót csak a rendszergazda használhatja!");
}

// Triggered from the menu bar itself: an entry the user may use does its work, a refused
// one says why and opens nothing (no window, no password question, no database call).
TEST_F(MainMenu, TriggeredEntriesOpenOnlyWhatTheUserMayUse) {
    app::MainWindow w;
    tlv::S().PROGNEV = "Dorvik Telvario 4.0.1";
    w.entry("INFO/Névjegy")->trigger();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.entries().back().title, "Névjegy");
    EXPECT_EQ(rec.messages()[0].rfind("Dorvik Telvario 4.0.1\r\n", 0), 0u);

    tlv::S().AUSER = {"3", "feri", "", "", "00110021", 0};
    const auto before = QApplication::topLevelWidgets().size();
    rec.clear();
    for (const char* entry : {"ADMIN/Felhasználók", "ADMIN/Cégadatok, paraméterek...",
                              "ADMIN/Információs adatok...", "ADMIN/Eseménynapló"}) {
        QAction* a = w.entry(entry);
        ASSERT_TRUE(a) << entry;
        a->trigger();
    }
    EXPECT_EQ(rec.messages(),
              (std::vector<std::string>(4, "Ezt a funkciót csak a rendszergazda használhatja!")));
    EXPECT_EQ(rec.entries().size(), 4u);  // no question, no input box either
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

}  // namespace
