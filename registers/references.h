#pragma once
// Deleting register rows that other rows point at is refused: a town or street used by
// subscribers or service locations, a bank used by subscribers, a device type used by
// devices, a product used by fee items, recipes or invoice lines, a town with batch
// invoicing rows, an assigned number or device.
#include <string>

#include "data/record_delete.h"

namespace registers {

// The Hungarian refusal for deleting row `id` of `table`, "" when nothing points at it.
// Referencing tables that do not exist (yet) are skipped.
std::string deleteRefusal(const std::string& table, const std::string& id);

// DELETE_RECORD on the selected row after the reference check (the refusal is shown as
// an information box). True when the row was deleted.
bool deleteRegisterRow(const std::string& table, data::GridRows& grid, int column);
// The same for grids keyed by another column (the street types).
bool deleteRegisterRow(const std::string& table, data::GridRows& grid, int column,
                       const std::string& keyColumn);

}  // namespace registers
