#pragma once
// The user editor "Form1": a new user ("Új tétel") or an existing one ("Módosít").
#include <QDialog>
#include <string>

#include "session/users.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace session {

class UserEditorWindow : public QDialog {
    Q_OBJECT
  public:
    // An empty id opens the editor for a new user; `mark` is the row's ">90 napja" cell
    // ("X" offers "Beléphet...").
    UserEditorWindow(const std::string& id, const std::string& mark, QWidget* parent = nullptr);
    bool isNew() const { return isNew_; }
    bool loaded() const { return loaded_; }
    QLineEdit* field(int n) const;  // T1..T8
    QCheckBox* enabledBox() const { return c9_; }
    QCheckBox* adminBox() const { return c10_; }
    QPushButton* belephetButton() const { return belephet_; }
    // The editor's fields as a record.
    UserRecord record() const;
    // Sets T8 as the rights editor would.
    void setRights(const std::string& jog);

  public slots:
    void onOk();
    void onJogok();
    void onBelephet();

  private:
    bool isNew_;
    bool loaded_ = true;
    QLineEdit* t_[8] = {};
    QCheckBox* c9_;
    QCheckBox* c10_;
    QPushButton* belephet_ = nullptr;
};

}  // namespace session
