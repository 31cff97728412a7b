#pragma once
// The common shape of every register: a list filled by one statement, a search, an editor
// over a few fields, a picker and export/print. Each register configures it with a
// RegisterDef; the windows (screens/register_window.h) show any RegisterDef.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/sql.h"
#include "ui/field_table.h"
#include "ui/grid_model.h"

namespace registers {

// The editor's field table (ui/field_table.h), as the registers name it.
using ui::Field;
using ui::FieldKind;
using ui::kKeepSearch;
using ui::Record;
using ui::SaveResult;

// The search and filter state of a list.
struct Filter {
    std::vector<std::string> texts;  // one per search box
    bool check = false;              // the register's check box, when it has one
    std::string choice;              // the register's list box, when it has one
    int choiceIndex = 0;             // its position, 0-based
    int sort = 0;                    // header sort: the clicked column, 1-based (0: none)
};

struct RegisterDef {
    std::string form;   // the window's object name
    std::string title;  // window title, also the list name of exports and prints
    int width = 600, height = 520;
    std::string table;
    int nameColumn = 2;  // the column DELETE_RECORD names in its question
    std::vector<ui::GridColumn> columns;

    std::string searchLabel;  // "Névre keres: "
    int searchBoxes = 1;
    int searchMaxLen = 0;     // 0: no limit
    bool liveSearch = false;  // refill on every change, not only on Enter
    std::string checkLabel;   // "" no check box
    std::string checkName;    // its object name; "" gives "Check_" + label
    bool checkInitially = false;
    bool resetButton = false;  // "X": the filters back to their start and `resetSettings`
    std::vector<std::string> choiceList;  // "" no list box
    std::string choiceName = "List_Type";
    bool showCount = false;  // "Találat: " + rows
    bool oneButtonRow = false;  // all buttons in one row (extra buttons at its end)

    // Header sort: a click on column n refills sorted by n (Filter::sort) and retitles.
    bool headerSort = false;
    std::function<std::string(const Filter&)> titleFor;  // the window title of a filter
    // Per-user settings: the filter the window opens with, stored after every fill.
    std::function<Filter()> loadSettings;
    std::function<void(const Filter&)> saveSettings;
    std::function<void()> resetSettings;
    std::string waitText;                 // wait window while the list loads
    std::function<std::string(const Filter&)> statement;
    std::function<std::vector<std::string>(const data::Row&)> format;  // empty: registerRow

    std::string pickerMessage;  // "" picks nothing without a message
    std::string editMessage = "Válassz tételt!";  // "Szerkeszt" without a row
    std::string notFoundMessage = "A tétel nem található, talán már törölték.";
    // After saving: the saved row (by id), or row 1 after an insert and the same position
    // after an update.
    bool keepPositionAfterSave = false;
    std::string browseTable;    // "" no "Browse" button
    bool deletable = true;      // false: no "Töröl" (rows that are never deleted)

    std::vector<Field> fields;
    std::string newTitle = "Új tétel";
    std::string editTitle = "Módosít";
    int editorWidth = 420, editorHeight = 300;
    std::function<Record(const std::string& id)> load;  // "" gives a new record
    std::function<SaveResult(const std::string& id, Record& rec)> save;
};

// The grid texts of one result row: the first column's number as plain digits (the column
// is right-aligned), other numbers with the amount picture, texts trimmed.
std::vector<std::string> registerRow(const data::Row& row);
// Runs `statement` and fills `model` with its rows; false (and the server's message shown)
// on failure, leaving the model empty.
bool fillGrid(
    ui::GridModel& model, const std::string& statement,
    const std::function<std::vector<std::string>(const data::Row&)>& format = registerRow);
bool fillRegister(const RegisterDef& def, const Filter& f, ui::GridModel& model);

// LIKE patterns that match the text itself (% and _ included).
std::string startsWith(const std::string& text);
std::string contains(const std::string& text);

// True when the table exists in the current database (lists and checks that reach tables
// of later parts of the program ask first).
bool tableExists(const std::string& table);

// A number typed by the clerk: "" → "0"; nullopt when it is not a number.
std::optional<std::string> numberOrZero(const std::string& text);

// A decimal as the lists show it: "3990.00" → "3990", "12.50" → "12.5".
std::string plainNumber(const std::string& decimalText);

// Writes a register row as SQLBE does (INSERT ... SET / UPDATE ... SET with bound values,
// texts trimmed, no value as NULL) and, on failure, shows "Sikertelen mentés!" with the
// server's message, or `duplicateText` (when given) if a unique key refused the row: what
// two clerks saving the same value at once get. The id of the written row, "" on failure.
std::string writeRecord(bool insert, const std::string& table, const data::Pairs& pairs,
                        const std::string& id, const std::string& keyColumn = "id",
                        const std::string& duplicateText = "");
// The server's error number for a row refused by a unique key.
inline constexpr unsigned kDuplicateKey = 1062;

// The trimmed cells of a grid row (what "Kiválaszt" returns).
std::vector<std::string> rowCells(const ui::GridModel& model, int row);

}  // namespace registers
