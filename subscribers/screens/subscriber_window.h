#pragma once
// WElofiz, the subscriber editor, and StatusCsere, the status dialog (opened from the desk).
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
class QStatusBar;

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
    QStatusBar* status_ = nullptr;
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
}  // namespace subscribers
