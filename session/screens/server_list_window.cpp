/*
 * Edits the stored list of database servers. SZERVEREK asks for the editor password and only then
 * opens ServerListWindow. The window's grid is rebuilt by refill() from loginState().servers after
 * prepareServerList(). The "Új", "Javít" and double-click actions go through SZERVER_FEL, which
 * takes an entry from askServerEntry (or from its argument), saves it through ServerListFile and
 * refills; "Törlés" goes through SZERVER_DEL. changed_ records whether any save or delete
 * succeeded, and SZERVEREK returns it to the caller.
 */
#include "session/screens/server_list_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/session.h"
#include "session/login.h"
#include "ui/notifier.h"

namespace session {

using ui::q;

namespace {

// Gives both the editor and its entry dialog the session's CHATTER background.
void paintChatter(QWidget* w) {
    ui::applyBackground(w, tlv::S().CHATTER);
}
}  // namespace

ServerListWindow::ServerListWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Szerver");
    setWindowTitle("Adatbázis szerver adatok");
    resize(827, 365);
    paintChatter(this);
    auto* lay = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 6, this);
    grid_->setObjectName("GridSzerver");
    grid_->setHorizontalHeaderLabels({"Id", "Szervernév", "IP / Név", "Adatbázis", "User", "Jelszó"});
    // Pixel widths for the six columns in header order; the loop below assumes exactly six.
    int widths[] = {45, 160, 120, 150, 150, 160};
    for (int i = 0; i < 6; ++i) grid_->setColumnWidth(i, widths[i]);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid itself is read-only, so every change goes through the entry dialog and
    // ServerListFile::save's checks.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setMinimumSize(790, 250);
    lay->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton("Új", this);
    auto* edit = new QPushButton("Javít", this);
    auto* del = new QPushButton("Törlés", this);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(del);
    buttons->addStretch();
    lay->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { SZERVER_FEL("UJ"); });
    connect(edit, &QPushButton::clicked, this, [this] { SZERVER_FEL("Jav"); });
    connect(del, &QPushButton::clicked, this, [this] { SZERVER_DEL(); });
    // Every mode other than "UJ" edits, so "Jav" and "JAV" behave the same.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { SZERVER_FEL("JAV"); });
    refill();
}

void ServerListWindow::refill() {
    prepareServerList();
    const auto& list = loginState().servers;
    // Rows are rebuilt from scratch on every refill, so a deleted entry disappears and an edited
    // one shows its saved values.
    grid_->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const auto& e = list[r];
        // The password is never shown: the grid only says whether there is one.
        QString cells[] = {q(e.id),   q(e.name), q(e.server), q(e.database),
                           q(e.user), e.password.empty() ? QString() : QString("********")};
        for (int c = 0; c < 6; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Selecting the first row lets Javít and Törlés act on it without a click.
    if (!list.empty()) grid_->selectRow(0);
}

std::string ServerListWindow::selectedId() const {
    int r = grid_->currentRow();
    // No current row, or an empty id cell, yields "", which both callers turn into "Válasszon
    // szervert!".
    if (r < 0 || !grid_->item(r, 0)) return "";
    return grid_->item(r, 0)->text().toStdString();
}

void ServerListWindow::SZERVER_FEL(const QString& mode, std::optional<ServerEntry> given) {
    ServerEntry start;
    bool isNew = mode == "UJ";
    if (!isNew) {
        std::string id = selectedId();
        if (id.empty()) {
            ui::info("Válasszon szervert!");
            return;
        }
        // The dialog starts from the stored values of the selected id; if several entries match,
        // the last one wins.
        for (const auto& e : loginState().servers)
            if (e.id == id) start = e;
    }
    // A given entry skips the dialog, so the dialog's length limits do not apply to it; save()
    // still refuses values that are too long.
    auto entry = given ? given : askServerEntry(this, start);
    if (!entry) {
        ui::info("Megszakítva", "Üzenet");
        return;
    }
    // An empty id makes save() append a new record; an edit keeps the selected id, which save()
    // reads as the record number to overwrite.
    entry->id = isNew ? "" : start.id;
    std::string err = ServerListFile::save(*entry);
    if (!err.empty()) {
        ui::error(err, "Hiba");
        return;
    }
    // Only a successful save marks the list changed; a refused or failed save returns earlier and
    // leaves the grid as it was.
    changed_ = true;
    refill();
}

void ServerListWindow::SZERVER_DEL() {
    std::string id = selectedId();
    if (id.empty()) {
        ui::info("Válasszon szervert!");
        return;
    }
    std::string name;
    for (const auto& e : loginState().servers)
        if (e.id == id) name = e.name;
    if (!ui::ask("Biztosan törli: " + name + " ?")) return;
    // The grid is refilled even when removal fails, but changed_ is set only on success.
    if (ServerListFile::remove(id)) changed_ = true;
    refill();
}

std::optional<ServerEntry> askServerEntry(QWidget* parent, const ServerEntry& start) {
    QDialog d(parent);
    d.setObjectName("SzerverAdatok");
    d.setWindowTitle("Szerver adatok");
    paintChatter(&d);
    auto* form = new QFormLayout(&d);
    struct F {
        const char* label;
        int width;
        std::string value;
        bool secret;
    };
    // These widths match the ones ServerListFile::save checks (15, 15, 20, 20, 20), so typed text
    // cannot exceed them; the tooltip shows the limit, for example "15 karakter".
    F fields[] = {{"Szerver neve:", 15, start.name, false},
                  {"Szerver Ip címe:", 15, start.server, false},
                  {"Adatbázis neve:", 20, start.database, false},
                  {"User:", 20, start.user, false},
                  {"Jelszava", 20, start.password, true}};
    QLineEdit* edits[5];
    for (int i = 0; i < 5; ++i) {
        edits[i] = new QLineEdit(q(fields[i].value), &d);
        edits[i]->setMaxLength(fields[i].width);
        edits[i]->setToolTip(QString::number(fields[i].width) + " karakter");
        if (fields[i].secret) edits[i]->setEchoMode(QLineEdit::Password);
        form->addRow(fields[i].label, edits[i]);
    }
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    bb->button(QDialogButtonBox::Cancel)->setText("Mégsem");
    form->addRow(bb);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // The edits belong to the dialog on the stack, so their text must be read before this function
    // returns and destroys them.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // The returned entry has no id; SZERVER_FEL sets it.
    ServerEntry e;
    e.name = edits[0]->text().toStdString();
    e.server = edits[1]->text().toStdString();
    e.database = edits[2]->text().toStdString();
    e.user = edits[3]->text().toStdString();
    e.password = edits[4]->text().toStdString();
    return e;
}

bool SZERVEREK(QWidget* parent) {
    auto typed = ui::notifier().input("Jelszó kontroll", "Kérem a jelszót:", "", true);
    // A cancelled prompt and a wrong password give the same message and the same false result.
    if (!typed || !serverEditorPasswordOk(*typed)) {
        ui::info("Hibás a jelszó!");
        return false;
    }
    ServerListWindow w(parent);
    w.exec();
    // True only if a save or delete succeeded while the window was open.
    return w.changed();
}

}  // namespace session
