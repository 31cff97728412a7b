#pragma once
// The logic behind the parameter screen Rendszer, its editor WRend and the information panel
// InfoCegAdatok: reading a group of table rendszer, creating the company keys on a fresh
// table, saving and deleting rows, and keeping secret values off the screen.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// The keys created (with empty values) when group 1 is opened on an empty table.
const std::vector<std::string>& groupOneKeys();

// A key that holds a secret: its name ends in "Password"/"PassWord", "_SignKey" or
// "_KeyExchange" (letter case aside).
bool isSecretKey(std::string_view key);
// What a grid shows for a value: secrets masked (an empty secret stays empty).
std::string shownValue(const std::string& key, const std::string& value);
inline constexpr const char* kSecretMask = "********";

struct ParamRow {
    long long id = 0;
    int csoport = 0;
    std::string azonositonev, ertek, leiras;  // as stored (trailing fill removed)
};

// "" and anything that is not a positive number mean group 1.
int groupFromText(const std::string& group);

// Creates the eight group-1 keys when group 1 has no rows at all; one statement, so two
// workstations opening the screen at once cannot create them twice. True when it created them.
bool ensureGroupOneKeys();

// The rows of a group in id order; group 1 on an empty table gets its keys first.
// `ok` is false when the query failed (the clerk has seen the server's message).
std::vector<ParamRow> loadParams(int group, bool* ok = nullptr);

// The grid lines of the parameter screen: "Id", "Csoport", "Azonosító Neve", "Értéke",
// "Leírás", secret values masked.
std::vector<std::vector<std::string>> paramGridRows(const std::vector<ParamRow>& rows);

// "Mentem" of WRend: checks the fields (the clerk sees "Hiányzó azonosító!" or "Hiányzó érték!"
// titled "Hiba") and writes a new row (id 0) or changes row `id`. Every character is stored as
// typed. False keeps the editor open.
bool saveParam(int group, long long id, const std::string& name, const std::string& value,
               const std::string& description);

// "Töröl": asks "Biztosan törli a [key] sort ?" and deletes on yes. True when deleted.
bool deleteParam(const ParamRow& row);

// The information panel: group 2 ordered by description.
std::vector<ParamRow> loadInfoTexts(bool* ok = nullptr);
// What a double click on the panel copies ("description value") and shows (two lines).
std::string infoClipboardText(const ParamRow& row);
std::string infoMessageText(const ParamRow& row);

// The administrator re-check before a sensitive screen: a user with the administrator flag
// types the password again through `recheck` (GETPASSWDFORSUDO in the program, which sets
// LSUDO). False stops the caller. Others pass: the menu has already checked who they are.
bool adminRecheck(const std::function<void()>& recheck);

// RENDSZER's own gate: writes the opening event; the screen opens when LSUDO is set or the
// login name is "admin".
bool paramsScreenOpens();

// After the screen closed: SQLTOMBTOLT("1"), and the main window's new title.
std::string reloadCompanyData();

// The main window title after the company data was reloaded:
// PROGNEV + 10 blanks + "[ " + company name + " ]".
std::string mainWindowTitle();

}  // namespace session
