#pragma once
// The price list (products): its list with group filter, status filter, search and the
// sort chosen by a header click; the per-user settings; the editor's record and save.
#include <string>
#include <vector>

#include "registers/register.h"

namespace registers {

inline constexpr int kProductSortColumns = 14;
inline constexpr int kProductDefaultSort = 2;

// The list's state, kept per user under "Cikk_cSearch", "Cikk_List_SelectGroupFilter"
// and "Cikk_SQL_ORDER_BY".
struct ProductListState {
    std::string search;
    int groupFilter = 1;  // list position: 1 "Mind", k > 1 the group k - 1
    bool activeOnly = true;
    int sort = kProductDefaultSort;  // 1..14
};

// The stored settings; values outside their range fall back to the defaults.
ProductListState loadProductSettings();
void saveProductSettings(const ProductListState& st);
// "X": the stored search and group filter back to their defaults.
void resetProductSettings();

// The group filter position a mode presets ("TLV" 2, "INT" 3, "TEL" 5, "AKC" 9, "DIGI" 10,
// "ALL" 1); any other mode keeps `stored`.
int presetGroupFilter(const std::string& mode, int stored);

std::string productOrderBy(int sort);    // " ORDER BY ... "
std::string productSortWords(int sort);  // "Ft szerint"
std::string productListTitle(int sort);  // "Termékek - Növekvő rendezés: Ft szerint"
std::string productListStatement(const ProductListState& st);
std::vector<ui::GridColumn> productColumns();
// Fills the grid (14 cells a row: the group by its name, numbers as plain text).
bool fillProducts(ui::GridModel& model, const ProductListState& st);

// The editor. Record keys: id, csoport (group position text, "0" none), nev, itj, afa, me,
// ft, status, ext_package, akcios_utod_id, nice_name, comment, channels_package_id,
// jellemzo_akcio_honap, navlinenatureindicator.
std::vector<Field> productFields();
Record loadProduct(const std::string& id);
// Refuses an empty ITJ ("Adjon meg ITJ/Szj számot!") and text in number fields; empty
// numbers are 0, channels_package_id 0 is NULL. A failed statement shows the server's
// message and keeps the editor open.
SaveResult saveProduct(const std::string& id, Record& rec);

// The price list as a register: header sort, the per-user settings, the status and group
// filters with "X", and the editor above; `mode` presets the group filter (CIKK).
RegisterDef productDef(const std::string& mode = "");

inline const std::vector<std::string> kNavLineNatures = {"SERVICE", "PRODUCT", "OTHER"};

}  // namespace registers
