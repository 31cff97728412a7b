#pragma once
// The data behind every grid of the program: columns with titles, widths and alignment, rows
// of texts as shown, and per-cell colours. Plain C++ (no Qt), so the grid exports and the
// grid print read it without widgets; ui::GridWidget shows it and follows its changes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/session.h"

namespace ui {

enum class GridAlign { Left, Right, Center };

struct GridColumn {
    std::string title;
    int width = 100;  // pixels on screen
    GridAlign align = GridAlign::Left;
};

struct CellColors {
    std::optional<tlv::Rgb> fg, bg;
    bool empty() const { return !fg && !bg; }
};

class GridModel {
  public:
    enum class Change { Reset, RowsInserted, RowsRemoved, CellsChanged };
    // first..last rows (inclusive); for Reset both are -1.
    using Listener = std::function<void(Change, int first, int last)>;

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // Rows are cut or blank-filled to the number of columns.
    void clear();
    int addRow(std::vector<std::string> cells);
    void setRows(std::vector<std::vector<std::string>> rows);
    void removeRow(int row);
    const std::string& cell(int row, int col) const;
    void setCell(int row, int col, std::string text);
    const std::vector<std::string>& row(int r) const { return rows_.at(r).cells; }

    // Colours: a cell's own, else its row's, else its column's.
    void setCellColors(int row, int col, CellColors c);
    void setRowColors(int row, CellColors c);
    void setColumnColors(int col, CellColors c);
    CellColors colors(int row, int col) const;

    // Reorders the rows (colours travel with them) by a column; `less` compares two cells.
    void sortRows(int col, bool ascending,
                  const std::function<bool(const std::string&, const std::string&)>& less);

    void setListener(Listener l) { listener_ = std::move(l); }

  private:
    struct Row {
        std::vector<std::string> cells;
        std::vector<CellColors> colors;  // empty unless a cell has its own
        CellColors rowColors;
    };
    void fit(std::vector<std::string>& cells) const;
    void notify(Change c, int first, int last) {
        if (listener_) listener_(c, first, last);
    }

    std::vector<GridColumn> columns_;
    std::vector<CellColors> columnColors_;
    std::vector<Row> rows_;
    Listener listener_;
};

// Compares grid texts as a Hungarian clerk expects: numbers (also "1 234" with blanks) by
// value, other texts alphabetically without regard to case, á after a, ő after ö ...
bool gridLess(const std::string& a, const std::string& b);

}  // namespace ui
