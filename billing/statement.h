#pragma once
// The printed account pieces shared by the receipt, the invoice document, the balance notice,
// statements and dunning letters: the letterhead (CEGFEJLEC), the statement body
// (FOLYOSZAMLA) and the balance notice itself (EKOZLO).
//
// Each piece is loaded into a struct and drawn from it onto a reports::Document at the
// position the caller gives, so a caller that already holds the data (a batch run) draws
// without reading the database again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/decimal.h"
#include "common/row_id.h"
#include "reports/print_surface.h"

namespace billing {

// ---- letterhead ---------------------------------------------------------------------

struct Letterhead {
    std::string title, subtitle;  // subtitle "" draws nothing
    // The operator: name, address, tax number, bank account, e-mail, phone (CEGTOMB).
    std::vector<std::string> company;
    tlv::RowId subId = 0;
    std::string name, name2, postcodeTown, streetHouse, phone, taxNumber;
    std::string logo;  // picture file ("ceges.jpg" of the work folder); "" draws none
};

// The letterhead of a subscriber with the session's company data and logo.
Letterhead letterheadFor(tlv::RowId subId, const std::string& title,
                         const std::string& subtitle = "");

// Draws the letterhead on the current page: company block, title, the customer code
// "ID" + six digits, the customer block from `firstCustomerRow` 4 mm a line (the second
// name line only when there is one, the phone with `withPhone`) and a rule under it.
// Returns the row of that rule.
double drawLetterhead(reports::Document& doc, const Letterhead& h, double firstCustomerRow = 45,
                      bool withPhone = false);

// CEGFEJLEC: letterheadFor + drawLetterhead.
double CEGFEJLEC(reports::Document& doc, tlv::RowId subId, const std::string& title,
                 const std::string& subtitle = "", double firstCustomerRow = 45,
                 bool withPhone = false);

// ---- statement body -----------------------------------------------------------------

// One document of a list: its rows summed by number.
struct StatementEntry {
    tlv::Date datum;
    std::string biz;
    tlv::Decimal amount;
};

struct StatementData {
    std::vector<StatementEntry> invoices;  // current "S", by date
    std::vector<StatementEntry> payments;  // current "B" and "Z", by date
    bool withArchive = false;
    std::vector<StatementEntry> archivedInvoices, archivedPayments;
    tlv::Decimal nyito, egyenleg;  // opening balance, balance (EGYENLEG)
};

// The lists and figures of a subscriber; cancelled rows left out. nullopt when the
// database could not be read.
std::optional<StatementData> statementData(tlv::RowId subId, bool withArchive);

// Where the body goes: it starts at `firstRow`; a line that reaches `pageEndRow` continues
// on a new page at `continueRow` under " folytatás...".
struct StatementArea {
    double firstRow = 75;
    double pageEndRow = 270;
    double continueRow = 30;
};

// Draws the body from the current page on; returns the row under the last text drawn.
double drawStatement(reports::Document& doc, const StatementData& data,
                     const StatementArea& area = {});

// FOLYOSZAMLA: statementData + drawStatement from `firstRow`. False when the data could
// not be read (nothing drawn).
bool FOLYOSZAMLA(reports::Document& doc, tlv::RowId subId, double firstRow, bool withArchive);

// ---- balance notice -----------------------------------------------------------------

inline constexpr const char* kBalanceNoticeTitle = "Egyenleg közlo";

// The balance notice of a subscriber: letterhead, then the body from row 75.
std::shared_ptr<reports::Document> balanceNoticeDocument(tlv::RowId subId, bool withArchive);

// EKOZLO: the printer dialog, then the notice in the print preview. False when cancelled
// or nothing could be read.
bool EKOZLO(tlv::RowId subId, bool withArchive);

}  // namespace billing
