#pragma once
// The login screen "Login": choose a server, type name and password.
#include <QDialog>

class QComboBox;
class QLineEdit;

namespace session {

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

    // How the screen ended: logged in, or the program is to end.
    bool loggedIn() const { return loggedIn_; }

    QComboBox* serverCombo() const { return combo_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* passwordEdit() const { return pw_; }

public slots:
    void onServerChanged(int index);
    void onLogin();
    void onShowPassword();
    void onServers();

private:
    void refillServers();
    QComboBox* combo_;
    QLineEdit* name_;
    QLineEdit* pw_;
    bool loggedIn_ = false;
};

// LOGIN: prepares the server list and runs the login screen. True once a user is in.
bool LOGIN(QWidget* parent);

}  // namespace session
