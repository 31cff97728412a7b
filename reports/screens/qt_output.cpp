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

// The printer the clerk set up in the last printer dialog, whole: a printer's name alone
// would lose a chosen output file ("Print to File (PDF)"), and a machine without printers
// could never print. Jobs naming it print on it.
struct ChosenPrinter {
    std::shared_ptr<QPrinter> printer;
    std::string name;  // what choosePrinter answered: the printer's name or the output file
};

ChosenPrinter& chosen() {
    static ChosenPrinter c;
    static const bool dropped = [] {
        // A printer must not outlive the application object (static destruction order).
        qAddPostRoutine([] { chosen() = {}; });
        return true;
    }();
    (void)dropped;
    return c;
}

std::string nameOf(const QPrinter& p) {
    return (p.outputFileName().isEmpty() ? p.printerName() : p.outputFileName()).toStdString();
}

// The printer a job goes to: the one chosen in the dialog when the job names it, else a
// printer set up by name.
std::shared_ptr<QPrinter> printerFor(const PrintJob& job) {
    const ChosenPrinter& c = chosen();
    if (c.printer && !job.printer.empty() && job.printer == c.name) {
        c.printer->setDocName(QString::fromStdString(job.name));
        return c.printer;
    }
    auto p = std::make_shared<QPrinter>(QPrinter::HighResolution);
    setUpPrinter(*p, job);
    return p;
}

// A preview outlives the window it was started from: a filter window closes as soon as the
// preview is open, and a preview owned by it would go with it.
QWidget* lastingParent() {
    QWidget* w = QApplication::activeWindow();
    while (w && qobject_cast<QDialog*>(w)) {
        QWidget* up = w->parentWidget();
        w = up ? up->window() : nullptr;
    }
    return w;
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
        std::shared_ptr<QPrinter> chosenOne = printerFor(job);
        QPrinter& printer = *chosenOne;
        QPrintDialog dlg(&printer, parent);
        dlg.setMinMax(1, renderer->pageCount());
        dlg.setOption(QAbstractPrintDialog::PrintPageRange);
        if (dlg.exec() != QDialog::Accepted) return;
        chosen() = {chosenOne, nameOf(printer)};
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
    QWidget* w = makePreviewWindow(std::move(doc), job, lastingParent());
    w->setWindowModality(Qt::ApplicationModal);
    w->showMaximized();
}

bool QtOutput::print(std::shared_ptr<const Document> doc, const PrintJob& job) {
    std::shared_ptr<QPrinter> printer = printerFor(job);
    const bool usable = printer->outputFormat() == QPrinter::NativeFormat
                            ? printer->isValid()
                            : !printer->outputFileName().isEmpty();
    if (!usable) {
        // No printer to print on (a machine without one): the clerk chooses one or a file
        // rather than being told that printing failed.
        QPrintDialog dlg(printer.get(), QApplication::activeWindow());
        dlg.setWindowTitle("Nyomtató választás");
        if (dlg.exec() != QDialog::Accepted) return false;
        chosen() = {printer, nameOf(*printer)};
    }
    return PainterRenderer(std::move(doc)).print(*printer);
}

std::optional<std::string> QtOutput::choosePrinter(const std::string& current) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (chosen().printer && (current.empty() || current == chosen().name)) {
        // The dialog opens on the clerk's last choice, its output file included.
        printer->setPrinterName(chosen().printer->printerName());
        printer->setOutputFileName(chosen().printer->outputFileName());
    } else {
        setUpPrinter(*printer, {"", current});
    }
    QPrintDialog dlg(printer.get(), QApplication::activeWindow());
    dlg.setWindowTitle("Nyomtató választás");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    chosen() = {printer, nameOf(*printer)};
    return chosen().name;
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
