#pragma once
// The system clipboard, for module logic (no Qt in this header).
#include <string>

namespace ui {

// Puts the text on the clipboard.
void COPYTOCLIPBOARD(const std::string& text);
// The clipboard's text (for tests and paste helpers).
std::string clipboardText();

}  // namespace ui
