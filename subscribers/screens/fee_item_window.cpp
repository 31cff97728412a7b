/*
 * Builds the fee-item editor on top of the generic field editor. The location combo is stored by
 * its 1-based position, so toRecord and fromRecord translate between the form's location id and
 * that position, using the location ids gathered for the current subscriber. A shared State holds
 * the item id and the location lists, and both the window and its save callback hold it, so an id
 * assigned by the first insert is seen by every later save. Product buttons ask the product
 * register for a pick and hand it to setProduct, which presets dates and the loyalty controls.
 * Date shortcuts fill the expiry or loyalty date, and DIJFEL opens the window for the current
 * subscriber.
 */
#include "subscribers/screens/fee_item_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <iterator>

#include "common/text.h"
#include "registers/screens/product_window.h"
#include "subscribers/locations.h"
#include "subscribers/subscriber.h"
#include "ui/notifier.h"

namespace subscribers {

namespace {

using ui::Field;
using ui::FieldKind;

// With byPosition set, the record holds the chosen position as text ("1" is the first label), not
// the label itself.
std::vector<Field> feeItemFields(const std::vector<std::string>& locationLabels) {
    Field hely{"hely", "Szolg. helye", FieldKind::Combo, 0, locationLabels};
    hely.byPosition = true;
    return {hely,
            {"dij", "Díjtétel", FieldKind::ReadOnly},
            {"db", "Mennyiség", FieldKind::Digits, 3},
            {"eft", "Egyedi díj", FieldKind::Digits, 6},
            {"kezdete", "Kezdés dátuma", FieldKind::Text, 10},
            {"lej", "Lejárat dátuma", FieldKind::Text, 10},
            {"huseg_lej", "Hűség lejár:", FieldKind::Text, 10},
            {"comment", "Megjegyzés", FieldKind::Text, 200}};
}

ui::EditorOptions feeItemOptions() {
    ui::EditorOptions o;
    o.form = "WDij";
    o.okText = "Mentés";
    o.focus = "db";
    return o;
}

ui::Record toRecord(const FeeItemForm& f, const std::vector<std::string>& locationIds) {
    // Position 0 means no locations exist; otherwise it falls back to the first location when the
    // form's id is not found. For example, ids {"7","9"} with locationId "9" give "2". If ids
    // repeat, the last match wins.
    int pos = locationIds.empty() ? 0 : 1;
    for (size_t i = 0; i < locationIds.size(); ++i)
        if (locationIds[i] == f.locationId) pos = static_cast<int>(i) + 1;
    return {{"hely", std::to_string(pos)}, {"dij", f.productName}, {"product_id", f.productId},
            {"db", f.db},         {"eft", f.eft},         {"kezdete", f.kezdete},
            {"lej", f.lej},       {"huseg_lej", f.husegLej}, {"comment", f.comment}};
}

FeeItemForm fromRecord(const ui::Record& r, const std::vector<std::string>& locationIds) {
    FeeItemForm f;
    auto get = [&r](const char* k) { return ui::recordValue(r, k); };
    // atoi yields 0 for an empty or non-numeric value, and any position outside 1..size leaves
    // locationId empty. For example, "2" with ids {"7","9"} gives "9".
    const int pos = std::atoi(get("hely").c_str());
    if (pos >= 1 && pos <= static_cast<int>(locationIds.size())) f.locationId = locationIds[pos - 1];
    f.productId = get("product_id");
    f.productName = get("dij");
    f.db = get("db");
    f.eft = get("eft");
    f.kezdete = get("kezdete");
    f.lej = get("lej");
    f.husegLej = get("huseg_lej");
    f.comment = get("comment");
    return f;
}

}  // namespace

// Collects the locations once, so the combo labels and the position-to-id mapping always come from
// the same list.
std::shared_ptr<FeeItemWindow::State> FeeItemWindow::makeState(const std::string& id) {
    auto st = std::make_shared<State>();
    st->id = id;
    LocationList places = HELYFELGYUJT(currentSubscriber());
    st->locationIds = std::move(places.ids);
    st->labels = std::move(places.labels);
    return st;
}

FeeItemWindow::FeeItemWindow(const std::string& id, QWidget* parent)
    : FeeItemWindow(makeState(id), parent) {}

// The private constructor receives a ready State because the base needs its labels and start
// record, and the save callback must capture the very same State that state_ keeps.
FeeItemWindow::FeeItemWindow(std::shared_ptr<State> st, QWidget* parent)
    : ui::FieldEditorWindow(
          feeItemFields(st->labels), st->id,
          toRecord(st->id.empty() ? newFeeItemForm(tlv::Date::today())
                                  : loadFeeItem(st->id).value_or(FeeItemForm{}),
                   st->locationIds),
          [st](const std::string&, ui::Record& r) {
              ui::SaveResult res;
              // The save callback converts the edited record back to a form, stamps it with the
              // current id and stores it with DIJMENT; res.ok carries DIJMENT's result.
              FeeItemForm f = fromRecord(r, st->locationIds);
              f.id = st->id;
              res.ok = DIJMENT(f);
              st->id = f.id;  // after "#2" the next save updates the item just inserted
              res.id = f.id;
              return res;
          },
          "Díjtételek", parent, feeItemOptions()),
      state_(st) {
    // No save has happened yet, so an empty id here still means the window was opened for a new
    // item.
    const bool isNew = st->id.empty();
    // Left of "Mentés", in this order: the product buttons, then the date shortcuts (each
    // is put at the left end, so they are added last to first).
    const std::pair<const char*, DateShortcut> dates[] = {
        {"Hóvége", DateShortcut::MonthEnd},   {"Köv.hóvége", DateShortcut::NextMonthEnd},
        {"Tegnap", DateShortcut::Yesterday},  {"2050.01.01.", DateShortcut::Year2050},
        {"+1", DateShortcut::PlusOne},        {"+2", DateShortcut::PlusTwo}};
    for (auto it = std::rbegin(dates); it != std::rend(dates); ++it) {
        const DateShortcut sc = it->second;
        // Object names are "Gomb_Datum_" plus the caption, for example "Gomb_Datum_+1"; button(),
        // showLoyalty and setProduct find the buttons by these names.
        addButton(it->first, std::string("Gomb_Datum_") + it->first,
                  [sc](ui::FieldEditorWindow& w) { static_cast<FeeItemWindow&>(w).applyShortcut(sc); },
                  true);
    }
    // The second value of each pair is the mode passed to the product register; the plain
    // "Díjtételek" button passes "".
    const std::pair<const char*, const char*> products[] = {
        {"Díjtételek", ""}, {"Tlv", "TLV"}, {"Int", "INT"}, {"Tel", "TEL"},
        {"Akc", "AKC"},     {"Digi", "DIGI"}, {"Mind", "ALL"}};
    for (auto it = std::rbegin(products); it != std::rend(products); ++it) {
        const std::string mode = it->second;
        QPushButton* b = addButton(it->first, std::string("Gomb_Cikk_") + it->first,
                                   [mode](ui::FieldEditorWindow& w) {
                                       std::vector<std::string> c = registers::CIKK(&w, mode);
                                       // The pick is used only with at least four entries and a
                                       // non-blank id. Entry 0 is the id, entry 2 the name and
                                       // entry 3 the classification code; entry 1 is not used.
                                       if (c.size() < 4 || tlv::trim(c[0]).empty()) return;
                                       static_cast<FeeItemWindow&>(w).setProduct(
                                           tlv::trim(c[0]), tlv::trim(c[2]), tlv::trim(c[3]));
                                   },
                                   true);
        // An existing item keeps its product and location, so these controls work only while the
        // item is new.
        b->setEnabled(isNew);
    }
    if (QWidget* c = fieldWidget("hely")) c->setEnabled(isNew);
    auto* note = new QLabel(
        "Az egyedi kedvezmény esetén lejárat dátuma a \"Lejárat dátuma\" és nem a \"Hűség "
        "lejárat dátuma\"!",
        this);
    note->setWordWrap(true);
    addNote(note);
    // A new item starts with "Tegnap" and the loyalty controls hidden. An existing item shows them
    // only when its stored product belongs to group 8.
    if (isNew) {
        button("Gomb_Datum_Tegnap")->setVisible(false);
        showLoyalty({});
    } else {
        LoyaltyView v;
        v.shown = productGroup(record()["product_id"]) == 8;
        showLoyalty(v);
    }
    resize(900, 420);
}

QPushButton* FeeItemWindow::button(const std::string& objectName) const {
    // Returns nullptr when no push button with that object name exists.
    return findChild<QPushButton*>(QString::fromStdString(objectName));
}

// The loyalty date field and the "+1"/"+2" buttons are always shown or hidden together.
void FeeItemWindow::showLoyalty(const LoyaltyView& v) {
    setFieldVisible("huseg_lej", v.shown);
    for (const char* b : {"Gomb_Datum_+1", "Gomb_Datum_+2"})
        if (QPushButton* p = button(b)) p->setVisible(v.shown);
}

void FeeItemWindow::setProduct(const std::string& id, const std::string& name,
                               const std::string& itj) {
    // Starting from the current record keeps whatever the clerk has typed. Only the dates that
    // HUSEGIDOMUTATREJT supplies are overwritten.
    ui::Record r = record();
    r["product_id"] = id;
    r["dij"] = name;
    const bool isNew = state_->id.empty();
    LoyaltyView v = HUSEGIDOMUTATREJT(itj, isNew, tlv::Date::today());
    if (v.expiry) r["lej"] = v.expiry->text();
    if (v.loyaltyEnd) r["huseg_lej"] = v.loyaltyEnd->text();
    setRecord(r);
    showLoyalty(v);
    for (const char* b : {"Gomb_Datum_Tegnap", "Gomb_Datum_2050.01.01."})
        if (QPushButton* p = button(b))  // "Tegnap" stays hidden for a new item
            p->setVisible(v.expiryButtons && !(isNew && std::string(b) == "Gomb_Datum_Tegnap"));
}

// "+1" and "+2" fill the loyalty end date; every other shortcut fills the expiry date. Each date
// is computed relative to today.
void FeeItemWindow::applyShortcut(DateShortcut s) {
    const bool loyalty = s == DateShortcut::PlusOne || s == DateShortcut::PlusTwo;
    setValue(loyalty ? "huseg_lej" : "lej", shortcutDate(s, tlv::Date::today()).text());
}

// Needs a current subscriber. After trimming, "UJ" opens a new item and first shows any campaign
// notice; any other mode is taken as the item id. Returns true when at least one save went
// through, even if the window was then closed without another save.
bool DIJFEL(const std::string& mode, QWidget* parent) {
    const std::string sub = currentSubscriber();
    if (sub.empty()) {
        ui::info("Válaszd ki az ügyfelet!", "!");
        return false;
    }
    const bool isNew = tlv::trim(mode) == "UJ";
    if (isNew) {
        const std::string notice = campaignNotice(sub);
        if (!notice.empty()) ui::info(notice, "Figyelem!!!");
    }
    FeeItemWindow w(isNew ? "" : tlv::trim(mode), parent);
    w.exec();
    return w.savedCount() > 0;
}

}  // namespace subscribers
