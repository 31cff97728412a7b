#pragma once
// "DatumbeNaplo": the filter window of the printed event log (dates, printer, user).
#include <QDialog>

#include "data/sql.h"

class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;

namespace session {

class DatumbeNaplo : public QDialog {
    Q_OBJECT
  public:
    explicit DatumbeNaplo(QWidget* parent = nullptr);

    QDateEdit* fromEdit() const { return from_; }
    QDateEdit* toEdit() const { return to_; }
    QComboBox* printerCombo() const { return printer_; }
    QComboBox* userCombo() const { return user_; }
    QPushButton* startButton() const { return start_; }
    QProgressBar* progressBar() const { return progress_; }

    // The chosen dates; empty until the clerk picks one.
    data::Date from() const;
    data::Date to() const;
    void setFrom(const data::Date& d);
    void setTo(const data::Date& d);

  public slots:
    // "Start": the list goes to the preview and the window closes.
    void onStart();

  private:
    void updateStart();
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* printer_;
    QComboBox* user_;
    QPushButton* start_;
    QProgressBar* progress_;
};

// NAPLO: the ADMIN menu's "Eseménynapló" (the administrator re-check, then the filter window).
void NAPLO(QWidget* parent);

}  // namespace session
