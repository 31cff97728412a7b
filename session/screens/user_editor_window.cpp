/*
 * Sets up the user editor on top of the generic field editor. The constructor loads the record for
 * a non-blank id, or starts empty, and adds "Jogok...". For an existing user it hides T3. It then
 * either blocks saving when the record is gone or, for a row marked "X", adds the "Beléphet..."
 * note and button. The slots read the fields back as a UserRecord through user() before acting.
 */
#include "session/screens/user_editor_window.h"

#include <QLabel>
#include <QPushButton>

#include "common/text.h"
#include "session/screens/rights_window.h"
#include "ui/notifier.h"

namespace session {

namespace {

// Blank or whitespace-only ids count as new, so "  " opens an empty editor.
bool isNewId(const std::string& id) {
    return tlv::trim(id).empty();
}

// The stored user, or an empty record (no id) when there is none.
ui::Record loadForEditor(const std::string& id) {
    if (isNewId(id)) return userEditorRecord({});
    // A user that cannot be loaded yields an empty record, whose blank T1 the constructor then
    // reads as not found.
    return userEditorRecord(loadUser(tlv::trim(id)).value_or(UserRecord{}));
}

}  // namespace

UserEditorWindow::UserEditorWindow(const std::string& id, const std::string& mark, QWidget* parent)
    : ui::FieldEditorWindow(userFields(isNewId(id)), tlv::trim(id),
                            loadForEditor(id), saveUserFromEditor,
                            isNewId(id) ? "Új tétel" : "Módosít", parent,
                            userEditorOptions(isNewId(id))),
      isNew_(isNewId(id)) {
    resize(520, 450);
    // T1 holds the loaded id; if it is blank for an existing user, the record was not there.
    loaded_ = isNew_ || !tlv::trim(record()["T1"]).empty();
    auto* jogok = addButton("Jogok...", "Button_Jogok", [this](auto&) { onJogok(); });
    if (isNew_) return;
    setFieldVisible("T3", false);
    if (!loaded_) {
        ui::info("A felhasználó nem található, talán már törölték.");
        // Both buttons are disabled so nothing can be saved or changed for a user that no longer
        // exists.
        jogok->setEnabled(false);
        if (auto* ok = findChild<QPushButton*>("Button_Ok")) ok->setEnabled(false);
        return;
    }
    if (tlv::trim(mark) == "X") {
        auto* note = new QLabel(
            "Több mint 100 napja lépett be! A 'Beléphet...' gombbal megujíthatja az "
            "engedélyét!");
        note->setObjectName("Label_Belephet");
        note->setWordWrap(true);
        note->setStyleSheet("font-weight: bold;");
        addNote(note);
        belephet_ = addButton("Beléphet...", "Button_Belephet",
                              [this](auto&) { onBelephet(); }, true);
    }
}

QLineEdit* UserEditorWindow::field(int n) const {
    if (n < 1 || n > 8) return nullptr;
    return qobject_cast<QLineEdit*>(fieldWidget("T" + std::to_string(n)));
}

UserRecord UserEditorWindow::user() const {
    // A new user gets an empty id whatever T1 holds, so saving creates a user instead of
    // overwriting one.
    return userFromEditor(isNew_ ? "" : tlv::trim(field(1)->text().toStdString()), record());
}

void UserEditorWindow::setRights(const std::string& jog) {
    setValue("T8", jog);
}

void UserEditorWindow::onJogok() {
    UserRecord u = user();
    // If the rights window closes without saving, JOGFELVISZ returns u.jog, so T8 is set to the
    // value it already had.
    setRights(JOGFELVISZ(u.jog, u.usernev, this));
}

void UserEditorWindow::onBelephet() {
    UserRecord u = user();
    // The button is disabled only when allowLoginAgain succeeds, so a failed attempt can be
    // retried.
    if (allowLoginAgain(u.id, u.usernev) && belephet_) belephet_->setEnabled(false);
}

}  // namespace session
