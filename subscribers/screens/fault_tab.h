#pragma once
// The desk's "Hibajegyek" tab: the subscriber's fault reports and the buttons that record,
// edit, repair, delete and print them. The forms are the field editor configured by
// subscribers/faults.h.
#include <QWidget>
#include <memory>
#include <string>

#include "subscribers/faults.h"
#include "ui/field_editor_window.h"

namespace ui {
class GridWidget;
}  // namespace ui

namespace subscribers {

class FaultTab : public QWidget {
    Q_OBJECT
  public:
    explicit FaultTab(QWidget* parent = nullptr);
    ui::GridWidget* grid() const { return grid_; }
    // The selected report's id, "" when none.
    std::string selectedId() const;

  public slots:
    // USEREVENTS: the current subscriber's reports, newest first; `select` is selected
    // ("" keeps the row position).
    void fill(const std::string& select = "");
    void newReport();
    void editReport();
    void repairReport();
    void deleteReport();
    void printSheet();

  private:
    ui::GridWidget* grid_ = nullptr;
};

// The report form HibaFel and the repair form HibaFel2 ("Szint rögzit" included).
std::unique_ptr<ui::FieldEditorWindow> reportWindow(const ReportForm& f, QWidget* parent);
std::unique_ptr<ui::FieldEditorWindow> repairWindow(const RepairForm& f, QWidget* parent);

// HIBAFELVET with its window: the saved report's id, "" when nothing was saved.
std::string openReportForm(bool edit, const std::string& id, QWidget* parent);
// HIBELHARIT with its window; true when the repair was saved.
bool openRepairForm(const std::string& id, QWidget* parent);

}  // namespace subscribers
