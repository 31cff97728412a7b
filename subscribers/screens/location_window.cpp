/*
 * Builds the service-location editor on the field editor over locationFields and adds pickers to
 * the town and street fields. A new location starts from newLocationRecord with an optional
 * prefill, an existing one from loadLocation, and HELYMENT saves it. HELYFEL checks its inputs
 * before opening the window, and chooseLocation lets the clerk pick one of a subscriber's
 * locations from a list.
 */
#include "subscribers/screens/location_window.h"

#include <QApplication>
#include <QLabel>

#include "common/text.h"
#include "registers/screens/register_screens.h"
#include "ui/list_choice.h"
#include "ui/notifier.h"

namespace subscribers {

namespace {

// Each picker returns false and leaves the record untouched when the register gives a blank id or
// "0". Otherwise it writes both the id field and the displayed text and returns true.
std::vector<ui::Field> fieldsWithPickers() {
    std::vector<ui::Field> f = locationFields();
    for (ui::Field& x : f) {
        if (x.key == "city_text")
            x.pick = [](ui::Record& r) {
                registers::TownPick p = registers::TELEPULES(QApplication::activeWindow());
                if (tlv::trim(p.id).empty() || p.id == "0") return false;
                r["city_id"] = p.id;
                // The town text is the postcode and name joined by a space; the result is trimmed,
                // so a missing postcode leaves no leading space.
                r["city_text"] = tlv::trim(p.irsz + " " + p.name);
                return true;
            };
        if (x.key == "street_name")
            x.pick = [](ui::Record& r) {
                registers::Pick p = registers::UTCA(QApplication::activeWindow());
                if (tlv::trim(p.id).empty() || p.id == "0") return false;
                r["street_id"] = p.id;
                r["street_name"] = p.name;
                return true;
            };
    }
    return f;
}

ui::Record startRecord(const std::string& id, const LocationPrefill* prefill) {
    if (!id.empty()) return loadLocation(id);
    return newLocationRecord(prefill);
}

}  // namespace

LocationWindow::LocationWindow(const std::string& id, const LocationPrefill* prefill,
                               QWidget* parent)
    : ui::FieldEditorWindow(fieldsWithPickers(), id, startRecord(id, prefill), HELYMENT,
                            "Szolgáltatási helyek", parent, locationEditorOptions()) {
    auto* status = new QLabel(QString::fromStdString(locationStatusText(id.empty())), this);
    status->setObjectName("StatusBar");
    status->setFrameShape(QFrame::Panel);
    status->setFrameShadow(QFrame::Sunken);
    addNote(status);
    // The position text cut to the field's length: the clerk sees what did not fit.
    if (const std::string notice = prefill && id.empty() ? prefillNotice(*prefill) : "";
        !notice.empty()) {
        auto* note = new QLabel(QString::fromStdString(notice), this);
        note->setObjectName("Label_OszlopNotice");
        note->setWordWrap(true);
        note->setStyleSheet("color: rgb(200,0,0); font-weight: bold;");
        addNote(note);
    }
    resize(520, 300);
}

bool HELYFEL(const std::string& mode, const LocationPrefill* prefill, QWidget* parent) {
    const bool isNew = tlv::trim(mode) == "UJ";
    // A prefill allows the window to open without a current subscriber, as for a new subscriber's
    // first location.
    if (currentSubscriber().empty() && !prefill) {
        ui::info("Válaszd ki az ügyfelet!", "!");
        return false;
    }
    const std::string id = isNew ? "" : tlv::trim(mode);
    // An existing location must load a non-empty record. When editing an existing one, the prefill
    // is dropped.
    if (!isNew && loadLocation(id).empty()) {
        ui::info("Válassszon helyet!");
        return false;
    }
    LocationWindow w(id, isNew ? prefill : nullptr, parent);
    w.exec();
    return w.savedCount() > 0;
}

void openLocationForNewSubscriber(const LocationPrefill& p) {
    HELYFEL("UJ", &p, QApplication::activeWindow());
}

std::string chooseLocation(const std::string& subId) {
    LocationList l = HELYFELGYUJT(subId);
    if (l.ids.empty()) return "";
    std::vector<std::string> items;
    // Each list item is "id  label". The picked text is matched back to its index to get the id,
    // and any text not in the list yields "".
    for (size_t i = 0; i < l.ids.size(); ++i) items.push_back(l.ids[i] + "  " + l.labels[i]);
    const std::string picked = ui::TOMBVAL(items, "");
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == picked) return l.ids[i];
    return "";
}

}  // namespace subscribers
