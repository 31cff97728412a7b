#pragma once
// The data sheet's phone book: the subscriber's own telephone numbers (phones) and the
// contact numbers of the ticketing database (phonebooks), formatted for the grid, and the
// checks and writes of "Új telefon" / "Ment" / "Töröl".
#include <string>
#include <vector>

namespace subscribers {

// "+3672123456" → "  72/123-456", "+36201234567" → "  20/123-45-67", another "+" number as
// it is, a number without "+" → "  HIBÁS: <number>".
std::string phoneBookNumber(const std::string& phone);
// An own number "72123456" → "  72/123-456".
std::string ownNumber(const std::string& telszam);

// One grid line: "#id", "Telefon./Email", "Név", "Dátum", "Megj", "Teljes telefonszám".
struct PhoneBookRow {
    std::string id, shown, name, date, note, full;
    bool own = false;  // "* P.Sat tel.": light green, not editable here
};
// ADATLAP_FILL's phone book. Own numbers always; the contacts only while the ticketing
// database answers (an outage leaves them out, see ticketingAvailable()).
std::vector<PhoneBookRow> phoneBookRows(const std::string& subId);

// What a selected row puts into the edit fields.
struct PhoneFields {
    std::string country, area, number, name;
};
PhoneFields phoneFieldsOf(const PhoneBookRow& row);

// "+" + country + area + number; "" with the refusal shown when it is too short or holds
// anything but digits.
std::string checkedPhone(const PhoneFields& f);
// The refusal's text and title.
extern const char* const kPhoneRefusal;
extern const char* const kPhoneRefusalTitle;

// "Ment": updates the row `id`, or inserts one for the subscriber when `id` is "". False
// when refused or the ticketing database failed (told to the clerk).
bool savePhone(const std::string& id, const std::string& subId, const PhoneFields& f);
// "Töröl": asks, then deletes. False when nothing was deleted.
bool deletePhone(const std::string& id);

}  // namespace subscribers
