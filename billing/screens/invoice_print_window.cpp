/*
 * Lists a subscriber's invoices and prints, previews or makes PDFs of them. invoiceListEntry reads
 * an invoice's number, date and mark from its newest header; EGYSZLANYOMNEW uses the mark to send
 * PDF invoices to the PDF viewer and the rest to a modal dialog where the clerk picks a printer
 * and cheque kind before EGYSZLANYOM prints with counting on. SZAMLALISTA builds a register window
 * over invoiceheaders, hides its editing buttons and wires print, preview, PDF and re-send actions
 * to the selected row.
 */
#include "billing/screens/invoice_print_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/cheque.h"
#include "billing/pdf_archive.h"
#include "common/text.h"
#include "data/sql.h"
#include "registers/screens/register_window.h"
#include "reports/output.h"
#include "session/rights.h"
#include "subscribers/subscriber.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"
#include "ui/qt_helpers.h"

namespace billing {

using ui::q;

namespace {

// The desk's mark of an invoice: the yellow cheque's delivery first, then an invoice issued
// as a PDF file (registered for dispatch, or made and archived with its digest).
const char* const kMarkColumn =
    "CASE WHEN szla_kezbesites = 'SargaCsekk' THEN 'Sárga csekk' "
    "WHEN IFNULL(PdfInvoiceId, 0) > 0 OR NavInvoiceAppearance = 'ELECTRONIC' THEN 'PDF' "
    "ELSE 'Csekk' END";

// The combo index and ChequeKind are converted into each other by plain casts, so this order must
// match the enum's order.
const char* const kKinds[] = {"CSAK számla csekk nélkül", "Számla TAKSZÖV csekk-kel",
                              "Számla Postai csekk-kel"};

}  // namespace

std::optional<InvoiceListEntry> invoiceListEntry(const std::string& number) {
    data::Stmt s("SELECT bizszam, kelt, ");
    s.add(kMarkColumn);
    s.add(" AS mark FROM invoiceheaders WHERE bizszam = ? ORDER BY id DESC LIMIT 1",
          std::atoll(tlv::trim(number).c_str()));
    data::QueryResult r = data::SQL(s.statement());
    // A server error and an unknown number both give nullopt, so the caller shows the not-found
    // message for either.
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    return InvoiceListEntry{r.FieldGet("bizszam").trimmed(), r.FieldGet("kelt").toDate(),
                            r.FieldGet("mark").trimmed()};
}

InvoicePrintWindow::InvoicePrintWindow(const InvoiceListEntry& invoice, QWidget* parent)
    : QDialog(parent), invoice_(invoice) {
    setObjectName("EgySzlaNyom");
    setWindowTitle("Számla nyomtatása");
    resize(400, 198);
    setModal(true);
    ui::applyBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Nyomtató", this));
    printer_ = new QComboBox(this);
    printer_->setObjectName("Combo_Nyomtato");
    const reports::PrinterList printers = reports::NYOMTATOVAL();
    for (const std::string& n : printers.names) printer_->addItem(q(n));
    // The printer list position is 1-based and 0 means none: position 2 selects index 1, while 0
    // leaves the combo on its first entry.
    if (printers.defaultPos > 0) printer_->setCurrentIndex(printers.defaultPos - 1);
    layout->addWidget(printer_);

    layout->addWidget(new QLabel("Nyomtatandó:", this));
    kind_ = new QComboBox(this);
    kind_->setObjectName("Combo_Nyomtatando");
    for (const char* k : kKinds) kind_->addItem(q(k));
    // The preselected kind follows the invoice's mark, so a yellow cheque invoice opens with its
    // own kind chosen.
    kind_->setCurrentIndex(int(chequeKindForMark(invoice.mark)));
    layout->addWidget(kind_);

    auto* buttons = new QHBoxLayout;
    auto* start = new QPushButton("Start", this);
    start->setObjectName("Button_Start");
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    buttons->addStretch(1);
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &InvoicePrintWindow::onStart);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ChequeKind InvoicePrintWindow::chosenKind() const {
    // An empty combo reports index -1, which is clamped to 0, the first kind.
    return static_cast<ChequeKind>(std::max(0, kind_->currentIndex()));
}

void InvoicePrintWindow::onStart() {
    PrintRequest req;
    req.mode = OutputMode::Printer;
    req.number = invoice_.number;
    req.kind = chosenKind();
    req.balanceNotice = true;
    req.chequeShowsBalance = true;
    req.counting = true;
    req.printer = printer_->currentText().toStdString();
    // The dialog closes only when printing reports success; otherwise it stays open so the clerk
    // can change the printer or kind and start again.
    if (EGYSZLANYOM(req)) accept();
}

bool EGYSZLANYOMNEW(const std::string& number, QWidget* parent) {
    std::optional<InvoiceListEntry> entry = invoiceListEntry(number);
    if (!entry) {
        ui::info("A kért számlaszámot nem találom az adatbázisban!", "Figyelem!");
        return false;
    }
    // PDF invoices are never printed here: the viewer handles them and false tells the caller
    // nothing was printed.
    if (entry->mark == "PDF") {
        viewPdfInvoice(entry->number, entry->date);
        return false;
    }
    InvoicePrintWindow w(*entry, parent);
    return w.exec() == QDialog::Accepted;
}

void viewInvoice(const std::string& number) {
    // A level above 2 from JOGOSULT(1) ends the preview silently, before anything is read.
    if (session::JOGOSULT(1) > 2) return;
    std::optional<InvoiceListEntry> entry = invoiceListEntry(number);
    std::optional<std::string> printer = reports::output().choosePrinter("");
    if (!printer) return;
    PrintRequest req;
    req.mode = OutputMode::Preview;
    req.number = number;
    // An unknown number or any mark other than yellow cheque previews with the TAKSZÖV cheque;
    // counting is off, so a preview leaves the print counters as they are.
    req.kind =
        entry && entry->mark == "Sárga csekk" ? ChequeKind::SargaCsekk : ChequeKind::TakszovCsekk;
    req.counting = false;
    req.printer = *printer;
    EGYSZLANYOM(req);
}

void SZAMLALISTA(QWidget* parent) {
    const std::string subId = subscribers::currentSubscriber();
    registers::RegisterDef def;
    def.form = "Form_Szamlak";
    def.title = "Számlák - " + subscribers::GETSUBRECORD(subId);
    def.width = 640;
    def.height = 460;
    def.table = "invoiceheaders";
    def.deletable = false;
    def.searchLabel = "Számlaszám: ";
    def.columns = {{"Szla.sz.", 100, ui::GridAlign::Right},
                   {"Dátum", 80},
                   {"Összeg", 100, ui::GridAlign::Right},
                   {"Nyomt..", 60, ui::GridAlign::Right},
                   {"Rontott", 60},
                   {"Csekk", 100}};
    def.statement = [subId](const registers::Filter& f) {
        data::Stmt s("SELECT bizszam, kelt, brutto, nyomtatva, storno, ");
        s.add(kMarkColumn);
        s.add(" AS mark FROM invoiceheaders WHERE sub_id = ?", std::atoll(subId.c_str()));
        // A search text is matched as a prefix of the invoice number compared as text; blank or
        // whitespace-only text lists all of the subscriber's invoices.
        if (!f.texts.empty() && !tlv::trim(f.texts[0]).empty())
            s.add(" AND CAST(bizszam AS CHAR) LIKE ?",
                  registers::startsWith(tlv::trim(f.texts[0])));
        s.add(" ORDER BY kelt DESC, bizszam DESC");
        return s.str();
    };
    registers::RegisterWindow w(def, parent);
    auto selected = [&w]() -> std::string {
        int row = w.grid()->currentRow();
        // Returns "" when no row is current or the grid has shrunk below it; column 0 holds the
        // invoice number.
        if (row < 0 || row >= w.grid()->model().rowCount()) return "";
        return tlv::trim(w.grid()->model().cell(row, 0));
    };
    // Wraps an action so that it runs only on a selected invoice, telling the clerk to choose one
    // otherwise.
    auto withInvoice = [selected](auto fn) {
        return [selected, fn] {
            const std::string n = selected();
            if (n.empty()) return ui::info("Válassz számlát!");
            fn(n);
        };
    };
    // Printing is what the list is for: Enter and double-click print too.
    w.setEditor([&w, selected](QWidget* p, const std::string&) {
        registers::SaveResult r;
        const std::string n = selected();
        // The save counts as successful, with the invoice number as its id, only when the dialog
        // printed; a PDF invoice or a cancelled dialog leaves it unsuccessful.
        if (!n.empty() && EGYSZLANYOMNEW(n, p)) {
            r.ok = true;
            r.id = n;
        }
        w.fill(n);
        return r;
    });
    // New, edit and select make no sense for issued invoices; a button not found is simply
    // skipped.
    for (const char* hidden : {"Button_Uj", "Button_Szerkeszt", "Button_Kivalaszt"})
        if (auto* b = w.findChild<QPushButton*>(hidden)) b->hide();
    w.addButton("Számlát nyomtat", "Gomb_SzlaNyomtat", withInvoice([&w](const std::string& n) {
                    EGYSZLANYOMNEW(n, &w);
                    w.fill(n);
                }));
    w.addButton("Számlát néz", "Gomb_SzlaNez",
                withInvoice([](const std::string& n) { viewInvoice(n); }));
    w.addButton("PDF számla", "Gomb_PdfSzamla", withInvoice([&w](const std::string& n) {
                    PdfInvoiceResult res = makePdfInvoice(n);
                    // Three outcomes: a copy of a paper invoice, a new electronic original with
                    // its digest, or the failure message; the list is refilled in every case.
                    if (res.ok && res.copy)
                        ui::info(
                            "A számlát már kinyomtatták papíron, ezért a PDF az eredetivel "
                            "egyező másolata lett (a számla papír számla marad):\r\n" +
                            res.file.string());
                    else if (res.ok)
                        ui::info("A PDF számla elkészült:\r\n" + res.file.string() +
                                 "\r\nHASH: " + res.hash);
                    else
                        ui::error(res.message);
                    w.fill(n);
                }));
    w.addButton("PDF újraküld", "Gomb_PdfUjrakuld",
                withInvoice([](const std::string& n) { CREATEPDFINVOICE(n); }));
    w.addButton("Csekk nyomtatás", "Gomb_Csekk", [] { ECSEKK(); });
    w.addButton("Sárga csekk nyom.", "Gomb_SargaCsekk", [] { ESARGACSEKK(); });
    w.fill();
    w.exec();
}

}  // namespace billing
