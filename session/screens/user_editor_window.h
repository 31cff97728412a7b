#pragma once
// The user editor "Form1": the field editor over userFields() for a new user ("Új tétel")
// or an existing one ("Módosít"), with "Jogok..." (the rights editor fills T8) and, for a
// user kept out by an old password, "Beléphet...".
#include <QCheckBox>
#include <QLineEdit>
#include <string>

#include "session/users.h"
#include "ui/field_editor_window.h"

class QPushButton;

namespace session {

class UserEditorWindow : public ui::FieldEditorWindow {
    Q_OBJECT
  public:
    // An empty id opens the editor for a new user; `mark` is the row's ">90 napja" cell
    // ("X" offers "Beléphet...").
    UserEditorWindow(const std::string& id, const std::string& mark, QWidget* parent = nullptr);
    // The dialog's result (Accepted once saved); the save's own result is saved().
    using QDialog::result;
    const ui::SaveResult& saved() const { return ui::FieldEditorWindow::result(); }
    bool isNew() const { return isNew_; }
    bool loaded() const { return loaded_; }
    QLineEdit* field(int n) const;  // T1..T8
    QCheckBox* enabledBox() const { return qobject_cast<QCheckBox*>(fieldWidget("C9")); }
    QCheckBox* adminBox() const { return qobject_cast<QCheckBox*>(fieldWidget("C10")); }
    QPushButton* belephetButton() const { return belephet_; }
    // The editor's fields as a user.
    UserRecord user() const;
    // Sets T8 as the rights editor would.
    void setRights(const std::string& jog);

  public slots:
    void onJogok();
    void onBelephet();

  private:
    bool isNew_;
    bool loaded_ = true;
    QPushButton* belephet_ = nullptr;
};

}  // namespace session
