#pragma once
// "Jogosultságok beállítása": one radio group per right of a user.
#include <QDialog>
#include <string>
#include <vector>

class QButtonGroup;

namespace session {

class RightsWindow : public QDialog {
    Q_OBJECT
  public:
    // `userName` is the user being edited; it goes into the title.
    RightsWindow(const std::string& rights, const std::string& userName, QWidget* parent = nullptr);
    // The rights string of the current choices.
    std::string chosenRights() const;
    // The 1-based level chosen for `right` (1 Jogosult, 2 Belenézhet, 3 Tiltott).
    int chosenLevel(int right) const;
    void choose(int right, int level);
    const std::string& result() const { return result_; }

  public slots:
    void onMentem();

  private:
    std::string given_;
    std::string result_;
    std::vector<QButtonGroup*> groups_;
};

// JOGFELVISZ: the rights editor for `userName`; returns the new rights string, or `rights`
// when the window was closed without "Mentem" (or the user is not an administrator).
std::string JOGFELVISZ(const std::string& rights, const std::string& userName,
                       QWidget* parent = nullptr);

}  // namespace session
