#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/main_window.h"
#include "app/menu.h"
#include "app/startup.h"
#include "billing/invoice_checks.h"
#include "billing/invoice_document.h"
#include "billing/invoice_generation.h"
#include "billing/screens/new_invoice_window.h"
#include "common/session.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "payments/receipt.h"
#include "registers/screens/product_window.h"
#include "reports/grid_print.h"
#include "reports/screens/qt_output.h"
#include "session/screens/datumbe_naplo_window.h"
#include "taxauthority/nav_session.h"
#include "tests/support/fakes_runner.h"
#include "tests/support/test_db.h"
#include "ui/grid_model.h"
#include "ui/grid_widget.h"
#include "ui/print_preview.h"
#include "ui/qt_notifier.h"
#include "ui/recording_notifier.h"

namespace {

TEST(WorkingFolders, AnythingStartingWithTheNameCountsAsPresent) {
    testsupport::TempWorkDir home;
    std::ofstream(home.path() / "Ugiro_regi.txt") << "x";
    auto created = app::createWorkingFolders(home.path());
    EXPECT_EQ(std::count(created.begin(), created.end(), "Ugiro"), 0);
    EXPECT_FALSE(std::filesystem::is_directory(home.path() / "Ugiro"));
    for (const char* f : {"Import", "Dokumentumok", "Szerzodések", "Rendszer", "Xml", "Xml/KSA"})
        EXPECT_TRUE(std::filesystem::is_directory(home.path() / f)) << f;
    EXPECT_TRUE(app::createWorkingFolders(home.path()).empty());
}

TEST(Startup, TitleCarriesTheCompanyNameAndTlsIsAvailable) {
    tlv::resetSession();
    EXPECT_EQ(app::mainTitle(), "Dorvik Telvario 4.0.1");
    tlv::S().CEGTOMB = {"Kábel Kft.", "", "", "", "", ""};
    EXPECT_EQ(app::mainTitle(), "Dorvik Telvario 4.0.1          [ Kábel Kft. ]");
    EXPECT_TRUE(app::tlsSupported());
}

class MainMenu : public ::testing::Test {
protected:
    testsupport::TempWorkDir home;
    ui::RecordingNotifier rec;
    void SetUp() override { tlv::resetSession(); }
};

TEST_F(MainMenu, EntriesWithoutAScreenAreDisabledAndTestMenuOnlyInTestSession) {
    app::MainWindow w;
    EXPECT_EQ(w.objectName(), "FoAblak");
    EXPECT_EQ(w.windowTitle(), "Dorvik Telvario 4.0.1");
    ASSERT_TRUE(w.entry("INFO/Névjegy"));
    EXPECT_TRUE(w.entry("INFO/Névjegy")->isEnabled());
    ASSERT_TRUE(w.entry("VÉGE/Kilépés a programból :) Bye Bye"));
    ASSERT_TRUE(w.entry("RIPORTOK/Befizetések (új)"));
    EXPECT_FALSE(w.entry("RIPORTOK/Befizetések (új)")->isEnabled());
    EXPECT_FALSE(w.findChild<QLabel*>("image_alert")->isVisible());
    EXPECT_FALSE(w.findChild<QLabel*>("image_db_error")->isVisible());

    auto navMenu = [&] {
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == "NAV-2-TESZT") return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(navMenu());
    EXPECT_FALSE(navMenu()->isVisible());
    tlv::S().LDEV = true;
    w.retitle();
    EXPECT_TRUE(navMenu()->isVisible());
}

TEST_F(MainMenu, AdministratorEntriesCheckTheUserWhenTriggered) {
    int opened = 0;
    // Every entry of the table: each has a menu and text, administrators entries are guarded.
    for (const auto& item : app::mainMenu()) {
        EXPECT_FALSE(item.menu.isEmpty());
        if (item.entry == "Felhasználók" || item.entry == "Eseménynapló") {
            EXPECT_EQ(item.condition, app::Condition::Administrator);
        }
        if (item.entry == "Csoportos számla készítés") {
            EXPECT_EQ(item.condition, app::Condition::Right1);
        }
    }
    tlv::S().AUSER = {"3", "feri", "", "", "00110021", 0};
    if (app::conditionMet(app::Condition::Administrator)) ++opened;
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(rec.messages().back(), "Ezt a funkciót csak a rendszergazda használhatja!");
}

// Triggered from the menu bar itself: an entry the user may use does its work, a refused
// one says why and opens nothing (no window, no password question, no database call).
TEST_F(MainMenu, TriggeredEntriesOpenOnlyWhatTheUserMayUse) {
    app::MainWindow w;
    tlv::S().PROGNEV = "Dorvik Telvario 4.0.1";
    w.entry("INFO/Névjegy")->trigger();
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.entries().back().title, "Névjegy");
    EXPECT_EQ(rec.messages()[0].rfind("Dorvik Telvario 4.0.1\r\n", 0), 0u);

    tlv::S().AUSER = {"3", "feri", "", "", "00110021", 0};
    const auto before = QApplication::topLevelWidgets().size();
    rec.clear();
    for (const char* entry : {"ADMIN/Felhasználók", "ADMIN/Cégadatok, paraméterek...",
                              "ADMIN/Információs adatok...", "ADMIN/Eseménynapló"}) {
        QAction* a = w.entry(entry);
        ASSERT_TRUE(a) << entry;
        a->trigger();
    }
    EXPECT_EQ(rec.messages(),
              (std::vector<std::string>(4, "Ezt a funkciót csak a rendszergazda használhatja!")));
    EXPECT_EQ(rec.entries().size(), 4u);  // no question, no input box either
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// Qt's own windows speak Hungarian after start-up.
TEST(Startup, QtsOwnDialogsSpeakHungarian) {
    const QLocale before;
    ASSERT_TRUE(app::installHungarian()) << "Qt's Hungarian translations are not installed";
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Nyomtatás");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"),
              "Nyomtatás fájlba (PDF)");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Mégse");
    EXPECT_EQ(QLocale().monthName(12), "december");
    EXPECT_EQ(QLocale().dayName(1), "hétfő");
    QLocale::setDefault(before);
}

// The clerk at the screens, with the program's own notifier and output: real windows, each
// modal one answered as the clerk would.
class ClerkScreens : public testsupport::SessionTest {
  protected:
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_EQ(testsupport::loadDemoData(db()), "");
    }
    void SetUp() override {
        SessionTest::SetUp();
        reports::installQtOutput();
        // No printer on this machine: the print dialog offers only a file.
        reports::setPrinterSource([] { return reports::InstalledPrinters{}; });
        tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                            "12345676-2-17",        "11746005-20012345-00000000",
                            "info@dorvik.hu",       "+36 74 555 123"};
        tlv::S().FIZMODTOMB = {"Készpénz", "Átutalás", "Csekk"};
        tlv::S().AUSER.usernev = "kovacs";
        tlv::S().PROGNEV = "Dorvik Telvario 4.0.1";
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    void TearDown() override {
        timer_.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::PrintPreview*>(w)) w->close();
        reports::setOutput(nullptr);
        SessionTest::TearDown();
    }
    static std::string value(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << r.Error();
        return r.LastRec() ? r.FieldGet(1).trimmed() : "";
    }
    static QWidget* waitWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "WaitWindow" && w->isVisible()) return w;
        return nullptr;
    }
    static ui::PrintPreview* openPreview() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::PrintPreview*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    // A printed PDF's first page as the printer drew it (glyphs as outlines, so no text to
    // read): an empty picture when there is no such file.
    static QImage firstPage(const std::filesystem::path& pdf) {
        if (!std::filesystem::exists(pdf)) return {};
        const std::string out = pdf.string() + ".page";
        const std::string cmd = "pdftoppm -r 50 -gray -png -singlefile -f 1 -l 1 '" + pdf.string() +
                                "' '" + out + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return {};
        return QImage(QString::fromStdString(out + ".png"));
    }
    // Dark pixels in a box of the page, given in millimetres from the top-left corner.
    static int inkIn(const QImage& page, double top, double left, double bottom, double right) {
        if (page.isNull()) return 0;
        const double px = page.width() / 210.0;
        int n = 0;
        for (int y = int(top * px); y < int(bottom * px) && y < page.height(); ++y)
            for (int x = int(left * px); x < int(right * px) && x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) ++n;
        return n;
    }

    // What the clerk does in the print dialog (null: cancels it); message boxes are read and
    // answered "Igen"/OK.
    std::function<void(QPrintDialog&)> inPrintDialog;
    std::vector<std::string> boxes;
    // Picks "Print to File (PDF)" and types the file's name, as the clerk does.
    static std::function<void(QPrintDialog&)> printToFile(const std::filesystem::path& pdf,
                                                          QString* shownFile = nullptr) {
        return [pdf, shownFile](QPrintDialog& d) {
            auto* printers = d.findChild<QComboBox*>("printers");
            auto* file = d.findChild<QLineEdit*>("filename");
            ASSERT_TRUE(printers && file);
            if (shownFile) *shownFile = file->text();
            printers->setCurrentIndex(printers->count() - 1);  // the file, after any printer
            file->setText(QString::fromStdString(pdf.string()));
            d.accept();
        };
    }

  private:
    void answer() {
        QWidget* m = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            boxes.push_back(box->text().toStdString());
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Igen") return b->click();
            box->accept();
        } else if (auto* d = qobject_cast<QPrintDialog*>(m); d && d->isVisible()) {
            timer_.stop();  // one answer per dialog
            if (inPrintDialog)
                inPrintDialog(*d);
            else
                d->reject();
            timer_.start();
        }
    }
    QTimer timer_;
};

// The tax authority refuses the token when the single invoice is saved: the clerk is told,
// no wait window is left on screen, nothing modal keeps the desk out.
TEST_F(ClerkScreens, RefusedTokenLeavesNoWaitWindow) {
    testsupport::FakesRunner fakes({"--tls"});
    ASSERT_TRUE(fakes.ok()) << fakes.error();
    const char* token = "/invoiceService/v3/tokenExchange";
    tlv::InstallSettings::set("CAFILE", fakes.caFile());
    tlv::S().LDEV = true;
    taxauthority::resetNavSession();
    ASSERT_FALSE(data::SQL("DELETE FROM rendszer WHERE Azonositonev LIKE 'Nav%'").NetErr());
    for (const auto& [key, v] : std::vector<std::pair<std::string, std::string>>{
             {"NavTeszt_NavEndpointURL", fakes.baseUrl()},
             {"NavTeszt_UserName", "telvariotech01"},
             {"NavTeszt_Password", "Nav-Teszt-Jelszo-1"},
             {"NavTeszt_SignKey", "a1-b2c3-d4e5f6a7b8c9TESZTKULCS01"},
             {"NavTeszt_KeyExchange", "CSEREKULCS-12345"},
             {"NavTeszt_TaxNumber", "12345676"},
             {"NavTeszt_SoftWareArray",
              "{HU12345676TLV00001|Telvario|LOCAL_SOFTWARE|3|DORVIK_STUDIO|"
              "fejlesztes@dorvik.test|HU|12345676}"},
             {"Nav_NavEndpointURL", "https://127.0.0.1:9"}})  // production: never used
        ASSERT_FALSE(data::SQL(data::sqlf("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) "
                                          "VALUES (1, ?, ?)",
                                          key, v))
                         .NetErr());
    taxauthority::LOADNAVSETTINGS();

    billing::TaxpayerCache cache;
    std::optional<billing::SingleInvoice> inv = billing::UJSZAMLA(2, cache, [] { return true; });
    ASSERT_TRUE(inv);
    ui::QtNotifier qtNotifier;
    QWidget desk;
    desk.show();
    const struct {
        const char* name;
        std::function<void()> refuse;
    } refusals[] = {
        {"wrong password",
         [&] {
             ASSERT_FALSE(data::SQL("UPDATE rendszer SET Ertek = 'rossz' WHERE Azonositonev = "
                                    "'NavTeszt_Password'")
                              .NetErr());
             taxauthority::LOADNAVSETTINGS();
         }},
        {"server error", [&] { ASSERT_TRUE(fakes.fail(token, "status", 503)); }},
        {"connection dropped", [&] { ASSERT_TRUE(fakes.fail(token, "drop")); }},
    };
    for (const auto& r : refusals) {
        ASSERT_TRUE(fakes.reset());
        r.refuse();
        boxes.clear();
        const size_t asked = fakes.requestsTo(token).size();
        billing::NewInvoiceWindow w(*inv, &desk);
        w.show();
        w.confirmBox()->setChecked(true);
        w.saveButton()->click();
        EXPECT_TRUE(w.savedNumber().empty()) << r.name;
        EXPECT_GT(fakes.requestsTo(token).size(), asked) << r.name;
        ASSERT_FALSE(boxes.empty()) << r.name;
        EXPECT_EQ(boxes.back(), billing::kNoTokenText) << r.name;
        EXPECT_FALSE(waitWindow()) << r.name;
        const QWidget* modal = QApplication::activeModalWidget();
        EXPECT_TRUE(!modal || modal == &w) << r.name << ": " << modal->objectName().toStdString();
        w.close();
        EXPECT_FALSE(QApplication::activeModalWidget()) << r.name;
    }
}

// A machine without printers prints a receipt, a list and an invoice into the PDF file the
// clerk named in the print dialog.
TEST_F(ClerkScreens, PrintsIntoTheChosenPdfFile) {
    // The receipt: the dialog first, then the print.
    const std::string paymentId = value(
        "SELECT id FROM invoices WHERE jel = 'B' AND storno = ' ' "
        "ORDER BY id LIMIT 1");
    ASSERT_FALSE(paymentId.empty());
    const auto receipt = home.path() / "nyugta.pdf";
    inPrintDialog = printToFile(receipt);
    ASSERT_TRUE(payments::BEFIZNYOM(std::stoll(paymentId))) << ::testing::PrintToString(notes.messages());
    // "Befizetés" at the top right, nothing in the left margin.
    const QImage receiptPage = firstPage(receipt);
    ASSERT_FALSE(receiptPage.isNull()) << "no receipt printed";
    EXPECT_GT(inkIn(receiptPage, 5, 170, 12, 200), 20);
    EXPECT_EQ(inkIn(receiptPage, 0, 0, 297, 5), 0);

    // A list: the file chosen first is where its preview prints; the dialog shows it.
    ui::GridModel grid;
    grid.setColumns({{"Név", 100}, {"Összeg", 80}});
    grid.setRows({{"Kiss Anna", "1 200"}, {"Nagy Béla", "3 400"}});
    const auto list = home.path() / "lista.pdf";
    inPrintDialog = printToFile(list);
    ASSERT_TRUE(reports::GRID_NYOMTAT("Befizetők", grid));
    EXPECT_FALSE(std::filesystem::exists(list));  // the preview is open, nothing printed yet
    ui::PrintPreview* preview = openPreview();
    ASSERT_TRUE(preview);
    QString shown;
    inPrintDialog = [&](QPrintDialog& d) {
        shown = d.findChild<QLineEdit*>("filename")->text();
        d.accept();
    };
    QAction* print = preview->findChild<QAction*>("Nyomtat");
    ASSERT_TRUE(print);
    print->trigger();
    EXPECT_EQ(shown.toStdString(), list.string());
    // Its two rows at 35 and 40 mm, nothing below them but the count.
    const QImage listPage = firstPage(list);
    ASSERT_FALSE(listPage.isNull()) << "no list printed";
    EXPECT_GT(inkIn(listPage, 32, 20, 42, 50), 20);
    EXPECT_EQ(inkIn(listPage, 60, 0, 297, 210), 0);
    EXPECT_TRUE(notes.messages().empty()) << ::testing::PrintToString(notes.messages());

    // The invoice from the print window, whose printer list is empty here: the dialog asks.
    // (Only where no printer is installed: elsewhere the default printer would print it.)
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed on this machine";
    const std::string number = value(
        "SELECT biz FROM invoices WHERE jel = 'S' AND storno = ' ' "
        "ORDER BY id LIMIT 1");
    ASSERT_FALSE(number.empty());
    const auto invoice = home.path() / "szamla.pdf";
    inPrintDialog = printToFile(invoice);
    billing::PrintRequest req;
    req.mode = billing::OutputMode::Printer;
    req.number = number;
    req.counting = false;
    ASSERT_TRUE(billing::EGYSZLANYOM(req)) << ::testing::PrintToString(notes.messages());
    EXPECT_GT(inkIn(firstPage(invoice), 0, 0, 297, 210), 1000) << "no invoice printed";

    // Cancelling the dialog prints nothing and says so.
    inPrintDialog = nullptr;
    EXPECT_FALSE(billing::EGYSZLANYOM(req));
}

// The event log's preview opens after "Start" and stays when the filter window closes.
TEST_F(ClerkScreens, EventLogPreviewAppearsAfterStart) {
    QWidget desk;
    desk.show();
    {
        session::DatumbeNaplo w(&desk);
        w.setFrom(data::Date{2020, 1, 1});
        w.setTo(data::Date{2030, 12, 31});
        QTimer::singleShot(0, w.startButton(), &QPushButton::click);
        w.exec();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    ui::PrintPreview* preview = openPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), "Eseménynapló");
    EXPECT_TRUE(notes.messages().empty()) << ::testing::PrintToString(notes.messages());
}

// The price list fits a 1366-pixel-wide screen with every column in view.
TEST_F(ClerkScreens, PriceListFitsTheScreen) {
    registers::ProductWindow w("ALL");
    w.show();
    QApplication::processEvents();
    EXPECT_LE(w.frameGeometry().width(), 1366);
    EXPECT_LE(w.minimumSizeHint().width(), 1366);
    ui::GridWidget* grid = w.findChild<ui::GridWidget*>("Grid1");
    ASSERT_TRUE(grid);
    EXPECT_GT(grid->model().rowCount(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "columns run off the window";
    EXPECT_LE(w.frameGeometry().height(), 768);
    if (const char* shot = std::getenv("TLV_SHOT")) w.grab().save(shot);
}

}  // namespace
