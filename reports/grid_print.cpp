/*
 * Turns a grid into a printed list: OSZLOPPOZ measures every cell with PRINTLEN to place the
 * columns, and GRID_NYOMTAT feeds the grid's rows and column titles through buildList with the
 * grid header style, then hands the document to the preview for the chosen printer.
 */
#include "reports/grid_print.h"

#include <algorithm>
#include <cmath>

#include "reports/amount.h"
#include "reports/font_metrics.h"
#include "reports/list_report.h"
#include "reports/output.h"

namespace reports {

double PRINTLEN(const std::string& text, double size, const std::string& fontName) {
    // The text is converted to Latin-2 before measuring and measured in the regular style, so a
    // width of 12.3456 mm comes back as 12.35.
    double mm = textWidthMm(toLatin2(text), faceFromName(fontName), false, false, size);
    return std::round(mm * 100.0) / 100.0;
}

std::vector<double> OSZLOPPOZ(const std::vector<std::vector<std::string>>& rows,
                              double firstColumn) {
    size_t n = 0;
    for (const auto& r : rows) n = std::max(n, r.size());
    std::vector<double> widths(n, 0.0);
    for (const auto& r : rows)
        for (size_t c = 0; c < r.size(); ++c)
            widths[c] = std::max(widths[c], PRINTLEN(r[c], 7, "Arial"));
    std::vector<double> pos(n);
    // Each position is the previous one plus that column's widest cell plus 5 mm: with firstColumn
    // 20 and widths 15 and 30, columns start at 20, 40 and 75.
    for (size_t c = 0; c < n; ++c) pos[c] = c == 0 ? firstColumn : pos[c - 1] + widths[c - 1] + 5;
    return pos;
}

int GRIDOSZLOPSZAM(const ui::GridModel& grid) {
    return grid.columnCount();
}

std::shared_ptr<Document> GRID_NYOMTAT(const std::string& listName, const ui::GridModel& grid) {
    // Cancelling the printer dialog returns before any document is built.
    std::optional<std::string> printer = output().choosePrinter("");
    if (!printer) return nullptr;

    Rows rows;
    rows.values.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) rows.values.push_back(grid.row(r));
    std::vector<double> pos = OSZLOPPOZ(rows.values, 20);
    // A grid without rows still has its columns: their titles start at 20.
    pos.resize(grid.columnCount(), 20);

    ListSpec listSpec;
    listSpec.options.listName = listName;
    listSpec.options.header = HeaderStyle::gridPrint();
    listSpec.options.firstRow = 35;
    listSpec.options.limit = 280;
    listSpec.options.printer = *printer;
    for (int c = 0; c < grid.columnCount(); ++c)
        listSpec.options.columns.push_back(
            {grid.columns()[c].title, pos[c], Align::Left, 7, CellFormat::Verbatim});
    // Runs after the last row and before the totals block, so the rule and the line count sit
    // under the final row.
    listSpec.afterRows = [](ReportRun& run) {
        run.rule(20, 200);
        run.print(20, "Tételszám: " + FTPIC(tlv::Decimal(run.lines())), TextStyle::pt(7), 2);
    };
    auto doc = buildList(listSpec, rows);
    output().preview(doc, {listName, *printer});
    return doc;
}

}  // namespace reports
