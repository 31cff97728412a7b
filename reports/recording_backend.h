#pragma once
// A back-end that keeps what would have been drawn, for tests: which texts at which
// positions on which page, and the lines.
#include <optional>
#include <string>
#include <vector>

#include "reports/print_surface.h"

namespace reports {

class RecordingBackend : public Backend {
  public:
    struct Text {
        int page;         // from 1
        double row, col;  // as given by the report
        double x, width;  // resolved left end and width, mm
        std::string text;
        TextStyle style;
    };
    struct Line {
        int page;
        double row1, col1, row2, col2, width;
    };

    explicit RecordingBackend(const Document& doc) { renderAll(doc, *this); }

    const std::vector<Text>& texts() const { return texts_; }
    const std::vector<Line>& lines() const { return lines_; }
    int pages() const { return pages_; }
    int pictures() const { return pictures_; }
    int barcodes() const { return barcodes_; }

    std::vector<Text> onPage(int page) const;
    // The first text equal to `text` (trailing blanks aside), anywhere or on one page.
    std::optional<Text> find(const std::string& text, int page = 0) const;
    // Every text starting with `prefix`.
    std::vector<Text> startingWith(const std::string& prefix) const;
    // The text drawn at (row, col) on a page, if any.
    std::optional<Text> at(int page, double row, double col) const;
    // Horizontal lines at a row of a page.
    std::vector<Line> rulesAt(int page, double row) const;

    void beginPage(int index, const Page&) override {
        page_ = index + 1;
        if (page_ > pages_) pages_ = page_;
    }
    void endPage() override {}
    void text(const PlacedText& t) override;
    void line(const LineOp& l) override;
    void rect(const RectOp&) override {}
    void picture(const PictureOp&) override { ++pictures_; }
    void barcode(const BarcodeOp&) override { ++barcodes_; }

  private:
    int page_ = 0, pages_ = 0, pictures_ = 0, barcodes_ = 0;
    std::vector<Text> texts_;
    std::vector<Line> lines_;
};

}  // namespace reports
