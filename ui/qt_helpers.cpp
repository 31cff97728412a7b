/*
 * Sets a widget's Window palette colour and turns on auto-fill so the colour is painted;
 * AHATTERSZIN is used unless a colour is given.
 */
#include "ui/qt_helpers.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ui {

void applyBackground(QWidget* w, const tlv::Rgb& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    w->setPalette(p);
}

void applyBackground(QWidget* w) {
    applyBackground(w, tlv::S().AHATTERSZIN);
}

}  // namespace ui
