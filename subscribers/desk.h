#pragma once
// The customer service desk (Pult) without its window: the subscriber search and its
// statement, the result rows, the record label, the subscriber history, the invoice-number
// search, the desk's rights and its start-up (code lists, outside-service settings,
// connections). The phone book is in desk_phonebook.h, the subscriber tree in desk_tree.h.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/session.h"
#include "data/sql.h"
#include "subscribers/subscriber.h"

namespace subscribers {

// ---- search ---------------------------------------------------------------------------

// The filter combo's entries, in order (1-based as the combo counts): text and whether the
// Kieg field applies to it.
struct DeskFilter {
    std::string text;
    bool kieg = false;
};
const std::vector<DeskFilter>& deskFilters();
// Filter numbers the statements refer to.
enum DeskFilterNo {
    kOsszes = 1, kAktiv, kSzuneteltet, kMegszunt, kLetiltott, kTelefonos, kDeaktivaltTelefon,
    kInternet, kEgyenlegek, kLezaratlanHibajegy, kMinosegiHibajegy, kSzolgHely, kKampany,
    kEgyediAras, kDijtetelNelkul, kUj, kKezi, kIdoszakos
};

// What the search fields, the filter, the limit and "Fiz.módok mutatása" hold.
struct SearchFields {
    std::string state, id, name, varos, utca, hsz, kieg;
    int filter = kOsszes;
    std::string limit = "300";
    bool payModes = false;
};

// The statement a search runs, or why none runs: Skip leaves the list as it is (limit 0,
// Kieg "-", a lone "-" in a number field); Invalid names the field that is not a whole
// number (the list stays as well).
struct SearchPlan {
    enum class Kind { Run, Skip, Invalid } kind = Kind::Skip;
    data::Statement statement;
    std::string problem;
};
SearchPlan searchPlan(const SearchFields& f);

// A whole number, an optional minus sign first.
bool isWholeNumber(const std::string& s);

// The grouped balance the "Egyenlegek" filter joins on (sub_id, egyenleg; one row per
// subscriber, those without ledger rows too). Installed by the billing side; without it
// that filter is not offered.
void setBalanceTable(std::function<std::string()> sql);
bool balanceTableInstalled();
// Whether a filter can run on this database (its tables exist, its source is installed).
bool filterAvailable(int filter);

// One line of the result list.
struct DeskRow {
    std::string status, kod, nev, varos, utca, hsz, kieg;
    enum class Tint { None, Periodic, Manual } tint = Tint::None;
};
// The colours of Periodic (light green) and Manual (light magenta) rows.
tlv::Rgb tintColour(DeskRow::Tint t);
// The name shown: with " (<cycle> számlázás)" unless the cycle is monthly.
std::string shownName(const std::string& name, const std::string& billingCycle);
DeskRow deskRow(const data::Row& r);

struct SearchOutcome {
    bool ran = false;     // false: the list stays as it was
    bool failed = false;  // the database refused the statement (error holds the text)
    std::string error, problem;
    std::vector<DeskRow> rows;
    int autoSelect = -1;  // 0-based row selected by itself (one row, no id typed)
};
// PULTGRID_FILL without the window.
SearchOutcome runSearch(const SearchFields& f);

// "<selected row> / <row count> sor"; "0 sor" for an empty list.
std::string recordLabel(int selectedRow1Based, int rowCount);

// The rows of one subscriber as the search fields would list them now (its balance, status
// or extra value re-read after an action), whatever the other search fields or the Kieg
// bound hold: the filter's own statement narrowed to the id. ran is false when the filter
// cannot run.
SearchOutcome subscriberRows(const SearchFields& f, const std::string& subId);

// SZLASZAMKER: whose invoice a number is. The ledger is billing's, which installs the
// look-up (invoice lines only, the archive when the current year has none); without it
// the search is not offered.
struct InvoiceOwner {
    std::string subId;  // "" when no invoice has the number
    std::string error;  // the database's message when it could not be read
};
void setInvoiceLookup(std::function<InvoiceOwner(const std::string& number)> lookup);
bool invoiceLookupInstalled();
InvoiceOwner invoiceOwner(const std::string& number);

// The balance the data sheet shows ("Hátralék: 7 701 Ft" in red), installed by the money
// side; nullopt when it could not be read or none is installed.
struct DeskBalance {
    std::string text;
    tlv::Rgb colour;
};
void setDeskBalance(std::function<std::optional<DeskBalance>(const std::string& subId)> fn);
std::optional<DeskBalance> deskBalance(const std::string& subId);

// ---- current subscriber ---------------------------------------------------------------

// The id the desk works with when nothing is selected: a number no subscriber has.
inline constexpr const char* kNoSubscriberId = "-1";
// The current subscriber, or kNoSubscriberId.
std::string deskSubscriberId();

// ---- data sheet ---------------------------------------------------------------------

// The "Adatlap" values as shown, in the order of the sheet.
struct DataSheet {
    std::string id, nev, cim, tipus, fizmod, anyja, szig, bank, nyito, fizStatus, szamlazas;
    std::string payerId;  // with its check digit
};
DataSheet dataSheetOf(const SubscriberForm& f);

// ---- history --------------------------------------------------------------------------

// PARTHISTORYNEW's write: the user's row for the subscriber is stamped now, or inserted.
bool recordHistory(const std::string& user, const std::string& subId);
// COMBO_PARTHISTORY_FILLNEW's lines: the user's 15 newest, newest first.
std::vector<std::string> historyEntries(const std::string& user);
// The id at the start of a history line ("" when none).
std::string historyId(const std::string& entry);

// ---- rights ---------------------------------------------------------------------------

struct DeskRights {
    bool invoiceButtons = true;   // "Számlát nyomtat", "Új Számla", "NAV Lekérd.", "Jóváírás"
    bool newSubscriber = true;    // "Új előfizető"
    bool edit = true;             // "Szerkesztés" (or "Megnéz")
    std::string editCaption = "Szerkesztés";
    bool subscriberButtons = true;  // "?", "Státuszt változtat", "Szerződés nyomt.", "Office-ba exportál"
    bool personalData = true;       // the data sheet and the phone book
};
DeskRights deskRights();

// ---- start-up -------------------------------------------------------------------------

// The desk's working folders (Dokumentumok, LOG, LOG-TESZT, Bank) where missing; the
// contracts' folder is made at start-up. Returns the ones created.
std::vector<std::string> createDeskFolders(const std::filesystem::path& base);
// SETGLOBALARRAYS: the code lists of the session from the system texts.
void SETGLOBALARRAYS();
// The outside services' settings (tax authority by the environment, ticketing, external,
// conditional access, emergency register, telephone VAT).
void loadDeskSettings();
// The test-environment banner ("" in production).
std::string devBanner();
// The main window's title as the desk sets it.
std::string deskTitle(const std::string& workFolder);
// Connects the external and the ticketing databases; a failure leaves them closed.
void connectOutsideDatabases();
// Whether the ticketing link can be used now without waiting on a dead server. A link
// found gone is closed, written to the event log once and tried again after a while.
bool ticketingAvailable();

// The desk's timers skip a tick while this is true (a modal window, a database wait).
bool timerMayRun(bool modalOpen);

}  // namespace subscribers
