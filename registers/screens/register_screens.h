#pragma once
// The registers as the menu and other screens open them. Each opens its window modally and
// returns the picked row when "Kiválaszt" closed it, else its empty default.
#include <string>
#include <vector>

class QWidget;

namespace registers {

struct TownPick {
    std::string id = "0", name, irsz;
};
struct Pick {
    std::string id, name;
};

TownPick TELEPULES(QWidget* parent = nullptr);  // "Települések"
Pick KOZT_TIPUS(QWidget* parent = nullptr);     // "Közterület típusok"; default empty
Pick UTCA(QWidget* parent = nullptr);           // "Utcák"; default {"0", ""}
Pick BANK(QWidget* parent = nullptr);           // "Pénzintézetek"; default {"0", ""}
Pick BOX(QWidget* parent = nullptr);            // "Boxok, kártyák típusa"; default empty
// "Digitális eszközök": the picked device's serial number, "" by default. The type list
// starts at `type` unless mode is "UJ".
std::string DIGITS(QWidget* parent = nullptr, const std::string& mode = "UJ",
                   const std::string& type = "");
// "Telefonszámok": the picked free number, "" by default.
std::string TELSZAM(QWidget* parent = nullptr);

class RegisterWindow;
// The extras of the devices and numbers windows (own editor, type preset, pick check,
// "Új Tartomány"); the functions above call them, tests drive the windows through them.
void setupDevicesWindow(RegisterWindow& w, const std::string& mode, const std::string& type);
void setupPhonesWindow(RegisterWindow& w);

}  // namespace registers
