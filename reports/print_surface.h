#pragma once
// The print surface: one page description in millimetres from the top-left corner of an A4
// page, recorded once and drawn by any back-end (PDF file, QPainter for the preview and the
// printers, the recording back-end of the tests). Invoices, cheques, letters and lists are
// all drawn on it.
//
// Text positions: `row` is the top of the text line, `col` its left end (Align::Left), its
// right end (Align::Right) or its middle (Align::Center). Widths come from the same font
// metrics for every back-end, so right-aligned columns line up alike on paper and in PDF.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/session.h"

namespace reports {

enum class Align : uint8_t { Left, Right, Center };
enum class Orientation : uint8_t { Portrait, Landscape };
// The three families the program prints with; Liberation fonts are their metric twins.
enum class Face : uint8_t { Arial, Times, Courier };

// "Arial", "Times New Roman", "Courier New" ... → the family; anything else prints as Arial.
Face faceFromName(const std::string& fontName);

struct TextStyle {
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Align align = Align::Left;
    Face face = Face::Arial;
    tlv::Rgb color{0, 0, 0};

    // Builder-style helpers, so call sites read like the layout tables.
    static TextStyle pt(double size) {
        TextStyle s;
        s.size = size;
        return s;
    }
    TextStyle& withBold(bool b = true) { return bold = b, *this; }
    TextStyle& withItalic(bool i = true) { return italic = i, *this; }
    TextStyle& withUnderline(bool u = true) { return underline = u, *this; }
    TextStyle& right() { return align = Align::Right, *this; }
    TextStyle& center() { return align = Align::Center, *this; }
    TextStyle& withFace(Face f) { return face = f, *this; }
    bool operator==(const TextStyle& o) const {
        return size == o.size && bold == o.bold && italic == o.italic &&
               underline == o.underline && align == o.align && face == o.face &&
               color.r == o.color.r && color.g == o.color.g && color.b == o.color.b;
    }
};

struct TextOp {
    double row, col;
    std::string text;  // UTF-8
    TextStyle style;
};
struct LineOp {
    double row1, col1, row2, col2;
    double width = 0.1;  // mm
};
struct RectOp {
    double row, col, height, width;
    double lineWidth = 0.1;
    bool filled = false;
    tlv::Rgb fill{0, 0, 0};
};
struct PictureOp {
    double row, col, height, width;
    std::shared_ptr<const std::string> path;  // shared: a logo on every page is one string
};
// A barcode is encoded once when recorded; back-ends only fill its bars.
struct BarcodeOp {
    double row, col, height, width;
    struct Bar {
        float x, y, w, h;  // fractions of the barcode's box
    };
    std::shared_ptr<const std::vector<Bar>> bars;
    std::string data;
};

using Op = std::variant<TextOp, LineOp, RectOp, PictureOp, BarcodeOp>;

class Document;
class Backend;
void renderPage(const Document& doc, int index, Backend& backend);

// One page's drawing operations in order. A list of thousands of pages holds millions of
// texts, so texts are packed: position, an index into the document's style table and the
// bytes in one buffer per page. The few other operations keep their own form.
class Page {
  public:
    Orientation orientation = Orientation::Portrait;
    double widthMm() const { return orientation == Orientation::Portrait ? 210.0 : 297.0; }
    double heightMm() const { return orientation == Orientation::Portrait ? 297.0 : 210.0; }
    size_t opCount() const { return items_.size(); }

  private:
    friend class Document;
    friend void renderPage(const Document& doc, int index, Backend& backend);
    enum class Kind : uint8_t { Text, Other };
    struct Item {
        double row, col;
        uint32_t pos;     // Text: offset in chars_; Other: index in others_
        uint16_t len;     // Text: bytes
        uint8_t style;    // Text: index in the document's style table
        Kind kind;
    };
    std::vector<Item> items_;
    std::string chars_;
    std::vector<Op> others_;
};

enum class Symbology { Code39, QrCode };

class Document {
  public:
    explicit Document(Orientation o = Orientation::Portrait) : orientation_(o) {}

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o) { orientation_ = o; }

    // Starts a new page (the previous one is complete); drawing before the first call
    // starts page 1 implicitly.
    void startPage();
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // Hands each finished page to `sink` and drops its content, so a PDF written while a
    // long list is drawn keeps no page in memory; finish() hands over the last one.
    using PageSink = std::function<void(const Document&, int index)>;
    void setPageSink(PageSink sink) { sink_ = std::move(sink); }
    void finish();
    const Page& page(int index) const { return pages_.at(index); }

    void text(double row, double col, std::string text, const TextStyle& style = {});
    void line(double row1, double col1, double row2, double col2, double width = 0.1);
    void hline(double row, double from, double to, double width = 0.1) {
        line(row, from, row, to, width);
    }
    void rect(double row, double col, double height, double width, double lineWidth = 0.1);
    void fillRect(double row, double col, double height, double width, tlv::Rgb colour);
    // A picture file stretched over the rectangle; missing files are skipped by the back-ends.
    void picture(const std::string& path, double row, double col, double height, double width);
    // Encodes `data` now; false (and nothing drawn) when the symbology refuses the data.
    bool barcode(Symbology kind, const std::string& data, double row, double col, double height,
                 double width);

  private:
    Page& current();
    void add(Op op);
    void handOver();
    PageSink sink_;
    int handedOver_ = 0;
    Page spare_;
    Orientation orientation_;
    std::vector<Page> pages_;
    std::vector<TextStyle> styles_;  // packed texts point here (at most 256 styles)
    size_t lastStyle_ = 0;
    std::shared_ptr<const std::string> lastPicture_;
    friend void renderPage(const Document& doc, int index, Backend& backend);
};

// A text resolved for drawing: left end and baseline in mm, and the bytes in ISO 8859-2
// (the code page the PDF fonts use; characters outside it print as '?').
struct PlacedText {
    const TextOp* op;
    double x;         // left end
    double baseline;  // row of the baseline
    double width;     // mm
    std::string latin2;
};

// What a back-end implements. renderPage() resolves alignment and metrics once, so all
// back-ends place texts alike.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual void beginPage(int index, const Page& page) = 0;
    virtual void endPage() = 0;
    virtual void text(const PlacedText& t) = 0;
    virtual void line(const LineOp& l) = 0;
    virtual void rect(const RectOp& r) = 0;
    virtual void picture(const PictureOp& p) = 0;
    virtual void barcode(const BarcodeOp& b) = 0;
};

void renderPage(const Document& doc, int index, Backend& backend);
void renderAll(const Document& doc, Backend& backend);

}  // namespace reports
