#pragma once
// The SQL access layer every module uses.
//
//   data::QueryResult r = data::SQL(data::sqlf("SELECT * FROM users WHERE usernev=? AND id=?",
//                                               name, id));
//   if (r.NetErr()) ui::error("SQL SELECT hiba: " + r.Error());
//   for (int i = 1; i <= r.LastRec(); ++i) {
//       data::Row row = r.GetRow(i);
//       std::string nev = data::HU_WIN(row.FieldGet("usernev"));   // trimmed text
//       long long id = row.FieldGet("id").toInt();
//   }
//
// - Four connection families (main, external, ticketing, channels), each with its
//   connect / database-select / logout functions and a statement runner. The runners
//   reconnect and run a failed statement once more (never inside a transaction), set
//   tlv::S().LSQLERROR and always return a result object: a failed one has NetErr() true,
//   LastRec() 0 and Error() the server's message.
// - Indices are 1-based everywhere (rows and columns), as the rest of the program counts.
// - Typed values: numbers (NULL → 0), dates (NULL / zero date → empty date), CHAR/VARCHAR/
//   DATETIME text filled with blanks to the column width counted in characters, TEXT/BLOB
//   unfilled, NULL text "", other types the server's text. All text is UTF-8.
// - Values from outside never go into SQL text by concatenation: use sqlf()/Stmt (values
//   quoted with the connection's mysql_real_escape_string), likeEscape() for LIKE
//   patterns, and quoteName()/isPlainName() (data/connection.h) for table and column names.
// - Results own their data; Destroy() is a no-op kept for callers that release explicitly.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dates.h"
#include "common/decimal.h"
#include "data/connection.h"

namespace data {

// ---------------------------------------------------------------------------------------
// Dates
// The common date (common/dates.h): "yyyy.mm.dd" text(), iso(), parse(), today().
using Date = tlv::Date;

// ---------------------------------------------------------------------------------------
// One typed value: what FieldGet returns and what statement helpers take.
class Value {
  public:
    enum class Kind { None, Text, Number, Date, Logical };

    Value() = default;  // "no value"
    Value(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
    Value(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
    Value(std::string_view s) : kind_(Kind::Text), text_(s) {}
    Value(int n) : Value(static_cast<long long>(n)) {}
    Value(long n) : Value(static_cast<long long>(n)) {}
    Value(long long n);
    Value(unsigned n) : Value(static_cast<long long>(n)) {}
    Value(unsigned long n) : Value(static_cast<long long>(n)) {}
    Value(unsigned long long n);
    Value(double d);
    Value(bool b) : kind_(Kind::Logical), logical_(b) {}
    Value(const Date& d) : kind_(Kind::Date), date_(d) {}
    Value(const tlv::Decimal& d) : kind_(Kind::Number), text_(d.toString()) {}

    // A number given by its exact decimal text ("1234.50"); used for DECIMAL columns and
    // money, so no binary floating point sits between the database and the caller.
    static Value number(std::string exactDecimal, bool isNull = false);
    static Value text(std::string s, bool isNull = false);
    static Value date(const Date& d, bool isNull = false);

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isDate() const { return kind_ == Kind::Date; }
    bool isLogical() const { return kind_ == Kind::Logical; }
    // The database gave NULL (the value itself is already 0, "" or the empty date).
    bool isNull() const { return null_; }

    // Text as stored (with its fill); a number's decimal text; a date "yyyy.mm.dd";
    // a logical "I"/"N"; no value "".
    std::string str() const;
    operator std::string() const { return str(); }
    std::string trimmed() const;
    // "" / 0 / empty date / false / no value.
    bool empty() const;

    // Numbers: integer part (truncated); text is parsed; a date or no value gives 0.
    long long toInt() const;
    double toDouble() const;
    // Exact decimal text of a number ("-12.50"); text values are trimmed and returned.
    std::string decimal() const;
    // The number in minor units (scale 2: forint → fillér), exact, rounded half away from 0.
    long long toMinorUnits(int scale = 2) const;
    // The number as an exact decimal (6 places, rounded half away from zero); 0 for
    // anything that is not a number.
    tlv::Decimal toDecimal() const;
    Date toDate() const;
    bool toBool() const;  // logical; "I"/"T"/"1"/"Y" texts; non-zero numbers

    // SQL literal: text quoted and escaped, number bare, date 'yyyy-mm-dd' (empty → NULL),
    // logical 1/0, no value NULL. `c` escapes with its character set; nullptr uses the
    // main connection when open.
    std::string sqlLiteral(const Connection* c = nullptr) const;

    bool operator==(const Value& o) const;

  private:
    Kind kind_ = Kind::None;
    bool null_ = false;
    bool logical_ = false;
    std::string text_;  // text, or a number's exact decimal text
    Date date_;
};

// ---------------------------------------------------------------------------------------
// Result rows

// Description of one result column.
struct Column {
    std::string name;
    char type = 'U';  // 'N' number, 'C' text, 'D' date, 'M' long text, 'U' other
    int width = 0;    // maximum display width in characters
    int decimals = 0;
    int mysqlType = 0;  // enum_field_types
};

class Row {
  public:
    Row() = default;
    Row(std::shared_ptr<const std::vector<Column>> cols, std::vector<Value> values);

    // By name (any letter case) or 1-based index; an unknown column gives no value.
    Value FieldGet(std::string_view name) const;
    Value FieldGet(int index) const;
    int FCount() const;
    const std::vector<Value>& aRow() const { return values_; }
    // A row of "empty" values of the columns' kinds (what GetRow gives out of range).
    static Row blank(std::shared_ptr<const std::vector<Column>> cols);

  private:
    std::shared_ptr<const std::vector<Column>> cols_;
    std::vector<Value> values_;
};

class QueryResult {
  public:
    QueryResult();
    // A failed result carrying the server's message.
    static QueryResult failure(std::string error, unsigned errorNumber = 0);
    static QueryResult unknownOutcome(std::string error, unsigned errorNumber);

    int LastRec() const { return static_cast<int>(rows_.size()); }
    // Positions on row n (1-based) and returns it; out of range gives a blank row.
    Row GetRow(int n);
    // The current row's value (row 1 after the statement).
    Value FieldGet(std::string_view name) const;
    Value FieldGet(int index) const;
    int FCount() const { return static_cast<int>(cols_->size()); }
    std::string FieldName(int i) const;  // 1-based; "" out of range
    std::string FieldType(int i) const;  // "N", "C", "D", "M", "U"; "" out of range
    int FieldLen(int i) const;           // characters; 0 out of range
    void GoTop() { cur_ = 1; }
    int RecNo() const { return cur_; }
    bool Skip();  // next row; false past the last
    bool Eof() const { return cur_ < 1 || cur_ > LastRec(); }
    std::vector<Value> aRow() const;
    bool NetErr() const { return netErr_; }
    std::string Error() const { return error_; }
    unsigned errorNumber() const { return errno_; }
    // The link broke while a change was on its way: the server may or may not have run it.
    bool outcomeUnknown() const { return unknown_; }
    void Destroy() {}

    // Rows affected by INSERT/UPDATE/DELETE, and the id the statement generated (0: none).
    uint64_t affectedRows() const { return affected_; }
    uint64_t insertId() const { return insertId_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<Column>& columns() const { return *cols_; }

    // Reads the current result of `h` (after mysql_real_query); used by the runners.
    static QueryResult fromHandle(MYSQL* h);

  private:
    std::shared_ptr<std::vector<Column>> cols_;
    std::vector<Row> rows_;
    int cur_ = 1;
    bool netErr_ = false;
    bool unknown_ = false;
    std::string error_;
    unsigned errno_ = 0;
    uint64_t affected_ = 0;
    uint64_t insertId_ = 0;
};

class Statement;

// ---------------------------------------------------------------------------------------
// Connection families
enum class Family { Main, Ext, Ticket, Channels };

// Where a family connects. The credentials live here, not in the session object: only the
// data layer needs them. server is "host" or "host:port".
struct Credentials {
    std::string server, database, user, password;
    bool configured() const { return !server.empty() || !user.empty(); }
};
// Main: the server-list entry chosen at login. External: the "ExtLogin..." parameters.
// Channels: read from the system parameters of the main database at each connect; what is
// set here is used while the main database has none.
void setCredentials(Family f, Credentials c);
// The ticketing database: the live and the test parameters; each connect takes the test
// ones while LDEV is set. A database name left empty is "ticketing" / "ticketing_dev".
void setTicketingCredentials(Credentials live, Credentials test);
// What the family connects with now (for the ticketing family: by LDEV).
Credentials credentials(Family f);
// A user variable (@name) the family's link carries: set now when the link is open and
// again after every (re)connect, like @username. `name` must be a plain name.
void setSessionVariable(Family f, const std::string& name, const std::string& value);

// The open connection of a family (OSERVER, OEXTSERVER, OTICKETSERVER, OCHANNELSSERVER).
Connection& OSERVER();
Connection& connectionOf(Family f);

// Runs a statement on a family with recovery; what SQL() and its sisters call.
//  - A read, or a statement whose link was found gone before it was sent, is run again
//    after reconnecting; so is a statement the server rejected (once).
//  - A statement that changes data and whose link broke while it was on its way (the
//    server may have run it) is never sent again: the result fails with outcomeUnknown()
//    and the clerk is told to check before trying again.
//  - Inside a Transaction nothing is re-run: the unit fails.
//  - A hung server costs one time-out per call, not one per pass: once a call has waited
//    out its time-out (LinkOptions), no further pass is made (connects and database
//    selection alike).
//  - The family's connection then holds this statement's outcome: errorText() is its
//    error, or "" after a success, never an earlier statement's.
//  - While a runner waits in recovery it is not entered again (a timer or a click during
//    the wait window gets a failed result, nothing is sent); busy() tells callers to wait.
QueryResult run(Family f, std::string_view statement);
QueryResult run(Family f, const Statement& statement);
// True while a runner (or a connect) of any family is on its way, including its waits.
bool busy();

bool SQL_CONNECT();
bool SQL_DATABASE_CONNECT();  // true when the database is selected
void SQL_LOGOUT();
QueryResult SQL(std::string_view statement);
QueryResult SQL(const Statement& statement);

bool SQL_EXT_CONNECT();
bool SQL_EXT_DATABASE_CONNECT();
void SQL_EXT_LOGOUT();
QueryResult SQL_EXT(std::string_view statement);
QueryResult SQL_EXT(const Statement& statement);

bool SQL_TICKET_CONNECT();
bool SQL_TICKET_DATABASE_CONNECT();
void SQL_TICKET_LOGOUT();
QueryResult SQL_TICKET(std::string_view statement);
QueryResult SQL_TICKET(const Statement& statement);

// Parameters come from the system parameters "ChannelsServer", "ChannelsDatabase"
// (group 1) and "ChannelsLoginUser", "ChannelsLoginPassword" (group 3) of the main database.
bool SQL_CHANNELS_CONNECT();
bool SQL_CHANNELS_DATABASE_CONNECT();
void SQL_CHANNELS_LOGOUT();
QueryResult SQL_CHANNELS(std::string_view statement);
QueryResult SQL_CHANNELS(const Statement& statement);

// A transaction on one family: statements inside it are never re-run after a lost
// connection; the unit fails and the caller reports it. Rolls back unless committed.
// Not nestable (the server commits an open transaction at the next START TRANSACTION).
// After the server refused a statement of the transaction (deadlock or certification failure
// 1213, lock-wait time-out 1205) nothing more of it is sent: each later statement fails
// alike until ROLLBACK, and COMMIT rolls back; a half-done unit never commits or runs on
// outside the transaction. A COMMIT the server refused is followed by a ROLLBACK, so that
// inTransaction() agrees with the server and the next unit starts a transaction of its own.
class Transaction {
  public:
    explicit Transaction(Family f = Family::Main);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return ok_; }  // START TRANSACTION succeeded
    bool commit();
    void rollback();
    // The link broke while COMMIT was on its way: the unit may or may not be stored.
    bool outcomeUnknown() const { return unknown_; }
    // The failing statement's own message when START TRANSACTION or COMMIT failed (for a
    // unit the server refused earlier: that statement's message).
    const std::string& error() const { return error_; }

  private:
    Family f_;
    bool ok_ = false;
    bool done_ = false;
    bool unknown_ = false;
    std::string error_;
};
// True while the family's connection has an open transaction.
bool inTransaction(Family f = Family::Main);

// A unit of work: `unit` does every statement that belongs together and returns "" or the
// clerk's text (Hungarian) for why it stopped. runUnit runs it in one Transaction and
// commits; anything else rolls the whole unit back. When the server refuses the unit
// (1213: deadlock, or on a cluster a certification failure: another node changed the same
// row first; 1205: lock-wait time-out), the whole unit runs again after a short random
// pause, at most kUnitAttempts times in all; what a refused run drew (a document number)
// was rolled back with it, so a unit must set its outputs on every run, never append.
// A unit whose COMMIT was lost on its way is never run again: the outcome is unknown.
// Returns "" when committed, else the clerk's text (nothing of the unit is stored, except
// for an unknown outcome, which the text says). Called inside an open transaction, the unit
// just runs as part of it. Show the text only after runUnit returned.
constexpr int kUnitAttempts = 24;
std::string runUnit(const std::function<std::string()>& unit, Family f = Family::Main);
// The clerk's texts of runUnit.
extern const char* const kUnitRefusedText;         // still refused after kUnitAttempts runs
extern const char* const kUnitUnknownOutcomeText;  // the link broke during COMMIT

// ---------------------------------------------------------------------------------------
// Statement composition with bound values

// A statement with '?' placeholders and its values. The values are quoted when the
// statement runs, by the connection that runs it (SQL_TICKET(sqlf(...)) escapes on the
// ticketing link). As text (std::string) it binds with the main connection.
// A '?' count that does not match the values is misuse: it is reported at once and the
// statement binds to "", which no runner sends.
class Statement {
  public:
    Statement() = default;
    Statement(std::string_view fmt, std::vector<Value> values);
    // The statement text with every value quoted by `c` (nullptr: the main connection).
    std::string bind(const Connection* c = nullptr) const;
    std::string str() const { return bind(nullptr); }
    operator std::string() const { return bind(nullptr); }
    bool ok() const { return ok_; }
    friend bool operator==(const Statement& a, std::string_view b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& os, const Statement& st);

  private:
    std::string fmt_;
    std::vector<Value> values_;
    bool ok_ = true;
    friend class Stmt;
};

// Replaces each '?' outside quotes in `fmt` by the SQL literal of the next value.
// A count mismatch is reported as misuse and gives "", never a half-bound statement.
std::string sqlfValues(std::string_view fmt, const std::vector<Value>& values,
                       const Connection* c = nullptr);
template <class... A>
Statement sqlf(std::string_view fmt, const A&... args) {
    return Statement(fmt, std::vector<Value>{Value(args)...});
}

// Builds a statement piece by piece: Stmt s("SELECT * FROM subs WHERE 1");
// if (!nev.empty()) s.add(" AND name LIKE ?", "%" + likeEscape(nev) + "%"); SQL(s.str());
class Stmt {
  public:
    explicit Stmt(std::string_view start = "") { addValues(start, {}); }
    template <class... A>
    Stmt& add(std::string_view fmt, const A&... args) {
        return addValues(fmt, std::vector<Value>{Value(args)...});
    }
    Stmt& addValues(std::string_view fmt, std::vector<Value> values);
    // Appends a table or column name after checking it is a plain name.
    Stmt& name(std::string_view n);
    // The statement; "" when a piece could not be bound.
    std::string str() const { return st_.str(); }
    const Statement& statement() const { return st_; }

  private:
    Statement st_;
};

// ---------------------------------------------------------------------------------------
// Misuse: a mistake in the calling code (a column the result does not have, a '?' count
// that does not match the values). Never silent: the handler is told. The program's
// handler writes an ERRORLOG line and tells the clerk (after any open transaction);
// tests install one that fails the test.
void setMisuseHandler(std::function<void(const std::string&)> fn);
void reportMisuse(const std::string& what);

// Escapes '\', '%' and '_' so that a text matches itself inside LIKE (default escape '\').
std::string likeEscape(std::string_view s);

// ---------------------------------------------------------------------------------------
// Conversions and helpers of the layer

// Text into the program: valid UTF-8 stays, anything else is read as Windows-1250; trimmed.
std::string UTF8(std::string_view text);
// A value for showing: text trimmed (UTF-8); a number with the picture "999 999 999"
// (rounded, right-aligned in 11, all digits when wider); a date "yyyy.mm.dd";
// a logical "T"/"F"; no value "".
std::string HU_WIN(const Value& v);
// Date "yyyy.mm.dd", number trimmed, text unchanged, logical ".T."/".F.", else "".
std::string AUTOCONVERT(const Value& v);
std::vector<std::string> ITEMCHAR(const std::vector<Value>& list, const Value& unused = {});
// Local now as "yyyy-mm-dd hh:mm:ss" (tlv::Clock).
std::string DATETIME();

// INSERT ("INS") or UPDATE of `table` from {column, value} pairs; values quoted and
// escaped (text trimmed, date yyyy.mm.dd, logical 'I'/'N', number trimmed). The condition
// is SQL text: build it with sqlf(). Bad table/column names run nothing. Returns false and
// sets LSQLERROR on failure.
using Pairs = std::vector<std::pair<std::string, Value>>;
bool SQLBE(std::string_view mode, std::string_view table, const Pairs& pairs,
           const std::string& condition = "");
// True when at least one row of `table` matches `condition` (SQL text; build it with sqlf()).
bool SQLKERES(std::string_view table, const std::string& condition);
// Id generated by the last INSERT on the main connection, as text; "" when none.
std::string UTOLSO_ID();

// Closes every family and forgets its state (logout of the program, tests).
void resetConnections();
// Test hook: called with every statement text a runner sends to the server.
void setStatementObserver(std::function<void(Family, std::string_view)> fn);

}  // namespace data
