#pragma once
// Choosing from a list: the single-choice (TOMBVAL) and multiple-choice (FTOMBVAL) dialogs.
// No Qt here, so module logic can call them; tests answer them from a script.
#include <functional>
#include <string>
#include <vector>

namespace ui {

// The element the clerk chose, or `current` unchanged when the dialog was cancelled.
std::string TOMBVAL(const std::vector<std::string>& list, const std::string& current);
// The ticked elements in list order; empty when the dialog was closed without "Kész".
std::vector<std::string> FTOMBVAL(const std::vector<std::string>& list);

// Tests install answers instead of the dialogs; empty functions bring the dialogs back.
using ChooseOneFn =
    std::function<std::string(const std::vector<std::string>& list, const std::string& current)>;
using ChooseManyFn = std::function<std::vector<std::string>(const std::vector<std::string>& list)>;
void setListChoiceAnswers(ChooseOneFn one, ChooseManyFn many);

}  // namespace ui
