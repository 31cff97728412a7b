/*
 * Holds the one current ReportOutput, which falls back to an output that does nothing, and the
 * replaceable source of installed printers that NYOMTATOVAL sorts for the filter windows.
 * savedPrinter and savePrinter keep each screen's last printer in the user's settings.
 */
#include "reports/output.h"

#include <QSettings>
#include <algorithm>

#include "common/codepage.h"

namespace reports {

namespace {

class SilentOutput : public ReportOutput {
  public:
    void preview(std::shared_ptr<const Document>, const PrintJob&) override {}
    bool print(std::shared_ptr<const Document>, const PrintJob&) override { return false; }
    // Answers every printer choice as cancelled, so GRID_NYOMTAT stops before drawing.
    std::optional<std::string> choosePrinter(const std::string&) override { return std::nullopt; }
    bool openFile(const std::filesystem::path&) override { return false; }
};

SilentOutput& silentOutput() {
    static SilentOutput s;
    return s;
}

ReportOutput*& current() {
    static ReportOutput* o = &silentOutput();
    return o;
}

std::function<InstalledPrinters()>& printerSource() {
    // None until the program installs the system's list (installQtOutput).
    static std::function<InstalledPrinters()> src = [] { return InstalledPrinters{}; };
    return src;
}

}  // namespace

ReportOutput& output() {
    return *current();
}

void setOutput(ReportOutput* o) {
    // nullptr switches back to the silent output, so output() never dereferences null.
    current() = o ? o : &silentOutput();
}

void setPrinterSource(std::function<InstalledPrinters()> source) {
    // An empty function is ignored, keeping the previous source.
    if (source) printerSource() = std::move(source);
}

PrinterList NYOMTATOVAL() {
    InstalledPrinters p = printerSource()();
    PrinterList out;
    out.names = std::move(p.names);
    // stable_sort keeps names that differ only in case in the source's order.
    std::stable_sort(out.names.begin(), out.names.end(),
                     [](const std::string& a, const std::string& b) {
                         return tlv::utf8Lower(a) < tlv::utf8Lower(b);
                     });
    out.defaultName = p.defaultName;
    auto it = std::find(out.names.begin(), out.names.end(), out.defaultName);
    // Positions count from 1: names {b, A} with default b sort to {A, b} and give 2; an empty or
    // unlisted default gives 0.
    out.defaultPos =
        out.defaultName.empty() || it == out.names.end() ? 0 : int(it - out.names.begin()) + 1;
    return out;
}

std::string savedPrinter(const std::string& screen) {
    QSettings s("Dorvik", "TLV");
    // A key never saved reads as an empty string.
    return s.value(QString::fromStdString(screen + "_Nyomtval")).toString().toStdString();
}

void savePrinter(const std::string& screen, const std::string& printer) {
    QSettings s("Dorvik", "TLV");
    s.setValue(QString::fromStdString(screen + "_Nyomtval"), QString::fromStdString(printer));
}

}  // namespace reports
