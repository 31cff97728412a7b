#pragma once
// Site configuration from table rendszer.
#include <optional>
#include <string>
#include <vector>

namespace session {

// The value of a key in a group (the newest row when stored twice); "" when missing.
std::string GETSYSTEMTEXT(const std::string& group, const std::string& key);
std::string GETSYSTEMTEXT(int group, const std::string& key);

// A braced list {a|b|c}; a value without braces shows the box and gives no list.
std::optional<std::vector<std::string>> GETSYSTEMTEXTTOARRAY(int group, const std::string& key);
// The splitting rule alone: every '|' ends an element; nullopt without braces.
std::optional<std::vector<std::string>> splitBracedList(const std::string& value);

// Group "1": CEGTOMB from CegNev, CegCim, CegAdoSzam, CegBankSzla, CegEmail, CegTel.
void SQLTOMBTOLT(const std::string& group);

}  // namespace session
