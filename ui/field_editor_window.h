#pragma once
// The one editor window (Form1): a row per field of a field table, "Ok" and "Mégsem". "Ok"
// hands the record to the save function; a refused or failed save keeps the window open.
// Registers, the device editor and the user editor configure it; none copies it.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "ui/field_table.h"

class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ui {

class FieldEditorWindow : public QDialog {
    Q_OBJECT
  public:
    // `id` "" opens a new record.
    FieldEditorWindow(std::vector<Field> fields, const std::string& id, Record record,
                      std::function<SaveResult(const std::string&, Record&)> save,
                      const std::string& title, QWidget* parent = nullptr,
                      EditorOptions options = {});

    // The record as the fields hold it now.
    Record record() const;
    void setValue(const std::string& key, const std::string& value);
    // Shows a whole record (keys without a field are kept for the save).
    void setRecord(const Record& r);
    QWidget* fieldWidget(const std::string& key) const;
    // Adds a button before "Mégsem" (or at the left end of the row); `fn` gets the window.
    QPushButton* addButton(const std::string& text, const std::string& objectName,
                           std::function<void(FieldEditorWindow&)> fn, bool atLeft = false);
    // The row of a field (label and control) shown or hidden.
    void setFieldVisible(const std::string& key, bool visible);
    // Adds a widget (a note) under the fields.
    void addNote(QWidget* w);
    const SaveResult& result() const { return result_; }
    int savedCount() const { return saved_; }

  public slots:
    void onOk();
    void chooseFor(const std::string& key);
    void pickFor(const std::string& key);

  private:
    std::vector<Field> fields_;
    std::string id_;
    Record original_;
    std::function<SaveResult(const std::string&, Record&)> save_;
    std::map<std::string, QWidget*> widgets_;
    EditorOptions options_;
    QFormLayout* form_ = nullptr;
    QVBoxLayout* notes_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* cancel_ = nullptr;
    SaveResult result_;
    int saved_ = 0;
};

}  // namespace ui
