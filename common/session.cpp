/*
 * Holds the process-wide session. The constructor fills the defaults, the first call to S()
 * creates the one heap instance, and resetSession replaces that instance with a freshly
 * constructed one.
 */
#include "common/session.h"

#include "common/version.h"

namespace tlv {

Session::Session()
    : PROGNEV("Dorvik Telvario " TLV_VERSION),
      AUSER(),
      CSERVERTABLE("Rendszer/Server.Dbf"),
      CTICKETINDEXDIR("/ticketing/admin/subs/set_sub/"),
      CTICKETEDITDIR("/ticketing/admin/tickets/edit/"),
      CEGTOMB{""},
      FTPIC("999 999 999"),
      BILLINGCYCLE{"Havi", "Kézi", "Időszakos"},
      BEFIZTIPUSOK{"DÍJBESZEDO",       "PTAR",         "BEHAJTHATATLAN", "TICKET",
                   "BÍRÓSÁGI VÉGREH.", "VISSZAUTALÁS"},
      KEZBESITES{"Dijbeszedo", "Kihordo", "Posta",  "Email",     "Egyeb",
                 "Reszletes",  "Plusz1",  "Plusz2", "SargaCsekk"},
      CTELEFONAFA("27"),
      AHATTERSZIN{217, 221, 162},
      CHATTER{71, 89, 135},
      SZIN_KEK{65, 105, 225},
      SZIN_KEKES{0, 0, 255},
      SZIN_HALVKEK{160, 160, 255},
      SZIN_FEKETE{0, 0, 0},
      SZIN_PIROS{255, 0, 0},
      SZIN_HALVPIROS{255, 128, 128},
      SZIN_FEHER{255, 255, 255},
      SZIN_ZOLD{0, 89, 45},
      SZIN_HALVZOLD{128, 255, 128},
      SZIN_SZURKE{128, 128, 128},
      SZIN_SARGA{255, 255, 128} {}

namespace {
// The pointer is returned by reference so that resetSession can swap in a new object. The
// function-local static is initialised once, on first use.
Session*& current() {
    static Session* s = new Session();
    return s;
}
}  // namespace

Session& S() { return *current(); }

void resetSession() {
    // The old object is deleted before the new one exists, so a Session& kept from an earlier S()
    // call must not be used afterwards. Call S() again instead.
    delete current();
    current() = new Session();
}

}  // namespace tlv
