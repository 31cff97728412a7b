#pragma once
// The editor of every register (Form1): one row per field, "Ok" and "Mégsem". "Ok" hands
// the record to the register's save; a refused or failed save keeps the window open.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "registers/register.h"

class QWidget;

namespace registers {

class RegisterEditorWindow : public QDialog {
    Q_OBJECT
  public:
    // `id` "" opens a new record.
    RegisterEditorWindow(std::vector<Field> fields, const std::string& id, Record record,
                         std::function<SaveResult(const std::string&, Record&)> save,
                         const std::string& title, QWidget* parent = nullptr);

    // The record as the fields hold it now.
    Record record() const;
    void setValue(const std::string& key, const std::string& value);
    QWidget* fieldWidget(const std::string& key) const;
    const SaveResult& result() const { return result_; }

  public slots:
    void onOk();
    void chooseFor(const std::string& key);

  private:
    std::vector<Field> fields_;
    std::string id_;
    Record original_;
    std::function<SaveResult(const std::string&, Record&)> save_;
    std::map<std::string, QWidget*> widgets_;
    SaveResult result_;
};

// Applies the session's background colour to a window.
void applyBackground(QWidget* w);

}  // namespace registers
