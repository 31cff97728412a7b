#pragma once
// The alert window "WinEventsAlert": the events somebody has to deal with, and marking them
// resolved.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "session/alerts.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {
class GridWidget;
}

namespace session {

// Where a double click on an alert with a subscriber goes: the customer desk puts the id into
// its search field and selects the subscriber. Until the desk installs it, a double click
// leaves the window open and does nothing.
using DeskJump = std::function<void(const std::string& subId)>;
void setDeskJump(DeskJump jump);

class WinEventsAlert : public QDialog {
    Q_OBJECT
  public:
    explicit WinEventsAlert(QWidget* parent = nullptr);

    ui::GridWidget* grid() const { return grid_; }
    QCheckBox* showSolved() const { return showSolved_; }
    QLabel* messageLabel() const { return label_; }
    QPushButton* solvedButton() const { return solved_; }
    const std::vector<AlertRow>& rows() const { return rows_; }

  public slots:
    void GRIDFILL_EVENTALERTS();
    void ONCHANGE_GRIDEVENTS();
    void ONDBCLICK_EVENTGRID();
    void ONCLICK_EVENTRESOLVED();
    void ONCLICK_TRYALLAUTOSOLVE();

  private:
    const AlertRow* selected() const;
    ui::GridWidget* grid_;
    QCheckBox* showSolved_;
    QLabel* label_;
    QPushButton* solved_;
    std::vector<AlertRow> rows_;
};

// WINEVENTSALERT: the INFO menu's "Esemény (alert)" and the main window's alert picture.
void WINEVENTSALERT(QWidget* parent);

}  // namespace session
