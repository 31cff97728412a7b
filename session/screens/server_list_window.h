#pragma once
// The server list editor "Form_Szerver" and the entry dialog "Szerver adatok".
#include <QDialog>
#include <optional>

#include "session/server_list.h"

class QTableWidget;

namespace session {

class ServerListWindow : public QDialog {
    Q_OBJECT
public:
    explicit ServerListWindow(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    bool changed() const { return changed_; }
    void refill();
    // SZERVER_FEL(mode): "UJ" adds, anything else edits the selected row. The entry comes
    // from the dialog, or from `given` (tests).
    void SZERVER_FEL(const QString& mode, std::optional<ServerEntry> given = std::nullopt);
    void SZERVER_DEL();

private:
    QTableWidget* grid_;
    bool changed_ = false;
    std::string selectedId() const;
};

// The entry dialog; nullopt when cancelled.
std::optional<ServerEntry> askServerEntry(QWidget* parent, const ServerEntry& start);

// SZERVEREK: asks the editor password, then opens the editor. True when entries changed.
bool SZERVEREK(QWidget* parent);

}  // namespace session
