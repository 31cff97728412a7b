#pragma once
// Choosing a server, logging in and out.
#include <functional>
#include <string>
#include <vector>

#include "common/session.h"
#include "session/server_list.h"

namespace session {

struct LoginState {
    std::vector<ServerEntry> servers;  // SZERVERLISTAFRISSIT
    std::vector<tlv::User> users;      // who may log in on the selected server
    bool schemaOk = true;
};
LoginState& loginState();

// LOGIN steps 1–2: creates the server list when missing and reads it.
void prepareServerList();

// SZERVERINFO: selects entry n (0-based index into loginState().servers), connects and
// loads the user list. A database whose schema is behind this program is refused.
void SZERVERINFO(int n);

enum class LoginResult {
    EmptyName,      // focus the name box
    EmptyPassword,  // focus the password box
    Failed,         // "Sikertelen belépés!" shown; clear both boxes
    Ok,             // logged in; open the desk
    Aborted,        // the forced password change was cancelled: the program ends
};

// Opens the password change screen; true when the password was changed.
using PasswordChanger = std::function<bool()>;

// LOGINSTART with the typed name and password.
LoginResult LOGINSTART(const std::string& name, const std::string& password,
                       const PasswordChanger& changePassword);

// LOGOUT: writes the logout event and closes the main connection.
void LOGOUT();

// The menu shows this host-side information (INFO entries).
std::string GETHOSTNAME();
std::string GETHOSTBYNAME(const std::string& name);
std::string IPINFO();
std::string workgroupName();
std::string osUserName();

}  // namespace session
