/*
 * Produces the printed event log. eventLogRows fetches one user's events, eventLogSpec sets up the
 * header and columns, and reports::runList calls drawEvent for each row and drawClosing after the
 * last one; printEventLog joins these steps. The column constants below are used both for the
 * header columns in eventLogSpec and for the printing in drawEvent, so the headers and the data
 * stay aligned when one constant changes.
 */
#include "session/event_log_report.h"

#include "common/codepage.h"
#include "common/text.h"
#include "reports/font_metrics.h"
#include "reports/output.h"

namespace session {

namespace {

using reports::Align;
using reports::TextStyle;

// Column positions in the same millimetre units that widthMm returns. The subscriber and user
// columns are printed right-aligned, so for them the value is the right edge.
constexpr double kDateCol = 10, kSubCol = 37, kModulCol = 42, kMsgCol = 65, kUserCol = 200;
constexpr double kLineSize = 6, kMsgSize = 5;
// The drop for each extra message line. After the last line, LAPDOB() with no argument moves on to
// the next event.
constexpr double kMsgLineStep = 2.5;  // continuation lines of a long message

// Converts the text to Latin-2 before measuring, then measures it in plain Arial at the given
// point size.
double widthMm(const std::string& utf8, double size) {
    return reports::textWidthMm(reports::toLatin2(utf8), reports::Face::Arial, false, false, size);
}

// Splits a message into lines no wider than `maxMm`, at blanks where it can; a single word
// wider than the column is cut by characters.
std::vector<std::string> wrap(const std::string& msg, double maxMm) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& s) { return widthMm(s, kMsgSize) <= maxMm; };
    // Words are split at single blanks, so two blanks in a row give an empty word. That empty word
    // joins the line as an extra space.
    for (const std::string& word : tlv::split(msg, ' ')) {
        std::string candidate = line.empty() ? word : line + " " + word;
        if (fits(candidate)) {
            line = candidate;
            continue;
        }
        // A word that does not fit ends the current line and is then placed one character at a
        // time. Example: a 12-character word where 5 characters fit gives two full lines of 5, and
        // the last 2 characters stay in `line` so the next word can join them.
        if (!line.empty()) lines.push_back(line);
        line.clear();
        std::string piece;
        for (char32_t c : tlv::utf8Decode(word)) {
            std::string ch = tlv::utf8Encode(std::u32string(1, c));
            // The `!piece.empty()` check keeps at least one character in each piece, so a
            // character wider than the column never produces an empty line.
            if (!piece.empty() && !fits(piece + ch)) {
                lines.push_back(piece);
                piece.clear();
            }
            piece += ch;
        }
        line = piece;
    }
    // An empty message still gives one empty line, so the row is printed and advanced exactly
    // once.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

void drawEvent(reports::ReportRun& run, const std::vector<std::string>& row) {
    // Missing cells read as empty strings, so a short row prints blanks instead of reading past
    // its end.
    auto cell = [&](size_t i) { return i < row.size() ? tlv::trim(row[i]) : std::string(); };
    std::string modul = cell(2);
    if (modul.empty()) modul = "ISMERETLEN";
    const std::string user = cell(4);
    TextStyle plain = TextStyle::pt(kLineSize);
    TextStyle right = TextStyle::pt(kLineSize);
    right.align = Align::Right;
    run.print(kDateCol, cell(0), plain);
    run.print(kSubCol, cell(1), right);
    run.print(kModulCol, modul, plain);
    run.print(kUserCol, user, right);
    // The message may be several hundred characters: it keeps clear of the user column.
    double maxMm = kUserCol - widthMm(user, kLineSize) - 3 - kMsgCol;
    std::vector<std::string> lines = wrap(cell(3), maxMm);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first line prints on the event's own line; each later line first moves down by
        // kMsgLineStep.
        if (i > 0) run.LAPDOB(kMsgLineStep);
        run.print(kMsgCol, lines[i], TextStyle::pt(kMsgSize));
    }
    run.LAPDOB();
}

void drawClosing(reports::ReportRun& run) {
    run.rule(10, 200);
    TextStyle label = TextStyle::pt(7);
    label.align = Align::Right;
    run.print(170, "Összesen: ", label, 2);
    // The closing count is run.lines() formatted with the grouping picture and right-aligned at
    // 200, next to the label that ends at 170.
    run.print(200, reports::picture(run.lines(), "999 999 999 999"), label, 2);
}

}  // namespace

std::vector<std::string> eventLogUsers() {
    std::vector<std::string> out;
    // Lists every login name, enabled or not, converted with HU_WIN.
    data::QueryResult r = data::SQL("SELECT usernev FROM users ORDER BY usernev ASC");
    for (int i = 1; i <= r.LastRec(); ++i) out.push_back(data::HU_WIN(r.GetRow(i).FieldGet(1)));
    return out;
}

reports::Rows eventLogRows(const data::Date& from, const data::Date& to, const std::string& user) {
    reports::Rows rows;
    // A range on `date` (not DATE(`date`)) keeps the (user, date) index usable.
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT DATE_FORMAT(`date`, '%Y.%m.%d %H:%i:%s') AS edate, sub_id, modul, msg, `user` "
        "FROM system_events WHERE `date` >= ? AND `date` < DATE_ADD(?, INTERVAL 1 DAY) "
        "AND `user` IS NOT NULL AND `user` <> '' AND `user` = ? ORDER BY `date`, id",
        from, to, tlv::trim(user)));
    // On a network error the result carries only the failure flag and the server's message, with
    // no names or values.
    if (r.NetErr()) {
        rows.failed = true;
        rows.error = r.Error();
        return rows;
    }
    rows.names = {"date", "sub_id", "modul", "msg", "user"};
    rows.values.reserve(r.LastRec());
    for (int i = 1; i <= r.LastRec(); ++i) {
        data::Row row = r.GetRow(i);
        std::vector<std::string> v;
        // Reads the five selected columns in SELECT order, each converted with HU_WIN, matching
        // `names`.
        for (int c = 1; c <= 5; ++c) v.push_back(data::HU_WIN(row.FieldGet(c)));
        rows.values.push_back(std::move(v));
    }
    return rows;
}

reports::ListSpec eventLogSpec(const data::Date& from, const data::Date& to,
                               const std::string& printer) {
    reports::ListSpec listSpec;
    auto& o = listSpec.options;
    o.listName = "Eseménynapló";
    o.periodFrom = from.text();
    o.periodTo = to.text();
    o.header = reports::HeaderStyle::eventLog();
    o.printer = printer;
    o.columns = {{"Dátum", kDateCol},
                 {"Ügyfél Id", kSubCol, Align::Right},
                 {"Modul", kModulCol},
                 {"Üzenet", kMsgCol},
                 {"User", kUserCol, Align::Right}};
    listSpec.drawRow = drawEvent;
    listSpec.afterRows = drawClosing;
    return listSpec;
}

std::shared_ptr<reports::Document> printEventLog(const data::Date& from, const data::Date& to,
                                                 const std::string& user,
                                                 const std::string& printer,
                                                 const reports::Progress& progress) {
    // Builds the rows and the spec separately, then hands both to runList, which returns the
    // finished document.
    return reports::runList(eventLogSpec(from, to, printer), eventLogRows(from, to, user),
                            progress);
}

}  // namespace session
