#pragma once
// The read-only information panel "InfoCegAdatok": the information texts of group 2.
#include <QDialog>
#include <vector>

#include "session/system_params_screen.h"

namespace ui {
class GridWidget;
}

namespace session {

class InfoCegAdatok : public QDialog {
    Q_OBJECT
  public:
    explicit InfoCegAdatok(QWidget* parent = nullptr);
    ui::GridWidget* grid() const { return grid_; }

  public slots:
    // Double click: "description value" to the clipboard, both on two lines in a box.
    void onRowActivated(int row);

  private:
    ui::GridWidget* grid_;
    std::vector<ParamRow> rows_;
};

// INFOCEGADATOK: the INFO menu's "Cégadatok (info)".
void INFOCEGADATOK(QWidget* parent);

}  // namespace session
