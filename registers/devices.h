#pragma once
// Digital devices (boxes, cards, routers, web codes): the device register.
#include <string>

#include "registers/register.h"

namespace registers {

// The list: free devices only when `freeOnly`; `type` "" or "Összes" for every type.
// Left joins keep free devices (provlocation_id 0) in the list; at most 300 rows.
std::string deviceListStatement(const std::string& serial, bool freeOnly, const std::string& type);
RegisterDef devicesDef();

// Editor record: id, hely, type_name, type_id, serial, l_mac, d_mac, ch_date, buy_date.
Record loadDevice(const std::string& id);
// Writes the device; `typePicked`: the type was chosen in this editor (only then is
// digit_type_id written). Refuses a missing type or serial and a serial that exists.
SaveResult saveDevice(const std::string& id, Record& rec, bool typePicked);

}  // namespace registers
