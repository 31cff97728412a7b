/*
 * Holds a grid's columns, rows and colours and tells one listener of each change after the data
 * has already changed: a Reset, inserted or removed rows, or a changed row range. Rows are always
 * cut or padded to the column count, so a cell in range indexes directly. gridLess gives the order
 * sortRows is usually called with: numbers by value, other text by Hungarian letters.
 */
#include "ui/grid_model.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "common/codepage.h"
#include "common/text.h"

namespace ui {

void GridModel::setColumns(std::vector<GridColumn> columns) {
    columns_ = std::move(columns);
    // Column colours are dropped and rebuilt empty, one per new column. Rows with their own cell
    // colours are resized to match; rows without them stay empty.
    columnColors_.assign(columns_.size(), {});
    for (auto& r : rows_) {
        fit(r.cells);
        if (!r.colors.empty()) r.colors.resize(columns_.size());
    }
    notify(Change::Reset, -1, -1);
}

void GridModel::fit(std::vector<std::string>& cells) const {
    cells.resize(columns_.size());
}

void GridModel::clear() {
    rows_.clear();
    notify(Change::Reset, -1, -1);
}

int GridModel::addRow(std::vector<std::string> cells) {
    fit(cells);
    rows_.push_back({std::move(cells), {}, {}});
    int r = rowCount() - 1;
    notify(Change::RowsInserted, r, r);
    return r;
}

void GridModel::setRows(std::vector<std::vector<std::string>> rows) {
    rows_.clear();
    rows_.reserve(rows.size());
    for (auto& cells : rows) {
        fit(cells);
        rows_.push_back({std::move(cells), {}, {}});
    }
    notify(Change::Reset, -1, -1);
}

void GridModel::removeRow(int row) {
    // A row out of range is ignored without notice.
    if (row < 0 || row >= rowCount()) return;
    rows_.erase(rows_.begin() + row);
    notify(Change::RowsRemoved, row, row);
}

const std::string& GridModel::cell(int row, int col) const {
    // Requests out of range get a reference to this shared empty string instead of an error.
    static const std::string none;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return none;
    return rows_[row].cells[col];
}

void GridModel::setCell(int row, int col, std::string text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    rows_[row].cells[col] = std::move(text);
    notify(Change::CellsChanged, row, row);
}

void GridModel::setCellColors(int row, int col, CellColors c) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    auto& colors = rows_[row].colors;
    // A row's per-cell colours are allocated when its first one is set, with one slot per column.
    if (colors.empty()) colors.resize(columns_.size());
    colors[col] = c;
    notify(Change::CellsChanged, row, row);
}

void GridModel::setRowColors(int row, CellColors c) {
    if (row < 0 || row >= rowCount()) return;
    rows_[row].rowColors = c;
    notify(Change::CellsChanged, row, row);
}

void GridModel::setColumnColors(int col, CellColors c) {
    if (col < 0 || col >= columnCount()) return;
    columnColors_[col] = c;
    if (!rows_.empty()) notify(Change::CellsChanged, 0, rowCount() - 1);
}

CellColors GridModel::colors(int row, int col) const {
    CellColors out;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return out;
    const Row& r = rows_[row];
    // Foreground and background are each taken separately from the first layer that has them. For
    // example, a cell with only a red background, in a row with a blue foreground, shows blue on
    // red.
    const CellColors* layers[] = {r.colors.empty() ? nullptr : &r.colors[col], &r.rowColors,
                                  &columnColors_[col]};
    for (const CellColors* l : layers) {
        if (!l) continue;
        if (!out.fg && l->fg) out.fg = l->fg;
        if (!out.bg && l->bg) out.bg = l->bg;
    }
    return out;
}

void GridModel::sortRows(int col, bool ascending,
                         const std::function<bool(const std::string&, const std::string&)>& less) {
    if (col < 0 || col >= columnCount()) return;
    // stable_sort keeps rows with equal keys in their earlier order in both directions, because
    // descending only swaps the arguments.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        return ascending ? less(a.cells[col], b.cells[col]) : less(b.cells[col], a.cells[col]);
    });
    notify(Change::Reset, -1, -1);
}

namespace {

// "-1 234,5" / "1234.50" → value; nullopt for anything that is not a plain number.
std::optional<double> asNumber(const std::string& s) {
    std::string t;
    // Blanks are dropped and a comma becomes a point, so "-1 234,5" becomes "-1234.5".
    for (char c : tlv::trim(s)) {
        if (c == ' ') continue;
        t.push_back(c == ',' ? '.' : c);
    }
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return std::nullopt;
    // strtod must use the whole text, and only signs, points and digits may appear. So "1.2.3" and
    // "1e5" are not numbers.
    if (t.find_first_not_of("+-.0123456789") != std::string::npos) return std::nullopt;
    return v;
}

// Hungarian order at the first level: accented vowels sort with their base letter, ö/ő after
// o/ó and ü/ű after u/ú; the accent only breaks ties.
std::pair<int, int> weight(char32_t c) {
    switch (c) {
        case U'á':
            return {'a' * 4, 1};
        case U'é':
            return {'e' * 4, 1};
        case U'í':
            return {'i' * 4, 1};
        case U'ó':
            return {'o' * 4, 1};
        case U'ö':
            return {'o' * 4 + 2, 0};
        case U'ő':
            return {'o' * 4 + 2, 1};
        case U'ú':
            return {'u' * 4, 1};
        case U'ü':
            return {'u' * 4 + 2, 0};
        case U'ű':
            return {'u' * 4 + 2, 1};
        default:
            // Other ASCII characters weigh code*4, which leaves room for ö/ő and ü/ű two steps
            // above their base letter and below the next letter. Any other non-ASCII character
            // sorts after all ASCII.
            return {static_cast<int>(c < 128 ? c * 4 : c + 1000), 0};
    }
}

}  // namespace

bool gridLess(const std::string& a, const std::string& b) {
    // Texts compare by value only when both are numbers: "2" against "10" gives 2 < 10. "10"
    // against "abc" falls through to text, where digits weigh less than letters.
    auto na = asNumber(a), nb = asNumber(b);
    if (na && nb) return *na < *nb;
    std::u32string ua = tlv::utf8Decode(tlv::utf8Lower(tlv::trim(a)));
    std::u32string ub = tlv::utf8Decode(tlv::utf8Lower(tlv::trim(b)));
    int tie = 0;
    for (size_t i = 0; i < ua.size() && i < ub.size(); ++i) {
        auto wa = weight(ua[i]), wb = weight(ub[i]);
        if (wa.first != wb.first) return wa.first < wb.first;
        // The first accent difference is remembered but decides only if the base letters never
        // differ. For example, "ár" precedes "as" because r < s, even though á comes after a.
        if (!tie && wa.second != wb.second) tie = wa.second < wb.second ? -1 : 1;
    }
    // When one text is a prefix of the other by base letters, the shorter text comes first.
    if (ua.size() != ub.size()) return ua.size() < ub.size();
    return tie < 0;
}

}  // namespace ui
