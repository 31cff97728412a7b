/*
 * Draws list reports: ReportRun carries one run's page number, current row, line count and
 * per-column totals into a Document, buildList drives it over the rows, and runList or
 * writeListPdf send the result to the preview or into a PDF file. A run needs begin before any
 * drawing, LAPDOB after each line and finish last. The HeaderStyle factories only describe header
 * layouts as data, which FEJ draws on every page. The PDF helpers at the end replace an existing
 * file only after asking, and tell the clerk the outcome.
 */
#include "reports/list_report.h"

#include <cmath>
#include <cstdio>
#include <system_error>

#include "common/clock.h"
#include "common/dates.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "ui/notifier.h"

namespace reports {

HeaderStyle HeaderStyle::eventLog() {
    HeaderStyle h;
    // Moves the program name, the date and the start of the header rule to column 10; everything
    // else keeps the standard layout.
    h.program.col = h.date.col = h.ruleFrom = 10;
    return h;
}

HeaderStyle HeaderStyle::balanceStatement() {
    HeaderStyle h = eventLog();
    for (HeaderItem* i : {&h.program, &h.page, &h.date}) {
        i->size = 6;
        i->italic = false;
    }
    h.title.size = 7;
    return h;
}

HeaderStyle HeaderStyle::withoutInvoice() {
    HeaderStyle h;
    h.pagePrefix = "Lapszám: ";
    for (HeaderItem* i : {&h.program, &h.page, &h.date, &h.title}) {
        i->size = 10;
        i->italic = false;
    }
    // The loop cleared italic on the title too, so it is set back here and only the title stays
    // italic.
    h.title.italic = true;
    return h;
}

HeaderStyle HeaderStyle::programPackages() {
    HeaderStyle h = withoutInvoice();
    h.date.size = 7;
    return h;
}

HeaderStyle HeaderStyle::subscribersAndPackages() {
    HeaderStyle h;
    for (HeaderItem* i : {&h.program, &h.page, &h.date, &h.title}) {
        i->size = 10;
        i->italic = false;
    }
    h.title.bold = h.title.italic = true;
    return h;
}

HeaderStyle HeaderStyle::gridPrint() {
    HeaderStyle h;
    // Items are {row, col, align, size, bold, italic}; only the title is italic here, and the date
    // moves to the right edge under the page number.
    h.program = {20, 20, Align::Left, 10};
    h.page = {20, 200, Align::Right, 10};
    h.pagePrefix = "";
    // With no prefix the page reads as the number followed by this suffix, so page 3 gives "3.
    // Oldal".
    h.pageSuffix = ". Oldal";
    h.title = {25, 105, Align::Center, 10, false, true};
    h.date = {25, 200, Align::Right, 7};
    h.titlesRow = 30;
    h.ruleRow = 33;
    return h;
}

ReportRun::ReportRun(ReportOptions options)
    : o_(std::move(options)),
      doc_(std::make_shared<Document>(o_.orientation)),
      row_(o_.firstRow),
      totals_(o_.columns.size()) {
    if (o_.pageSink) doc_->setPageSink(o_.pageSink);
}

void ReportRun::begin() {
    doc_->startPage();
    page_ = 1;
    FEJ();
    row_ = o_.firstRow;
}

void ReportRun::FEJ() {
    const HeaderStyle& h = o_.header;
    Document& d = *doc_;
    d.text(h.program.row, h.program.col, tlv::S().PROGNEV, h.program.style());
    d.text(h.page.row, h.page.col, h.pagePrefix + std::to_string(page_) + h.pageSuffix,
           h.page.style());
    d.text(h.date.row, h.date.col, tlv::DATETIME(), h.date.style());
    std::string title = o_.listName;
    // Either bound alone still adds the period, with the missing side left empty around the dash.
    if (!o_.periodFrom.empty() || !o_.periodTo.empty())
        title += " Időszak: " + o_.periodFrom + "-" + o_.periodTo;
    d.text(h.title.row, h.title.col, title, h.title.style());
    for (const ReportColumn& c : o_.columns) {
        TextStyle s = TextStyle::pt(h.titlesSize);
        s.align = c.align;
        // Columns without a title get no header text but still take part in the cells and the
        // totals.
        if (!c.title.empty()) d.text(h.titlesRow, c.col, c.title, s);
    }
    // PDF files place the rule at a fixed row 36 from column 18, ignoring the header style's
    // ruleRow and ruleFrom.
    if (o_.pdfMode)
        d.hline(36, 18, h.ruleTo);
    else
        d.hline(h.ruleRow, h.ruleFrom, h.ruleTo);
    if (o_.onHeader) o_.onHeader(*this);
}

void ReportRun::newPage() {
    doc_->startPage();
    ++page_;
    FEJ();
    // The header is drawn before the row resets, so an onHeader callback still sees the previous
    // page's last row.
    row_ = o_.firstRow;
}

void ReportRun::LAPDOB(double step) {
    // The check comes before the step: with limit 270 and step 5, a line at 270 moves on to 275,
    // the line at 275 is still printed, and only then does a new page start.
    if (row_ > o_.limit)
        newPage();
    else
        row_ += step > 0 ? step : o_.step;
}

void ReportRun::print(double col, const std::string& text, TextStyle style, double offset) {
    doc_->text(row_ + offset, col, text, style);
}

void ReportRun::rule(double from, double to, double offset) {
    doc_->hline(row_ + offset, from, to);
}

void ReportRun::add(int column, const std::string& value) {
    // Out-of-range columns are ignored, and values that do not parse as a decimal add nothing.
    if (column < 0 || column >= static_cast<int>(totals_.size())) return;
    if (auto a = tlv::Decimal::parse(value)) totals_[column] += *a;
}

tlv::Decimal ReportRun::total(int column) const {
    if (column < 0 || column >= static_cast<int>(totals_.size())) return {};
    return totals_[column];
}

std::shared_ptr<Document> ReportRun::finish() {
    doc_->finish();
    // doc_ is moved out, so the run holds no document afterwards.
    return std::move(doc_);
}

namespace {

std::string cellText(const ReportColumn& c, const std::string& value) {
    switch (c.format) {
        case CellFormat::Amount:
            // Amount cells go through FTPIC untrimmed; Verbatim keeps any leading and trailing
            // spaces as they came.
            return FTPIC(value);
        case CellFormat::Number:
        case CellFormat::Text:
            return tlv::trim(value);
        case CellFormat::Verbatim:
            return value;
    }
    return value;
}

bool tellPdfOutcome(bool written, const std::filesystem::path& path) {
    if (written)
        ui::info("A PDF file létrejött az adott helyen!\r\n" + path.string());
    else
        ui::error(kPdfFailed);
    return written;
}

double orDefault(double v, double fallback) {
    return std::isnan(v) ? fallback : v;
}

void drawTotals(const ListSpec& listSpec, ReportRun& run) {
    const ReportOptions& o = run.options();
    bool anyTotal = false;
    for (const auto& c : o.columns) anyTotal = anyTotal || c.total;
    // Nothing is drawn, not even the rule, unless some column is totalled, a label is set or a
    // count text is given.
    if (!anyTotal && listSpec.totalsLabel.empty() && !listSpec.countText) return;
    run.rule(orDefault(listSpec.totalsRuleFrom, o.header.ruleFrom),
             orDefault(listSpec.totalsRuleTo, o.header.ruleTo));
    if (!listSpec.totalsLabel.empty())
        run.print(orDefault(listSpec.totalsLabelCol, o.header.ruleFrom), listSpec.totalsLabel,
                  TextStyle::pt(7), 2);
    for (size_t i = 0; i < o.columns.size(); ++i) {
        const ReportColumn& c = o.columns[i];
        if (!c.total) continue;
        TextStyle s = TextStyle::pt(c.size);
        s.align = c.align;
        tlv::Decimal t = run.total(static_cast<int>(i));
        // Amount totals use FTPIC; other totals use the "9.9999" picture and are trimmed below.
        std::string text = c.format == CellFormat::Amount ? FTPIC(t) : picture(t, "9.9999");
        if (c.format != CellFormat::Amount && text.find('.') != std::string::npos) {
            // Plain numbers: no trailing zeros of the fraction.
            while (text.back() == '0') text.pop_back();
            // A text such as 12.5000 becomes 12.5 and 3.0000 becomes 3: the dot goes once no
            // fraction digits are left.
            if (text.back() == '.') text.pop_back();
        }
        run.print(c.col, text, s, 2);
    }
    if (listSpec.countText)
        run.print(orDefault(listSpec.countCol, o.header.ruleTo), listSpec.countText(run.lines()),
                  TextStyle::pt(7).right(), 2);
}

}  // namespace

std::shared_ptr<Document> buildList(const ListSpec& listSpec, const Rows& rows,
                                    const Progress& progress) {
    ReportRun run(listSpec.options);
    run.begin();
    if (rows.failed) {
        // The list still prints (header, zero totals), but never silently empty.
        ui::error("SQL SELECT hiba: " + rows.error);
    } else {
        const auto& cols = listSpec.options.columns;
        long total = static_cast<long>(rows.values.size()), done = 0;
        for (const auto& row : rows.values) {
            // Progress is reported before each row with a 1-based count, so the last call is (n,
            // n).
            if (progress) progress(total, ++done);
            // Lines are counted before drawing, so countText and afterRows also count the rows a
            // drawRow callback handles.
            run.countLine();
            if (listSpec.drawRow) {
                listSpec.drawRow(run, row);
                continue;
            }
            for (size_t i = 0; i < cols.size(); ++i) {
                const ReportColumn& c = cols[i];
                // A column may show another row field through source, yet its total still goes to
                // the column's own index i; a missing field prints and sums as empty.
                size_t src = c.source >= 0 ? static_cast<size_t>(c.source) : i;
                const std::string& v = src < row.size() ? row[src] : std::string();
                TextStyle s = TextStyle::pt(c.size);
                s.align = c.align;
                run.print(c.col, cellText(c, v), s);
                if (c.total) run.add(static_cast<int>(i), v);
            }
            run.LAPDOB();
        }
    }
    // afterRows runs even after a failed query, before the totals block.
    if (listSpec.afterRows) listSpec.afterRows(run);
    drawTotals(listSpec, run);
    return run.finish();
}

std::shared_ptr<Document> runList(const ListSpec& listSpec, const Rows& rows,
                                  const Progress& progress) {
    if (listSpec.pdf) {
        // An existing file that the clerk keeps or that cannot be removed stops here, before
        // anything is drawn.
        if (!preparePdfFile(listSpec.pdf->path)) return nullptr;
        ListSpec pdfSpec = listSpec;
        pdfSpec.options.pdfMode = true;
        const PdfTarget& t = *listSpec.pdf;
        PdfFile file(reportPdfInfo(t.title, t.subject));
        // The sink captures file by reference, so every page reaches the file during buildList,
        // before save.
        pdfSpec.options.pageSink = [&file](const Document& d, int i) { file.addPage(d, i); };
        auto doc = buildList(pdfSpec, rows, progress);  // page count kept, contents written
        // The document is returned whether or not saving succeeded; only the message differs.
        tellPdfOutcome(file.save(t.path), t.path);
        return doc;
    }
    auto doc = buildList(listSpec, rows, progress);
    output().preview(doc, {listSpec.options.listName, listSpec.options.printer});
    return doc;
}

int writeListPdf(const ListSpec& listSpec, const Rows& rows, const std::filesystem::path& path,
                 const PdfInfo& info, std::string* error, const Progress& progress) {
    ListSpec streamed = listSpec;
    PdfFile file(info);
    streamed.options.pageSink = [&file](const Document& d, int i) { file.addPage(d, i); };
    buildList(streamed, rows, progress);
    return file.save(path, error) ? file.pages() : -1;
}

std::filesystem::path pdfExportDir() {
    std::filesystem::path dir = tlv::workDir() / "PDF_EXPORT";
    std::error_code ec;
    // Creation errors are swallowed through ec; the path is returned either way.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string pdfExistsQuestion(const std::string& path) {
    return "A " + path + " file már létezik!\r\n" +
           "Törölheto? (Törlés után ismét létrejön majd, ha úgy van, akkor az új tartalommal!)";
}

bool preparePdfFile(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while checking counts as a missing file, so the caller goes ahead.
    if (!std::filesystem::exists(path, ec)) return true;
    if (!ui::ask(pdfExistsQuestion(path.string()))) {
        ui::error(kPdfFailed);
        return false;
    }
    // remove returns false when the file is already gone, and that is also reported as a failure.
    if (!std::filesystem::remove(path, ec) || ec) {
        ui::error(kPdfFailed);
        return false;
    }
    return true;
}

bool saveReportPdf(const Document& doc, const PdfTarget& target) {
    return tellPdfOutcome(
        writePdf(doc, target.path, reportPdfInfo(target.title, target.subject)), target.path);
}

}  // namespace reports
