/*
 * Builds the device editor on the shared field editor and wires every picker field of
 * deviceFields() to the box-type register. The picker and setPickedType both go through takeType,
 * which fills type_id, type_name and type_picked in the record.
 */
#include "registers/screens/device_editor_window.h"

#include <QApplication>

#include "registers/devices.h"
#include "registers/screens/register_screens.h"

namespace registers {

namespace {

// The picked type shows as "name  [id]"; the save writes its id.
bool takeType(Record& r, const std::string& id, const std::string& name) {
    // An empty id means nothing was picked, so the record is left as it was and the caller gets
    // false.
    if (id.empty()) return false;
    r["type_id"] = id;
    r["type_name"] = name + "  [" + id + "]";
    r["type_picked"] = "1";
    return true;
}

std::vector<Field> fieldsWithPicker() {
    std::vector<Field> f = deviceFields();
    for (Field& x : f)
        if (x.kind == FieldKind::Picker)
            x.pick = [](Record& r) {
                Pick p = BOX(QApplication::activeWindow());
                return takeType(r, p.id, p.name);
            };
    return f;
}

}  // namespace

DeviceEditorWindow::DeviceEditorWindow(const std::string& id, QWidget* parent)
    : ui::FieldEditorWindow(fieldsWithPicker(), id, loadDevice(id), devicesDef().save,
                            id.empty() ? "Új tétel" : "Módosít", parent, deviceEditorOptions()) {
    resize(510, 400);
}

void DeviceEditorWindow::setPickedType(const std::string& id, const std::string& name) {
    Record r = record();
    // Works on a copy of the current record, so the shown fields change only after a real pick.
    if (!takeType(r, id, name)) return;
    setRecord(r);
}

}  // namespace registers
