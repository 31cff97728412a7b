#pragma once
// The device editor (Form2): after a new device it stays open with the serial, MAC and
// date fields cleared, so that several devices can be entered in a row.
#include <QDialog>
#include <string>

#include "registers/register.h"

class QLineEdit;

namespace registers {

class DeviceEditorWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DeviceEditorWindow(const std::string& id, QWidget* parent = nullptr);
    QLineEdit* box(const std::string& key) const;
    // What the type picker gave (the button "Típus" calls it with BOX's answer).
    void setPickedType(const std::string& id, const std::string& name);
    // ok when at least one save succeeded; id of the last saved device.
    const SaveResult& result() const { return result_; }
    int savedCount() const { return saved_; }

  public slots:
    void onSave();
    void onPickType();

  private:
    std::string id_;
    Record rec_;
    bool typePicked_ = false;
    std::map<std::string, QLineEdit*> boxes_;
    SaveResult result_;
    int saved_ = 0;
};

}  // namespace registers
