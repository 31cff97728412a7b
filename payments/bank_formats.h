#pragma once
// The three fixed-position formats the banks and the post deliver: account statements,
// direct-debit result files and postal-cheque settlement files. One field catalogue per
// format drives both the parsing for the import and the record details window, so the two
// can never disagree about where a field lies.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row_id.h"
#include "payments/bank_record.h"

namespace payments {

enum class BankFormat { Statement, DirectDebit, PostalCheque };

// ---- Sources ---------------------------------------------------------------------------

// A source of deposits; `bankId` is its place in the "T_Bank" list and the `bank_id` of the
// deposits it delivers.
struct BankSource {
    int bankId;
    const char* label;  // `bank` of the deposits
    BankFormat format;
    const char* archiveCode;  // folder and name part of the archived file
    const char* tipus;        // ledger `tipus` of the payment rows it books
    const char* megj;         // ledger `megj` of the payment rows it books
};

const std::vector<BankSource>& bankSources();
const BankSource* findBankSource(int bankId);
const BankSource* findBankSourceByLabel(std::string_view label);

// ---- Field catalogue -------------------------------------------------------------------

// How the "Leírás" of a field is made.
enum class NoteKind {
    Fixed,         // the note text as it is
    AfterForints,  // signed forints of ref positions, then the note text
    BeforeField,   // the note text, then the ref positions as they stand
    ReasonText,    // the direct-debit reason text of the field's value
};

struct FieldDef {
    int from, to;       // positions in the record, 1-based, inclusive
    const char* label;  // "Megnevezés"
    const char* note;   // "Leírás" (see kind)
    NoteKind kind = NoteKind::Fixed;
    int refFrom = 0, refTo = 0;      // positions the note refers to
    int shownFrom = 0, shownTo = 0;  // positions shown as "Érték" when not the whole field
};

const std::vector<FieldDef>& fieldCatalogue(BankFormat format);

// Length of a data record of the format; nullopt when the format fixes none.
std::optional<int> recordLength(BankFormat format);

// ---- Lines and headers -----------------------------------------------------------------

enum class LineKind {
    Header,  // the first line of the file
    Data,    // a record the import stores
    Empty,   // blank, or too short to be a record (logged as "empty" where the format says)
    Other,   // a line of the file that is no record (direct-debit group and closing lines)
};

// What a line of a file is; `index` counts from 0.
LineKind classifyLine(BankFormat format, int index, const RecordLine& line);

// A data line whose length differs from the format's record length. Fields past the end of
// a short line read as empty, so such a line is still parsed; this only points it out.
bool hasWrongLength(BankFormat format, const RecordLine& line);

struct FileHeader {
    std::optional<tlv::Date> date;  // statement / processing date
    std::string dateText;          // "yyyy.mm.dd." as the file list shows it; "-" when invalid
    bool lengthOk = true;
    std::string flag;  // appended to the file name in the file list; empty when fine
};

FileHeader readHeader(BankFormat format, const RecordLine& firstLine);

// The operator's account numbers at its banks (installation settings), by which the
// header of a statement file tells which bank sent it.
struct StatementAccounts {
    std::string daski, kavora, kelmar1, kelmar2, varnok, otp;
    std::string otpBranchPrefix;  // the eight-digit branch prefix of the OTP account
    static StatementAccounts fromInstallSettings();
};

// The source label of a statement file in the "Bank" folder from its header ("" when none).
std::string statementBankOf(const RecordLine& header, const StatementAccounts& accounts);
// The source label of a statement file in the OTP export folder: "OTP" or "".
std::string otpExportBankOf(const RecordLine& header, const StatementAccounts& accounts);

// ---- Records ---------------------------------------------------------------------------

struct StatementRecord {
    std::string transactionType;              // 3–8
    std::string stmRecordId;                  // 9–23, trimmed
    std::optional<tlv::Decimal> amount;       // 24–37: signed whole forints
    int fillers = 0;                          // 38–39
    bool outgoing = false;                    // "-" at 24
    std::string currency;                     // 40–42
    std::string payerName;                    // 183–322
    std::string payerAccount;                 // 323–356
    std::string remittance;                   // 357–496
    std::optional<tlv::Date> creditValueDate;  // 868–875
    std::optional<tlv::Date> debitValueDate;   // 919–926

    // The deposit's date: the credit value date, the debit value date for an outgoing one.
    std::optional<tlv::Date> depositDate() const;
    // The date the processing list shows: credit value date, else debit value date, else "-".
    std::string listDate() const;
};

struct DirectDebitRecord {
    bool item = false;                   // a result item ("02")
    std::string itemNo;                  // 3–8
    std::optional<tlv::Decimal> amount;       // 9–18
    std::string reasonCode;              // 27–28: "00" collected, a reason code, or "NO"
    std::optional<tlv::Date> answerDate;  // 29–36
    std::optional<tlv::Date> debitDate;   // 37–44
    std::string debitDateField;          // 37–44 as written
    std::string customerRef;             // 103–126, trimmed
    std::optional<tlv::RowId> subId;     // 105–110

    bool collected() const { return reasonCode == "00"; }
    // Blank debit date (a rejected item): the import day; an unreadable one: none.
    std::optional<tlv::Date> depositDate(const tlv::Date& importDay) const;
};

struct PostalChequeRecord {
    std::string payerCode;                  // 37–60, trimmed
    std::optional<tlv::RowId> subId;        // 54–59
    std::string errorFlag;                  // 61
    std::optional<tlv::Decimal> amount;          // 62–70
    std::optional<tlv::Date> paymentDate;    // 75–80 (yymmdd)
    std::string stmRecordId;                // 96–111, trimmed
    std::optional<tlv::Date> processedDate;  // 112–119
    std::optional<tlv::Date> depositDate;    // 120–127
};

StatementRecord parseStatement(const RecordLine& line);
DirectDebitRecord parseDirectDebit(const RecordLine& line);
PostalChequeRecord parsePostalCheque(const RecordLine& line);

// The values the import writes into `bank_deposits` for one data line. A value the line
// does not give (a postal cheque's amount, an unreadable number or date) is nullopt and is
// written as NULL, never as a made-up 0 or date.
struct DepositValues {
    std::string stmRecordId;
    std::optional<tlv::Decimal> amount;
    std::optional<tlv::Date> depositDate;
};

DepositValues depositValuesOf(BankFormat format, const RecordLine& line, const tlv::Date& importDay);

// ---- Direct-debit reasons --------------------------------------------------------------

struct DirectDebitReason {
    const char* code;
    const char* text;         // in the list and the event log
    const char* archiveText;  // in the archive
};

const std::vector<DirectDebitReason>& directDebitReasons();
// The reason's text; an unknown code gives the code itself.
std::string reasonText(std::string_view code);
std::string reasonArchiveText(std::string_view code);

// ---- Record details --------------------------------------------------------------------

struct DetailRow {
    std::string label, value, note;
};

// "STM rekord", "UGIRO rekord" or "Postai sárgacsekk rekord".
std::string detailsHeading(BankFormat format);
// One row per catalogue field whose value is not blank.
std::vector<DetailRow> detailRows(BankFormat format, const RecordLine& line);

}  // namespace payments
