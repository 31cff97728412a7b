#pragma once
// The QPainter back-end of the print surface: pages for the preview, and the printers.
// Glyphs are placed with the same metrics as the PDF, so both show the same layout.
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QSizeF>
#include <memory>

#include "reports/print_surface.h"

class QPainter;
class QPrinter;

namespace reports {

class PainterRenderer {
  public:
    explicit PainterRenderer(std::shared_ptr<const Document> doc);
    ~PainterRenderer();

    int pageCount() const { return doc_->pageCount(); }
    QSizeF pageSizeMm(int index) const;
    const Document& document() const { return *doc_; }

    // Paints one page with 1 painter unit = 1 mm, origin at the page's top-left corner.
    void paintPage(QPainter& painter, int index);
    // Prints pages from..to (1-based; 0 = to the end) on an opened-for-use printer.
    bool print(QPrinter& printer, int from = 1, int to = 0);

  private:
    friend class PainterBackend;
    const QRawFont& font(Face face, bool bold, bool italic);
    const QImage& image(const std::string& path);

    std::shared_ptr<const Document> doc_;
    QHash<int, QRawFont> fonts_;
    QHash<QString, QImage> images_;  // each picture read once per document
};

}  // namespace reports
