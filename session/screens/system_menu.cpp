/*
 * Forwards each system-menu entry to its screen. The three administrator entries open their
 * screens only when allowAdministrator() agrees, and otherwise do nothing. The company-info and
 * alert entries open for everyone.
 */
#include "session/screens/system_menu.h"

#include "session/rights.h"
#include "session/screens/datumbe_naplo_window.h"
#include "session/screens/events_alert_window.h"
#include "session/screens/info_ceg_adatok_window.h"
#include "session/screens/rendszer_window.h"

namespace session {

void menuCompanyParameters(QWidget* parent) {
    if (allowAdministrator()) RENDSZERADATOKSUDO("1", parent);
}

void menuInformationTexts(QWidget* parent) {
    if (allowAdministrator()) RENDSZERADATOKSUDO("2", parent);
}

void menuEventLog(QWidget* parent) {
    if (allowAdministrator()) NAPLO(parent);
}

void menuCompanyInfo(QWidget* parent) {
    INFOCEGADATOK(parent);
}

void menuEventAlerts(QWidget* parent) {
    WINEVENTSALERT(parent);
}

}  // namespace session
