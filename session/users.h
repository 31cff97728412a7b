#pragma once
// The user register (administrators only): the grid rows, deletion, the editor's save, the
// "Beléphet..." unlock, and the rights string the rights editor builds.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/record_delete.h"
#include "ui/field_table.h"
#include "ui/grid_model.h"

namespace session {

// ---------------------------------------------------------------------------------------
// Rights string: for right i (from 1) the three-digit number and one level digit.

// Names of the rights in their order, as the rights editor lists them.
const std::vector<std::string>& rightNames();
// The level digit of `right` in `jog` (0 when missing or not a digit).
int rightLevel(const std::string& jog, int right);
// The choice the rights editor shows for a level: 2 and 3 as they are, anything else 1.
int shownLevel(int level);
// The rights string of `levels` (levels[0] is right 1). Rights stored in `previous` beyond
// the listed ones are kept as they were, so an editor that knows fewer rights loses none.
std::string rightsString(const std::vector<int>& levels, const std::string& previous = "");

// ---------------------------------------------------------------------------------------
// The register grid

// Grid1's columns: "Id", "Usernév", "Jelszó", ... "Jelszó csere" (1-based indices below).
std::vector<ui::GridColumn> userGridColumns();
constexpr int kColId = 1, kColUsernev = 2, kColTorol = 6, kColMark = 7, kColAdmin = 8;

// The ">90 napja" mark: "X" for a password never changed or at least 200 days old (the age
// at which the login list leaves the user out), else "-".
std::string staleMark(bool neverChanged, long long ageDays);

// The rows of the register, ordered by login name; each row has the grid's ten cells.
// nullopt when the statement failed (the clerk has been told).
std::optional<std::vector<std::vector<std::string>>> userGridRows();
// Refills `grid` and returns the 0-based row whose id is `selectId` (else 0, -1 when empty).
int fillUserGrid(ui::GridModel& grid, const std::string& selectId = "1");

// USERS' gate: administrators only, then the password re-check `recheck` (GETPASSWDFORSUDO
// in the program) must set LSUDO. Writes the opening event. True when the register may open.
bool usersAccess(const std::function<void()>& recheck);

// Double-click on "Töröl": deletes the focused row's user after the question, unless the
// stored login name is "admin". The event names the deleted user. True when deleted.
bool deleteUser(data::GridRows& grid);

// ---------------------------------------------------------------------------------------
// The editor

struct UserRecord {
    std::string id;  // empty for a new user
    std::string usernev;
    std::string jelszo;  // the typed password (new users only), never a hash
    std::string teljesnev;
    std::string telefonmellek;
    std::string emailcim;
    std::string gepnev;
    std::string jog;
    bool enabled = false;
    bool admin = false;
};

// The user's row by id; nullopt when missing.
std::optional<UserRecord> loadUser(const std::string& id);

// "Ok": checks and writes the user (insert when id is empty, else update without the
// password), then writes the rights event. Refusals and failures are shown and write
// nothing; on success a new user's id is filled in. True when saved.
bool saveUser(UserRecord& u);

// "Beléphet...": asks, and on yes backdates pw_update to 95 days ago, so the user may log in
// once more and must then change the password. True when the user was let in.
bool allowLoginAgain(const std::string& id, const std::string& usernev);

// The editor Form1 as a field table: T1 "Id" .. T8 "Jogok" (changed only through
// "Jogok..."), C9 "Engedélyezett a belépése", C10 "Admin jogokkal rendelkezik". A new user
// types a login name and a password; an existing one keeps both (T2 greyed, T3 hidden).
std::vector<ui::Field> userFields(bool isNew);
ui::EditorOptions userEditorOptions(bool isNew);
// A user as the editor's record, and back (texts trimmed; the password only for a new user).
ui::Record userEditorRecord(const UserRecord& u);
UserRecord userFromEditor(const std::string& id, const ui::Record& r);
// The editor's save: saveUser on the record; the saved id in the result.
ui::SaveResult saveUserFromEditor(const std::string& id, ui::Record& r);

}  // namespace session
