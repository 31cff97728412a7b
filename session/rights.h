#pragma once
// Rights of the logged-in user and the password rules.
#include <string>

namespace session {

// This computer's name for right 1: the installation setting "ComputerName", else the
// short host name.
std::string computerName();

// JOGOSULT: the user's level (0 not set, 1 allowed, 2 may look, 3 forbidden) for a right.
// Right 1 is bound to the user's computer (compared without regard to letter case).
// With showRefusal, a forbidden right also shows the refusal box.
int JOGOSULT(int right, bool showRefusal = false);

// Administrator: the login name "admin" or the administrator flag.
bool isAdministrator();

// Menu conditions: right 1 needs level 1 (a forbidden right shows its refusal, an unset one
// nothing); administrator entries show "Ezt a funkciót csak a rendszergazda használhatja!".
bool allowRight1();
bool allowAdministrator();

// The strength rules of a new password, in their order; "" when it passes.
std::string passwordRuleMessage(const std::string& newPassword);

// JELSZOCSERE's "OK": checks old/new/repeat, writes the new hash and today's pw_update,
// writes the event and tells the clerk. True when the password was changed.
bool changePassword(const std::string& oldPw, const std::string& newPw, const std::string& again);

}  // namespace session
