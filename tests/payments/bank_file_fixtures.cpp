/*
 * Builds byte-exact bank file lines for tests by filling blank fixed-width records at 1-based,
 * inclusive byte positions. put converts UTF-8 text to Windows-1250 with tlv::toWin1250 before
 * placing it, so positions count converted bytes and an accented letter takes one. num writes
 * zero-filled digits, and raw overwrites bytes unconverted. Each record builder creates a record
 * of its format's length, chains put and num calls at that format's positions and returns the
 * bytes. bankFile then joins the lines into a file.
 */
#include "tests/payments/bank_file_fixtures.h"

#include <algorithm>
#include <cstdlib>

#include "common/codepage.h"
#include "common/subscriber_codes.h"

namespace fixtures {

FixedRecord::FixedRecord(int length) : bytes_(static_cast<size_t>(length), ' ') {}

// The text is converted first, then cut or blank-padded to width = to - from + 1, so replace
// always swaps exactly width bytes and the record keeps its length; put(27, 61, …) writes 35
// bytes.
FixedRecord& FixedRecord::put(int from, int to, std::string_view utf8) {
    const std::string b = tlv::toWin1250(utf8);
    const size_t width = static_cast<size_t>(to - from + 1);
    std::string cell = b.substr(0, width);
    cell.resize(width, ' ');
    bytes_.replace(static_cast<size_t>(from - 1), width, cell);
    return *this;
}

// Shorter numbers get leading zeros; longer ones keep only their last width digits, so 1234567 in
// a 6-wide field becomes "234567". Callers pass std::llabs of signed amounts and write the sign
// with put.
FixedRecord& FixedRecord::num(int from, int to, int64_t value) {
    const size_t width = static_cast<size_t>(to - from + 1);
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    bytes_.replace(static_cast<size_t>(from - 1), width, digits.substr(digits.size() - width));
    return *this;
}

// Unlike put and num, this can grow the record, with blanks, when the bytes run past its end.
FixedRecord& FixedRecord::raw(int from, std::string_view bytes) {
    const size_t at = static_cast<size_t>(from - 1);
    if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size(), ' ');
    bytes_.replace(at, bytes.size(), bytes);
    return *this;
}

std::string subscriberCode(int subId) {
    return tlv::SUBID2LUHN(subId);
}

// Every line, the last one too, gets the line end; the 0x1A byte comes after it.
std::string bankFile(const std::vector<std::string>& lines, FileStyle style) {
    const char* eol = style.eol == Eol::CrLf ? "\r\n" : "\n";
    std::string out;
    for (const auto& l : lines) out += l + eol;
    if (style.ctrlZ) out += '\x1a';
    return out;
}

// The record is built at least 93 bytes long so the date at 86–93 fits, then resized: length 90
// cuts the date to its first five bytes, and a longer length adds blanks.
std::string statementHeader(std::string_view account, std::string_view dateYyyymmdd, int length) {
    FixedRecord r(std::max(length, 93));
    r.put(1, 2, "11").put(3, 26, account).put(27, 61, "SZÁMLAKIVONAT").put(86, 93, dateYyyymmdd);
    std::string b = r.bytes();
    b.resize(static_cast<size_t>(length), ' ');
    return b;
}

std::string statementLine(const StatementItem& it) {
    FixedRecord r(933);
    r.put(1, 2, "12").put(3, 8, it.transactionType).put(9, 23, it.txId);
    // Position 24 holds the sign, 25–37 the whole forints without sign and 38–39 the fillér.
    r.put(24, 24, it.forints < 0 ? "-" : "+").num(25, 37, std::llabs(it.forints));
    r.num(38, 39, it.fillers);
    r.put(40, 42, it.currency).put(43, 182, it.payerBank).put(183, 322, it.payerName);
    r.put(323, 356, it.payerAccount).put(357, 496, it.remittance);
    r.put(497, 636, "DASKI TAKARÉKSZÖVETKEZET").put(637, 776, it.beneficiaryName);
    r.put(777, 810, it.beneficiaryAccount).put(811, 816, it.documentNo);
    // Credit side for money coming in, debit side for money going out.
    const bool out = it.forints < 0;
    const std::string sign = out ? "-" : "+";
    // The credit block (825–867) and the debit block (876–918) share one layout shifted by 51
    // bytes; only the block for the item's direction is filled, the other stays blank.
    if (!out) {
        r.put(825, 848, it.creditAccount).put(849, 851, it.currency);
        r.put(852, 852, sign).num(853, 865, std::llabs(it.forints)).num(866, 867, it.fillers);
    } else {
        r.put(876, 899, it.creditAccount).put(900, 902, it.currency);
        r.put(903, 903, sign).num(904, 916, std::llabs(it.forints)).num(917, 918, it.fillers);
    }
    // Both value dates are written whatever the direction; an empty string leaves blanks.
    r.put(868, 875, it.creditDate).put(919, 926, it.debitDate);
    return r.bytes();
}

std::string directDebitHeader(std::string_view dateYyyymmdd) {
    FixedRecord r(126);
    r.put(1, 2, "01").put(3, 8, "UGIRO").put(9, 22, "A0112345678901").put(23, 30, dateYyyymmdd);
    r.put(31, 65, "DORVIK TELVARIO KFT");
    return r.bytes();
}

std::string directDebitLine(const DirectDebitItem& it) {
    FixedRecord r(126);
    // The item number takes 6 digits at 3–8 and the amount 10 digits at 9–18.
    r.put(1, 2, "02").num(3, 8, it.itemNo).num(9, 18, it.forints).put(19, 26, it.originalDate);
    r.put(27, 28, it.reason).put(29, 36, it.answerDate).put(37, 44, it.debitDate);
    r.put(45, 73, it.answerRef).put(74, 102, it.bzsrRef);
    // "ID" plus six digits fills 103–110, so subId 123 gives "ID000123"; 111–126 stay blank.
    r.put(103, 104, "ID").num(105, 110, it.subId);
    return r.bytes();
}

std::string directDebitTrailer(int items, int64_t total) {
    FixedRecord r(126);
    r.put(1, 2, "03").num(3, 8, items).num(9, 24, total);
    return r.bytes();
}

// As with the statement header: built at 127 bytes, then cut or blank-padded to length.
std::string postalChequeHeader(std::string_view processedYymmdd, int length) {
    FixedRecord r(127);
    r.put(1, 6, processedYymmdd).put(7, 30, "6550000110001234").put(31, 36, "000000");
    r.put(37, 60, "DORVIK TELVARIO KFT").put(112, 127, "FEJRESZ ZARAS 01");
    std::string b = r.bytes();
    b.resize(static_cast<size_t>(length), ' ');
    return b;
}

std::string postalChequeLine(const PostalChequeItem& it) {
    FixedRecord r(127);
    // substr(2) drops the century, turning "20240318" into the short form "240318".
    r.put(1, 6, it.processedYyyymmdd.substr(2)).put(7, 30, "6550000110001234");
    r.num(31, 36, it.recordNo);
    // An explicit payerCode wins over the code derived from subId; a code longer than 24 gets no
    // zeros and put keeps only its first 24 bytes.
    const std::string code = it.payerCode.empty() ? subscriberCode(it.subId) : it.payerCode;
    // Right-aligned and zero-filled: the subscriber code ends at 60.
    r.put(37, 60, std::string(24 - std::min<size_t>(code.size(), 24), '0') + code);
    r.put(61, 61, it.errorFlag).num(62, 70, it.forints).put(71, 74, it.postOffice);
    r.put(75, 80, it.paidYymmdd).put(81, 82, "01").put(83, 85, "001");
    r.put(86, 93, it.documentNo).put(94, 95, it.outputCode).put(96, 111, it.postalId);
    r.put(112, 119, it.processedYyyymmdd).put(120, 127, it.paidYyyymmdd);
    return r.bytes();
}

}  // namespace fixtures
