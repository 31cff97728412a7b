#include "registers/screens/device_editor_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "registers/devices.h"
#include "registers/screens/register_editor_window.h"
#include "registers/screens/register_screens.h"
#include "ui/notifier.h"

namespace registers {

DeviceEditorWindow::DeviceEditorWindow(const std::string& id, QWidget* parent)
    : QDialog(parent), id_(id), rec_(loadDevice(id)) {
    setObjectName("Form2");
    setWindowTitle(id.empty() ? "Új tétel" : "Módosít");
    setModal(true);
    resize(510, 400);
    applyBackground(this);
    auto* form = new QFormLayout;
    struct F {
        const char* key;
        const char* label;
        int len;
        bool enabled;
    };
    const F fields[] = {{"id", "Id", 0, false},
                        {"hely", "Hely", 0, false},
                        {"type_name", "Típus", 0, false},
                        {"serial", "Gyári sz.", 40, true},
                        {"l_mac", "L_Mac", 20, true},
                        {"d_mac", "D_Mac", 20, true},
                        {"ch_date", "Kihelyezve", 21, true},
                        {"buy_date", "Megvásárolva", 21, true}};
    for (const F& f : fields) {
        auto* e = new QLineEdit(QString::fromStdString(rec_[f.key]), this);
        e->setObjectName(f.key);
        e->setEnabled(f.enabled);
        if (f.len) e->setMaxLength(f.len);
        boxes_[f.key] = e;
        if (std::string(f.key) == "type_name") {
            auto* row = new QHBoxLayout;
            row->addWidget(e, 1);
            auto* b = new QPushButton("Típus", this);
            b->setObjectName("Button_Tipus");
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, &DeviceEditorWindow::onPickType);
            row->addWidget(b);
            form->addRow(f.label, row);
        } else {
            form->addRow(f.label, e);
        }
    }
    auto* save = new QPushButton("Mentem", this);
    save->setObjectName("Button_Mentem");
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &DeviceEditorWindow::onSave);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (saved_ > 0)
            accept();
        else
            reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch();
    lay->addLayout(buttons);
    boxes_["serial"]->setFocus();
}

QLineEdit* DeviceEditorWindow::box(const std::string& key) const {
    auto it = boxes_.find(key);
    return it == boxes_.end() ? nullptr : it->second;
}

void DeviceEditorWindow::setPickedType(const std::string& id, const std::string& name) {
    if (id.empty()) return;
    typePicked_ = true;
    rec_["type_id"] = id;
    rec_["type_name"] = name;
    boxes_["type_name"]->setText(QString::fromStdString(name + "  [" + id + "]"));
}

void DeviceEditorWindow::onPickType() {
    Pick p = BOX(this);
    setPickedType(p.id, p.name);
}

void DeviceEditorWindow::onSave() {
    Record r = rec_;
    for (const char* k : {"serial", "l_mac", "d_mac", "ch_date", "buy_date"})
        r[k] = boxes_[k]->text().toStdString();
    SaveResult s = saveDevice(id_, r, typePicked_);
    if (!s.ok) return;
    result_ = s;
    ++saved_;
    if (!id_.empty()) {
        accept();
        return;
    }
    // Next device of the same type.
    for (const char* k : {"serial", "l_mac", "d_mac", "ch_date", "buy_date"}) boxes_[k]->clear();
    boxes_["serial"]->setFocus();
}

}  // namespace registers
