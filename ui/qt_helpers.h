#pragma once
// Small helpers every window uses.
#include <QString>
#include <string>

#include "common/session.h"

class QWidget;

namespace ui {

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Paints the window's background in a session colour (AHATTERSZIN unless told).
void applyBackground(QWidget* w, const tlv::Rgb& colour);
void applyBackground(QWidget* w);

}  // namespace ui
