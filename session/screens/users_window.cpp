/*
 * Lists users in a cell grid and routes activation to editing, deletion or creation. USERS makes
 * the administrator and password check before the window opens. fill() reloads the grid and
 * reselects a row by id after every edit or creation. Editors are scoped so each one closes and is
 * destroyed before the grid is reloaded.
 */
#include "session/screens/users_window.h"

#include "common/session.h"
#include "common/text.h"
#include "session/screens/grid_widget_rows.h"
#include "session/screens/user_editor_window.h"
#include "session/sudo.h"
#include "session/users.h"
#include "ui/grid_widget.h"

namespace session {

namespace {
ui::CellGridSetup usersSetup() {
    const auto& s = tlv::S();
    ui::CellGridSetup g;
    g.form = "Form_Users";
    g.title = "Felhasználók";
    g.width = 1000;
    g.newText = "Új felhasználó";
    g.hint = "Dupla kattintás: JAVÍT! • Töröl oszlopban az X-re kattintás, törlés! ";
    g.background = s.CHATTER;
    g.hintColour = s.SZIN_FEHER;
    g.columns = userGridColumns();  // "Jelszó" is 1 pixel wide
    return g;
}
}  // namespace

UsersWindow::UsersWindow(QWidget* parent)
    : ui::CellGridWindow(usersSetup(), parent) {
    fill();
}

void UsersWindow::fill(const std::string& id) {
    int row = fillUserGrid(grid()->model(), id);
    if (row >= 0) grid()->setCurrentCell(row, 0);
    grid()->setFocus();
}

void UsersWindow::onCellActivated(int row, int column) {
    if (row < 0 || row >= grid()->model().rowCount()) return;
    // The column is 0-based while kColTorol is 1-based; activating the Töröl column deletes
    // instead of opening the editor.
    if (column + 1 == kColTorol) {
        grid()->setCurrentCell(row, column);
        data::GridWidgetRows rows(grid());
        deleteUser(rows);
        return;
    }
    std::string id = tlv::trim(grid()->model().cell(row, kColId - 1));
    {
        UserEditorWindow editor(id, grid()->model().cell(row, kColMark - 1), this);
        // When the user cannot be loaded, the editor has already said so, and it is not shown.
        if (editor.loaded()) editor.exec();
    }
    // Refilled in every case, so a user deleted elsewhere drops from the grid.
    fill(id);
}

void UsersWindow::onNew() {
    std::string id;
    {
        UserEditorWindow editor("", "", this);
        if (editor.exec() == QDialog::Accepted) id = editor.saved().id;
    }
    // Only a saved new user triggers a refill, which then selects that user's row.
    if (!id.empty()) fill(id);
}

void USERS(QWidget* parent) {
    // usersAccess gets GETPASSWDFORSUDO to use for the password re-check; on refusal nothing
    // opens.
    if (!usersAccess(GETPASSWDFORSUDO)) return;
    UsersWindow w(parent);
    w.exec();
}

}  // namespace session
