#pragma once
// The device editor: the field editor over deviceFields() (Form2, "Mentem"); after a new
// device it stays open with the serial, MAC and date fields cleared, so that several
// devices can be entered in a row. "Típus" picks from the box-type register.
#include <QLineEdit>
#include <string>

#include "registers/register.h"
#include "ui/field_editor_window.h"

namespace registers {

class DeviceEditorWindow : public ui::FieldEditorWindow {
    Q_OBJECT
  public:
    explicit DeviceEditorWindow(const std::string& id, QWidget* parent = nullptr);
    QLineEdit* box(const std::string& key) const {
        return qobject_cast<QLineEdit*>(fieldWidget(key));
    }
    // What the type picker gave (the button "Típus" calls it with BOX's answer).
    void setPickedType(const std::string& id, const std::string& name);

  public slots:
    void onSave() { onOk(); }
};

}  // namespace registers
