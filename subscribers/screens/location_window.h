#pragma once
// WHely, the service-location editor: the field editor over locationFields() with the town
// and street pickers and the status line "Új felvitel" / "Módosítás".
#include <QLineEdit>
#include <string>

#include "subscribers/locations.h"
#include "ui/field_editor_window.h"

namespace subscribers {

class LocationWindow : public ui::FieldEditorWindow {
    Q_OBJECT
  public:
    // `id` "" is a new location (started from `prefill` when given).
    LocationWindow(const std::string& id, const LocationPrefill* prefill,
                   QWidget* parent = nullptr);
    QLineEdit* box(const std::string& key) const {
        return qobject_cast<QLineEdit*>(fieldWidget(key));
    }

  public slots:
    void onSave() { onOk(); }
};

// HELYFEL: mode "UJ" a new location (optionally prefilled), else the location id. True
// when saved.
bool HELYFEL(const std::string& mode, const LocationPrefill* prefill = nullptr,
             QWidget* parent = nullptr);
// The hook the subscriber editor calls for a new subscriber's first location.
void openLocationForNewSubscriber(const LocationPrefill& p);
// Until the desk exists: the subscriber list's buttons for locations and fee items of the
// selected subscriber. The clerk chooses the location from a list.
std::string chooseLocation(const std::string& subId);

}  // namespace subscribers
