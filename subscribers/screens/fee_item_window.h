#pragma once
// WDij, the fee-item editor: the field editor with the location combo, the product buttons
// (with their group presets), the date shortcuts and the loyalty controls.
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "subscribers/fee_items.h"
#include "ui/field_editor_window.h"

class QPushButton;

namespace subscribers {

class FeeItemWindow : public ui::FieldEditorWindow {
    Q_OBJECT
  public:
    // `id` "" is a new item at one of the current subscriber's locations.
    FeeItemWindow(const std::string& id, QWidget* parent = nullptr);
    QLineEdit* box(const std::string& key) const {
        return qobject_cast<QLineEdit*>(fieldWidget(key));
    }
    // What a product button gave: id, name and classification code.
    void setProduct(const std::string& id, const std::string& name, const std::string& itj);
    // A date shortcut pressed.
    void applyShortcut(DateShortcut s);
    QPushButton* button(const std::string& objectName) const;

  public slots:
    void onSave() { onOk(); }

  private:
    struct State {
        std::string id;  // becomes the saved item's id after a "#2"
        std::vector<std::string> locationIds, labels;
    };
    FeeItemWindow(std::shared_ptr<State> st, QWidget* parent);
    static std::shared_ptr<State> makeState(const std::string& id);
    void showLoyalty(const LoyaltyView& v);
    std::shared_ptr<State> state_;
};

// DIJFEL: mode "UJ" a new item, else the fee-item id. True when something was saved.
bool DIJFEL(const std::string& mode, QWidget* parent = nullptr);

}  // namespace subscribers
