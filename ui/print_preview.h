#pragma once
// The print preview: pages one under the other, drawn only when they come into view, so a
// list of thousands of pages opens at once. Page navigation, zoom and printing; the pages
// themselves come from a source (reports' QPainter back-end).
#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QList>
#include <functional>
#include <vector>

class QSpinBox;
class QLabel;

namespace ui {

struct PreviewSource {
    int pageCount = 0;
    std::function<QSizeF(int index)> pageSizeMm;
    // Paints a page with 1 painter unit = 1 mm.
    std::function<void(QPainter&, int index)> paintPage;
    // Prints (asks for the printer itself); null hides the button.
    std::function<void(QWidget* parent)> print;
};

class PreviewPages : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit PreviewPages(PreviewSource src, QWidget* parent = nullptr);

    int currentPage() const { return current_; }   // from 0
    double zoom() const { return zoom_; }          // pixels per mm
    int pagesPainted() const { return painted_; }  // for tests: how many pages were drawn

  public slots:
    void setZoom(double pixelsPerMm);
    void fitWidth();
    void fitPage();
    void showPage(int index);

  signals:
    void currentPageChanged(int index);

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

  private:
    void relayout();
    QSize pixelSize(int index) const;
    const QImage& pageImage(int index);
    void updateCurrent();

    PreviewSource src_;
    double zoom_ = 3.0;
    std::vector<qint64> offsets_;  // top of each page, pixels
    int current_ = 0;
    int painted_ = 0;
    bool fitting_ = true;
    struct Cached {
        int index;
        QImage image;
    };
    QList<Cached> cache_;  // the few most recently shown pages
};

class PrintPreview : public QDialog {
    Q_OBJECT
  public:
    PrintPreview(PreviewSource src, const QString& title, QWidget* parent = nullptr);
    PreviewPages* pages() const { return pages_; }

  private:
    PreviewPages* pages_;
    QSpinBox* pageBox_;
    QLabel* pageCount_;
};

}  // namespace ui
