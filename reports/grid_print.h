#pragma once
// Printing any grid as a list, and the measures it uses.
#include <memory>
#include <string>
#include <vector>

#include "reports/print_surface.h"
#include "ui/grid_model.h"

namespace reports {

// Printed width of a text in mm (regular style), rounded to two decimals.
double PRINTLEN(const std::string& text, double size, const std::string& fontName);

// Column positions for GRID_NYOMTAT: each column as wide as its widest cell (7 pt Arial),
// the first at `firstColumn`, 5 mm between columns. Titles are not measured.
std::vector<double> OSZLOPPOZ(const std::vector<std::vector<std::string>>& rows,
                              double firstColumn);

int GRIDOSZLOPSZAM(const ui::GridModel& grid);

// Prints the grid as shown as a list named `listName`: printer selection first (nothing
// happens when it is cancelled), then the preview. Returns the document (or nullptr).
std::shared_ptr<Document> GRID_NYOMTAT(const std::string& listName, const ui::GridModel& grid);

}  // namespace reports
