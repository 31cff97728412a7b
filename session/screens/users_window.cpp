#include "session/screens/users_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/session.h"
#include "common/text.h"
#include "session/screens/grid_widget_rows.h"
#include "session/screens/user_editor_window.h"
#include "session/sudo.h"
#include "session/users.h"
#include "ui/grid_widget.h"
#include "ui/qt_helpers.h"

namespace session {

UsersWindow::UsersWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Users");
    setWindowTitle("Felhasználók");
    resize(1000, 500);
    setModal(true);
    const auto& s = tlv::S();
    ui::applyBackground(this, s.CHATTER);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid1");
    grid_->setCellNavigation(true);
    grid_->horizontalHeader()->setMinimumSectionSize(1);  // "Jelszó" is 1 pixel wide
    grid_->setColumns(userGridColumns());
    connect(grid_, &ui::GridWidget::cellActivated, this, &UsersWindow::onCellActivated);

    auto* hint =
        new QLabel("Dupla kattintás: JAVÍT! • Töröl oszlopban az X-re kattintás, törlés! ", this);
    hint->setObjectName("Label_Hint");
    hint->setStyleSheet(QString("color: rgb(%1,%2,%3); font-weight: bold;")
                            .arg(s.SZIN_FEHER.r)
                            .arg(s.SZIN_FEHER.g)
                            .arg(s.SZIN_FEHER.b));

    auto* uj = new QPushButton("Új felhasználó", this);
    uj->setObjectName("Button_Uj");
    auto* kilep = new QPushButton("ESC Kilép", this);
    kilep->setObjectName("Button_Kilep");
    connect(uj, &QPushButton::clicked, this, &UsersWindow::onNewUser);
    connect(kilep, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(uj);
    buttons->addStretch();
    buttons->addWidget(kilep);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(grid_, 1);
    lay->addWidget(hint);
    fill();
}

void UsersWindow::fill(const std::string& id) {
    int row = fillUserGrid(grid_->model(), id);
    if (row >= 0) grid_->setCurrentCell(row, 0);
    grid_->setFocus();
}

void UsersWindow::onCellActivated(int row, int column) {
    if (row < 0 || row >= grid_->model().rowCount()) return;
    if (column + 1 == kColTorol) {
        grid_->setCurrentCell(row, column);
        data::GridWidgetRows rows(grid_);
        deleteUser(rows);
        return;
    }
    std::string id = tlv::trim(grid_->model().cell(row, kColId - 1));
    {
        UserEditorWindow editor(id, grid_->model().cell(row, kColMark - 1), this);
        if (editor.loaded()) editor.exec();
    }
    fill(id);
}

void UsersWindow::onNewUser() {
    std::string id;
    {
        UserEditorWindow editor("", "", this);
        if (editor.exec() == QDialog::Accepted) id = editor.record().id;
    }
    if (!id.empty()) fill(id);
}

void USERS(QWidget* parent) {
    if (!usersAccess(GETPASSWDFORSUDO)) return;
    UsersWindow w(parent);
    w.exec();
}

}  // namespace session
