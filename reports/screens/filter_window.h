#pragma once
// The filter window every list report opens with ("Szűrőfeltétel megadása"): the period
// (VMtol "Mettől", VMig "Meddig"), the printer combo Nyomtval, the report's own conditions in
// the middle, the progress bar ProgressBar1 and the buttons "Start" and "Mégsem".
//
//     auto* w = new reports::FilterWindow("WEsemeny");   // objectName: the report's window
//     w->conditions()->addRow("Modul", moduleCombo);      // report-specific controls
//     w->onStart = [w] {
//         reports::ListSpec listSpec = ...;                   // query with w->fromDate() ...
//         listSpec.options.printer = w->printer();
//         reports::runList(listSpec, rows, w->progress());
//         w->accept();                                    // closes after the preview opened
//     };
//     w->exec();
#include <QDialog>
#include <functional>
#include <string>

#include "reports/list_report.h"

class QDateEdit;
class QComboBox;
class QProgressBar;
class QPushButton;
class QFormLayout;

namespace reports {

class FilterWindow : public QDialog {
    Q_OBJECT
  public:
    // The period boxes: none, both on today, or both empty until the clerk picks a date
    // ("Start" is enabled only with both).
    enum class Period { None, Today, Empty };
    FilterWindow(const QString& objectName, Period period, QWidget* parent = nullptr);
    explicit FilterWindow(const QString& objectName, bool dated = true, QWidget* parent = nullptr)
        : FilterWindow(objectName, dated ? Period::Today : Period::None, parent) {}

    QFormLayout* conditions() const { return conditions_; }
    // Dates as the session writes them: yyyy.mm.dd; "" while an empty box is not chosen.
    std::string fromDate() const;
    std::string toDate() const;
    void setFromDate(const std::string& yyyymmdd);  // "" empties the box
    void setToDate(const std::string& yyyymmdd);
    std::string printer() const;
    Progress progress();

    std::function<void()> onStart;

    QDateEdit* VMtol = nullptr;
    QDateEdit* VMig = nullptr;
    QComboBox* Nyomtval = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Megsem = nullptr;

  public slots:
    void start();

  private:
    void updateStart();
    QFormLayout* conditions_ = nullptr;
    Period period_;
};

// Sets the progress bar ProgressBar1 of the open window `windowName` to current / total.
void INDEXCSIK(const std::string& windowName, long total, long current);
// current / total as a whole percentage (0 for an empty list).
int indexPercent(long total, long current);

}  // namespace reports
