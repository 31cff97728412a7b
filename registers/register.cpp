/*
 * Shared helpers of the registers: turning query rows into grid texts and filling a grid model,
 * LIKE patterns, a table-existence check, parsing and showing numbers, writing one row with INSERT
 * or UPDATE ... SET, and reading a grid row back. fillRegister runs a RegisterDef's statement for
 * a Filter through fillGrid, with registerRow as the formatter when the definition has none.
 */
#include "registers/register.h"

#include <cctype>
#include <optional>

#include "common/session.h"
#include "common/text.h"
#include "ui/notifier.h"

namespace registers {

std::vector<std::string> registerRow(const data::Row& row) {
    std::vector<std::string> cells;
    cells.reserve(row.FCount());
    for (int c = 1; c <= row.FCount(); ++c) {
        data::Value v = row.FieldGet(c);
        // The id column is right-aligned by the grid; blanks in front would only make a
        // narrow column elide it.
        if (c == 1 && v.isNumber())
            cells.push_back(std::to_string(v.toInt()));
        else
            cells.push_back(data::HU_WIN(v));
    }
    return cells;
}

bool fillGrid(ui::GridModel& model, const std::string& statement,
              const std::function<std::vector<std::string>(const data::Row&)>& format) {
    data::QueryResult r = data::SQL(statement);
    // On failure the model is cleared before the error box, so no rows of the previous fill stay
    // visible.
    if (r.NetErr()) {
        model.clear();
        ui::error("SQL hiba: " + r.Error());
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(r.LastRec());
    for (const data::Row& row : r.rows()) rows.push_back(format(row));
    // The new rows replace the old ones in one step.
    model.setRows(std::move(rows));
    return true;
}

bool fillRegister(const RegisterDef& def, const Filter& f, ui::GridModel& model) {
    std::optional<ui::WaitWindow> wait;
    // The wait window exists only while the statement runs and the grid fills; it is destroyed
    // when `wait` goes out of scope at return.
    if (!def.waitText.empty()) wait.emplace(def.waitText);
    return def.format ? fillGrid(model, def.statement(f), def.format)
                      : fillGrid(model, def.statement(f));
}

std::string startsWith(const std::string& text) {
    return data::likeEscape(text) + "%";
}
std::string contains(const std::string& text) {
    return "%" + data::likeEscape(text) + "%";
}

bool tableExists(const std::string& table) {
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT COUNT(*) AS n FROM information_schema.TABLES "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                             table));
    // A failed query counts as a missing table.
    return !r.NetErr() && r.FieldGet("n").toInt() > 0;
}

std::optional<std::string> numberOrZero(const std::string& text) {
    std::string t = tlv::trim(text);
    if (t.empty()) return std::string("0");
    // One leading sign is allowed; after it only digits and a single '.' or ',' (turned into '.'):
    // " 12,5 " gives "12.5", "1.2.3" and "12a" give nullopt, and "-" alone gives nullopt because
    // no digit was seen.
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            t[i] = '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    return t;
}

std::string plainNumber(const std::string& decimalText) {
    std::string t = tlv::trim(decimalText);
    // Only texts with a point lose trailing zeros, so "100" keeps its zeros while "12.50" gives
    // "12.5" and "3990.00" drops both zeros and the point.
    if (t.find('.') == std::string::npos) return t;
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

std::string writeRecord(bool insert, const std::string& table, const data::Pairs& pairs,
                        const std::string& id, const std::string& keyColumn,
                        const std::string& duplicateText) {
    data::Stmt s(insert ? "INSERT INTO " : "UPDATE ");
    s.name(table).add(" SET ");
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [column, value] = pairs[i];
        if (i > 0) s.add(", ");
        // Text values are trimmed before binding; numbers and NULL go in as they are.
        s.name(column).add("=?", value.isText() ? data::Value(tlv::trim(value.str())) : value);
    }
    if (!insert) s.add(" WHERE ").name(keyColumn).add(" = ?", id);
    data::QueryResult r = data::SQL(s.str());
    // A unique-key refusal shows duplicateText as information only when a text was given;
    // otherwise it falls through to the general error.
    if (r.NetErr() && r.errorNumber() == kDuplicateKey && !duplicateText.empty()) {
        ui::info(duplicateText);
        return "";
    }
    if (r.NetErr() || s.str().empty()) {
        ui::error("Sikertelen mentés!\n" + r.Error());
        return "";
    }
    // An insert returns the id the server reports for the new row, an update the id it was given.
    return insert ? std::to_string(r.insertId()) : id;
}

std::vector<std::string> rowCells(const ui::GridModel& model, int row) {
    std::vector<std::string> out;
    // Rows are 0-based here; a row outside the model gives an empty vector.
    if (row < 0 || row >= model.rowCount()) return out;
    for (const std::string& c : model.row(row)) out.push_back(tlv::trim(c));
    return out;
}

}  // namespace registers
