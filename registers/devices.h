#pragma once
// Digital devices (boxes, cards, routers, web codes): the device register.
#include <string>

#include "registers/register.h"

namespace registers {

// The list: free devices only when `freeOnly`; `type` "" or "Összes" for every type.
// Left joins keep free devices (provlocation_id 0) in the list; at most 300 rows.
std::string deviceListStatement(const std::string& serial, bool freeOnly, const std::string& type);
RegisterDef devicesDef();

// The editor (Form2, "Mentem"): its field table; the type is a picker whose button the
// screens connect to the box-type register. Fields cleared after a new device is saved.
std::vector<Field> deviceFields();
ui::EditorOptions deviceEditorOptions();
// Editor record: id, hely, type_name, type_id, serial, l_mac, d_mac, ch_date, buy_date,
// type_picked ("1" once a type was picked in this editor).
Record loadDevice(const std::string& id);
// Writes the device; `typePicked`: the type was chosen in this editor (only then is
// digit_type_id written). Refuses a missing type or serial and a serial that exists.
SaveResult saveDevice(const std::string& id, Record& rec, bool typePicked);

}  // namespace registers
