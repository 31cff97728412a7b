#pragma once
// The administrator password re-check before sensitive screens.
#include <string>

namespace session {

// GETPASSWDFORSUDO: asks the logged-in administrator's password again (window SudoPassword)
// and sets tlv::S().LSUDO. Callers clear LSUDO, call it, and stop when LSUDO is still false.
void GETPASSWDFORSUDO();

// The check behind the window's "Mehet": reads the user's row, compares the hash of the
// trimmed input; sets LSUDO; an administrator with a wrong password sees
// "Hibás jelszót adott meg!". A non-administrator stays refused without a message.
bool sudoCheck(const std::string& typed);

}  // namespace session
