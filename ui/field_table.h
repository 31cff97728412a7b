#pragma once
// The field table of the one editor window (ui/field_editor_window.h): every register
// editor, the device editor and the user editor are built from it. No Qt here, so module
// logic defines its editors' fields.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/session.h"
#include "common/text.h"

namespace ui {

// One record as the editor shows it: field key → text.
using Record = std::map<std::string, std::string>;

// A record's value for `key` as the editor holds it; "" when the record has none.
inline std::string recordValue(const Record& r, const std::string& key) {
    auto it = r.find(key);
    return it == r.end() ? std::string() : it->second;
}
// The same, trimmed: what a save takes from a text box.
inline std::string recordText(const Record& r, const std::string& key) {
    return tlv::trim(recordValue(r, key));
}

enum class FieldKind {
    Text,      // free text up to maxLen characters
    Digits,    // digits only, up to maxLen
    Number,    // a number (may be empty: saved as 0)
    Combo,     // one of `choices`
    Check,     // "1" / "0"
    ReadOnly,  // shown, never edited (the id)
    Choice,    // read-only text filled by a button that offers `choices` (TOMBVAL)
    Picker,    // read-only text filled by a button that runs `pick` (another register)
    Password,  // text up to maxLen characters, shown as dots
};

struct Field {
    Field(std::string k, std::string l, FieldKind kd = FieldKind::Text, int len = 0,
          std::vector<std::string> ch = {}, std::string button = "")
        : key(std::move(k)),
          label(std::move(l)),
          kind(kd),
          maxLen(len),
          choices(std::move(ch)),
          buttonText(std::move(button)) {}
    std::string key;
    std::string label;
    FieldKind kind = FieldKind::Text;
    int maxLen = 0;  // 0: no limit
    std::vector<std::string> choices;
    std::string buttonText;       // Choice: the button's caption
    std::string hint;             // an explanation shown under the field
    bool enterNeedsText = false;  // Enter moves on only when the field is filled
    bool byPosition = false;      // Combo: the value is the 1-based position ("0": none)
    std::string toolTip;
    bool disabled = false;  // shown greyed out; changed only by the editor's own buttons
    // Picker: fills the record (this field and any hidden keys); false when nothing chosen.
    std::function<bool(Record& rec)> pick;
};

// Result of an editor save: ok=false keeps the editor open (the clerk was told why).
struct SaveResult {
    bool ok = false;
    std::string id;  // the saved row's id
    std::string
        search;  // text to put into the (first) search box before refilling; "\x01" keeps it
};
inline const std::string kKeepSearch = "\x01";

// How an editor acts beyond its fields.
struct EditorOptions {
    std::string form = "Form1";
    std::string okText = "Ok", okName = "Button_Ok";
    // After a new record is saved the editor stays open with these fields cleared, so that
    // several records can be entered in a row ("Mégsem" then closes as saved).
    std::vector<std::string> clearAfterInsert;
    std::string focus;  // the field that gets the focus ("" the first editable one)
    // The window's colour (default AHATTERSZIN) and, on a dark one, the labels' colour.
    std::optional<tlv::Rgb> background, labelColour;
};

}  // namespace ui
