#pragma once
// CheckTaxNumberNav: what the tax authority knows of a tax number (name, address, address
// type), with links to two public registers for a further check.
#include <QDialog>
#include <string>

#include "taxauthority/taxpayer.h"

class QLabel;
class QLineEdit;

namespace taxauthority {

class CheckTaxNumberWindow : public QDialog {
    Q_OBJECT
  public:
    // `check` is a found result of checkTaxNumber().
    explicit CheckTaxNumberWindow(const TaxNumberCheck& check, QWidget* parent = nullptr);

    QLineEdit* field(const char* objectName) const;

  private:
    QLineEdit* addField(const char* objectName, const std::string& value, int width);
};

// The check window of a tax number: the checks of checkTaxNumber(), then the window (modal).
// True when the window was shown.
bool CHECKTAXNUMBERNAV(const std::string& taxNumber, QWidget* parent = nullptr);

}  // namespace taxauthority
