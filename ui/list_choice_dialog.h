#pragma once
// The windows behind TOMBVAL and FTOMBVAL (both "Tv", titled "Válassz"). Their handlers
// are public so tests drive them without exec().
#include <QDialog>
#include <string>
#include <vector>

class QTableWidget;
class QLineEdit;

namespace ui {

class SingleChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    SingleChoiceDialog(const std::vector<std::string>& list, const std::string& current,
                       QWidget* parent = nullptr);
    // The chosen element, or the current one after "Mégsem".
    const std::string& result() const { return result_; }
    QTableWidget* grid() const { return grid_; }

  public slots:
    // "Választ" and double-click: takes the selected row ("Válassz valamit!" without one).
    void choose();
    void cancel();

  private:
    std::vector<std::string> list_;
    std::string result_;
    QTableWidget* grid_;
};

class MultiChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MultiChoiceDialog(const std::vector<std::string>& list, QWidget* parent = nullptr);
    // The ticked names after "Kész", in list order; empty otherwise.
    const std::vector<std::string>& result() const { return result_; }
    bool ticked(int row) const { return ticked_.at(static_cast<size_t>(row)); }
    QTableWidget* grid() const { return grid_; }
    QLineEdit* searchBox() const { return search_; }

  public slots:
    void toggle(int row);
    void tickAll();
    void untickAll();
    // Selects the first row whose name starts with the search text; false when none.
    bool search();
    void finish();

  private:
    void showTick(int row);
    std::vector<std::string> list_;
    std::vector<bool> ticked_;
    std::vector<std::string> result_;
    QTableWidget* grid_;
    QLineEdit* search_;
};

// The first position whose element starts with `prefix` (letter case ignored), -1 if none.
int firstStartingWith(const std::vector<std::string>& list, const std::string& prefix);

}  // namespace ui
