// Telvario: the operator's back-office program.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <clocale>

#include "app/main_window.h"
#include "app/startup.h"
#include "billing/ledger.h"
#include "billing/screens/invoice_print_window.h"
#include "billing/screens/new_invoice_window.h"
#include "billing/work_sheet.h"
#include "campaigns/screens/recipe_window.h"
#include "common/workdir.h"
#include "payments/screens/befiz_window.h"
#include "registers/screens/product_window.h"
#include "reports/screens/qt_output.h"
#include "session/server_list.h"
#include "subscribers/screens/location_window.h"
#include "subscribers/screens/desk_window.h"
#include "taxauthority/invoice_data.h"
#include "ui/notifier.h"
#include "ui/qt_notifier.h"

int main(int argc, char** argv) {
    QApplication a(argc, argv);
    // A decimal comma must never reach SQL, XML or a bank file.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Dorvik");
    QApplication::setApplicationName("TLV");
    QApplication::setStyle("Fusion");
    app::installHungarian();  // Qt's own dialogs and the calendar speak Hungarian
    // The menu entry's name and icon (packaging/), so the desktop groups the windows under it.
    QGuiApplication::setDesktopFileName("telvario");
    QApplication::setWindowIcon(QIcon::fromTheme("telvario"));
    ui::QtNotifier notifier;
    reports::installQtOutput();
    // The price list opens the promotion recipes through this hook (registers sit below
    // campaigns).
    registers::setPromotionEditor(campaigns::AKCIORECEPT);
    // A new subscriber's first service location opens prefilled from the subscriber editor.
    subscribers::setLocationEditor(subscribers::openLocationForNewSubscriber);
    // The desk's "Munkalap nyomtatás" prints through the billing side's sheet.
    subscribers::setWorkSheetPrinter(billing::MUNKALAP);
    // The desk's buttons into payments and billing (they sit above subscribers): payments,
    // receipts and the balance notice, with the balance filter, the data sheet's balance and
    // the invoice-number search; the subscriber's invoices (print dialog, view, PDF)
    // until the account tab offers them; the single invoice; the invoice screens that come
    // later, disabled.
    payments::connectDesk();
    subscribers::addDeskAction({"Számlát nyomtat", "Button_SzamlatNyomtat", billing::SZAMLALISTA,
                                true});
    subscribers::addDeskAction({"Új Számla", "Button_UjSzamla",
                                [](QWidget* p) { billing::UJSZAMLA_SCREEN(p); }, true});
    subscribers::addDeskAction({"NAV Lekérd.", "Button_NavLekerd", {}, true});
    subscribers::addDeskAction({"Jóváírás", "Button_Jovairas", {}, true});
    // The invoice data document reads the invoice from the ledger (archive included).
    taxauthority::setNavInvoiceReader([](const std::string& number) {
        std::string headerError;
        auto header = billing::readInvoiceHeader(number, &headerError);
        return taxauthority::navInvoiceOf(billing::readInvoiceLines(number), header, headerError);
    });

    std::filesystem::create_directories(tlv::workDir());
    std::filesystem::current_path(tlv::workDir());
    app::loadInstallation();
    app::createWorkingFolders(tlv::workDir());

    app::MainWindow w;
    notifier.onDbError = [&w](bool shown) { w.dbErrorImage()->setVisible(shown); };
    notifier.onAlert = [&w](bool shown) { w.alertImage()->setVisible(shown); };
    if (!app::tlsSupported()) {
        ui::error("SSL szükséges!!", "HIBA");
        return 1;
    }
    if (std::string problem = session::scrambleKeyProblem(); !problem.empty()) {
        ui::error(problem, "HIBA");
        return 1;
    }
    w.showMaximized();
    QTimer::singleShot(0, &w, &app::MainWindow::startLogin);
    return a.exec();
}
