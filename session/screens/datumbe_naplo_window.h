#pragma once
// "DatumbeNaplo": the report filter window of the printed event log, with the user combo as
// its own condition; the period starts empty.
#include "data/sql.h"
#include "reports/screens/filter_window.h"

class QComboBox;

namespace session {

class DatumbeNaplo : public reports::FilterWindow {
    Q_OBJECT
  public:
    explicit DatumbeNaplo(QWidget* parent = nullptr);

    QComboBox* printerCombo() const { return Nyomtval; }
    QComboBox* userCombo() const { return user_; }
    QPushButton* startButton() const { return Start; }
    QProgressBar* progressBar() const { return ProgressBar1; }

    // The chosen dates; empty until the clerk picks one.
    data::Date from() const;
    data::Date to() const;
    void setFrom(const data::Date& d);
    void setTo(const data::Date& d);

  public slots:
    // "Start": the list goes to the preview and the window closes.
    void onStart();

  private:
    QComboBox* user_;
};

// NAPLO: the ADMIN menu's "Eseménynapló" (the administrator re-check, then the filter window).
void NAPLO(QWidget* parent);

}  // namespace session
