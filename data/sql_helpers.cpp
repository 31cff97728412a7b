// Statement composition with bound values, conversions and the small statement helpers.
#include <cstdio>
#include <ostream>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/dates.h"
#include "common/logs.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace data {

namespace {

// Picks the connection whose escaping rules apply: the given one if open, else the main connection
// if open, else a function-local Connection that is never opened.
const Connection& escaper(const Connection* c) {
    static const Connection offline;
    if (c && c->isOpen()) return *c;
    if (OSERVER().isOpen()) return OSERVER();
    return offline;  // escapes the characters that matter for utf8mb4 literals
}

// Accepts an optional leading sign, at most one dot and at least one digit. For example "-12.5"
// passes, while ".", "1.2.3" (the second dot falls into the last branch) and "1e5" fail.
bool plainDecimal(std::string_view s) {
    size_t i = 0, digits = 0;
    bool dot = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    for (; i < s.size(); ++i) {
        if (s[i] == '.' && !dot) {
            dot = true;
        } else if (s[i] >= '0' && s[i] <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// Each value is converted on its own (a Windows-1250 byte in one value never changes how
// the rest of the statement reads), then escaped by the connection that will run it.
std::string quoted(const std::string& s, const Connection* c) {
    return "'" + escaper(c).escape(tlv::fromMixedUtf8(s)) + "'";
}

}  // namespace

// Text is always quoted. A Date becomes NULL when empty and a quoted ISO string otherwise. Logical
// becomes 1 or 0, and None becomes NULL.
std::string Value::sqlLiteral(const Connection* c) const {
    switch (kind_) {
        case Kind::Text:
            return quoted(text_, c);
        case Kind::Number: {
            std::string t = decimal();
            // Only a plain decimal such as "1234.50" goes in bare. Any other text the number
            // produces is quoted, so it can never break the statement.
            return plainDecimal(t) ? t : quoted(t, c);
        }
        case Kind::Date:
            return date_.empty() ? "NULL" : "'" + date_.iso() + "'";
        case Kind::Logical:
            return logical_ ? "1" : "0";
        case Kind::None:
            break;
    }
    return "NULL";
}

namespace {

// Walks `fmt`, copying it and calling `value` for each '?' outside quotes. Returns the
// number of placeholders.
template <class F>
size_t scanPlaceholders(std::string_view fmt, std::string* out, F&& value) {
    size_t count = 0;
    char quote = 0;
    // The quote char tracks the open quote kind. A '?' inside a quoted literal or identifier is
    // copied as text and is not a placeholder. An unterminated quote keeps the rest of fmt quoted.
    for (size_t i = 0; i < fmt.size(); ++i) {
        char ch = fmt[i];
        if (quote) {
            if (out) *out += ch;
            // A backslash copies the next char too, so 'it\'s ?' stays one literal. Inside
            // backticks the backslash has no such effect. A doubled '' closes the quote and
            // reopens it at once, which keeps the state right.
            if (ch == '\\' && quote != '`' && i + 1 < fmt.size()) {
                if (out) *out += fmt[i + 1];
                ++i;
            } else if (ch == quote) {
                quote = 0;
            }
        } else if (ch == '\'' || ch == '"' || ch == '`') {
            quote = ch;
            if (out) *out += ch;
        } else if (ch == '?') {
            // The callback gets the zero-based index. The '?' itself is never copied, so the
            // callback decides what replaces it.
            value(count++);
        } else if (out) {
            *out += ch;
        }
    }
    return count;
}

// Counting only: with a null output nothing is built, and the callback does nothing.
size_t placeholders(std::string_view fmt) {
    return scanPlaceholders(fmt, nullptr, [](size_t) {});
}

// Only the first 200 bytes of the statement text go into the report.
void reportCountMismatch(std::string_view fmt, size_t wanted, size_t given) {
    reportMisuse("Az SQL utasítás " + std::to_string(wanted) + " értéket vár, de " +
                 std::to_string(given) + " érkezett: " + std::string(fmt.substr(0, 200)));
}

// The handler lives in a function-local static and stays empty until setMisuseHandler sets it.
std::function<void(const std::string&)>& misuseHandler() {
    static std::function<void(const std::string&)> fn;
    return fn;
}

}  // namespace

// Shown by the runner once no transaction is open (sql_runner.cpp).
void deferMessage(const std::string& text);

void setMisuseHandler(std::function<void(const std::string&)> fn) {
    misuseHandler() = std::move(fn);
}

// An installed handler replaces both the log entry and the message.
void reportMisuse(const std::string& what) {
    if (misuseHandler()) {
        misuseHandler()(what);
        return;
    }
    tlv::ERRORLOG("Programhiba: " + what);
    // No message box while a transaction is open: the runner shows it once the unit ended.
    if (inTransaction(Family::Main))
        deferMessage("Programhiba történt, a művelet eredménye hibás lehet:\n" + what);
    else
        ui::error("Programhiba történt, a művelet eredménye hibás lehet:\n" + what);
}

// Binds directly without a Statement object. Placeholders beyond the supplied values are left out
// of the output. Any count mismatch is then reported and yields "", which the runner refuses to
// send.
std::string sqlfValues(std::string_view fmt, const std::vector<Value>& values,
                       const Connection* c) {
    std::string out;
    // Assumes about 16 bytes per bound literal, so most statements need no reallocation.
    out.reserve(fmt.size() + 16 * values.size());
    size_t n = scanPlaceholders(fmt, &out, [&](size_t i) {
        if (i < values.size()) out += values[i].sqlLiteral(c);
    });
    if (n != values.size()) {
        reportCountMismatch(fmt, n, values.size());
        return "";
    }
    return out;
}

// The placeholder count is checked once here. A mismatch leaves ok_ false, and bind later returns
// "".
Statement::Statement(std::string_view fmt, std::vector<Value> values)
    : fmt_(fmt), values_(std::move(values)) {
    size_t n = placeholders(fmt_);
    if (n != values_.size()) {
        ok_ = false;
        reportCountMismatch(fmt_, n, values_.size());
    }
}

// Literals are escaped at bind time by the connection passed in. The runner passes its own
// connection when that connection is open.
std::string Statement::bind(const Connection* c) const {
    if (!ok_) return "";
    std::string out;
    out.reserve(fmt_.size() + 16 * values_.size());
    size_t n = scanPlaceholders(fmt_, &out, [&](size_t i) {
        if (i < values_.size()) out += values_[i].sqlLiteral(c);
    });
    return n == values_.size() ? out : std::string();
}

std::ostream& operator<<(std::ostream& os, const Statement& st) {
    return os << st.str();
}

// Each fragment is checked against its own values. The values of one fragment cannot fill the
// placeholders of another, and one bad fragment makes the whole statement unbindable.
Stmt& Stmt::addValues(std::string_view fmt, std::vector<Value> values) {
    size_t n = placeholders(fmt);
    if (n != values.size()) {
        st_.ok_ = false;
        reportCountMismatch(fmt, n, values.size());
    }
    st_.fmt_ += fmt;
    for (auto& v : values) st_.values_.push_back(std::move(v));
    return *this;
}

// An empty result from quoteName means the name was rejected. The statement is then marked
// unbindable, and the empty text it appends does not matter.
Stmt& Stmt::name(std::string_view n) {
    std::string q = quoteName(n);
    if (q.empty()) st_.ok_ = false;
    st_.fmt_ += q;
    return *this;
}

// Prefixes each backslash, % and _ with a backslash. For example "50%_a" becomes "50\%\_a", so the
// value matches only literally in a LIKE pattern whose escape character is the backslash.
std::string likeEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

std::string UTF8(std::string_view text) {
    return tlv::trim(tlv::fromMixedUtf8(text));
}

// Numbers go through toMinorUnits(0) and are grouped by threes. For 1234567 a space goes before
// the digits at i=1 and i=4 (6 and 3 digits remain), giving "1 234 567", which is padded to "  1
// 234 567". The minus sign is added before padding.
std::string HU_WIN(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::None:
            return "";
        case Value::Kind::Text:
            return tlv::trim(v.str());
        case Value::Kind::Date:
            return v.toDate().text();
        case Value::Kind::Logical:
            return v.toBool() ? "T" : "F";
        case Value::Kind::Number:
            break;
    }
    long long n = v.toMinorUnits(0);
    std::string digits = std::to_string(n < 0 ? -n : n), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    if (n < 0) grouped = "-" + grouped;
    // Right-aligned in the 11 places of "999 999 999"; a wider number keeps all its digits.
    return tlv::padLeft(grouped, std::max<size_t>(11, grouped.size()));
}

std::string AUTOCONVERT(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Date:
            return v.toDate().text();
        case Value::Kind::Number:
            return v.decimal();
        case Value::Kind::Text:
            return v.str();
        case Value::Kind::Logical:
            return v.toBool() ? ".T." : ".F.";
        case Value::Kind::None:
            break;
    }
    return "";
}

// The second argument is ignored. Each value is converted by AUTOCONVERT, and the list order is
// kept.
std::vector<std::string> ITEMCHAR(const std::vector<Value>& list, const Value&) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& v : list) out.push_back(AUTOCONVERT(v));
    return out;
}

std::string DATETIME() { return tlv::DATETIME(); }

// Mode "INS" builds an INSERT; anything else builds an UPDATE. Both use the SET form, and an
// UPDATE also needs a non-blank condition. Every value is first turned into text: trimmed strings,
// date text (NULL when the date is empty), "I"/"N" for logicals, and decimal text for numbers.
bool SQLBE(std::string_view mode, std::string_view table, const Pairs& pairs,
           const std::string& condition) {
    const bool insert = mode == "INS";
    std::string sql = (insert ? "INSERT INTO " : "UPDATE ") + quoteName(table) + " SET ";
    bool bad =
        quoteName(table).empty() || pairs.empty() || (!insert && tlv::trim(condition).empty());
    // The loop stops at the first rejected column name. The partly built statement is then
    // discarded.
    for (size_t i = 0; i < pairs.size() && !bad; ++i) {
        const auto& [column, value] = pairs[i];
        std::string name = quoteName(column);
        if (name.empty()) bad = true;
        Value text;
        switch (value.kind()) {
            case Value::Kind::Text:
                text = Value(tlv::trim(value.str()));
                break;
            case Value::Kind::Date:
                text = value.toDate().empty() ? Value() : Value(value.toDate().text());
                break;
            case Value::Kind::Logical:
                text = Value(value.toBool() ? "I" : "N");
                break;
            case Value::Kind::Number:
                text = Value(value.decimal());
                break;
            case Value::Kind::None:
                break;
        }
        // A column nev with the text " Kis " becomes its quoted name followed by ='Kis'. Pairs are
        // separated by commas.
        sql += name + "=" + text.sqlLiteral();
        if (i + 1 < pairs.size()) sql += ",";
    }
    if (bad) {
        // Names come from the program, so this is a programming fault: log it, run nothing.
        tlv::SQLLOG(
            "SQLBE - hibás tábla- vagy oszlopnév, feltétel nélküli UPDATE: " + std::string(table),
            "sql_func.log");
        tlv::S().LSQLERROR = true;
        return false;
    }
    if (!insert) sql += " where " + std::string(condition);
    // The result is released at once. Success is read from the LSQLERROR flag, which the runner
    // sets for this statement.
    QueryResult r = SQL(sql);
    r.Destroy();
    return !tlv::S().LSQLERROR;
}

// The condition is inserted verbatim after WHERE. A nonzero LastRec on the result counts as
// "found".
bool SQLKERES(std::string_view table, const std::string& condition) {
    std::string name = quoteName(table);
    if (name.empty()) return false;
    return SQL("Select * From " + name + " WHERE " + std::string(condition)).LastRec() != 0;
}

}  // namespace data
