// Every test program runs with a QApplication on the offscreen platform, so logic and
// screens can be tested alike; no test may wait on a dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "tests/support/test_db.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installMisuseHandler();
    return RUN_ALL_TESTS();
}
