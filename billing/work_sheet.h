#pragma once
// The technician's work sheet of a fault report (MUNKALAP): loaded into a struct and drawn
// from it, so the layout is checked without a database and a printer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "billing/statement.h"
#include "common/decimal.h"
#include "reports/print_surface.h"
#include "subscribers/faults.h"

namespace billing {

inline constexpr const char* kWorkSheetJob = "Hiba";

struct WorkSheetItem {
    std::string name, start, expiry;  // dates "yyyy.mm.dd"
};

struct WorkSheetData {
    Letterhead head;
    subscribers::FaultReport report;
    // The report's location; blank when it has been deleted since.
    std::string locationName, town, street, hsz;
    std::vector<WorkSheetItem> items;  // the subscriber's running fee items
    tlv::Decimal balance;
};

// The sheet of report `id`; nullopt when there is no such report or it could not be read.
std::optional<WorkSheetData> workSheetData(const std::string& id);

// Draws the one page of the sheet.
void drawWorkSheet(reports::Document& doc, const WorkSheetData& d);

// MLAPNYOMT: the sheet of report `id` as a document; nullptr when there is none.
std::shared_ptr<reports::Document> MLAPNYOMT(const std::string& id);

// MUNKALAP: the printer dialog, then the sheet printed as the job "Hiba". An empty id is
// refused with "Válassz tételt!". False when refused, cancelled or nothing was printed.
bool MUNKALAP(const std::string& id);

}  // namespace billing
