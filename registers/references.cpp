/*
 * Refuses deleting a register row while other rows refer to it, checked against a fixed table of
 * references before the grid's delete routine runs. deleteRefusal walks the references of the
 * given table in order, skipping referencing tables that do not exist, and returns the first
 * matching message. deleteRegisterRow reads the id from the current grid row, shows any refusal,
 * and otherwise deletes through DELETE_RECORD or, for another key column, SQLDELETE_RECORD.
 */
#include "registers/references.h"

#include <vector>

#include "common/text.h"
#include "data/sql.h"
#include "registers/register.h"
#include "ui/notifier.h"

namespace registers {

namespace {

// Who points at a register row: `condition` is bound with the row's id. A later table
// that refers to a register adds one line here.
struct Reference {
    const char* table;        // the register
    const char* referencing;  // the table that points at it
    const char* condition;    // WHERE text with one '?' for the id
    // The Hungarian text shown when a referencing row is found.
    const char* message;
};

const std::vector<Reference>& references() {
    // Built once on the first call; for a table with several entries, the first matching one
    // decides the message.
    static const std::vector<Reference> refs = {
        {"cities", "subs", "city_id = ?", "A települést előfizető címe használja, nem törölhető!"},
        {"cities", "provlocations", "city_id = ?",
         "A települést szolgáltatási hely használja, nem törölhető!"},
        {"streets", "subs", "street_id = ?", "Az utcát előfizető címe használja, nem törölhető!"},
        {"streets", "provlocations", "street_id = ?",
         "Az utcát szolgáltatási hely használja, nem törölhető!"},
        {"banks", "subs", "bank_id = ?", "A bankot előfizető használja, nem törölhető!"},
        {"digit_types", "digits", "digit_type_id = ?",
         "Ilyen típusú eszköz van a nyilvántartásban, a típus nem törölhető!"},
        {"products", "rates", "product_id = ?", "A terméket díjtétel használja, nem törölhető!"},
        {"products", "akcios", "(focikk = ? OR cikk = ?)",
         "A termék akciós receptben szerepel, nem törölhető!"},
        {"products", "invoices", "product_id = ?",
         "A terméket számlatétel használja, nem törölhető!"},
        {"products", "invoices_archive", "product_id = ?",
         "A terméket korábbi évek számlatétele használja, nem törölhető!"},
        {"cities", "cities_for_invoices", "city_id = ?",
         "A településnek csoportos számlázása van, nem törölhető!"},
        // A row of its own table that is in use.
        {"phones", "phones", "id = ? AND sub_id IS NOT NULL AND sub_id <> 0",
         "A telefonszám ki van osztva, nem törölhető!"},
        {"digits", "digits", "id = ? AND (provlocation_id <> 0 OR sub_id <> 0)",
         "Az eszköz ki van helyezve, nem törölhető!"},
    };
    return refs;
}

}  // namespace

std::string deleteRefusal(const std::string& table, const std::string& id) {
    for (const Reference& r : references()) {
        if (table != r.table || !tableExists(r.referencing)) continue;
        std::string cond = r.condition;
        std::vector<data::Value> ids;
        // The id is bound once per '?', so "(focikk = ? OR cikk = ?)" gets it twice.
        for (char c : cond)
            if (c == '?') ids.emplace_back(id);
        std::string where = data::sqlfValues(cond, ids);
        // The first reference for which SQLKERES reports a match ends the search with its message.
        if (data::SQLKERES(r.referencing, where)) return r.message;
    }
    return "";
}

bool deleteRegisterRow(const std::string& table, data::GridRows& grid, int column,
                       const std::string& keyColumn) {
    int row = grid.currentRow();
    if (row >= 1 && row <= grid.rowCount()) {
        // The id is always read from grid column 1, whatever `column` is; an empty id or no
        // current row skips the check and still goes on to the delete.
        std::string id = tlv::trim(grid.cell(row, 1));
        if (!id.empty()) {
            std::string refusal = deleteRefusal(table, id);
            if (!refusal.empty()) {
                ui::info(refusal);
                return false;
            }
        }
    }
    // Only the exact key "Id" uses DELETE_RECORD; any other name, "id" included, uses
    // SQLDELETE_RECORD with that key column.
    return keyColumn == "Id" ? data::DELETE_RECORD(table, grid, column)
                             : data::SQLDELETE_RECORD(table, grid, column, keyColumn);
}

bool deleteRegisterRow(const std::string& table, data::GridRows& grid, int column) {
    return deleteRegisterRow(table, grid, column, "Id");
}

}  // namespace registers
