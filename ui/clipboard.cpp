/*
 * Copies text to, and reads text from, the system clipboard through Qt, doing nothing or returning
 * empty text when there is no clipboard.
 */
#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

void COPYTOCLIPBOARD(const std::string& text) {
    if (auto* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(text));
}

std::string clipboardText() {
    auto* c = QGuiApplication::clipboard();
    return c ? c->text().toStdString() : std::string();
}

}  // namespace ui
