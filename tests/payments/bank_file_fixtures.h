#pragma once
// Byte-exact bank files for tests: account statements, direct-debit result files and
// postal-cheque settlement files as the banks and the post deliver them (Windows-1250 text,
// fixed positions counted in bytes, CR LF or LF line ends, a closing Ctrl-Z). Texts are given
// in UTF-8 and converted, so an accented payer name takes one byte per letter, as in the
// real files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

// A blank-filled fixed-width record of Windows-1250 bytes.
class FixedRecord {
  public:
    explicit FixedRecord(int length);
    // UTF-8 text converted to Windows-1250 at positions from..to (1-based, inclusive),
    // left-aligned and blank-filled; a longer text is cut at `to`.
    FixedRecord& put(int from, int to, std::string_view utf8);
    // A number right-aligned and zero-filled at from..to.
    FixedRecord& num(int from, int to, int64_t value);
    // Raw bytes at `from` (for deliberately broken records).
    FixedRecord& raw(int from, std::string_view bytes);
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// The 8-digit subscriber code ("1" + the id in 6 digits + Luhn check digit).
std::string subscriberCode(int subId);

enum class Eol { CrLf, Lf };

struct FileStyle {
    Eol eol = Eol::CrLf;
    bool ctrlZ = true;  // a Ctrl-Z after the last line
};

// Lines (Windows-1250 bytes) joined into a file.
std::string bankFile(const std::vector<std::string>& lines, FileStyle style = {});

// ---- Account statement: a header, then 933-byte "12" records ----------------------------

struct StatementItem {
    std::string transactionType = "ATUTAL";
    std::string txId = "000000000000001";  // 9–23
    int64_t forints = 0;                   // the sign goes to position 24
    int fillers = 0;
    std::string currency = "HUF";
    std::string payerBank = "DASKI TAKARÉKSZÖVETKEZET";
    std::string payerName;  // 183–322, flows over the four fields of 35
    std::string payerAccount = "117730160123456700000000";
    std::string remittance;  // 357–496
    std::string beneficiaryName = "DORVIK TELVARIO KFT";
    std::string beneficiaryAccount = "6550000110001234";
    std::string documentNo = "000001";
    std::string creditAccount = "6550000110001234";
    std::string creditDate = "20240315";  // 868–875; blank for an outgoing payment
    std::string debitDate;                // 919–926; the date of an outgoing payment
};

std::string statementHeader(std::string_view account, std::string_view dateYyyymmdd,
                            int length = 933);
std::string statementLine(const StatementItem& item);

// ---- Direct-debit result: a header, "02" items, a closing line --------------------------

struct DirectDebitItem {
    int itemNo = 1;
    int64_t forints = 0;
    std::string originalDate = "20240310";
    std::string reason = "00";            // "00" collected, a reason code or "NO"
    std::string answerDate = "20240312";  // blank for "NO"
    std::string debitDate = "20240312";   // blank unless "00"
    std::string answerRef = "VALASZ-REF-0001";
    std::string bzsrRef = "BZSR-REF-0001";
    int subId = 0;  // customer reference "ID" + 6 digits at 103–126
};

std::string directDebitHeader(std::string_view dateYyyymmdd);
std::string directDebitLine(const DirectDebitItem& item);
std::string directDebitTrailer(int items, int64_t total);

// ---- Postal cheque: every line, the header too, 127 bytes --------------------------------

struct PostalChequeItem {
    int recordNo = 1;
    int subId = 0;          // payer code: subscriber code right-aligned, zero-filled
    std::string payerCode;  // overrides subId when set
    std::string errorFlag = "0";
    int64_t forints = 0;
    std::string postOffice = "1234";
    std::string paidYymmdd = "240315";
    std::string documentNo = "00000001";
    std::string outputCode = "31";
    std::string postalId = "PST0000000000001";  // 96–111
    std::string processedYyyymmdd = "20240318";
    std::string paidYyyymmdd = "20240315";
};

std::string postalChequeHeader(std::string_view processedYymmdd, int length = 127);
std::string postalChequeLine(const PostalChequeItem& item);

}  // namespace fixtures
