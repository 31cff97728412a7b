#pragma once
// Service locations (table provlocations): the addresses where a subscriber's connection
// is. The editor's fields, loading, saving and deleting; the lists other screens need.
#include <string>
#include <vector>

#include "subscribers/subscriber.h"
#include "ui/field_table.h"

namespace subscribers {

// The location editor (WHely): name, town and street pickers, house number, position.
// Keys: name, city_id, city_text, street_id, street_name, hsz, oszlop.
std::vector<ui::Field> locationFields();
ui::EditorOptions locationEditorOptions();
// "     Új felvitel" / "     Módosítás"
std::string locationStatusText(bool isNew);

// What "Helyr/Oszl szám" holds at most.
inline constexpr int kOszlopMax = 14;
// The clerk's note when the prefill's position text is longer than the field holds (the
// field keeps its first kOszlopMax characters); "" when it fits.
std::string prefillNotice(const LocationPrefill& p);

// The record a new location starts with (from a prefill, else empty).
ui::Record newLocationRecord(const LocationPrefill* prefill);
// A stored location with its town ("irsz name") and street; empty when there is none.
ui::Record loadLocation(const std::string& id);

// HELYMENT: checks and writes the location for the current subscriber (right 2 at
// level 1). Refusals are shown; ok=false keeps the editor open.
ui::SaveResult HELYMENT(const std::string& id, ui::Record& rec);

// HELYTOROL for the location `id` whose tree text is `itemText`: refused while fee items
// or telephone numbers belong to it, or invoice lines or telephone charges point at it;
// devices still placed there are listed and released after a yes. True when the location
// was deleted.
bool HELYTOROL(const std::string& id, const std::string& itemText);

// The subscriber's locations: ids as text and labels "town, street hsz".
struct LocationList {
    std::vector<std::string> ids, labels;
};
LocationList HELYFELGYUJT(const std::string& subId);
std::vector<std::string> HELYKOD(const std::string& subId);

// A digital-TV package: product group 9 with an external package code.
bool HADIGICSOMAG(const std::string& productId);
// digit_type_id of the (last) device with that serial, 0 when none.
int DIGIT_CSOPORT(const std::string& serial);

}  // namespace subscribers
