/*
 * Fills the three register code lists from system parameters, and leaves any list that already has
 * entries untouched, so repeated calls do not reload them.
 */
#include "registers/code_lists.h"

#include "common/session.h"
#include "session/system_params.h"

namespace registers {

namespace {
void load(std::vector<std::string>& list, const char* key) {
    if (!list.empty()) return;
    if (auto v = session::splitBracedList(session::GETSYSTEMTEXT(1, key))) list = *v;
}
}  // namespace

void ensureCodeLists() {
    auto& s = tlv::S();
    load(s.CIKKCSOP, "T_CikkCsop");
    load(s.MERTEKEGYSEG, "T_Mertekegyseg");
    load(s.DIGITTYPE, "T_DigitType");
}

}  // namespace registers
