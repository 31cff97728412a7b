#pragma once
// Copies a grid into a spreadsheet file and opens it with the desktop's default
// application: .xlsx (numbers as numbers, columns fitted) or .ods (every cell as text).
// The files go into the folder "Export" of the work folder.
#include <filesystem>
#include <optional>
#include <string>

#include "ui/grid_model.h"

namespace reports {

std::filesystem::path exportDir();

// `title` only names the file. Returns the written file, nullopt on failure.
std::optional<std::filesystem::path> GRID_TOEXCEL(const ui::GridModel& grid,
                                                  const std::string& title = "");
// Asks "Indulhat az exportálás?" first.
std::optional<std::filesystem::path> GRID_TOOPENOFFICE(const ui::GridModel& grid,
                                                       const std::string& title = "");

// The writers alone (no questions, no opening); false on any fault.
bool writeXlsx(const ui::GridModel& grid, const std::filesystem::path& file);
bool writeOds(const ui::GridModel& grid, const std::filesystem::path& file);

// A grid text that is a plain number ("12", "-3.5", "1 234 567"; not "0612", not "06 30 ...").
std::optional<double> spreadsheetNumber(const std::string& text, bool* grouped = nullptr);

}  // namespace reports
