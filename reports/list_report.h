#pragma once
// List reports: every printed list follows one pattern, and this is its one skeleton.
//
// A report module fills in a ListSpec and hands it the rows its query returned:
//
//     reports::ListSpec listSpec;
//     listSpec.options.listName = "Eseménynapló";              // header title and job name
//     listSpec.options.periodFrom = "2024.01.01";               // dated lists: " Időszak: a-b"
//     listSpec.options.periodTo = "2024.01.31";
//     listSpec.options.header = reports::HeaderStyle::eventLog();  // FEJ variant, as data
//     listSpec.options.printer = filter->printer();             // from the Nyomtval combo
//     listSpec.options.columns = {{"Dátum", 10},
//                             {"Ügyfél Id", 37, reports::Align::Right},
//                             {"Összeg", 200, reports::Align::Right, 7,
//                              reports::CellFormat::Amount, true}};
//     listSpec.totalsLabel = "Összesen:";
//     reports::Rows rows = reports::fromQuery(...);          // or fill names/values/failed/error
//     reports::runList(listSpec, rows, progress);                // header, lines, LAPDOB, totals,
//                                                            // then the preview (or the PDF)
//
// Reports whose lines are not one row per record (groups, subtotals, two-line entries) set
// listSpec.drawRow and draw with the ReportRun they get: run.print(col, text, style) at the current
// row, run.add(column, value) into the running totals, run.LAPDOB(step) after each line;
// listSpec.afterRows draws group closings before the totals block. A report with a header of its
// own sets listSpec.options.onHeader, which runs after the standard header parts on every page.
//
// PDF mode: set listSpec.pdf to the target (pdfExportPath() + file name); runList asks before
// overwriting, writes the file with the document information and tells the clerk the outcome.
// A query that failed (rows.failed) still gives one page with the header and zero totals,
// and the clerk sees the server's message.
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/amount.h"
#include "reports/print_surface.h"

namespace reports {

// One element of the page header: where and how.
struct HeaderItem {
    double row, col;
    Align align;
    double size;
    bool bold = false, italic = false;
    TextStyle style() const {
        TextStyle s = TextStyle::pt(size);
        s.bold = bold;
        s.italic = italic;
        s.align = align;
        return s;
    }
};

// The page header (FEJ) as data: the standard one and the variants some reports use.
struct HeaderStyle {
    HeaderItem program{20, 20, Align::Left, 7};
    HeaderItem page{20, 200, Align::Right, 7, false, true};
    std::string pagePrefix = "Lap: ";
    std::string pageSuffix;
    HeaderItem date{25, 20, Align::Left, 7, false, true};
    HeaderItem title{25, 105, Align::Center, 8, true, true};
    double titlesRow = 35;  // column titles
    double titlesSize = 7;
    double ruleRow = 38, ruleFrom = 20, ruleTo = 200;

    static HeaderStyle standard() { return {}; }
    static HeaderStyle eventLog();                // left column 10
    static HeaderStyle balanceStatement();        // left 10; 6 pt, upright; title 7 pt
    static HeaderStyle withoutInvoice();          // "Lapszám: ", 10 pt, date 10 pt upright
    static HeaderStyle programPackages();         // as above, date 7 pt
    static HeaderStyle subscribersAndPackages();  // 10 pt, only the title styled
    static HeaderStyle gridPrint();               // GRID_NYOMTAT's header
};

enum class CellFormat { Text, Amount, Number, Verbatim };

struct ReportColumn {
    std::string title;
    double col = 20;
    Align align = Align::Left;
    double size = 7;                       // points, cells
    CellFormat format = CellFormat::Text;  // Amount: FTPIC; Text/Number: trimmed; Verbatim: as is
    bool total = false;                    // summed into the totals block
    int source = -1;                       // index into the row; -1: the column's own index
};

// What a report's query returned, handed over by the caller.
struct Rows {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> values;
    bool failed = false;
    std::string error;  // the server's message when failed
};

class ReportRun;

struct ReportOptions {
    std::string listName;
    std::string periodFrom, periodTo;  // yyyy.mm.dd; both set for dated lists
    HeaderStyle header = HeaderStyle::standard();
    std::vector<ReportColumn> columns;  // titles drawn in the header
    double firstRow = 40;
    double limit = 270;
    double step = 5;
    Orientation orientation = Orientation::Portrait;
    std::string printer;
    bool pdfMode = false;  // the header rule sits at row 36 from column 18 in PDF files
    std::function<void(ReportRun&)> onHeader;  // the report's own header values
    Document::PageSink pageSink;  // set: each finished page goes there and is not kept
};

// The state of one report run: page number, current row, running totals, the document.
class ReportRun {
  public:
    explicit ReportRun(ReportOptions options);

    const ReportOptions& options() const { return o_; }
    const std::string& listName() const { return o_.listName; }
    int page() const { return page_; }
    double row() const { return row_; }
    void setRow(double row) { row_ = row; }
    Document& document() { return *doc_; }

    // Starts the first page with its header; the current row becomes firstRow.
    void begin();
    // Draws the header of the current page (the page counter was incremented before).
    void FEJ();
    // Page advance: after a line, a row past the limit starts a new page with its header
    // at firstRow; otherwise the row moves on by the step (the report's step when 0).
    void LAPDOB(double step = 0);
    // Ends the current page and starts the next one with its header.
    void newPage();

    // Drawing at the current row (or `offset` mm below it).
    void print(double col, const std::string& text, TextStyle style = TextStyle::pt(7),
               double offset = 0);
    void rule(double from, double to, double offset = 0);

    // Running totals, by column index of options().columns.
    void add(int column, const std::string& value);
    tlv::Decimal total(int column) const;
    long lines() const { return lines_; }
    void countLine() { ++lines_; }

    // The finished document (the run cannot draw afterwards).
    std::shared_ptr<Document> finish();

  private:
    ReportOptions o_;
    std::shared_ptr<Document> doc_;
    int page_ = 0;
    double row_ = 40;
    long lines_ = 0;
    std::vector<tlv::Decimal> totals_;
};

struct PdfTarget {
    std::filesystem::path path;
    std::string title, subject;
};

struct ListSpec {
    ReportOptions options;
    // Totals block: a rule from..to at the current row, 2 mm lower the label and the totals.
    std::string totalsLabel;
    double totalsLabelCol = std::numeric_limits<double>::quiet_NaN();  // default: left edge
    double totalsRuleFrom = std::numeric_limits<double>::quiet_NaN();
    double totalsRuleTo = std::numeric_limits<double>::quiet_NaN();
    // Optional: the line count in the totals block, e.g. [](long n){ return FTPIC(...)+" db"; }
    std::function<std::string(long count)> countText;
    double countCol = std::numeric_limits<double>::quiet_NaN();
    // Optional: a report's own line drawing (then it adds its totals and calls LAPDOB itself).
    std::function<void(ReportRun&, const std::vector<std::string>& row)> drawRow;
    std::function<void(ReportRun&)> afterRows;
    std::optional<PdfTarget> pdf;
};

// Progress of a run: (total rows, rows done). The filter windows pass INDEXCSIK.
using Progress = std::function<void(long total, long current)>;

// Draws the whole list into a document (no output).
std::shared_ptr<Document> buildList(const ListSpec& listSpec, const Rows& rows,
                                    const Progress& progress = {});
// Draws the list and sends it on: to the preview, or into the PDF file of listSpec.pdf.
// Returns the document (nullptr when a PDF was refused).
std::shared_ptr<Document> runList(const ListSpec& listSpec, const Rows& rows,
                                  const Progress& progress = {});

// Draws the list straight into a PDF file, page by page (no page is kept); the number of
// pages, or -1 when the file could not be written (the reason in `error`).
int writeListPdf(const ListSpec& listSpec, const Rows& rows, const std::filesystem::path& path,
                 const struct PdfInfo& info, std::string* error = nullptr,
                 const Progress& progress = {});

// PDF mode. The folder PDF_EXPORT of the work folder, created when missing.
std::filesystem::path pdfExportDir();
// Asks before replacing an existing file; false (after "A PDF nem jött létre!") when the
// clerk keeps the old file or it cannot be removed.
bool preparePdfFile(const std::filesystem::path& path);
// Writes the document and tells the clerk where it went, or that it failed.
bool saveReportPdf(const Document& doc, const PdfTarget& target);

// The texts of the PDF mode.
std::string pdfExistsQuestion(const std::string& path);
inline const char* const kPdfFailed = "A PDF nem jött létre!";

}  // namespace reports
