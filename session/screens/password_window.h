#pragma once
// The password change screen "JelszoForm".
#include <QDialog>

class QLineEdit;

namespace session {

class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(QWidget* parent = nullptr);
    QLineEdit* oldEdit() const { return old_; }
    QLineEdit* newEdit() const { return new_; }
    QLineEdit* againEdit() const { return again_; }
public slots:
    void onOk();

private:
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* again_;
};

// JELSZOCSERE: the menu entry "Jelszó módosítás".
void JELSZOCSERE(QWidget* parent);

}  // namespace session
