/*
 * Records texts and lines, with the page numbered from 1, as renderAll replays a Document;
 * pictures and barcodes are only counted and rectangles are ignored. The queries scan in drawing
 * order, so those returning one text give the first match.
 */
#include "reports/recording_backend.h"

#include <cmath>

#include "common/text.h"

namespace reports {

namespace {
bool near(double a, double b) {
    // Coordinates match within 0.001 mm, absorbing floating-point rounding in layout arithmetic.
    return std::fabs(a - b) < 0.001;
}
}  // namespace

void RecordingBackend::text(const PlacedText& t) {
    // Keeps the report's own row and column, so tests can look texts up by the coordinates they
    // were given, alongside the resolved left end and width.
    texts_.push_back({page_, t.op->row, t.op->col, t.x, t.width, t.op->text, t.op->style});
}

void RecordingBackend::line(const LineOp& l) {
    lines_.push_back({page_, l.row1, l.col1, l.row2, l.col2, l.width});
}

std::vector<RecordingBackend::Text> RecordingBackend::onPage(int page) const {
    std::vector<Text> out;
    for (const auto& t : texts_)
        if (t.page == page) out.push_back(t);
    return out;
}

std::optional<RecordingBackend::Text> RecordingBackend::find(const std::string& text,
                                                             int page) const {
    for (const auto& t : texts_)
        if ((page == 0 || t.page == page) && tlv::rtrim(t.text) == tlv::rtrim(text)) return t;
    return std::nullopt;
}

std::vector<RecordingBackend::Text> RecordingBackend::startingWith(
    const std::string& prefix) const {
    std::vector<Text> out;
    for (const auto& t : texts_)
        if (tlv::startsWith(t.text, prefix)) out.push_back(t);
    return out;
}

std::optional<RecordingBackend::Text> RecordingBackend::at(int page, double row, double col) const {
    for (const auto& t : texts_)
        if (t.page == page && near(t.row, row) && near(t.col, col)) return t;
    return std::nullopt;
}

std::vector<RecordingBackend::Line> RecordingBackend::rulesAt(int page, double row) const {
    std::vector<Line> out;
    // Both ends must lie on the row; the columns are not checked.
    for (const auto& l : lines_)
        if (l.page == page && near(l.row1, row) && near(l.row2, row)) out.push_back(l);
    return out;
}

}  // namespace reports
