#pragma once
// The generic table editor ("Szerkeszt"): the first 5000 rows of a table in a grid with
// in-place editing and a delete button.
#include <QDialog>
#include <string>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace data {

class SqlBrowseWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SqlBrowseWindow(const std::string& table, QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    QString status1() const;
    QString status2() const;

  public slots:
    void fill();
    void deleteRow();  // "Sort töröl"
    void onSelectionChanged();
    void onItemChanged(QTableWidgetItem* item);

  private:
    std::string table_;
    QTableWidget* grid_;
    QLabel* status1_;
    QLabel* status2_;
    int idColumn_ = -1;  // 0-based column of Id, -1: none (then nothing is editable)
    bool filling_ = false;
};

// Opens the editor for `table` (modal).
void SQL_BROWSE(const std::string& table);

}  // namespace data
