#include "reports/screens/qt_output.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include "reports/screens/painter_renderer.h"
#include "ui/notifier.h"
#include "ui/print_preview.h"

namespace reports {

namespace {

void setUpPrinter(QPrinter& printer, const PrintJob& job) {
    if (!job.printer.empty() &&
        QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(job.printer)))
        printer.setPrinterName(QString::fromStdString(job.printer));
    printer.setDocName(QString::fromStdString(job.name));
}

}  // namespace

QWidget* makePreviewWindow(std::shared_ptr<const Document> doc, const PrintJob& job,
                           QWidget* parent) {
    auto renderer = std::make_shared<PainterRenderer>(std::move(doc));
    ui::PreviewSource src;
    src.pageCount = renderer->pageCount();
    src.pageSizeMm = [renderer](int i) { return renderer->pageSizeMm(i); };
    src.paintPage = [renderer](QPainter& p, int i) { renderer->paintPage(p, i); };
    src.print = [renderer, job](QWidget* parent) {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, job);
        QPrintDialog dlg(&printer, parent);
        dlg.setMinMax(1, renderer->pageCount());
        dlg.setOption(QAbstractPrintDialog::PrintPageRange);
        if (dlg.exec() != QDialog::Accepted) return;
        int from = 1, to = 0;
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
        if (!renderer->print(printer, from, to)) ui::error("A nyomtatás nem sikerült.");
    };
    auto* w = new ui::PrintPreview(std::move(src), QString::fromStdString(job.name), parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

void QtOutput::preview(std::shared_ptr<const Document> doc, const PrintJob& job) {
    QWidget* w = makePreviewWindow(std::move(doc), job, QApplication::activeWindow());
    w->setWindowModality(Qt::ApplicationModal);
    w->showMaximized();
}

bool QtOutput::print(std::shared_ptr<const Document> doc, const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, job);
    return PainterRenderer(std::move(doc)).print(printer);
}

std::optional<std::string> QtOutput::choosePrinter(const std::string& current) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, {"", current});
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    dlg.setWindowTitle("Nyomtató választás");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return printer.printerName().toStdString();
}

bool QtOutput::openFile(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void installQtOutput() {
    static QtOutput out;
    setOutput(&out);
    setPrinterSource([] {
        InstalledPrinters p;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            p.names.push_back(n.toStdString());
        p.defaultName = QPrinterInfo::defaultPrinterName().toStdString();
        return p;
    });
}

}  // namespace reports
