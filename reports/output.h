#pragma once
// Where finished reports go: the print preview, the printer selection dialog, and the
// desktop's default application for exported files. The program installs the Qt output
// (reports/screens/qt_output.h); tests install a RecordingOutput. Without either, previews
// are dropped and nothing is opened, so no test can hang on a window.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/print_surface.h"

namespace reports {

struct PrintJob {
    std::string name;     // the list name: job name and preview title
    std::string printer;  // chosen printer, "" for the default
};

class ReportOutput {
  public:
    virtual ~ReportOutput() = default;
    // Shows the preview; the clerk prints from there.
    virtual void preview(std::shared_ptr<const Document> doc, const PrintJob& job) = 0;
    // Prints at once on the job's printer (a receipt); false when printing failed.
    virtual bool print(std::shared_ptr<const Document> doc, const PrintJob& job) = 0;
    // The printer selection dialog; nullopt when cancelled.
    virtual std::optional<std::string> choosePrinter(const std::string& current) = 0;
    // Opens a file with the desktop's default application; false when nothing could.
    virtual bool openFile(const std::filesystem::path& file) = 0;
};

ReportOutput& output();
// Installs an output (not owned); nullptr restores the silent default.
void setOutput(ReportOutput* o);

// For tests: keeps the previews and opened files, answers printer choices from a script.
class RecordingOutput : public ReportOutput {
  public:
    RecordingOutput() { setOutput(this); }
    ~RecordingOutput() override { setOutput(nullptr); }

    void preview(std::shared_ptr<const Document> doc, const PrintJob& job) override {
        previews.push_back({std::move(doc), job});
    }
    bool print(std::shared_ptr<const Document> doc, const PrintJob& job) override {
        printed.push_back({std::move(doc), job});
        return true;
    }
    std::optional<std::string> choosePrinter(const std::string&) override { return printerChoice; }
    bool openFile(const std::filesystem::path& file) override {
        opened.push_back(file);
        return openResult;
    }

    struct Preview {
        std::shared_ptr<const Document> doc;
        PrintJob job;
    };
    std::vector<Preview> previews;
    std::vector<Preview> printed;
    std::vector<std::filesystem::path> opened;
    std::optional<std::string> printerChoice = std::string("Teszt nyomtató");
    bool openResult = true;
};

// The printer list of the filter windows: installed printers sorted without regard to
// case, the default printer's name and its position from 1 (0 when it is not listed).
struct PrinterList {
    std::vector<std::string> names;
    std::string defaultName;
    int defaultPos = 0;
};
PrinterList NYOMTATOVAL();

// The installed printers and the default one; tests replace the system's (CUPS) list.
struct InstalledPrinters {
    std::vector<std::string> names;
    std::string defaultName;
};
void setPrinterSource(std::function<InstalledPrinters()> source);

// The printer a user last chose on a screen, kept per user as "<screen>_Nyomtval".
std::string savedPrinter(const std::string& screen);
void savePrinter(const std::string& screen, const std::string& printer);

}  // namespace reports
