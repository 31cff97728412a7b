/*
 * Each pick function opens a register window modally and turns the picked row into the shape its
 * callers use. cell() makes a short or empty row read as blank cells. The devices and phones
 * windows get extra behaviour from setupDevicesWindow and setupPhonesWindow before exec.
 */
#include "registers/screens/register_screens.h"

#include <QComboBox>
#include <QLineEdit>

#include "registers/devices.h"
#include "registers/phones.h"
#include "registers/registers.h"
#include "registers/screens/device_editor_window.h"
#include "registers/screens/phone_range_window.h"
#include "registers/screens/register_window.h"
#include "registers/screens/street_types_window.h"

namespace registers {

namespace {
std::string cell(const std::vector<std::string>& v, size_t i) {
    return i < v.size() ? v[i] : std::string();
}
}  // namespace

TownPick TELEPULES(QWidget* parent) {
    RegisterWindow w(townsDef(), parent);
    w.exec();
    TownPick p;
    // With nothing picked, p stays default-constructed.
    if (!w.picked().empty()) p = {cell(w.picked(), 0), cell(w.picked(), 1), cell(w.picked(), 2)};
    return p;
}

Pick KOZT_TIPUS(QWidget* parent) {
    StreetTypesWindow w(parent);
    w.exec();
    return w.picked();
}

Pick UTCA(QWidget* parent) {
    ensureMainConnection();
    RegisterWindow w(streetsDef(), parent);
    w.exec();
    // The streets and bank picks return id "0" and an empty name when nothing was picked, while
    // BOX returns a default Pick.
    Pick p{"0", ""};
    if (!w.picked().empty()) {
        // The street's full name: name and type as addresses print it.
        std::string name = cell(w.picked(), 1), type = cell(w.picked(), 2);
        // For name "Fő" and type "utca" the result is "Fő utca". An empty type leaves the bare
        // name.
        p = {cell(w.picked(), 0), type.empty() ? name : name + " " + type};
    }
    return p;
}

Pick BANK(QWidget* parent) {
    RegisterWindow w(banksDef(), parent);
    w.exec();
    Pick p{"0", ""};
    if (!w.picked().empty()) p = {cell(w.picked(), 0), cell(w.picked(), 1)};
    return p;
}

Pick BOX(QWidget* parent) {
    RegisterWindow w(boxTypesDef(), parent);
    w.exec();
    Pick p;
    if (!w.picked().empty()) p = {cell(w.picked(), 0), cell(w.picked(), 1)};
    return p;
}

void setupDevicesWindow(RegisterWindow& w, const std::string& mode, const std::string& type) {
    w.setEditor([](QWidget* parent, const std::string& id) {
        DeviceEditorWindow e(id, parent);
        e.exec();
        return e.result();
    });
    // In mode "UJ" the type filter is left alone. Otherwise the given type is selected when the
    // choice box lists exactly that text.
    if (mode != "UJ" && !type.empty() && w.choiceBox()) {
        int idx = w.choiceBox()->findText(QString::fromStdString(type));
        if (idx >= 0) w.choiceBox()->setCurrentIndex(idx);
    }
}

std::string DIGITS(QWidget* parent, const std::string& mode, const std::string& type) {
    RegisterWindow w(devicesDef(), parent);
    setupDevicesWindow(w, mode, type);
    w.exec();
    // The fourth cell of the picked device, or empty when nothing was picked.
    return cell(w.picked(), 3);
}

void setupPhonesWindow(RegisterWindow& w) {
    w.setPickCheck(
        [](const std::vector<std::string>& row) { return phonePickRefusal(cell(row, 0)); });
    // The button's lambda keeps a pointer to the window. An accepted range refills the list, so
    // the new numbers show.
    RegisterWindow* win = &w;
    w.addButton("Új Tartomány", "Button_UjTartomany", [win] {
        PhoneRangeWindow r(win);
        if (r.exec() == QDialog::Accepted) win->fill();
    });
}

std::string TELSZAM(QWidget* parent) {
    RegisterWindow w(phonesDef(), parent);
    setupPhonesWindow(w);
    w.exec();
    return cell(w.picked(), 1);
}

}  // namespace registers
