#pragma once
// Pult, the customer service desk: the subscriber search over its list, the history and
// the invoice-number search; the data sheet with the phone book and the services tree; the
// buttons into the editors. It lives inside the main window for the whole session.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "subscribers/desk.h"
#include "subscribers/desk_phonebook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class GridWidget;
}

namespace subscribers {

class FaultTab;

// A desk button of a module above this one (payments, invoices), run with the selected
// subscriber as the current one; afterwards the subscriber's list row is read again and
// the shown tab refilled. Registering a name again replaces its button. Without `run` the button
// is shown disabled (its screen comes later). `invoicing` buttons follow right 1.
struct DeskAction {
    QString label;
    QString objectName;
    std::function<void(QWidget*)> run;
    bool invoicing = false;
};
void addDeskAction(DeskAction action);

class Pult : public QWidget {
    Q_OBJECT
  public:
    explicit Pult(QWidget* parent = nullptr);
    ~Pult() override;

    // The clerk is logged out after a database failure the desk cannot work without.
    std::function<void()> onLogout;

    ui::GridWidget* grid() const { return grid_; }
    QLineEdit* field(const char* objectName) const;
    QComboBox* filterCombo() const { return filter_; }
    QComboBox* historyCombo() const { return history_; }
    QLineEdit* limitBox() const { return limit_; }
    QLabel* recordLabel() const { return records_; }
    QCheckBox* payModesBox() const { return payModes_; }
    QTabWidget* tabs() const { return tabs_; }
    FaultTab* faultTab() const { return faults_; }
    ui::GridWidget* phoneGrid() const { return phones_; }
    QTreeWidget* tree() const { return tree_; }
    QLabel* warningLabel() const { return warning_; }
    QCheckBox* expiredBox() const { return expired_; }
    QLabel* sheetValue(const char* objectName) const;
    QPushButton* button(const QString& objectName) const;
    const std::vector<PhoneBookRow>& phoneRows() const { return phoneRows_; }
    bool searchPending() const;

    // The search fields as they are.
    SearchFields searchFields() const;
    // Puts an id into the id field, the other fields cleared, and selects the first row.
    void jumpTo(const std::string& subId);
    // Reads the listed rows of one subscriber again (after a payment, an invoice, a status
    // change): the rest of the list and the selection stay as they are.
    void refreshSubscriberRow(const std::string& subId);

  public slots:
    void PULTGRID_FILL();
    void ONACTION_CLEARTHESEARCHFIELDS();
    void SZLASZAMKER();
    void PULTGRID_CHANGED();
    void PULTTAB_CHANGED();
    void ADATLAP_FILL();
    void TREETOLT();
    void TREEVISSZA(QTreeWidgetItem* item);
    void PARTHISTORYNEW();
    void COMBO_PARTHISTORY_FILLNEW();
    void ONCHANGE_COMBO_HISTORY(int index);
    void EVENTS_ALERT();
    void ONCLICK_INSERTPHONE();
    void ONCLICK_SAVEPHONENUMBER();
    void ONCLICK_DELETEPHONENUMBER();
    void ONCHANGE_PHONEGRID();

  private:
    QWidget* buildSearch();
    QWidget* buildSheet();
    QWidget* buildTree();
    QPushButton* addButton(QWidget* parent, const QString& text, const QString& name);
    void applyRights();
    void scheduleSearch();
    void logout(const std::string& message);
    void afterEditor();
    std::string selectedTreeLine() const;
    void setPhoneEditing(bool fields, bool saveDelete);

    ui::GridWidget* grid_ = nullptr;
    QComboBox* filter_ = nullptr;
    QComboBox* history_ = nullptr;
    QLineEdit* limit_ = nullptr;
    QLabel* records_ = nullptr;
    QCheckBox* payModes_ = nullptr;
    std::vector<QLineEdit*> fields_;
    QTabWidget* tabs_ = nullptr;
    FaultTab* faults_ = nullptr;
    QLabel* payerId_ = nullptr;
    ui::GridWidget* phones_ = nullptr;
    std::vector<PhoneBookRow> phoneRows_;
    QLineEdit *phoneCountry_ = nullptr, *phoneArea_ = nullptr, *phoneNumber_ = nullptr,
              *phoneName_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* warning_ = nullptr;
    QCheckBox* expired_ = nullptr;
    QTimer* debounce_ = nullptr;
    QTimer* historyTimer_ = nullptr;
    QTimer* alertTimer_ = nullptr;
    bool filling_ = false;  // fields set in bulk: one search afterwards, not one per field
    bool loggedOut_ = false;
};

// PULT: the desk's start-up before its window: the session variables, the code lists, the
// outside services' settings and connections.
void PULT();

}  // namespace subscribers
