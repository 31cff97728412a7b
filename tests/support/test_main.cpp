// Every test program runs with a QApplication on the offscreen platform, so logic and
// screens can be tested alike; no test may wait on a dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSettings>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "tests/support/test_db.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Per-user settings (filters, sort columns, the chosen printer) go to a folder of this
    // process: ctest runs every test in its own process, so tests never share them, and
    // never touch the settings of whoever runs the suite.
    char tmpl[] = "/tmp/tlv-settings-XXXXXX";
    const std::filesystem::path settings = ::mkdtemp(tmpl);
    ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settings.string()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settings.string()));
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installMisuseHandler();
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(settings, ec);
    return rc;
}
