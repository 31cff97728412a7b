/*
 * Holds the main menu as a table of rows and the check that guards an entry's screen. mainMenu
 * returns the rows in display order; the main window makes menus, separators and actions from them
 * and calls conditionMet just before running an entry's function. A row without a function becomes
 * a disabled entry. The small windows behind a few INFO entries (about, UTC time, disk space) are
 * defined here as well.
 */
#include "app/menu.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QPainter>
#include <QShortcut>
#include <QStorageInfo>
#include <QTimeZone>
#include <QVBoxLayout>

#include "app/startup.h"
#include "common/session.h"
#include "common/workdir.h"
#include "registers/screens/product_window.h"
#include "registers/screens/register_screens.h"
#include "session/login.h"
#include "session/rights.h"
#include "session/screens/password_window.h"
#include "session/screens/system_menu.h"
#include "session/screens/users_window.h"
#include "ui/notifier.h"

namespace app {

// HELP is defined with the main window; this declaration lets the manual entry below call it.
void HELP();

namespace {

// The disk-space window: used and free space of the work folder's file system.
class DiskSpaceWindow : public QDialog {
public:
    // The figures are read once when the window opens; the pie does not follow later changes.
    explicit DiskSpaceWindow(QWidget* parent) : QDialog(parent) {
        setObjectName("SzabadHely");
        QStorageInfo si(QString::fromStdString(tlv::workDir().string()));
        setWindowTitle(si.rootPath());
        resize(260, 260);
        // The shown numbers count units of 1,024,000,000 bytes: 512,000,000,000 bytes shows as
        // 500.
        const double unit = 1024.0 * 1000000.0;
        // Truncated toward zero, so a disk under one unit shows 0.
        total_ = static_cast<long long>(si.bytesTotal() / unit);
        free_ = static_cast<long long>(si.bytesAvailable() / unit);
        new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF pie(30, 20, 200, 160);
        long long used = total_ - free_;
        // Qt measures angles in sixteenths of a degree, so 5760 is a full circle; 250 used of 1000
        // gives 1440, a quarter. A total of 0 draws the whole circle as free.
        int usedSpan = total_ > 0 ? static_cast<int>(5760.0 * used / total_) : 0;
        p.setBrush(QColor(0, 0, 255));
        // The used slice starts at 12 o'clock; a negative span runs clockwise.
        p.drawPie(pie, 90 * 16, -usedSpan);
        p.setBrush(QColor(255, 0, 255));
        // The free slice starts where the used slice ended and fills the rest of the circle.
        p.drawPie(pie, 90 * 16 - usedSpan, -(5760 - usedSpan));
        p.setBrush(Qt::NoBrush);
        p.drawText(10, 210, "Foglalt terület: " + QString::number(used));
        p.drawText(10, 235, "Szabad terület: " + QString::number(free_));
    }

private:
    long long total_ = 0, free_ = 0;
};

void about(QWidget*) {
    const auto& s = tlv::S();
    // __DATE__ is the day this file was compiled.
    std::string text = s.PROGNEV + "\r\nUtolsó frissítés: " + std::string(__DATE__);
    // The two company lines are added only when the settings hold at least two.
    if (s.CEGTOMB.size() >= 2) text += "\r\n\r\n" + s.CEGTOMB[0] + "\r\n" + s.CEGTOMB[1];
    ui::info(text, "Névjegy");
}

// Shows the UTC time, not the local one.
void utcTime(QWidget*) {
    ui::info(QDateTime::currentDateTimeUtc().toString("yyyy.MM.dd HH:mm:ss").toStdString(),
             "Greenwich-i ido");
}

}  // namespace

// Any other condition passes; every TestSession row has an empty function, so none of those rows
// reaches this check.
bool conditionMet(Condition c) {
    switch (c) {
        case Condition::Right1: return session::allowRight1();
        case Condition::Administrator: return session::allowAdministrator();
        default: return true;
    }
}

// The row order is the order in menus and submenus; "-" rows become separators.
std::vector<MenuItem> mainMenu() {
    using C = Condition;
    const QString napi = "NAPI MUNKA", torzs = "TÖRZSEK", rip = "RIPORTOK", info = "INFO",
                  admin = "ADMIN";
    // A row whose menu contains a slash makes a submenu of its top menu, created the first time
    // the path appears.
    return {
        {napi, "Csoportos befizetések", C::None, {}},
        {napi, "Csoportos befizetések ÚJ!", C::None, {}},
        {napi, "Befiz.Nyomt. ÚJ!", C::None, {}},
        {napi, "Lista könyvelésre", C::None, {}},
        {napi, "-", C::None, {}},
        {napi, "PDF számla igénylések", C::None, {}},
        {napi, "-", C::None, {}},
        {napi, "Kézbesítesi módok szamossága", C::Right1, {}},
        {napi, "Csoportos számla készítés", C::Right1, {}},
        {napi, "Számlák NAV-os állapota", C::Right1, {}},

        {torzs, "Települések", C::None, [](QWidget* p) { registers::TELEPULES(p); }},
        {torzs, "Közterület típusok", C::None, [](QWidget* p) { registers::KOZT_TIPUS(p); }},
        {torzs, "Utcák", C::None, [](QWidget* p) { registers::UTCA(p); }},
        {torzs, "Pénzintézetek", C::None, [](QWidget* p) { registers::BANK(p); }},
        {torzs, "Termékek", C::None, [](QWidget* p) { registers::CIKK(p); }},
        {torzs, "Telefonszámok", C::None, [](QWidget* p) { registers::TELSZAM(p); }},
        {torzs, "Boxok, kártyák típusa", C::None, [](QWidget* p) { registers::BOX(p); }},
        {torzs, "Digitális eszközök", C::None, [](QWidget* p) { registers::DIGITS(p); }},
        {torzs, "-", C::None, {}},
        {torzs, "Adóság kezelés", C::None, {}},

        {rip, "Számlák listája", C::None, {}},
        {rip, "Ki nem nyomtatott számlák listája", C::None, {}},
        {rip, "Kinek nem készült számla", C::None, {}},
        {rip, "Elofizetok, díjcsomagok", C::None, {}},
        {rip, "Számlák száma, csomagok szerint", C::None, {}},
        {rip, "Lejáró díjcsomagok", C::None, {}},
        {rip, "-", C::None, {}},
        {rip + "/Befizetések", "Befizetések (új)", C::None, {}},
        {rip + "/Egyenleg adatok", "Egyenleg közlo", C::None, {}},
        {rip + "/Egyenleg adatok", "Részletes egyenleg közlo", C::None, {}},
        {rip, "Felszólítás", C::None, {}},
        {rip, "-", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Díjcsomagok", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Program csomagok", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Díjcsomagok településenként", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "MKSZ adatszolgáltatás", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Fogyasztási statisztika", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Telefon limit túllépés", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Részletes telefon számla", C::None, {}},
        {rip + "/Fogyasztási statisztikák", "Adott szolgáltatást kik vesznek igénybe", C::None, {}},
        {rip, "-", C::None, {}},
        {rip, "Postai feladójegyzék...", C::None, {}},
        {rip, "Díjtétel összesíto (db,ár)", C::None, {}},
        {rip, "-", C::None, {}},
        {rip, "RtlMost+ havi jelentés táblázatba", C::None, {}},

        {"BANKI KAPCSOLATOK", "Ugiro állomány generálás -> OTP Electra", C::None, {}},

        {info, "Névjegy", C::None, about},
        {info, "Cégadatok (info)", C::None, session::menuCompanyInfo},
        {info, "Kézikönyv [F1]", C::None, [](QWidget*) { HELP(); }},
        {info, "-", C::None, {}},
        {info, "Ip cím", C::None, [](QWidget*) { ui::info("IP cim: " + session::IPINFO()); }},
        {info, "Szabad hely", C::None,
         [](QWidget* p) {
             // Modal, so the window lives on the stack for as long as it is shown.
             DiskSpaceWindow w(p);
             w.exec();
         }},
        {info, "Greenwich-i ido", C::None, utcTime},
        {info, "WorkGroup és a számítógép neve", C::None,
         [](QWidget*) {
             // All three names come on one line in a single message box.
             ui::info("Workgroup: " + session::workgroupName() + " Gépnév: " +
                      session::computerName() + " Felhasználó: " + session::osUserName());
         }},
        {info, "-", C::None, {}},
        {info, "Esemény (alert)", C::None, session::menuEventAlerts},

        {"Adóhatósági ellenorzési adatszolgáltatás", "Adóhatósági ellenorzési adatszolgáltatás",
         C::None, {}},

        {admin, "Felhasználók", C::Administrator, [](QWidget* p) { session::USERS(p); }},
        {admin, "Cégadatok, paraméterek...", C::Administrator, session::menuCompanyParameters},
        {admin, "Információs adatok...", C::Administrator, session::menuInformationTexts},
        {admin, "Eseménynapló", C::Administrator, session::menuEventLog},
        {admin, "-", C::None, {}},
        {admin, "Jelszó módosítás", C::None, [](QWidget* p) { session::JELSZOCSERE(p); }},

        // "VÉGE" is wired by the main window itself (logout, then the login screen).
        {"VÉGE", "Kilépés a programból :) Bye Bye", C::None, {}},

        {"NAV-2-TESZT", "1. Nav3TestUpload()", C::TestSession, {}},
        {"NAV-2-TESZT", "1. CheckNav3TestUpload()", C::TestSession, {}},
        {"NAV-2-TESZT", "1. xml()", C::TestSession, {}},
        {"NAV-2-TESZT", "2. xml()", C::TestSession, {}},
        {"NAV-2-TESZT", "3. xml()", C::TestSession, {}},
        {"NAV-2-TESZT", "4. Token", C::TestSession, {}},
    };
}

}  // namespace app
