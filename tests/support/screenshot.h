#pragma once
// Saves a window as a PNG under $TLV_SCREENSHOT_DIR, when it is set, to look at the screen.
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

inline void screenshot(QWidget& w, const char* name, QSize size = {}) {
    const char* dir = std::getenv("TLV_SCREENSHOT_DIR");
    if (!dir) return;
    if (size.isValid()) w.resize(size);
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
    w.hide();
}

}  // namespace testsupport
