/*
 * Builds the single-invoice editor on top of ui::FieldEditorWindow, which supplies the
 * payment-method combo, the comment field and the save button; this window adds the date pickers,
 * the item grid, the line buttons, the totals and the confirmation box. Every widget writes into
 * one shared SingleInvoice that the save callback also holds, so the record fields, dates, items
 * and confirmation all reach SZLAMENT together when saving. Saving stays disabled until the box is
 * ticked, and while the session's NAV lock flag is set the window cannot be closed.
 * UJSZAMLA_SCREEN checks for a current subscriber, builds the invoice with UJSZAMLA and runs this
 * window modally.
 */
#include "billing/screens/new_invoice_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "common/session.h"
#include "common/text.h"
#include "registers/screens/product_window.h"
#include "session/system_params.h"
#include "subscribers/locations.h"
#include "subscribers/subscriber.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"
#include "ui/qt_helpers.h"

namespace billing {

namespace {

// The combo offers the session's payment modes; when that list is empty the invoice's own mode
// becomes the only choice, so the combo is never empty.
std::vector<ui::Field> invoiceFields(const SingleInvoice& inv) {
    std::vector<std::string> modes = tlv::S().FIZMODTOMB;
    if (modes.empty()) modes.push_back(inv.fizmod);
    ui::Field comment("SzlaDuma", "Megjegyzés:", ui::FieldKind::Text, 40);
    return {{"Fizmod", "Fizetési mód", ui::FieldKind::Combo, 0, modes}, comment};
}

// The keys must match the field names of invoiceFields, because the save callback reads the values
// back by those names.
ui::Record invoiceRecord(const SingleInvoice& inv) {
    return {{"Fizmod", inv.fizmod}, {"SzlaDuma", inv.comment}};
}

// okName is the object name the constructor later finds with findChild to keep the save button
// disabled until confirmation.
ui::EditorOptions invoiceOptions() {
    ui::EditorOptions o;
    o.form = "UjSzla";
    o.okText = "SZÁMLA MENTÉSE";
    o.okName = "SzamlaMentGomb";
    o.focus = "SzlaDuma";
    return o;
}

const char* const kCloseRefused =
    "Ameddig a NAV adatszolgáltatás be nem fejeződik, addig nem lehet kilépni!";

}  // namespace

// Copies the invoice into a shared_ptr and delegates, so the save lambda and state_ point at the
// same object.
NewInvoiceWindow::NewInvoiceWindow(const SingleInvoice& inv, QWidget* parent,
                                   TokenExchange token)
    : NewInvoiceWindow(std::make_shared<SingleInvoice>(inv), parent, std::move(token)) {}

// The shared state comes in as a parameter so the lambda passed to the base can capture it; the
// base is constructed before state_ exists.
NewInvoiceWindow::NewInvoiceWindow(std::shared_ptr<SingleInvoice> st, QWidget* parent,
                                   TokenExchange token)
    : ui::FieldEditorWindow(
          invoiceFields(*st), "", invoiceRecord(*st),
          [st, token](const std::string&, ui::Record& r) {
              // Copies the edited record back into the shared invoice; the dates, items and
              // confirmation are already there, written by their own widgets.
              st->fizmod = ui::recordText(r, "Fizmod");
              st->comment = ui::recordText(r, "SzlaDuma");
              ui::SaveResult s;
              // The number SZLAMENT returns doubles as the success flag: an empty id marks the
              // save failed, and savedNumber later reports this id.
              s.id = SZLAMENT(*st, token);
              s.ok = !s.id.empty();
              return s;
          },
          "Új számla készítése", parent, invoiceOptions()),
      state_(std::move(st)) {
    resize(1212, 738);
    auto* title = new QLabel("S z á m l a", this);
    title->setObjectName("Label_Cim");
    QFont f("Arial", 19);
    f.setBold(true);
    title->setFont(f);
    // The title is inserted on top only when the base's layout is a QVBoxLayout; otherwise the
    // label is created but not placed.
    if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) lay->insertWidget(0, title);

    // The three dates, each a picker (today by default).
    auto* dates = new QWidget(this);
    auto* dl = new QHBoxLayout(dates);
    dl->setContentsMargins(0, 0, 0, 0);
    // Each picker is bound to one SingleInvoice date through a pointer to member, so one loop
    // builds all three and each writes back only its own field.
    const struct {
        const char* name;
        const char* label;
        tlv::Date SingleInvoice::*field;
    } pickers[] = {{"TeljDatum", "Teljesítés kelte", &SingleInvoice::telj},
                   {"SzlazDatum", "Számla kelte", &SingleInvoice::kelt},
                   {"FizHat", "Fizetési határidő", &SingleInvoice::fizhat}};
    for (const auto& p : pickers) {
        auto* edit = new QDateEdit(dates);
        edit->setObjectName(p.name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy.MM.dd");
        const tlv::Date d = (*state_).*(p.field);
        edit->setDate(QDate(d.year, d.month, d.day));
        // The member pointer is copied so the lambda captures it by value rather than through the
        // loop reference.
        const auto field = p.field;
        connect(edit, &QDateEdit::dateChanged, this, [this, field](const QDate& q) {
            (*state_).*field = tlv::Date(q.year(), q.month(), q.day());
        });
        dl->addWidget(new QLabel(p.label, dates));
        dl->addWidget(edit);
        dl->addSpacing(16);
    }
    dl->addStretch();
    addNote(dates);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Adatok");
    grid_->setColumns(itemGridColumns());
    grid_->setCellNavigation(true);
    grid_->setMinimumHeight(320);
    connect(grid_, &ui::GridWidget::cellActivated, this, &NewInvoiceWindow::onCellActivated);
    addNote(grid_);

    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton("Új sor", row);
    add->setObjectName("Gomb_UjSor");
    auto* del = new QPushButton("Sor törlése", row);
    del->setObjectName("Gomb_SorTorles");
    // Without autoDefault these buttons do not become the dialog's default, so Enter does not add
    // or delete lines.
    for (QPushButton* b : {add, del}) b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &NewInvoiceWindow::onNewLine);
    connect(del, &QPushButton::clicked, this, &NewInvoiceWindow::onDeleteLine);
    vat_ = new QLabel(row);
    vat_->setObjectName("Label_Message");
    total_ = new QLabel(row);
    total_->setObjectName("VegFt");
    QFont big = total_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    total_->setFont(big);
    h->addWidget(add);
    h->addWidget(del);
    h->addStretch();
    h->addWidget(vat_);
    h->addSpacing(24);
    h->addWidget(total_);
    addNote(row);

    // The tax authority's public status pages, where configured.
    for (const char* key : {"NavStatusPage1", "NavStatusPage2"}) {
        // Each configured page becomes a link opened in the external browser; a blank setting adds
        // nothing.
        const std::string url = tlv::trim(session::GETSYSTEMTEXT(1, key));
        if (url.empty()) continue;
        auto* link = new QLabel(ui::q("<a href=\"" + url + "\">" + url + "</a>"), this);
        link->setOpenExternalLinks(true);
        addNote(link);
    }
    confirm_ = new QCheckBox(
        "Igen, ellenőriztem, hogy elérhető a NAV szervere, nincs-e üzemszünet!", this);
    confirm_->setObjectName("Check_VaneNav");
    addNote(confirm_);
    // Relies on the base having created a button with the okName set in invoiceOptions.
    save_ = findChild<QPushButton*>("SzamlaMentGomb");
    save_->setEnabled(false);
    // Ticking stores the confirmation on the invoice and enables saving; unticking disables it
    // again.
    connect(confirm_, &QCheckBox::toggled, this, [this](bool on) {
        state_->confirmed = on;
        save_->setEnabled(on);
    });
    // Selects the first row only when there are items; -1 selects nothing.
    refill(state_->items.empty() ? -1 : 0);
}

// Rebuilds the whole grid from state_->items, so grid rows always match items index by index, then
// recomputes the gross total and VAT labels.
void NewInvoiceWindow::refill(int selectRow) {
    std::vector<std::vector<std::string>> rows;
    for (const InvoiceItem& it : state_->items) rows.push_back(itemCells(it));
    grid_->model().setRows(std::move(rows));
    // A classification code is short but must show whole, in whatever font the clerk's
    // desktop uses: the column grows to its widest code (never below its laid-out width).
    constexpr int kItjColumn = 6;
    grid_->resizeColumnToContents(kItjColumn);
    grid_->setColumnWidth(
        kItjColumn, std::max(grid_->columnWidth(kItjColumn), itemGridColumns()[kItjColumn].width));
    // An out-of-range selectRow, such as -1 on an empty list, leaves the current cell as it is;
    // otherwise column 2 of that row is selected.
    if (selectRow >= 0 && selectRow < grid_->model().rowCount()) grid_->setCurrentCell(selectRow, 2);
    const ItemTotals t = itemTotals(state_->items);
    total_->setText(ui::q(grossTotalText(t)));
    vat_->setText(ui::q(vatContentText(t)));
}

void NewInvoiceWindow::addLine(tlv::RowId locationId, tlv::RowId productId) {
    // productLine gives nullopt when the product is not in the price list; then nothing is added.
    // A found line is appended and selected.
    std::optional<InvoiceItem> it = productLine(locationId, productId);
    if (!it) {
        ui::error("A kiválasztott terméket nem találom az árlistában.");
        return;
    }
    state_->items.push_back(*it);
    refill(static_cast<int>(state_->items.size()) - 1);
}

void NewInvoiceWindow::onNewLine() {
    const subscribers::LocationList locs =
        subscribers::HELYFELGYUJT(std::to_string(state_->subscriber.id));
    if (locs.ids.empty()) {
        ui::info("Az ügyfélnek nincs szolgáltatási helye.");
        return;
    }
    ui::Field place("hely", "Szolg. helye", ui::FieldKind::Combo, 0, locs.labels);
    place.byPosition = true;
    ui::EditorOptions o;
    o.form = "UjSorHozzaadasa";
    o.okText = "OK";
    // The dialog's callback saves nothing and always succeeds; only its record is read after exec.
    ui::FieldEditorWindow ask({place}, "", {{"hely", "1"}},
                              [](const std::string&, ui::Record&) { return ui::SaveResult{true, "", ""}; },
                              "Új sor hozzáadása", this, o);
    if (ask.exec() != QDialog::Accepted) return;
    // The record holds the 1-based position of the chosen place (the default is "1"), so position
    // 2 means locs.ids[1]; non-numeric text gives 0 and is rejected.
    const int pos = std::atoi(ask.record()["hely"].c_str());
    if (pos < 1 || pos > static_cast<int>(locs.ids.size())) return;
    std::vector<std::string> c = registers::CIKK(this);
    // An empty or blank first element from the product picker means no product was chosen.
    if (c.empty() || tlv::trim(c[0]).empty()) return;
    addLine(std::atoll(locs.ids[pos - 1].c_str()), std::atoll(tlv::trim(c[0]).c_str()));
}

void NewInvoiceWindow::onDeleteLine() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(state_->items.size())) return;
    // The charges of a removed telephone line stay collected: they are billed all the same.
    state_->items.erase(state_->items.begin() + row);
    refill(row > 0 ? row - 1 : 0);
}

void NewInvoiceWindow::editCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(state_->items.size())) return;
    if (!isEditableItemColumn(column)) return;
    // A non-empty text from editItemCell is a refusal message; it is shown and the grid is not
    // refilled.
    if (std::string refused = editItemCell(state_->items[row], column, text); !refused.empty()) {
        ui::error(refused);
        return;
    }
    refill(row);
    // refill selects column 2, so the current cell is put back on the edited column.
    grid_->setCurrentCell(row, column);
}

void NewInvoiceWindow::onCellActivated(int row, int column) {
    if (!isEditableItemColumn(column) || row < 0 ||
        row >= static_cast<int>(state_->items.size()))
        return;
    const std::string title = itemGridColumns()[column].title;
    // The prompt is titled by the column and prefilled with the cell's text; cancelling gives
    // nullopt and changes nothing, otherwise editCell applies its own checks.
    std::optional<std::string> typed = ui::notifier().input(
        title + ":", "Tétel javítása", grid_->model().cell(row, column), false);
    if (typed) editCell(row, column, *typed);
}

void NewInvoiceWindow::closeEvent(QCloseEvent* e) {
    if (tlv::S().LGLOBALNAVONLINELOCK) {
        ui::info(kCloseRefused);
        e->ignore();
        return;
    }
    ui::FieldEditorWindow::closeEvent(e);
}

// Escape reaches reject without a close event, so both paths need the lock check or the window
// could be left mid-submission.
void NewInvoiceWindow::reject() {
    if (tlv::S().LGLOBALNAVONLINELOCK) {
        ui::info(kCloseRefused);
        return;
    }
    ui::FieldEditorWindow::reject();
}

// False when no subscriber is selected, when UJSZAMLA gives nothing, or when the window closes
// without a saved number.
bool UJSZAMLA_SCREEN(QWidget* parent) {
    const std::string id = tlv::trim(subscribers::currentSubscriber());
    if (id.empty()) {
        ui::info("Válaszd ki az ügyfelet!", "!");
        return false;
    }
    TaxpayerCache taxpayers;
    std::optional<SingleInvoice> inv = UJSZAMLA(std::atoll(id.c_str()), taxpayers);
    if (!inv) return false;
    NewInvoiceWindow w(*inv, parent);
    return w.exec() == QDialog::Accepted && !w.savedNumber().empty();
}

}  // namespace billing
