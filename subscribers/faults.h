#pragma once
// Fault reports (table events) without their windows: the desk's "Hibajegyek" rows, the
// report form (new and edit), the repair form with its measured levels, and the texts the
// windows show. The windows only move these values into their fields and back.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "ui/field_table.h"

namespace subscribers {

// One stored report, every column.
struct FaultReport {
    std::string id, subId, locationId;
    tlv::Date datum;
    std::string ora, panasz, panaszkat, c1, c2, c3, felv, othon, hibaleir;
    tlv::Date kiszal;
    std::string kiszalora, elharleir, c4, c5, c6, szerelo;
    tlv::Date elhar;
    std::string elharora, c7;
    tlv::Date ertdat;
    std::string ertora, jogos;
};

// The report `id`; nullopt with `error` set when it could not be read, without when there
// is no such report.
std::optional<FaultReport> loadFaultReport(const std::string& id, std::string* error = nullptr);

// A line of the desk's fault grid (Grid_UserEvents), in its column order.
struct FaultRow {
    std::string id, datum, ora, panasz, panaszkat, leiras, elharitas;
};
// The description column: hibaleir, a space, then c1 "; " c2 "; " c3.
std::string faultDescription(const FaultReport& r);
struct FaultRows {
    std::vector<FaultRow> rows;  // newest first
    std::string error;           // the database's message when they could not be read
};
FaultRows USEREVENTS(const std::string& subId);

// The clerk's texts.
inline constexpr const char* kChooseItem = "Válassz tételt!";
inline constexpr const char* kChooseItemTitle = "Hiba";
inline constexpr const char* kNoLocation =
    "Az előfizetőnek nincs szolgáltatási helye, ezért hibajegy nem vehető fel.";
// "Törlöd: <id>  <date>???"
std::string deleteQuestion(const FaultRow& row);

// ---- report form (HibaFel) ----------------------------------------------------------

struct ReportForm {
    std::string id;  // "" for a new report
    std::string subId;
    std::vector<std::string> locationIds, locationLabels;
    std::vector<std::string> complaints, categories;
    int location = 0, complaint = 0, category = 0;  // chosen entries (-1: none)
    tlv::Date datum;
    std::string ora, c1, c2, c3, felv, othon;
};
// The form of a new report, or with `edit` (mode "J") of the selected report `id` ("" when
// none is selected). A stored complaint, category or location the lists no longer hold is
// added to its list and chosen, so an edit never replaces it. nullopt with `problem` set
// (the clerk's text; kChooseItem without a selection) when it cannot open.
std::optional<ReportForm> HIBAFELVET(const std::string& subId, bool edit, const std::string& id,
                                     std::string& problem);

struct FaultSave {
    bool ok = false;
    std::string id;     // the saved report
    std::string error;  // the clerk's text: a field too long or the server's message
};
// HIBBEJMENT: checks the lengths (40 characters each) and inserts or updates the report.
FaultSave HIBBEJMENT(const ReportForm& f);

// ---- repair form (HibaFel2) ---------------------------------------------------------

inline constexpr const char* kNotifyModes[] = {"Személyesen", "Telefonon", "Email-ben"};

struct RepairForm {
    std::string id;
    std::string title;  // "Hibabejelentő - Szerelői opció -" + id
    tlv::Date kiszal, elhar, ertdat;
    std::string kiszalora, notes, szerelo, elharora, ertora;
    std::vector<std::string> modes;  // the notification modes (a stored other one added)
    int mode = 0;
    bool jogos = false;
};
// The repair form of a stored report: notes are c4 c5 c6 elharleir joined; empty times
// preset to now "HH:MM"; an empty notification mode the first entry.
RepairForm repairForm(const FaultReport& r);

// HIBELHARIT: the repair form of the selected report `id`; nullopt with `problem` set
// (kChooseItem without a selection or when the report is gone).
std::optional<RepairForm> HIBELHARIT(const std::string& id, std::string& problem);

// LEVEL_UPDATE: the measured levels (modem DS level, DS SNR, US level, US SNR, box level,
// box SNR) appended to the notes.
std::string LEVEL_UPDATE(const std::string& notes, const std::vector<std::string>& levels);

// HIBBEJMENT2: stores the repair. The repair date is always stored (an empty one as today),
// so a saved repair ends the report's open state; c4..c6 are emptied.
FaultSave HIBBEJMENT2(const RepairForm& f);

// ---- the forms' fields ---------------------------------------------------------------

// The report form's fields and record (combos by position), and its save: the record
// checked (dates, lengths) and written; a refusal is told to the clerk and keeps the form
// open with what was typed.
std::vector<ui::Field> reportFields(const ReportForm& f);
ui::Record reportRecord(const ReportForm& f);
ui::SaveResult saveReportRecord(const ReportForm& base, ui::Record& rec);

// The same for the repair form; level_1..level_6 are the measured levels.
std::vector<ui::Field> repairFields(const RepairForm& f);
ui::Record repairRecord(const RepairForm& f);
ui::SaveResult saveRepairRecord(const RepairForm& base, ui::Record& rec);
// "Szint rögzit" on the record: the levels appended to the notes.
void appendLevels(ui::Record& rec);

// The work sheet is printed by the billing side, which installs it (MUNKALAP); the desk's
// button asks this. False when nothing is installed.
void setWorkSheetPrinter(std::function<bool(const std::string& id)> print);
bool printWorkSheet(const std::string& id);

// "HH:MM" of now.
std::string nowHHMM();

}  // namespace subscribers
