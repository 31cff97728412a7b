#pragma once
// The program's report output: the print preview window, the system printer dialog and the
// desktop's default application for exported files. Installed once at start-up.
#include <memory>

#include "reports/output.h"

class QWidget;

namespace reports {

class QtOutput : public ReportOutput {
  public:
    void preview(std::shared_ptr<const Document> doc, const PrintJob& job) override;
    bool print(std::shared_ptr<const Document> doc, const PrintJob& job) override;
    std::optional<std::string> choosePrinter(const std::string& current) override;
    bool openFile(const std::filesystem::path& file) override;
};

// Makes the Qt output the report output of the process.
void installQtOutput();

// The preview window of a document, not yet shown (the caller opens it).
QWidget* makePreviewWindow(std::shared_ptr<const Document> doc, const PrintJob& job,
                           QWidget* parent = nullptr);

}  // namespace reports
