#pragma once
// The small registers: towns, streets, banks, box and card types, and the street types.
// Each gives its RegisterDef (the common screen shows it) and the statements and saves the
// screens and the tests use.
#include <string>
#include <vector>

#include "registers/register.h"

namespace registers {

// Towns (cities).
std::string townListStatement(const std::string& search);
Record loadTown(const std::string& id);
SaveResult saveTown(const std::string& id, Record& rec);
RegisterDef townsDef();

// Streets: name is the street name, a blank and its type.
std::string streetListStatement(const std::string& search);
std::vector<std::string> streetTypeNames();
Record loadStreet(const std::string& id);
SaveResult saveStreet(const std::string& id, Record& rec);
RegisterDef streetsDef();
// The streets screen works on the session's connection: reconnect only when it is dead.
bool ensureMainConnection();

// Banks (at most 1000 rows listed).
std::string bankListStatement(const std::string& search);
Record loadBank(const std::string& id);
SaveResult saveBank(const std::string& id, Record& rec);
RegisterDef banksDef();

// Box and card types.
std::string boxTypeListStatement(const std::string& search);
Record loadBoxType(const std::string& id);
SaveResult saveBoxType(const std::string& id, Record& rec);
RegisterDef boxTypesDef();
inline const std::vector<std::string> kBoxFlags = {"rca",  "hdmi",   "scart", "usb",
                                                   "disk", "docsis", "lan"};

// Street types (koztertip): the cell-navigation register.
std::string streetTypeListStatement(const std::string& search);
void fillStreetTypes(ui::GridModel& model, const std::string& search);
// Writes the type (new when id is empty); false after the refusal or failure was shown.
bool saveStreetType(const std::string& id, const std::string& name, std::string* savedId);
// Asks "Törlöd: " + name and deletes the type; false when not deleted.
bool deleteStreetType(const std::string& id, const std::string& name);
std::vector<ui::GridColumn> streetTypeColumns();

// The first character (UTF-8) of a text: the search text put back after saving.
std::string firstLetter(const std::string& text);

}  // namespace registers
