// Typed values, result rows and query results.
#include <mysql.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/text.h"
#include "data/sql.h"

namespace data {

// ---------------------------------------------------------------------------------------
// Value

namespace {

// Splits a decimal text into sign, integer digits and fraction digits; false when it is
// not a plain decimal number.
bool splitDecimal(std::string_view s, bool& neg, std::string& ip, std::string& fp) {
    // Surrounding whitespace is dropped first, so " -12.50 " splits into neg=true, ip "12" and fp
    // "50".
    std::string t = tlv::trim(s);
    neg = false;
    ip.clear();
    fp.clear();
    size_t i = 0;
    // At most one leading sign is taken: "-" sets neg and "+" leaves it false.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    bool dot = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        // Only the first dot starts the fraction. A second dot falls to the reject branch, so
        // "1.2.3" fails.
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            (dot ? fp : ip) += c;
        } else {
            // Any other character rejects the whole text, including an exponent letter as in "1e5"
            // or an inner space.
            return false;
        }
    }
    // At least one digit is needed on either side of the dot: ".5" and "7." pass, while "", "-"
    // and "." fail.
    return !(ip.empty() && fp.empty());
}

}  // namespace

Value::Value(long long n) : kind_(Kind::Number), text_(std::to_string(n)) {}
Value::Value(unsigned long long n) : kind_(Kind::Number), text_(std::to_string(n)) {}

// NaN and infinities are stored as 0. Other values are written in fixed notation with the shortest
// digits that read back to the same double, so 0.1 becomes "0.1".
Value::Value(double d) : kind_(Kind::Number) {
    if (!std::isfinite(d)) d = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    text_.assign(buf, r.ptr);
}

// A null or blank decimal is stored as "0", so arithmetic on a null column reads zero while the
// null flag still tells it apart. Any other text is kept trimmed but otherwise unchanged, so every
// digit of an exact decimal is preserved.
Value Value::number(std::string exactDecimal, bool isNull) {
    Value v;
    v.kind_ = Kind::Number;
    v.null_ = isNull;
    v.text_ = isNull || tlv::trim(exactDecimal).empty() ? "0" : tlv::trim(exactDecimal);
    return v;
}

Value Value::text(std::string s, bool isNull) {
    Value v(std::move(s));
    v.null_ = isNull;
    return v;
}

Value Value::date(const Date& d, bool isNull) {
    Value v(d);
    v.null_ = isNull;
    return v;
}

// Text and numbers give their stored text as it is, padding included. Logicals render as "I" or
// "N", and the None kind gives "".
std::string Value::str() const {
    switch (kind_) {
        case Kind::Text:
        case Kind::Number:
            return text_;
        case Kind::Date:
            return date_.text();
        case Kind::Logical:
            return logical_ ? "I" : "N";
        case Kind::None:
            break;
    }
    return "";
}

std::string Value::trimmed() const {
    return tlv::trim(str());
}

// What counts as empty depends on the kind: whitespace-only text, a number equal to zero (so
// "0.00" is empty), an empty date, a false logical, or None.
bool Value::empty() const {
    switch (kind_) {
        case Kind::Text:
            return tlv::trim(text_).empty();
        case Kind::Number:
            return toDouble() == 0;
        case Kind::Date:
            return date_.empty();
        case Kind::Logical:
            return !logical_;
        case Kind::None:
            break;
    }
    return true;
}

// Only the integer part is used and the fraction is dropped, not rounded: "12.9" gives 12 and
// "-3.7" gives -3. Text that is not a plain decimal gives 0.
long long Value::toInt() const {
    if (kind_ == Kind::Logical) return logical_ ? 1 : 0;
    if (kind_ != Kind::Number && kind_ != Kind::Text) return 0;
    bool neg;
    std::string ip, fp;
    if (!splitDecimal(text_, neg, ip, fp)) return 0;
    long long n = 0;
    // from_chars leaves n at 0 when ip is empty (as for ".5") or when the digits do not fit in a
    // long long.
    std::from_chars(ip.data(), ip.data() + ip.size(), n);
    return neg ? -n : n;
}

// Unlike toInt, this goes through strtod, so exponent forms such as "1e3" give 1000 and text that
// cannot be parsed gives 0.
double Value::toDouble() const {
    if (kind_ == Kind::Logical) return logical_ ? 1 : 0;
    if (kind_ != Kind::Number && kind_ != Kind::Text) return 0;
    std::string t = tlv::trim(text_);
    return std::strtod(t.c_str(), nullptr);
}

// The stored text is returned unrounded, so an exact decimal survives. A logical becomes "1" or
// "0", and dates and None become "0".
std::string Value::decimal() const {
    if (kind_ == Kind::Number || kind_ == Kind::Text) return tlv::trim(text_);
    if (kind_ == Kind::Logical) return logical_ ? "1" : "0";
    return "0";
}

// The result is an integer count of 10^-scale units built from the text digits, which avoids
// binary rounding. A true logical gives exactly 10^scale.
long long Value::toMinorUnits(int scale) const {
    if (kind_ == Kind::Logical) return logical_ ? static_cast<long long>(std::pow(10, scale)) : 0;
    if (kind_ != Kind::Number && kind_ != Kind::Text) return 0;
    bool neg;
    std::string ip, fp;
    if (!splitDecimal(text_, neg, ip, fp)) {
        // Exponent forms from a floating column: go through double, rounded.
        return std::llround(toDouble() * std::pow(10, scale));
    }
    // The integer digits are followed by the first `scale` fraction digits and then right-padded
    // with zeros: "12.3" at scale 2 gives "12" + "3" + "0", which is 1230.
    std::string digits = ip + fp.substr(0, std::min<size_t>(fp.size(), scale));
    digits.append(scale - std::min<size_t>(fp.size(), scale), '0');
    long long n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Rounding looks only at the first dropped digit and moves the magnitude up. "12.345" at scale
    // 2 gives 1234 and then 1235, and "-0.5" at scale 0 gives -1.
    if (fp.size() > static_cast<size_t>(scale) && fp[scale] >= '5') ++n;
    return neg ? -n : n;
}

// Text that does not parse gives 0 through parseOr0, and dates or None give a default-constructed
// Decimal.
tlv::Decimal Value::toDecimal() const {
    if (kind_ == Kind::Logical) return logical_ ? 1 : 0;
    if (kind_ != Kind::Number && kind_ != Kind::Text) return {};
    return tlv::Decimal::parseOr0(tlv::trim(text_));
}

// Only dates and date text convert. Numbers and logicals give an empty Date.
Date Value::toDate() const {
    if (kind_ == Kind::Date) return date_;
    if (kind_ == Kind::Text) return Date::parse(text_);
    return {};
}

bool Value::toBool() const {
    switch (kind_) {
        case Kind::Logical:
            return logical_;
        case Kind::Number:
            return toDouble() != 0;
        case Kind::Text: {
            // Text is compared after trimming and UTF-8 upper-casing, so "igen", " t " and ".t."
            // are true. Any other text, "0" included, is false.
            std::string t = tlv::utf8Upper(tlv::trim(text_));
            return t == "I" || t == "T" || t == "1" || t == "Y" || t == "IGEN" || t == ".T.";
        }
        default:
            return false;
    }
}

// The kinds must match exactly, so the number 1 and the text "1" are unequal. The null flag is not
// compared.
bool Value::operator==(const Value& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Number:
            // Numbers match either by exact trimmed text or by double value, so "1.0" equals "1"
            // through the second test.
            return decimal() == o.decimal() || toDouble() == o.toDouble();
        case Kind::Date:
            return date_ == o.date_;
        case Kind::Logical:
            return logical_ == o.logical_;
        case Kind::Text:
            return text_ == o.text_;
        case Kind::None:
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Row

namespace {

// Only the ASCII letters A–Z are folded. Other bytes, accented UTF-8 letters included, must match
// exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The position returned is 1-based, with 0 meaning not found. When names repeat, the first
// matching column wins.
int findColumn(const std::vector<Column>& cols, std::string_view name) {
    std::string n = tlv::trim(name);
    for (size_t i = 0; i < cols.size(); ++i)
        if (sameName(cols[i].name, n)) return static_cast<int>(i) + 1;
    return 0;
}

// Gives the placeholder for a missing row: 'N' columns get the number "0", 'D' columns an empty
// Date, and every other type an empty string.
Value blankOf(const Column& c) {
    switch (c.type) {
        case 'N':
            return Value::number("0");
        case 'D':
            return Value(Date{});
        default:
            return Value(std::string());
    }
}

}  // namespace

Row::Row(std::shared_ptr<const std::vector<Column>> cols, std::vector<Value> values)
    : cols_(std::move(cols)), values_(std::move(values)) {}

// Asking a row for a column it does not have is a mistake in the calling code. A row of a
// failed statement (no columns at all) is not: its failure is in the result already.
static void unknownColumn(const std::vector<Column>* cols, std::string_view name) {
    // An absent or empty column list marks a failed statement, so nothing is reported for it.
    if (!cols || cols->empty()) return;
    std::string have;
    for (const auto& c : *cols) have += (have.empty() ? "" : ", ") + c.name;
    reportMisuse("ismeretlen oszlop: \"" + std::string(name) + "\" (az eredmény oszlopai: " +
                 have + ")");
}

// A row without a column list answers every name with a None value. A missing name is reported
// here, and FieldGet(0) then returns None without a second report.
Value Row::FieldGet(std::string_view name) const {
    if (!cols_) return {};
    int i = findColumn(*cols_, name);
    if (i == 0) unknownColumn(cols_.get(), name);
    return FieldGet(i);
}

Value Row::FieldGet(int index) const {
    // Index 0 is the not-found marker from name lookup and passes silently. Any other out-of-range
    // index is reported as "#n".
    if (index < 1 || index > static_cast<int>(values_.size())) {
        if (index != 0) unknownColumn(cols_.get(), "#" + std::to_string(index));
        return {};
    }
    return values_[index - 1];
}

int Row::FCount() const {
    return cols_ ? static_cast<int>(cols_->size()) : 0;
}

// One blank is built per column, in column order, so FieldGet and aRow on the result behave like a
// real row of zeros and empty strings.
Row Row::blank(std::shared_ptr<const std::vector<Column>> cols) {
    std::vector<Value> v;
    if (cols)
        for (const auto& c : *cols) v.push_back(blankOf(c));
    return Row(std::move(cols), std::move(v));
}

// ---------------------------------------------------------------------------------------
// QueryResult

QueryResult::QueryResult() : cols_(std::make_shared<std::vector<Column>>()) {}

// A failure keeps the empty column list from the default constructor, which keeps unknownColumn
// silent for its lookups.
QueryResult QueryResult::failure(std::string error, unsigned errorNumber) {
    QueryResult r;
    r.netErr_ = true;
    r.error_ = std::move(error);
    r.errno_ = errorNumber;
    return r;
}

// Builds the same result as failure and additionally sets unknown_.
QueryResult QueryResult::unknownOutcome(std::string error, unsigned errorNumber) {
    QueryResult r = failure(std::move(error), errorNumber);
    r.unknown_ = true;
    return r;
}

// The cursor moves to n even when n lies outside 1..LastRec(), so later FieldGet and aRow calls
// see the same position. Such an n returns a blank row.
Row QueryResult::GetRow(int n) {
    cur_ = n;
    if (n < 1 || n > LastRec()) return Row::blank(cols_);
    return rows_[n - 1];
}

Value QueryResult::FieldGet(std::string_view name) const {
    int i = findColumn(*cols_, name);
    if (i == 0) unknownColumn(cols_.get(), name);
    return FieldGet(i);
}

// Out-of-range indices are handled as in Row::FieldGet. At end of data, a valid column yields its
// typed blank rather than None.
Value QueryResult::FieldGet(int index) const {
    if (index < 1 || index > FCount()) {
        if (index != 0) unknownColumn(cols_.get(), "#" + std::to_string(index));
        return {};
    }
    if (Eof()) return blankOf((*cols_)[index - 1]);
    return rows_[cur_ - 1].FieldGet(index);
}

// These three accessors give "" or 0 for out-of-range positions instead of reporting misuse.
std::string QueryResult::FieldName(int i) const {
    return i >= 1 && i <= FCount() ? (*cols_)[i - 1].name : "";
}

std::string QueryResult::FieldType(int i) const {
    return i >= 1 && i <= FCount() ? std::string(1, (*cols_)[i - 1].type) : "";
}

int QueryResult::FieldLen(int i) const {
    return i >= 1 && i <= FCount() ? (*cols_)[i - 1].width : 0;
}

// The cursor stops one past the last row, so repeated calls at the end leave it there and keep
// returning false.
bool QueryResult::Skip() {
    if (cur_ <= LastRec()) ++cur_;
    return !Eof();
}

// At end of data the caller still gets a full-width row of typed blanks.
std::vector<Value> QueryResult::aRow() const {
    if (Eof()) return Row::blank(cols_).aRow();
    return rows_[cur_ - 1].aRow();
}

namespace {

Column describe(const MYSQL_FIELD& f) {
    Column c;
    c.name = f.name ? f.name : "";
    c.mysqlType = f.type;
    c.decimals = static_cast<int>(f.decimals);
    // maxlen is the number of bytes per character. It stays 1 for charset number 63, for an
    // unknown charset, or when the charset reports 0.
    unsigned maxlen = 1;
    if (f.charsetnr != 63) {
        if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f.charsetnr))
            maxlen = cs->char_maxlen ? cs->char_maxlen : 1;
    }
    // DATETIME is kept as 'C' text, and any type not listed becomes 'U'.
    switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            c.type = 'N';
            break;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            c.type = 'D';
            break;
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_DATETIME:
            c.type = 'C';
            break;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_JSON:
            c.type = 'M';
            break;
        default:
            c.type = 'U';
    }
    // The server reports byte lengths; the fill counts characters.
    c.width = static_cast<int>(c.type == 'C' || c.type == 'M' || c.type == 'U' ? f.length / maxlen
                                                                               : f.length);
    return c;
}

// Builds a Value from one raw cell. A null data pointer means SQL NULL, and len supplies the byte
// count, so embedded zero bytes are kept.
Value typed(const Column& c, const char* data, unsigned long len) {
    bool isNull = data == nullptr;
    std::string s = isNull ? std::string() : std::string(data, len);
    switch (c.type) {
        case 'N':
            return Value::number(s, isNull);
        case 'D':
            return Value::date(Date::parse(s), isNull);
        case 'C': {
            // NULL text stays empty and unpadded, so it is not mistaken for a full-width run of
            // blanks.
            if (isNull) return Value::text("", true);
            size_t n = tlv::utf8Length(s);
            // Pads to the column width counted in UTF-8 characters: width 10 and "abc" give "abc"
            // plus seven spaces. Longer text is left unchanged.
            if (n < static_cast<size_t>(c.width)) s.append(c.width - n, ' ');
            return Value::text(std::move(s));
        }
        default:
            return Value::text(std::move(s), isNull);
    }
}

}  // namespace

// Reads every row of the current result into memory, then drains any further results so the
// connection can take the next statement.
QueryResult QueryResult::fromHandle(MYSQL* h) {
    QueryResult r;
    MYSQL_RES* res = mysql_store_result(h);
    if (res) {
        unsigned n = mysql_num_fields(res);
        MYSQL_FIELD* f = mysql_fetch_fields(res);
        for (unsigned i = 0; i < n; ++i) r.cols_->push_back(describe(f[i]));
        // Every row shares this one column list, so Row::FieldGet can look up names without
        // copying the list.
        std::shared_ptr<const std::vector<Column>> cols = r.cols_;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            unsigned long* len = mysql_fetch_lengths(res);
            std::vector<Value> v;
            v.reserve(n);
            for (unsigned i = 0; i < n; ++i) v.push_back(typed((*cols)[i], row[i], len[i]));
            r.rows_.emplace_back(cols, std::move(v));
        }
        mysql_free_result(res);
    } else if (mysql_field_count(h) != 0 || mysql_errno(h) != 0) {
        return failure(mysql_error(h), mysql_errno(h));
    } else {
        r.affected_ = mysql_affected_rows(h);
        r.insertId_ = mysql_insert_id(h);
    }
    // A procedure's further result sets (and its status) are read and dropped.
    int more;
    // mysql_next_result returns 0 while another result follows, -1 when none are left, and a
    // positive value on error.
    while ((more = mysql_next_result(h)) == 0) {
        if (MYSQL_RES* extra = mysql_store_result(h)) mysql_free_result(extra);
    }
    // An error while draining replaces the whole result, including rows that were already read.
    if (more > 0) return failure(mysql_error(h), mysql_errno(h));
    return r;
}

}  // namespace data
