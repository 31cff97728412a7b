#pragma once
// WElofiz, the subscriber editor; StatusCsere, the status dialog; and the subscriber list
// of the menu that opens them.
#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "subscribers/subscriber.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace subscribers {

class SubscriberWindow : public QDialog {
    Q_OBJECT
  public:
    // mode "UJ": a new subscriber; else `form` is the loaded subscriber.
    SubscriberWindow(const std::string& mode, const SubscriberForm& form, QWidget* parent = nullptr);

    QLineEdit* edit(const char* objectName) const;
    QPushButton* saveButton() const { return save_; }
    const SubscriberForm& form() const { return form_; }
    const EditorState& state() const { return state_; }
    // The form as the controls hold it.
    SubscriberForm collect() const;

  public slots:
    void onSave();
    void onTaxChanged(int n);
    void onTaxCheck(int n);

  private:
    QLineEdit* addEdit(const char* name, int maxLength, bool readOnly = false);
    void fill();
    SubscriberForm form_;
    EditorState state_;
    std::map<std::string, QLineEdit*> edits_;
    QComboBox* cycle_ = nullptr;
    QLabel* typical_ = nullptr;
    QPushButton* save_ = nullptr;
};

class StatusWindow : public QDialog {
    Q_OBJECT
  public:
    StatusWindow(const StatusSubject& s, QWidget* parent = nullptr);
    // The code of the ticked radio button.
    std::string chosen() const;
    void choose(const std::string& code);

  public slots:
    void onApply();

  private:
    StatusSubject subject_;
    QButtonGroup* group_;
};

// ELOFIZETO: the editor for a new ("UJ") or the current subscriber. True when saved.
bool ELOFIZETO(const std::string& mode, QWidget* parent = nullptr);
// STATUSZCSERE: the status dialog of the current subscriber. True when the status changed.
bool STATUSZCSERE(QWidget* parent = nullptr);
// The subscriber list of the menu.
void ELOFIZETOK(QWidget* parent = nullptr);

// A button of the subscriber list added by a module above this one (payments, invoices),
// run with the selected subscriber as the current one; the list refills afterwards.
struct ListAction {
    QString label;
    QString objectName;
    std::function<void(QWidget*)> run;
};
void addListAction(ListAction action);

}  // namespace subscribers
