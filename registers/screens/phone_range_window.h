#pragma once
// "Tartomány hozzáadás" (AbTel): inserts a range of free telephone numbers.
#include <QDialog>

class QLineEdit;

namespace registers {

class PhoneRangeWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PhoneRangeWindow(QWidget* parent = nullptr);
    QLineEdit* startBox() const { return start_; }
    QLineEdit* endBox() const { return end_; }
    long long inserted() const { return inserted_; }

  public slots:
    void onStart();

  private:
    QLineEdit* start_;
    QLineEdit* end_;
    long long inserted_ = -1;
};

}  // namespace registers
