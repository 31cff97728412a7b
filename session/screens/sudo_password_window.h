#pragma once
// "SuDo": the administrator types the password again before a sensitive screen.
#include <QDialog>

class QLineEdit;

namespace session {

class SudoPassword : public QDialog {
    Q_OBJECT
  public:
    explicit SudoPassword(QWidget* parent = nullptr);
    QLineEdit* passwordEdit() const { return password_; }

  public slots:
    void onMehet();
    void onMegsem();

  private:
    QLineEdit* password_;
};

}  // namespace session
