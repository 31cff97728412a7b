/*
 * Builds the subscriber desk: a search grid above tabs for the data sheet, the services tree and
 * faults, with timers for subscriber history and alerts. Editing a search field, or changing the
 * filter, the limit or the pay-mode box, restarts a 250 ms single-shot timer whose timeout runs
 * PULTGRID_FILL, so a burst of typing leads to one search. The filling_ flag suppresses that timer
 * while the code clears fields itself. Selecting a grid row makes it the current subscriber, and
 * PULTTAB_CHANGED refreshes the sheet and the shown tab; editors opened from buttons or the tree
 * end in afterEditor, which does the same. A failed read calls logout, which stops the timers and
 * sets loggedOut_ so that later fills do nothing.
 */
#include "subscribers/screens/desk_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/logs.h"
#include "common/subscriber_codes.h"
#include "common/text.h"
#include "common/workdir.h"
#include "reports/grid_export.h"
#include "session/alerts.h"
#include "subscribers/desk_tree.h"
#include "subscribers/screens/fault_tab.h"
#include "subscribers/fee_items.h"
#include "subscribers/locations.h"
#include "subscribers/screens/fee_item_window.h"
#include "subscribers/screens/location_window.h"
#include "subscribers/screens/subscriber_window.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"
#include "ui/qt_helpers.h"

namespace subscribers {

namespace {

// A function-local static shared by every desk. buildSearch reads it only while a desk is being
// constructed, so an action added afterwards gets no button on a desk that already exists.
std::vector<DeskAction>& deskActions() {
    static std::vector<DeskAction> actions;
    return actions;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Object names of the seven search boxes, in the grid's column order. searchFields() relies on
// this same order when it copies them into SearchFields.
const char* kFieldNames[] = {"sState", "sId", "sName", "sVaros", "sUtca", "sHsz", "sKieg"};

// The data sheet's read-only values: object name and caption.
const std::pair<const char*, const char*> kSheet[] = {
    {"Adatlap_Id", "Ügyfélszám"},
    {"Adatlap_Nev", "Név"},
    {"Adatlap_Cim", "Cím"},
    {"Adatlap_Tipus", "Típus"},
    {"Adatlap_FizMod", "Fizetési mód"},
    {"Adatlap_Anyja", "Anyja neve, születési helye, ideje"},
    {"Adatlap_Szig", "Szem. ig. sz., adószám, cégjegyzék sz."},
    {"Adatlap_Bank", "Bankszámla száma, bank neve"},
    {"Adatlap_Nyito", "Nyitó összeg, szerződéskötés dátuma"},
    {"Adatlap_Egyenleg", "Egyenleg:"},
    {"Adatlap_FizStatus", "Fiz.Sátusz:"},
    {"Adatlap_Szamlazas", "Számlázás:"},
};

// Both timers check this, through timerMayRun, so their work can be held back while any modal
// dialog is open.
bool modalOpen() {
    return QApplication::activeModalWidget() != nullptr;
}

}  // namespace

void addDeskAction(DeskAction action) {
    // Registered again (a second wiring) it replaces itself: one button per name.
    for (DeskAction& a : deskActions())
        if (a.objectName == action.objectName) {
            a = std::move(action);
            return;
        }
    deskActions().push_back(std::move(action));
}

// Clears the current subscriber before the global arrays and desk settings are set up, and
// connects the outside databases last.
void PULT() {
    setCurrentSubscriber("");
    SETGLOBALARRAYS();
    // Desk folders under the work directory are created only when the LDEV setting is off.
    if (!tlv::S().LDEV) createDeskFolders(tlv::workDir());
    loadDeskSettings();
    connectOutsideDatabases();
}

Pult::Pult(QWidget* parent) : QWidget(parent) {
    setObjectName("Pult");
    setWindowTitle("Pult");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(buildSearch());
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("Tab_2");
    tabs_->addTab(buildSheet(), "Adatlap");
    tabs_->addTab(buildTree(), "Szolgáltatások díjtételek");
    // Placeholder tabs are added so the real tabs keep their positions: the tree is index 1, which
    // PULTTAB_CHANGED relies on.
    for (const char* later : {"Folyószámla", "Eseménynapló"}) {
        tabs_->addTab(new QWidget(tabs_), later);
        tabs_->setTabEnabled(tabs_->count() - 1, false);
    }
    // The faults tab is matched by widget, not by index, when tabs change.
    faults_ = new FaultTab(tabs_);
    tabs_->addTab(faults_, "Hibajegyek");
    for (const char* later : {"ÚJ hibajegyek", "Dokumentumok"}) {
        tabs_->addTab(new QWidget(tabs_), later);
        tabs_->setTabEnabled(tabs_->count() - 1, false);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { PULTTAB_CHANGED(); });
    split->addWidget(tabs_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    outer->addWidget(split);

    // Single-shot, so start() from scheduleSearch restarts the 250 ms wait on every edit and only
    // the last edit fires a search.
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(250);
    connect(debounce_, &QTimer::timeout, this, &Pult::PULTGRID_FILL);
    historyTimer_ = new QTimer(this);
    // History is checked every 7.5 s and alerts every 10 s, and neither check runs while a modal
    // dialog is open.
    historyTimer_->setInterval(7500);
    connect(historyTimer_, &QTimer::timeout, this, [this] {
        if (timerMayRun(modalOpen())) PARTHISTORYNEW();
    });
    alertTimer_ = new QTimer(this);
    alertTimer_->setInterval(10000);
    connect(alertTimer_, &QTimer::timeout, this, [this] {
        if (timerMayRun(modalOpen())) EVENTS_ALERT();
    });
    historyTimer_->start();
    alertTimer_->start();

    applyRights();
    // Clearing the search fields runs PULTGRID_FILL straight away, so the grid is filled before
    // the constructor returns, without waiting for the timer.
    ONACTION_CLEARTHESEARCHFIELDS();
    field("sId")->setFocus();
    COMBO_PARTHISTORY_FILLNEW();
    EVENTS_ALERT();
}

Pult::~Pult() = default;

QPushButton* Pult::addButton(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QWidget* Pult::buildSearch() {
    auto* box = new QWidget(this);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    filter_ = new QComboBox(box);
    filter_->setObjectName("combo_szur");
    auto* model = new QStandardItemModel(filter_);
    // Filters are numbered from 1: item i is checked as filter i+1, matching searchFields(), which
    // sends currentIndex()+1.
    for (size_t i = 0; i < deskFilters().size(); ++i) {
        auto* item = new QStandardItem(q(deskFilters()[i].text));
        // A filter whose tables or source this database lacks is shown, but not offered.
        if (!filterAvailable(static_cast<int>(i) + 1)) item->setEnabled(false);
        model->appendRow(item);
    }
    filter_->setModel(model);
    filter_->setMinimumWidth(240);
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] { scheduleSearch(); });
    top->addWidget(filter_);
    auto* invoice = addButton(box, "Számlaszámot keres", "Button_SzlaSzamKer");
    connect(invoice, &QPushButton::clicked, this, &Pult::SZLASZAMKER);
    invoice->setEnabled(invoiceLookupInstalled());
    top->addWidget(invoice);
    history_ = new QComboBox(box);
    history_->setObjectName("Combo_history");
    history_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    history_->setMinimumWidth(420);
    // activated fires only on a user's choice. COMBO_PARTHISTORY_FILLNEW also blocks signals while
    // it refills, so reloading the list never triggers a jump.
    connect(history_, &QComboBox::activated, this, &Pult::ONCHANGE_COMBO_HISTORY);
    top->addWidget(history_, 1);
    top->addWidget(new QLabel("Limit:", box));
    // The search limit starts at 300; editing it schedules a new search like any search box.
    limit_ = new QLineEdit("300", box);
    limit_->setObjectName("Tb_Limit");
    limit_->setFixedWidth(60);
    connect(limit_, &QLineEdit::textChanged, this, [this] { scheduleSearch(); });
    top->addWidget(limit_);
    records_ = new QLabel("0 sor", box);
    records_->setObjectName("label_GridpartRecords");
    records_->setMinimumWidth(110);
    top->addWidget(records_);
    payModes_ = new QCheckBox("Fiz.módok mutatása", box);
    payModes_->setObjectName("CheckBox_FizMod");
    connect(payModes_, &QCheckBox::toggled, this, [this] { scheduleSearch(); });
    top->addWidget(payModes_);
    lay->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    grid_ = new ui::GridWidget(box);
    grid_->setObjectName("GridPart");
    grid_->setColumns({{"Status", 80}, {"Kód", 70}, {"Név", 300}, {"Település", 200},
                       {"Utca", 200}, {"Házszám", 100}, {"Valami", 140}});
    QFont gf = grid_->font();
    gf.setPointSize(11);
    grid_->setFont(gf);
    connect(grid_, &ui::GridWidget::currentCellChanged, this, [this] { PULTGRID_CHANGED(); });
    // The subscriber id is taken before the editor opens, so jumpTo searches for that subscriber
    // afterwards whatever the editor leaves current. A row with no subscriber is ignored.
    connect(grid_, &ui::GridWidget::cellActivated, this, [this] {
        if (deskSubscriberId() == kNoSubscriberId) return;
        const std::string id = currentSubscriber();
        ELOFIZETO("", this);
        afterEditor();
        jumpTo(id);
    });
    left->addWidget(grid_, 1);
    auto* under = new QHBoxLayout;
    // The same widths as the grid columns, so each search box sits under its column.
    const int widths[] = {80, 70, 300, 200, 200, 100, 140};
    for (int i = 0; i < 7; ++i) {
        auto* e = new QLineEdit(box);
        e->setObjectName(kFieldNames[i]);
        e->setFixedWidth(widths[i]);
        connect(e, &QLineEdit::textChanged, this, [this] { scheduleSearch(); });
        fields_.push_back(e);
        under->addWidget(e);
    }
    auto* clear = addButton(box, "X", "Button_Torles");
    clear->setToolTip("Kereső mezők törlése");
    clear->setFixedWidth(30);
    connect(clear, &QPushButton::clicked, this, &Pult::ONACTION_CLEARTHESEARCHFIELDS);
    under->addWidget(clear);
    under->addStretch();
    left->addLayout(under);
    middle->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* add = addButton(box, "Új előfizető", "Button_UjElofizeto");
    connect(add, &QPushButton::clicked, this, [this] {
        // jumpTo runs only when ELOFIZETO reports success, so the grid moves to the new
        // subscriber; afterEditor runs either way.
        if (ELOFIZETO("UJ", this)) jumpTo(currentSubscriber());
        afterEditor();
    });
    auto* edit = addButton(box, "Szerkesztés", "Button_Szerkesztes");
    connect(edit, &QPushButton::clicked, this, [this] {
        if (deskSubscriberId() == kNoSubscriberId) return ui::info("Válaszd ki az ügyfelet!", "!");
        const std::string id = currentSubscriber();
        ELOFIZETO("", this);
        afterEditor();
        jumpTo(id);
    });
    auto* status = addButton(box, "Státuszt változtat", "Button_Statusz");
    connect(status, &QPushButton::clicked, this, [this] {
        if (deskSubscriberId() == kNoSubscriberId) return ui::info("Válaszd ki az ügyfelet!", "!");
        const std::string id = currentSubscriber();
        // A status change re-reads only this subscriber's grid row, not the whole search.
        if (STATUSZCSERE(this)) refreshSubscriberRow(id);
    });
    auto* help = addButton(box, "?", "Button_SzerzSugo");
    help->setToolTip("Súgó a szerződéshez");
    help->setEnabled(false);  // contract documents come later
    auto* contract = addButton(box, "Szerződés nyomt.", "Button_SzerzNyomt");
    contract->setEnabled(false);
    auto* office = addButton(box, "Office-ba exportál", "Button_Office");
    connect(office, &QPushButton::clicked, this,
            [this] { reports::GRID_TOOPENOFFICE(grid_->model(), "Pult"); });
    for (QPushButton* b : {add, edit, status, help, contract, office}) right->addWidget(b);
    right->addSpacing(12);
    for (const DeskAction& a : deskActions()) {
        auto* b = addButton(box, a.label, a.objectName);
        // The invoicing flag is stored on the button so applyRights can find these buttons later
        // among all the desk's push buttons.
        b->setProperty("invoicing", a.invoicing);
        // An action without a callback still gets its button, but disabled.
        if (!a.run) {
            b->setEnabled(false);
        } else {
            // The action is captured by value, so the button keeps working even if the registry
            // entry is replaced later.
            connect(b, &QPushButton::clicked, this, [this, a] {
                if (deskSubscriberId() == kNoSubscriberId)
                    return ui::info("Válaszd ki az ügyfelet!", "!");
                // A payment, a correction or an invoice moves the balance: the
                // subscriber's row is read again, the rest of the list stays.
                const std::string id = currentSubscriber();
                a.run(this);
                refreshSubscriberRow(id);
                afterEditor();
            });
        }
        right->addWidget(b);
    }
    right->addStretch();
    auto* rightBox = new QWidget(box);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(190);
    middle->addWidget(rightBox);
    lay->addLayout(middle, 1);
    return box;
}

QWidget* Pult::buildSheet() {
    auto* page = new QWidget(this);
    auto* lay = new QHBoxLayout(page);
    auto* form = new QFormLayout;
    for (const auto& [name, caption] : kSheet) {
        auto* v = new QLabel(page);
        v->setObjectName(name);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, v);
    }
    // The payment status value is always shown in green; the balance gets its colour per
    // subscriber in ADATLAP_FILL.
    sheetValue("Adatlap_FizStatus")->setStyleSheet("color: rgb(0,128,0);");
    QFont big = font();
    big.setPointSize(14);
    big.setBold(true);
    sheetValue("Adatlap_Szamlazas")->setFont(big);
    payerId_ = new QLabel(page);
    payerId_->setObjectName("Label_BefizAzon");
    payerId_->setFont(big);
    payerId_->setToolTip("Ellenőrző kóddal ellátott befizető azonosító");
    form->addRow("Befiz. azonosító", payerId_);
    lay->addLayout(form, 1);

    auto* book = new QVBoxLayout;
    phones_ = new ui::GridWidget(page);
    phones_->setObjectName("Grid_PhoneBook");
    phones_->setColumns({{"#id", 5}, {"Telefon./Email", 110}, {"Név", 130}, {"Dátum", 100},
                         {"Megj", 250}, {"Teljes telefonszám", 250}});
    connect(phones_, &ui::GridWidget::currentCellChanged, this, [this] { ONCHANGE_PHONEGRID(); });
    book->addWidget(phones_, 1);
    auto* edit = new QHBoxLayout;
    // A width of 0 leaves the box without a fixed width, so the name box takes the remaining room.
    auto mk = [&](const char* name, int width) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        if (width) e->setFixedWidth(width);
        edit->addWidget(e);
        return e;
    };
    phoneCountry_ = mk("phoneCountry", 30);
    phoneCountry_->setMaxLength(2);
    phoneArea_ = mk("phoneArea", 30);
    phoneArea_->setMaxLength(2);
    phoneNumber_ = mk("phoneNumber", 90);
    phoneName_ = mk("phoneName", 0);
    auto* insert = addButton(page, "Új telefon", "Button_UjTelefonszam");
    auto* save = addButton(page, "Ment", "Button_MentTelefonszam");
    auto* del = addButton(page, "Töröl", "Button_TorolTelefonszam");
    connect(insert, &QPushButton::clicked, this, &Pult::ONCLICK_INSERTPHONE);
    connect(save, &QPushButton::clicked, this, &Pult::ONCLICK_SAVEPHONENUMBER);
    connect(del, &QPushButton::clicked, this, &Pult::ONCLICK_DELETEPHONENUMBER);
    for (QPushButton* b : {insert, save, del}) edit->addWidget(b);
    book->addLayout(edit);
    lay->addLayout(book, 1);
    return page;
}

QWidget* Pult::buildTree() {
    auto* page = new QWidget(this);
    auto* lay = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    expired_ = new QCheckBox("Lejárt díjtételek mutatása", page);
    expired_->setObjectName("CheckBox_Lejart");
    expired_->setToolTip("Még nincs teljesen kész, de már működik!");
    connect(expired_, &QCheckBox::toggled, this, &Pult::TREETOLT);
    warning_ = new QLabel(page);
    warning_->setObjectName("Label_Warning");
    warning_->setStyleSheet("color: rgb(220,0,0); font-weight: bold;");
    head->addWidget(expired_);
    head->addWidget(warning_, 1);
    left->addLayout(head);
    tree_ = new QTreeWidget(page);
    tree_->setObjectName("Tree1");
    tree_->setHeaderHidden(true);
    tree_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
        TREEVISSZA(i);
    });
    left->addWidget(tree_, 1);
    lay->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    // Shared by both "new" buttons: with no subscriber selected it shows the prompt and the editor
    // is not opened.
    auto needSubscriber = [this] {
        if (deskSubscriberId() != kNoSubscriberId) return true;
        ui::info("Válaszd ki az ügyfelet!", "!");
        return false;
    };
    auto* newLoc = addButton(page, "Új hely", "Button_UjHely");
    connect(newLoc, &QPushButton::clicked, this, [this, needSubscriber] {
        if (!needSubscriber()) return;
        HELYFEL("UJ", nullptr, this);
        afterEditor();
    });
    auto* newFee = addButton(page, "Új díjcsomag", "Button_UjDij");
    connect(newFee, &QPushButton::clicked, this, [this, needSubscriber] {
        if (!needSubscriber()) return;
        DIJFEL("UJ", this);
        afterEditor();
    });
    auto* newPhone = addButton(page, "Új telefon", "Button_UjTelefon");
    auto* newDevice = addButton(page, "Új Eszköz", "Button_UjEszkoz");
    auto* delLoc = addButton(page, "Hely törlés", "Button_HelyTorles");
    connect(delLoc, &QPushButton::clicked, this, [this] {
        const std::string line = selectedTreeLine();
        const TreeTarget t = treeTarget(line);
        // Tree lines are classified by treeTarget: only kind 'H' lines can be deleted as
        // locations, and only kind 'C' lines as fee items, below.
        if (t.kind != 'H') return ui::info("Válassszon helyet!");
        HELYTOROL(t.id, line);
        afterEditor();
    });
    auto* delFee = addButton(page, "Díjtétel törlés", "Button_DijTorles");
    connect(delFee, &QPushButton::clicked, this, [this] {
        const std::string line = selectedTreeLine();
        const TreeTarget t = treeTarget(line);
        if (t.kind != 'C') return ui::info("Válassszon díjcsomagot!");
        DIJTOROL(t.id, line);
        afterEditor();
    });
    auto* delPhone = addButton(page, "Telefon törlés", "Button_TelefonTorles");
    auto* delDevice = addButton(page, "Eszköz törlés", "Button_EszkozTorles");
    auto* iface = addButton(page, "Interfész", "Button_Interfesz");
    auto* detail = addButton(page, "Részletes számla", "Button_ReszletesSzamla");
    auto* digi = addButton(page, "Digi-Fész", "Button_DigiFesz");
    // Telephone, device and call-list screens come later: shown, not offered yet.
    for (QPushButton* b : {newPhone, newDevice, delPhone, delDevice, iface, detail, digi})
        b->setEnabled(false);
    for (QPushButton* b :
         {newLoc, newFee, newPhone, newDevice, delLoc, delFee, delPhone, delDevice, iface, detail,
          digi})
        right->addWidget(b);
    right->addStretch();
    auto* rightBox = new QWidget(page);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(190);
    lay->addWidget(rightBox);
    return page;
}

void Pult::applyRights() {
    const DeskRights r = deskRights();
    button("Button_UjElofizeto")->setVisible(r.newSubscriber);
    button("Button_Szerkesztes")->setVisible(r.edit);
    button("Button_Szerkesztes")->setText(q(r.editCaption));
    for (const char* name :
         {"Button_SzerzSugo", "Button_Statusz", "Button_SzerzNyomt", "Button_Office"})
        button(name)->setVisible(r.subscriberButtons);
    // Every push button carrying the invoicing property is shown or hidden together by the invoice
    // right.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("invoicing").toBool()) b->setVisible(r.invoiceButtons);
}

QLineEdit* Pult::field(const char* objectName) const {
    return findChild<QLineEdit*>(objectName);
}

QLabel* Pult::sheetValue(const char* objectName) const {
    return findChild<QLabel*>(objectName);
}

QPushButton* Pult::button(const QString& objectName) const {
    return findChild<QPushButton*>(objectName);
}

// True while a search is waiting for the debounce timer.
bool Pult::searchPending() const {
    return debounce_->isActive();
}

SearchFields Pult::searchFields() const {
    SearchFields f;
    std::string* targets[] = {&f.state, &f.id, &f.name, &f.varos, &f.utca, &f.hsz, &f.kieg};
    for (size_t i = 0; i < fields_.size(); ++i) *targets[i] = fields_[i]->text().toStdString();
    // The combo's 0-based index becomes the 1-based filter number that filterAvailable also uses.
    f.filter = filter_->currentIndex() + 1;
    f.limit = limit_->text().toStdString();
    f.payModes = payModes_->isChecked();
    return f;
}

void Pult::scheduleSearch() {
    // Edits made by the code itself while filling_ is set must not queue a second search after the
    // direct fill.
    if (filling_) return;
    debounce_->start();
}

void Pult::logout(const std::string& message) {
    // Only the first call acts, so several failing reads in one chain show a single message.
    if (loggedOut_) return;
    loggedOut_ = true;
    historyTimer_->stop();
    alertTimer_->stop();
    ui::error(message);
    // The desk is closed by the logout: not from inside its own handler.
    if (onLogout) QTimer::singleShot(0, this, [f = onLogout] { f(); });
}

void Pult::PULTGRID_FILL() {
    // Stopping the timer lets a direct call also cancel any search that is still waiting.
    debounce_->stop();
    if (loggedOut_) return;
    const SearchOutcome out = runSearch(searchFields());
    // When the search did not run, only its problem text is shown in the records label and the
    // grid keeps its rows.
    if (!out.ran) {
        if (!out.problem.empty()) records_->setText(q(out.problem));
        return;
    }
    if (out.failed) return logout("PultGrid_fill SQL SELECT hiba: " + out.error);
    std::vector<std::vector<std::string>> rows;
    for (const DeskRow& r : out.rows)
        rows.push_back({r.status, r.kod, r.nev, r.varos, r.utca, r.hsz, r.kieg});
    // The blocker keeps the row replacement from firing currentCellChanged. PULTGRID_CHANGED runs
    // explicitly only when the search picks a row itself.
    const QSignalBlocker block(grid_);
    grid_->model().setRows(std::move(rows));
    for (size_t i = 0; i < out.rows.size(); ++i)
        if (out.rows[i].tint != DeskRow::Tint::None)
            grid_->model().setRowColors(static_cast<int>(i),
                                        {std::nullopt, tintColour(out.rows[i].tint)});
    if (out.autoSelect >= 0) {
        grid_->setCurrentCell(out.autoSelect, 1);
        grid_->setFocus();
        PULTGRID_CHANGED();
    }
    // With no current row, currentRow() is -1, so the label gets position 0, e.g. 0 of 25 rows.
    records_->setText(q(subscribers::recordLabel(grid_->currentRow() + 1, grid_->model().rowCount())));
}

void Pult::ONACTION_CLEARTHESEARCHFIELDS() {
    // The seven clears would each schedule a search; with filling_ set they do not, and one direct
    // fill follows.
    filling_ = true;
    for (QLineEdit* e : fields_) e->clear();
    filling_ = false;
    PULTGRID_FILL();
}

void Pult::jumpTo(const std::string& subId) {
    // Only a whole-number id is searched, so blank or malformed history or invoice results leave
    // the grid as it is.
    if (!isWholeNumber(subId)) return;
    filling_ = true;
    for (QLineEdit* e : fields_) e->clear();
    field("sId")->setText(q(subId));
    filling_ = false;
    PULTGRID_FILL();
    if (grid_->model().rowCount() > 0) {
        grid_->setCurrentCell(0, 1);
        PULTGRID_CHANGED();
    }
    grid_->setFocus();
}

void Pult::SZLASZAMKER() {
    std::optional<std::string> number =
        ui::notifier().input("Kérem a számlaszámot:", "Számlaszám kereső", "", false);
    // A cancelled dialog or a blank number ends the lookup without a message.
    if (!number || tlv::trim(*number).empty()) return;
    const InvoiceOwner owner = invoiceOwner(*number);
    if (!owner.error.empty())
        return ui::error("A számlaszám keresése nem sikerült: " + owner.error);
    if (owner.subId.empty()) return ui::info("Nincs ilyen bizonylatszám!");
    jumpTo(owner.subId);
}

void Pult::refreshSubscriberRow(const std::string& subId) {
    if (loggedOut_) return;
    const std::string id = tlv::trim(subId);
    ui::GridModel& m = grid_->model();
    std::vector<int> at;
    // Column 1 holds the subscriber code. One subscriber can fill several rows, e.g. one per
    // location.
    for (int r = 0; r < m.rowCount(); ++r)
        if (tlv::trim(m.cell(r, 1)) == id) at.push_back(r);
    if (at.empty()) return;
    const SearchOutcome out = subscriberRows(searchFields(), id);
    if (!out.ran) return;
    if (out.failed) return logout("PultGrid_fill SQL SELECT hiba: " + out.error);
    // For example, 2 listed rows but 3 returned rows means a full reload, after which the cursor
    // goes to the first row that still carries the code.
    if (out.rows.size() != at.size()) {
        // The subscriber left the filter or has rows more or fewer: the list again, with the
        // subscriber still selected where it is listed.
        PULTGRID_FILL();
        for (int r = 0; r < m.rowCount(); ++r)
            if (tlv::trim(m.cell(r, 1)) == id) {
                grid_->setCurrentCell(r, 1);
                break;
            }
        return;
    }
    // Pairs the i-th listed row with the i-th returned row and rewrites all seven cells in place.
    for (size_t i = 0; i < at.size(); ++i) {
        const DeskRow& d = out.rows[i];
        const std::string cells[] = {d.status, d.kod, d.nev, d.varos, d.utca, d.hsz, d.kieg};
        for (int c = 0; c < 7; ++c) m.setCell(at[i], c, cells[c]);
        // Unlike a full fill, this also clears the background of a row whose tint is now None.
        m.setRowColors(at[i], {std::nullopt, d.tint == DeskRow::Tint::None
                                                 ? std::optional<tlv::Rgb>()
                                                 : std::optional<tlv::Rgb>(tintColour(d.tint))});
    }
}

void Pult::PULTGRID_CHANGED() {
    const int row = grid_->currentRow();
    const ui::GridModel& m = grid_->model();
    // An out-of-range row, such as -1 with nothing selected, gives an empty code and so no current
    // subscriber.
    const std::string kod = row >= 0 && row < m.rowCount() ? tlv::trim(m.cell(row, 1)) : "";
    // A row without a code (a location nobody owns) cannot be acted on.
    setCurrentSubscriber(isWholeNumber(kod) ? kod : "");
    // start() restarts the 7.5 s interval, so a subscriber is added to history only after staying
    // selected for a full interval.
    historyTimer_->start();
    PULTTAB_CHANGED();
    records_->setText(q(subscribers::recordLabel(row + 1, m.rowCount())));
}

void Pult::PULTTAB_CHANGED() {
    if (loggedOut_) return;
    ADATLAP_FILL();
    // The tree is rebuilt only while its tab (index 1) is shown; switching to it later rebuilds it
    // through currentChanged.
    if (tabs_->currentIndex() == 1) TREETOLT();
    if (tabs_->currentWidget() == faults_) faults_->fill();
}

void Pult::ADATLAP_FILL() {
    // Everything is cleared first, so a subscriber without personal-data rights, or with no
    // subscriber selected, sees an empty sheet and phone book.
    for (const auto& [name, caption] : kSheet) sheetValue(name)->clear();
    payerId_->clear();
    phoneRows_.clear();
    phones_->model().clear();
    const std::string id = deskSubscriberId();
    const DeskRights rights = deskRights();
    if (id == kNoSubscriberId || !rights.personalData) {
        setPhoneEditing(false, false);
        button("Button_UjTelefonszam")->setVisible(id != kNoSubscriberId && rights.personalData);
        return;
    }
    const std::optional<SubscriberForm> form = loadSubscriber(id);
    // A missing form with LSQLERROR set ends the session. A missing form without the error leaves
    // the sheet blank, but the phone book is still loaded.
    if (!form && tlv::S().LSQLERROR) return logout("Adatlap_fill() SQL hiba: ");
    if (form) {
        const DataSheet d = dataSheetOf(*form);
        const std::pair<const char*, const std::string*> values[] = {
            {"Adatlap_Id", &d.id},         {"Adatlap_Nev", &d.nev},
            {"Adatlap_Cim", &d.cim},       {"Adatlap_Tipus", &d.tipus},
            {"Adatlap_FizMod", &d.fizmod}, {"Adatlap_Anyja", &d.anyja},
            {"Adatlap_Szig", &d.szig},     {"Adatlap_Bank", &d.bank},
            {"Adatlap_Nyito", &d.nyito},   {"Adatlap_FizStatus", &d.fizStatus},
            {"Adatlap_Szamlazas", &d.szamlazas},
        };
        for (const auto& [name, value] : values) sheetValue(name)->setText(q(*value));
        payerId_->setText(q(d.payerId));
        QLabel* balance = sheetValue("Adatlap_Egyenleg");
        // The balance is shown, with its colour, only when deskBalance returns one.
        if (const std::optional<DeskBalance> b = deskBalance(id)) {
            balance->setText(q(b->text));
            balance->setStyleSheet(QString("color: rgb(%1,%2,%3); font-weight: bold;")
                                       .arg(b->colour.r)
                                       .arg(b->colour.g)
                                       .arg(b->colour.b));
        }
    }
    phoneRows_ = phoneBookRows(id);
    std::vector<std::vector<std::string>> rows;
    for (const PhoneBookRow& p : phoneRows_)
        rows.push_back({p.id, p.shown, p.name, p.date, p.note, p.full});
    {
        const QSignalBlocker block(phones_);
        phones_->model().setRows(std::move(rows));
        // The subscriber's own numbers get a green background in their first four columns;
        // ONCHANGE_PHONEGRID also keeps them read-only.
        for (size_t i = 0; i < phoneRows_.size(); ++i)
            if (phoneRows_[i].own)
                for (int c = 0; c < 4; ++c)
                    phones_->model().setCellColors(static_cast<int>(i), c,
                                                   {std::nullopt, tlv::Rgb{220, 255, 220}});
    }
    button("Button_UjTelefonszam")->setVisible(true);
    // The first number is selected and loaded into the edit boxes; with no numbers, the boxes and
    // Save/Delete are hidden.
    if (!phoneRows_.empty()) {
        phones_->setCurrentCell(0, 1);
        ONCHANGE_PHONEGRID();
    } else {
        setPhoneEditing(false, false);
    }
}

void Pult::setPhoneEditing(bool fields, bool saveDelete) {
    for (QLineEdit* e : {phoneCountry_, phoneArea_, phoneNumber_, phoneName_})
        e->setVisible(fields);
    button("Button_MentTelefonszam")->setVisible(saveDelete);
    button("Button_TorolTelefonszam")->setVisible(saveDelete);
}

void Pult::ONCHANGE_PHONEGRID() {
    const int row = phones_->currentRow();
    if (row < 0 || row >= static_cast<int>(phoneRows_.size())) return;
    const PhoneBookRow& p = phoneRows_[static_cast<size_t>(row)];
    const PhoneFields f = phoneFieldsOf(p);
    phoneCountry_->setText(q(f.country));
    phoneArea_->setText(q(f.area));
    phoneNumber_->setText(q(f.number));
    phoneName_->setText(q(f.name));
    // The subscriber's own numbers are shown but cannot be edited here: the boxes and Save/Delete
    // are hidden for them.
    setPhoneEditing(!p.own, !p.own);
    button("Button_UjTelefonszam")->setVisible(true);
}

void Pult::ONCLICK_INSERTPHONE() {
    // The country code starts as "36" and focus goes to the area code.
    for (QLineEdit* e : {phoneCountry_, phoneArea_, phoneNumber_, phoneName_}) e->clear();
    button("Button_UjTelefonszam")->setVisible(false);
    setPhoneEditing(true, true);
    phoneCountry_->setText("36");
    phoneArea_->setFocus();
}

void Pult::ONCLICK_SAVEPHONENUMBER() {
    // The mode is read from the New button: ONCLICK_INSERTPHONE hides it, so a hidden button means
    // a new number with an empty id. isVisibleTo(this) judges visibility relative to the desk
    // itself.
    const bool editing = button("Button_UjTelefonszam")->isVisibleTo(this);
    std::string id;
    if (editing) {
        const int row = phones_->currentRow();
        if (row < 0 || row >= static_cast<int>(phoneRows_.size()) ||
            phoneRows_[static_cast<size_t>(row)].own)
            return;
        id = phoneRows_[static_cast<size_t>(row)].id;
    }
    const PhoneFields f{phoneCountry_->text().toStdString(), phoneArea_->text().toStdString(),
                        phoneNumber_->text().toStdString(), phoneName_->text().toStdString()};
    // When the save fails, the boxes keep their text. After a successful save the sheet is
    // reloaded from the database.
    if (!savePhone(id, deskSubscriberId(), f)) return;
    button("Button_UjTelefonszam")->setVisible(true);
    ADATLAP_FILL();
}

void Pult::ONCLICK_DELETEPHONENUMBER() {
    const int row = phones_->currentRow();
    std::string id;
    // With no selected row, or one of the subscriber's own numbers, the id stays empty when it is
    // passed to deletePhone.
    if (row >= 0 && row < static_cast<int>(phoneRows_.size()) &&
        !phoneRows_[static_cast<size_t>(row)].own)
        id = phoneRows_[static_cast<size_t>(row)].id;
    deletePhone(id);
    ADATLAP_FILL();
}

void Pult::TREETOLT() {
    tree_->clear();
    warning_->clear();
    // The root item is added before the subscriber check, so even the prompt case leaves a
    // one-line tree.
    auto* root = new QTreeWidgetItem(tree_, QStringList{"Szolgáltatási helyek"});
    const std::string id = deskSubscriberId();
    if (id == kNoSubscriberId) return ui::info("Válaszd ki az ügyfelet!", "!");
    const DeskTree t = subscribers::TREETOLT(id, expired_->isChecked());
    if (t.failed) return logout(t.error);
    // Declared as std::function so that the lambda can call itself for each level of children.
    std::function<void(QTreeWidgetItem*, const TreeNode&)> add = [&](QTreeWidgetItem* parent,
                                                                      const TreeNode& n) {
        auto* item = new QTreeWidgetItem(parent, QStringList{q(n.text)});
        for (const TreeNode& c : n.children) add(item, c);
    };
    for (const TreeNode& g : t.groups) add(root, g);
    tree_->expandAll();
    warning_->setText(q(t.warning));
}

std::string Pult::selectedTreeLine() const {
    QTreeWidgetItem* i = tree_->currentItem();
    return i ? i->text(0).toStdString() : "";
}

void Pult::TREEVISSZA(QTreeWidgetItem* item) {
    if (!item) return;
    const TreeTarget t = treeTarget(item->text(0).toStdString());
    // 'H' lines open the location editor and 'C' lines the fee-item editor; any other kind returns
    // without refreshing.
    switch (t.kind) {
        case 'H': HELYFEL(t.id, nullptr, this); break;
        case 'C': DIJFEL(t.id, this); break;
        case 'P':
        case 'B':
        case 'K':
        case 'E':
            // The telephone and device editors come later.
            return ui::info("Ez a szerkesztő még nem érhető el.");
        default: return;
    }
    afterEditor();
}

void Pult::afterEditor() {
    if (loggedOut_) return;
    PULTTAB_CHANGED();
}

void Pult::PARTHISTORYNEW() {
    const std::string id = deskSubscriberId();
    if (id == kNoSubscriberId) return;
    // The history list is newest first, so the current subscriber is not added again while it is
    // already at the top.
    if (history_->count() > 0 && historyId(history_->itemText(0).toStdString()) == id) return;
    recordHistory(tlv::S().AUSER.usernev, id);
    COMBO_PARTHISTORY_FILLNEW();
}

void Pult::COMBO_PARTHISTORY_FILLNEW() {
    const QSignalBlocker block(history_);
    history_->clear();
    for (const std::string& e : historyEntries(tlv::S().AUSER.usernev)) history_->addItem(q(e));
    if (history_->count() > 0) history_->setCurrentIndex(0);
}

// A negative index means nothing was chosen; otherwise the subscriber id parsed from the entry is
// searched.
void Pult::ONCHANGE_COMBO_HISTORY(int index) {
    if (index < 0) return;
    jumpTo(historyId(history_->itemText(index).toStdString()));
}

void Pult::EVENTS_ALERT() {
    session::hasOpenAlerts();
}

}  // namespace subscribers
