/*
 * Builds the price list over the products table: the list statement from a filter state (group
 * position, active-only, a contains search and one of 14 header sorts), the 14 display cells of
 * each row, the per-user settings in QSettings, and the editor's fields, load and save, all tied
 * together by productDef into a RegisterDef. The window's Filter becomes a ProductListState
 * through stateOf, whose choiceIndex is 0-based while groupFilter is a 1-based list position where
 * 1 means every group. Group names come from the CIKKCSOP code list, so each entry point that
 * reads it runs ensureCodeLists first.
 */
#include "registers/products.h"

#include <QSettings>

#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "registers/code_lists.h"
#include "ui/notifier.h"

namespace registers {

namespace {

// QSettings keys of the search text, the group filter position and the sort number;
// resetProductSettings clears only the first two, so a chosen sort survives "X".
const char* kKeySearch = "Cikk_cSearch";
const char* kKeyGroup = "Cikk_List_SelectGroupFilter";
const char* kKeySort = "Cikk_SQL_ORDER_BY";

// Every read and write goes to the same organisation and application names, so all three keys are
// shared by every window that opens this list for the current user.
QSettings userSettings() {
    return QSettings("Dorvik", "TLV");
}

// The number of positions in the group list box, "Mind" plus one per group: 6 groups give 7, the
// highest groupFilter that loadProductSettings accepts.
int groupFilterPositions() {
    return 1 + static_cast<int>(tlv::S().CIKKCSOP.size());
}

// One header sort: the ORDER BY clause and the words shown in the window title.
struct SortDef {
    const char* orderBy;
    const char* words;
};
// Indexed by sort - 1, so the order must match productColumns: a click on column 3 (Név) gives
// sort 3 and " ORDER BY Nev ", column 2 (Csoport) sorts by group and then name.
const SortDef kSorts[kProductSortColumns] = {
    {" ORDER BY id ", "Id szerint"},
    {" ORDER BY Csoport ASC, Nev  ASC", "Csoport+Név szerint"},
    {" ORDER BY Nev ", "Név szerint"},
    {" ORDER BY Itj ", "ITJ szerint"},
    {" ORDER BY Afa ", "ÁFA szerint"},
    {" ORDER BY Me ", "Me szerint"},
    {" ORDER BY Ft ", "Ft szerint"},
    {" ORDER BY Status ", "Status szerint"},
    {" ORDER BY db ", "db szerint"},
    {" ORDER BY akcios_utod_id ", "Utód szerint"},
    {" ORDER BY nice_name ", "Szép neve szerint"},
    {" ORDER BY comment ", "Megjegyzés szerint"},
    {" ORDER BY channels_package_id ", "Channels csomag id szerint"},
    {" ORDER BY NavLineNatureIndicator ", "NavLineNatureIndicator szerint"},
};

// Any sort outside 1..14, such as 0 (no header clicked) or 15, becomes kProductDefaultSort, so
// kSorts is never indexed out of range.
int validSort(int sort) {
    return sort >= 1 && sort <= kProductSortColumns ? sort : kProductDefaultSort;
}

// Turns the stored Csoport number into its name: with groups {A, B}, 0 and 1 both give A, 2 gives
// B, and 7, outside the list, is shown as the digits "7".
std::string groupName(long long group) {
    const auto& g = tlv::S().CIKKCSOP;
    if (group == 0 && !g.empty()) return g.front();
    if (group >= 1 && group <= static_cast<long long>(g.size())) return g[group - 1];
    return std::to_string(group);
}

// NULL shows as an empty cell; other values lose trailing decimal zeros, e.g. 3990.00 shows as
// 3990.
std::string numberText(const data::Value& v) {
    if (v.isNull()) return "";
    return plainNumber(v.decimal());
}

// Cells follow the statement's columns: Id, the group by name, then fields 3 to 14 (Nev through
// NavLineNatureIndicator), numbers as plain text and other values through HU_WIN, 14 cells in all
// to match productColumns.
std::vector<std::string> productRow(const data::Row& row) {
    std::vector<std::string> c;
    c.push_back(numberText(row.FieldGet(1)));
    c.push_back(groupName(row.FieldGet(2).toInt()));
    for (int i = 3; i <= 14; ++i) {
        data::Value v = row.FieldGet(i);
        c.push_back(v.isNumber() ? numberText(v) : data::HU_WIN(v));
    }
    return c;
}

}  // namespace

ProductListState loadProductSettings() {
    // The group bounds below depend on CIKKCSOP, so the code lists are loaded first.
    ensureCodeLists();
    QSettings s = userSettings();
    ProductListState st;
    // An empty search is stored first when there is none.
    if (!s.contains(kKeySearch)) s.setValue(kKeySearch, QString());
    // Only the first 40 characters are kept, the same limit as the search box's searchMaxLen.
    st.search = s.value(kKeySearch).toString().left(40).toStdString();
    bool ok = false;
    int g = s.value(kKeyGroup).toInt(&ok);
    // A stored group that is not a number or lies outside 1..groups+1, e.g. 9 after the list
    // shrank to 5 groups, falls back to 1, every group.
    st.groupFilter = ok && g >= 1 && g <= groupFilterPositions() ? g : 1;
    int sort = s.value(kKeySort).toInt(&ok);
    // A missing or non-numeric sort gives the default; a numeric one is range-checked by
    // validSort.
    st.sort = ok ? validSort(sort) : kProductDefaultSort;
    return st;
}

void saveProductSettings(const ProductListState& st) {
    QSettings s = userSettings();
    s.setValue(kKeySearch, QString::fromStdString(st.search));
    s.setValue(kKeyGroup, st.groupFilter);
    // The sort is range-checked before it is stored, so only 1..14 is ever written.
    s.setValue(kKeySort, validSort(st.sort));
}

void resetProductSettings() {
    QSettings s = userSettings();
    s.setValue(kKeySearch, QString());
    s.setValue(kKeyGroup, 1);
}

int presetGroupFilter(const std::string& mode, int stored) {
    // Positions count "Mind" as 1, so "TEL" at 5 is the fourth group of CIKKCSOP.
    static const std::pair<const char*, int> presets[] = {{"TLV", 2}, {"INT", 3},   {"TEL", 5},
                                                          {"AKC", 9}, {"DIGI", 10}, {"ALL", 1}};
    // The mode is trimmed and then compared exactly, so case matters: "tel" keeps the stored
    // position.
    std::string m = tlv::trim(mode);
    for (const auto& [name, pos] : presets)
        if (m == name) return pos;
    return stored;
}

std::string productOrderBy(int sort) {
    return kSorts[validSort(sort) - 1].orderBy;
}
std::string productSortWords(int sort) {
    return kSorts[validSort(sort) - 1].words;
}
std::string productListTitle(int sort) {
    return std::string("Termékek - Növekvő") + " rendezés: " + productSortWords(sort);
}

std::string productListStatement(const ProductListState& st) {
    // Without a rates table the fee-item count is the constant 0 and no join is added, so the list
    // still works on a database that lacks that table.
    const bool rates = tableExists("rates");
    data::Stmt s("SELECT products.Id as Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, ");
    s.add(rates ? "count(rates.id) as db, " : "0 as db, ");
    s.add(
        "akcios_utod_id, nice_name, products.comment AS comment, channels_package_id AS "
        "ChPkId, NavLineNatureIndicator FROM products ");
    // LEFT JOIN keeps products with no fee items, whose count(rates.id) is then 0; the GROUP BY
    // products.id further down collapses the joined rows to one per product.
    if (rates) s.add("LEFT JOIN rates on rates.product_id=products.id ");
    // WHERE 1=1 lets every optional condition below start with AND.
    s.add("WHERE 1=1 ");
    // List position k stands for group k - 1: position 3 filters Csoport=2, and position 1 adds no
    // condition.
    if (st.groupFilter > 1) s.add(" AND Csoport=?", st.groupFilter - 1);
    if (st.activeOnly) s.add(" AND status = 1 ");
    // The search matches anywhere in the name, with % and _ in the typed text matched literally.
    if (!st.search.empty()) s.add(" AND Nev LIKE ?", contains(st.search));
    s.add(" GROUP BY products.id ");
    s.add(productOrderBy(st.sort));
    return s.str();
}

std::vector<ui::GridColumn> productColumns() {
    using A = ui::GridAlign;
    return {{"Id", 60, A::Right},
            {"Csoport", 100},
            {"Név", 230},
            {"Itj", 100},
            {"Áfa", 60, A::Right},
            {"Me", 50},
            {"B Ft", 80, A::Right},
            {"Status", 55, A::Right},
            {"Darab", 55, A::Right},
            {"Utód ID", 55, A::Right},
            {"Szép neve", 130},
            {"Megjegyzés", 130},
            {"Ch.pk.id", 80, A::Right},
            {"NavTipus", 80}};
}

bool fillProducts(ui::GridModel& model, const ProductListState& st) {
    // productRow names groups from CIKKCSOP, so the code lists must be loaded before the rows are
    // formatted.
    ensureCodeLists();
    return fillGrid(model, productListStatement(st), productRow);
}

std::vector<Field> productFields() {
    ensureCodeLists();
    const auto& s = tlv::S();
    std::vector<Field> f = {
        {"id", "Id", FieldKind::ReadOnly},
        {"csoport", "Csoport", FieldKind::Combo, 0, s.CIKKCSOP},
        {"nev", "Termék neve", FieldKind::Text, 100},
        {"itj", "Itj/Szj", FieldKind::Text, 20},
        {"afa", "Áfa kulcs", FieldKind::Number, 5},
        {"me", "Mértékegység", FieldKind::Combo, 0, s.MERTEKEGYSEG},
        {"ft", "B Összeg", FieldKind::Number, 12},
        {"status", "Státusz", FieldKind::Number, 3},
        {"ext_package", "Külső csomag", FieldKind::Text, 50},
        {"akcios_utod_id", "Utód id", FieldKind::Number, 50},
        {"nice_name", "Szép neve", FieldKind::Text, 150},
        {"comment", "Megjegyzés", FieldKind::Text, 150},
        {"channels_package_id", "Ch.csom.id", FieldKind::Number, 11},
        {"jellemzo_akcio_honap", "Akciós hónapok", FieldKind::Number, 4},
        {"navlinenatureindicator", "NAV termék tip.", FieldKind::Combo, 0, kNavLineNatures},
    };
    // These index into the list above (1 csoport, 2 nev, 3 itj, 6 ft, 13 jellemzo_akcio_honap, 14
    // navlinenatureindicator), so adding a field in front of them shifts every index.
    f[1].byPosition = true;
    f[2].enterNeedsText = f[3].enterNeedsText = f[6].enterNeedsText = true;
    f[13].hint =
        "Ennyi hónapot ad hozzá a mai naphoz, hogy a hűségidő végét beállítsa az "
        "akc.díjtételnél.";
    f[14].hint = "SERVICE: Szolgáltatás, PRODUCT: Termék, OTHER: Egyéb";
    return f;
}

Record loadProduct(const std::string& id) {
    ensureCodeLists();
    Record rec;
    // Every field key starts out present as an empty text.
    for (const Field& f : productFields()) rec[f.key] = "";
    // A new product: group 0, the first unit of MERTEKEGYSEG when there is one, status 1 and
    // nature SERVICE.
    if (id.empty()) {
        rec["csoport"] = "0";
        if (!tlv::S().MERTEKEGYSEG.empty()) rec["me"] = tlv::S().MERTEKEGYSEG.front();
        rec["status"] = "1";
        rec["navlinenatureindicator"] = "SERVICE";
        return rec;
    }
    data::QueryResult r = data::SQL(data::sqlf(
        "Select Id, Csoport, Nev, Itj, Afa, Me, Ft, Status, ext_package, akcios_utod_id, "
        "nice_name, comment, channels_package_id, jellemzo_akcio_honap, NavLineNatureIndicator "
        "FROM products WHERE Id = ?",
        id));
    // A failed query or an id with no row returns an empty record, without the keys set above.
    if (r.NetErr() || r.LastRec() == 0) return {};
    data::Row row = r.GetRow(1);
    for (int c = 1; c <= r.FCount(); ++c) {
        std::string name = r.FieldName(c);
        // Column names are lower-cased so they match the field keys, e.g. NavLineNatureIndicator
        // becomes navlinenatureindicator; numbers are stored as plain text such as 3990.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        data::Value v = row.FieldGet(c);
        rec[name] = v.isNumber() ? numberText(v) : data::HU_WIN(v);
    }
    // The unit stays as stored even when the list does not hold it (the editor shows no
    // selection and saves it unchanged).
    std::string nature = rec["navlinenatureindicator"];
    // A nature outside SERVICE, PRODUCT and OTHER, an empty or NULL one included, is replaced by
    // SERVICE in the record.
    if (std::find(kNavLineNatures.begin(), kNavLineNatures.end(), nature) == kNavLineNatures.end())
        rec["navlinenatureindicator"] = "SERVICE";
    return rec;
}

namespace {

// Maps the window's Filter onto the list state: the first search text (empty when there is no
// box), choiceIndex 0 as position 1 "Mind", the check box as active-only, and the sort
// range-checked.
ProductListState stateOf(const Filter& f) {
    ProductListState st;
    st.search = f.texts.empty() ? std::string() : f.texts.front();
    st.groupFilter = f.choiceIndex + 1;
    st.activeOnly = f.check;
    st.sort = validSort(f.sort);
    return st;
}

}  // namespace

RegisterDef productDef(const std::string& mode) {
    ensureCodeLists();
    RegisterDef d;
    d.form = "Cikk";
    d.title = "Termékek";  // the list name of exports and prints; the window shows the sort
    d.width = 1340;        // a 1366-pixel screen with its frame, every column in view
    d.height = 590;
    d.table = "products";
    d.nameColumn = 3;
    d.columns = productColumns();
    d.searchLabel = "Keresés: ";
    d.searchMaxLen = 40;
    d.liveSearch = true;
    d.checkLabel = "Státusz";
    d.checkName = "Check_Statusz";
    d.checkInitially = true;
    d.resetButton = true;
    // Index 0 of the list box is "Mind" and group k sits at index k, which is why stateOf adds 1
    // to choiceIndex.
    d.choiceList = {"Mind"};
    for (const auto& g : tlv::S().CIKKCSOP) d.choiceList.push_back(g);
    d.choiceName = "List_SelectGroupFilter";
    d.oneButtonRow = true;
    d.headerSort = true;
    d.statement = [](const Filter& f) { return productListStatement(stateOf(f)); };
    d.format = productRow;
    d.titleFor = [](const Filter& f) { return productListTitle(f.sort); };
    // The mode is captured by value; the check box always opens ticked whatever was stored, and a
    // known mode replaces the stored group position.
    d.loadSettings = [mode] {
        ProductListState st = loadProductSettings();
        Filter f;
        f.texts = {st.search};
        f.check = true;
        // presetGroupFilter gives a 1-based position, the list box a 0-based index.
        f.choiceIndex = presetGroupFilter(mode, st.groupFilter) - 1;
        f.sort = st.sort;
        return f;
    };
    d.saveSettings = [](const Filter& f) { saveProductSettings(stateOf(f)); };
    d.resetSettings = resetProductSettings;
    d.pickerMessage = d.editMessage = "Válassz terméket";
    d.notFoundMessage = "A termék nem található, talán már törölték.";
    d.keepPositionAfterSave = true;
    d.fields = productFields();
    d.editorWidth = 510;
    d.editorHeight = 650;
    d.load = loadProduct;
    d.save = saveProduct;
    return d;
}

SaveResult saveProduct(const std::string& id, Record& rec) {
    SaveResult res;
    // ITJ is checked before the number fields, so an empty ITJ is reported first.
    if (ui::recordText(rec, "itj").empty()) {
        ui::info("Adjon meg ITJ/Szj számot!");
        return res;
    }
    std::map<std::string, std::string> numbers;
    // Every Number field is normalised by numberOrZero; the first one holding text stops the save
    // with a message naming its label, and empty fields count as 0.
    for (const Field& f : productFields()) {
        if (f.kind != FieldKind::Number) continue;
        auto n = numberOrZero(ui::recordText(rec, f.key));
        if (!n) {
            ui::info("\"" + f.label + "\": ide csak számot írhatsz!");
            return res;
        }
        numbers[f.key] = *n;
    }
    std::string group = ui::recordText(rec, "csoport");
    auto num = [&](const std::string& k) { return data::Value::number(numbers[k]); };
    // A channels package id of 0, or an empty one that became 0, is written as NULL: "0" gives
    // NULL, "12" gives 12.
    data::Value channels = numberOrZero(numbers["channels_package_id"]) &&
                                   std::stod(numbers["channels_package_id"]) != 0
                               ? num("channels_package_id")
                               : data::Value();
    // Keys here are the table's column names, not the record keys; an empty group is written as 0.
    data::Pairs p = {{"Csoport", data::Value::number(group.empty() ? "0" : group)},
                     {"Nev", ui::recordText(rec, "nev")},
                     {"Itj", ui::recordText(rec, "itj")},
                     {"Afa", num("afa")},
                     {"Me", ui::recordText(rec, "me")},
                     {"Ft", num("ft")},
                     {"Status", num("status")},
                     {"ext_package", ui::recordText(rec, "ext_package")},
                     {"akcios_utod_id", num("akcios_utod_id")},
                     {"nice_name", ui::recordText(rec, "nice_name")},
                     {"comment", ui::recordText(rec, "comment")},
                     {"channels_package_id", channels},
                     {"jellemzo_akcio_honap", num("jellemzo_akcio_honap")},
                     {"NavLineNatureIndicator", ui::recordText(rec, "navlinenatureindicator")}};
    // An empty id inserts, otherwise the row with that id is updated; writeRecord has already
    // shown any failure, so only ok stays unset.
    bool insert = id.empty();
    std::string newId = writeRecord(insert, "products", p, id);
    if (newId.empty()) return res;
    res.ok = true;
    res.id = newId;
    // kKeepSearch leaves the list's search as it is after the save.
    res.search = kKeepSearch;
    return res;
}

}  // namespace registers
