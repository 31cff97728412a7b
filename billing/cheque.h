#pragma once
// The payment cheques printed under an invoice or on their own: the TAKSZÖV cheque, drawn
// completely by the program, and the yellow postal cheque, printed onto pre-printed forms.
#include <array>
#include <optional>
#include <string>

#include "common/dates.h"
#include "common/decimal.h"
#include "reports/print_surface.h"

namespace billing {

// 1 printer, 2 print preview, 3 PDF file.
enum class OutputMode { Printer = 1, Preview = 2, Pdf = 3 };
// What goes under the invoice: nothing, the TAKSZÖV cheque or the yellow postal cheque.
enum class ChequeKind { CsakSzamla, TakszovCsekk, SargaCsekk };

// The operator as documents print it (company data, the bank account of the document).
struct CompanyData {
    std::string name, address, taxNumber, bankAccount, email, phone;
};
// The customer code printed on documents: "ID" + the id as six digits (ID004711).
std::string customerCode(long long subId);

// The company data of the session (CEGTOMB).
CompanyData sessionCompany();

// The customer block of a cheque (UGYFELADAT of the subscriber).
struct ChequeParty {
    long long subId = 0;
    std::string name, name2;
    std::string postcodeTown;  // "7100 Szekszárd"
    std::string postcode;
    std::string streetHouse;  // "Fő utca 12"
};
ChequeParty chequeParty(long long subId);

// A site picture of the work folder (name in any letter case); "" when it is missing, so
// its area stays empty.
std::string sitePicture(const std::string& name);

struct Cheque {
    ChequeParty party;
    tlv::Decimal amount;  // whole forints are printed
    std::string comment;
    tlv::Date due;  // empty: today + 8 days
    std::string invoiceNumber;
    CompanyData company;
};

// The due date printed on a cheque: the given one, or today + 8 days.
tlv::Date chequeDueDate(const tlv::Date& due);
tlv::Date addDays(const tlv::Date& d, int days);

// The TAKSZÖV cheque's words: FTKI of the amount ("nulla" for none), split into two lines
// at the first "-" when longer than 36 characters ({words, ""} otherwise).
std::array<std::string, 2> takszovWords(const tlv::Decimal& amount);
// The yellow cheque's three name/address lines, upper case.
std::array<std::string, 3> yellowNameLines(const ChequeParty& p);

// Draws the TAKSZÖV cheque on the current page: the PDF form or the paper form.
void drawTakszovCheque(reports::Document& doc, const Cheque& c, bool pdfForm);
// Draws the yellow postal cheque; the form's template only in preview and PDF.
void drawYellowCheque(reports::Document& doc, const Cheque& c, OutputMode mode);

// CSEKKNYOMT / POSTAICSEKKNYOMT: the cheques of a subscriber. A failure while drawing is
// written to the event log and "CsekkNyomt.log"; the document goes on without it.
void CSEKKNYOMT(reports::Document& doc, long long subId, const tlv::Decimal& amount,
                const std::string& comment, const tlv::Date& due, bool pdf);
void POSTAICSEKKNYOMT(reports::Document& doc, long long subId, const tlv::Decimal& amount,
                      const std::string& comment, const tlv::Date& due,
                      const std::string& invoiceNumber, OutputMode mode);

// ECSEKK / ESARGACSEKK: a blank TAKSZÖV / yellow cheque of the desk's subscriber for a
// typed amount, on a letterhead titled "Csekk", in the print preview.
void ECSEKK();
void ESARGACSEKK();

}  // namespace billing
