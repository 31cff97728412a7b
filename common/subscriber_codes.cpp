/*
 * Builds and reads the check-digit codes that carry a subscriber id. One form is an eight-digit
 * code: "1", six id digits and a Luhn digit. The other is a ten-character bank reference: "IDS", a
 * weighted check digit and six id digits. Encoders zero-pad the id and keep its last six digits;
 * decoders verify the check digit and strip leading zeros. The two CSV readers search free
 * statement text, one for an "IDS" code, the other for "ID" and six digits beginning with 0.
 */
#include "common/subscriber_codes.h"

#include <string>

#include "common/codepage.h"
#include "common/text.h"

namespace tlv {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int digitValue(char c) {
    return isDigit(c) ? c - '0' : 0;
}
bool allDigits(std::string_view s) {
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// 1-based substring as the old code counted: position 0 means the start, past the end "".
std::string sub1(std::string_view s, size_t pos, size_t n = std::string::npos) {
    size_t from = pos == 0 ? 0 : pos - 1;
    if (from >= s.size()) return "";
    return std::string(s.substr(from, n));
}

// The leading number of a text (blanks skipped, reading stops at the first non-digit).
long long leadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    long long v = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// Walks from the rightmost digit and doubles the 1st, 3rd, ... digit from the right, taking 9 off
// a doubled value over 9. It returns the digit that lifts the sum to a multiple of 10. For
// "1000047" the sum is 5+4+2 = 11, so the digit is 9.
char luhnDigit(std::string_view digits) {
    int sum = 0;
    int pos = 1;
    for (size_t i = digits.size(); i > 0; --i, ++pos) {
        int d = digitValue(digits[i - 1]);
        sum += pos % 2 == 1 ? (d >= 5 ? 2 * d - 9 : 2 * d) : d;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Both callers pass at least six zeros, so substr never starts before 0. Longer ids lose their
// leading digits, and "47" gives "000047".
std::string lastSix(std::string_view id, const char* zeros) {
    std::string s = zeros + trim(id);
    return s.substr(s.size() - 6);
}

std::string withoutLeadingZeros(std::string_view s) {
    size_t i = s.find_first_not_of('0');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

// Weights the digits 1,7,1,7,... from the left; "004711" gives 4 + 49 + 1 + 7 = 61.
int weightedSum(std::string_view six) {
    int s = 0;
    for (size_t i = 0; i < six.size(); ++i) s += digitValue(six[i]) * (i % 2 == 0 ? 1 : 7);
    return s;
}

}  // namespace

std::string LUHN(std::string_view digits) {
    return std::string(digits) + luhnDigit(digits);
}
std::string LUHN(long long number) {
    return LUHN(std::to_string(number));
}

bool CHECKLUHN(std::string_view code) {
    if (code.empty()) return false;
    return luhnDigit(code.substr(0, code.size() - 1)) == code.back();
}

std::string GETNUMFROMLUHN(std::string_view code) {
    return LUHN(code.substr(0, code.empty() ? 0 : code.size() - 1));
}

std::string SUBID2LUHN(std::string_view id) {
    return LUHN("1" + lastSix(id, "000000"));
}
std::string SUBID2LUHN(long long id) {
    return SUBID2LUHN(std::to_string(id));
}

// Reads the six characters after the leading "1" as a number, so "10000479" gives "47". The check
// digit is not tested here.
std::string GETIDFROMLUHN(std::string_view code) {
    return std::to_string(leadingNumber(sub1(code, 2, 6)));
}

std::string ENCODEBANKDEPOSITID(std::string_view id) {
    std::string d = lastSix(id, "00000000");
    int sum = weightedSum(d);
    int check = (10 - sum % 10) % 10;
    return "IDS" + std::to_string(check) + d;
}

std::string DECODEBANKDEPOSITID(std::string_view reference) {
    std::string r = trim(reference);
    // The check digit and the six id digits must all be digits: a letter would count as 0
    // and let a garbled reference pass.
    if (r.size() != 10 || !startsWith(r, "IDS") || !allDigits(r.substr(3))) return "error";
    int c = r[3] - '0';
    std::string six = r.substr(4);
    int s = weightedSum(six);
    // t is the sum raised to the next multiple of 10, or left as it is when c is 0. The test
    // therefore passes only when c = (10 - s % 10) % 10, the digit ENCODEBANKDEPOSITID writes:
    // "IDS9004711" has s = 61, t = 70 = 61 + 9.
    int t = s / 10 * 10 + (c > 0 ? 10 : 0);
    if (t != s + c) return "error";
    return withoutLeadingZeros(six);
}

std::string GETIDSFROMCSVRECORD(std::string_view text) {
    std::string s = trim(text);
    size_t at = s.find("IDS");
    if (at == std::string::npos) return "";
    std::string r = "IDS";
    // Only the eight characters after "IDS" are read, and only their digits are kept. A blank or
    // dash inside the code leaves fewer than eight digits.
    for (char c : s.substr(at + 3, 8))
        if (isDigit(c)) r += c;
    // Without a "10" the slice starts at the letters of "IDS" and is refused below.
    size_t ten = r.find("10");
    std::string code = ten == std::string::npos ? r.substr(0, 8) : r.substr(ten, 8);
    // Only a full code of eight digits is taken; the letters of "IDS" would read as zeros.
    if (code.size() != 8 || !allDigits(code) || !CHECKLUHN(code)) return "NotFound";
    return GETIDFROMLUHN(code);
}

std::string GETIDFROMCSVRECORD(std::string_view text) {
    std::string s = utf8Upper(trim(text));
    size_t first = s.find("ID");
    // A line without "ID" carries no id: its digits belong to something else.
    if (first == std::string::npos) return "";
    size_t p = first + 1;  // 1-based
    auto lastIdFrom = [&](size_t from1) -> size_t {
        size_t f = s.rfind("ID");
        if (f == std::string::npos || f + 1 < from1) return 0;
        return f + 1;
    };
    // w holds twelve characters from the "I" of the first "ID". An id is taken only when the
    // character after "ID" is 0; otherwise later occurrences are tried through lastIdFrom, the
    // last one cut at the first character other than I, D or a digit.
    std::string w = sub1(s, p, 12);
    if (sub1(w, 3, 1) != "0") {
        p = lastIdFrom(p + 2);
        w = sub1(s, p, 12);
        if (sub1(w, 3, 1) != "0") {
            p = lastIdFrom(p + 2);
            std::string eight = sub1(s, p, 8);
            size_t stop = eight.find_first_not_of("ID0123456789");
            w = stop == std::string::npos ? eight : eight.substr(0, stop);
        }
    }
    // "BEFIZETES ID004711" gives w "ID004711", candidate "004711" and result "4711". "ID0047110"
    // is refused because a seventh digit follows.
    std::string candidate = sub1(w, 3, 6);
    std::string ninth = sub1(w, 9, 1);
    if ((!ninth.empty() && isDigit(ninth[0])) || candidate.size() != 6 || !allDigits(candidate))
        return "";
    return withoutLeadingZeros(candidate);
}

}  // namespace tlv
