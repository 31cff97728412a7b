#pragma once
// System alerts: events of a class other than "default" and "hidden" that nobody has marked
// resolved yet. The logic behind the alert window WinEventsAlert and the periodic check that
// shows or hides the main window's alert picture.
#include <string>
#include <vector>

#include "common/row_id.h"

namespace session {

// One line of the alert grid, as shown.
struct AlertRow {
    tlv::RowId id = 0;
    std::string subId;    // "" when the event concerns no subscriber
    std::string name;     // name + " " + name2 of the subscriber
    std::string address;  // town + ", " + street + " " + house number
    std::string date;     // yyyy.mm.dd hh:mm:ss
    std::string modul, msg, user, type;
    std::string resolved;  // "" while open
    std::string resolver;
    bool open() const { return resolved.empty() && resolver.empty(); }
};

// The alerts, newest first: open ones only, or with showSolved the resolved ones as well.
// The subscriber's name and address come along where the subscriber tables exist.
// `ok` is false when the query failed (the clerk has seen the server's message).
std::vector<AlertRow> loadAlerts(bool showSolved, bool* ok = nullptr);

// The grid lines: "SysId", "SubId", "Name", "Cím", "Dátum", "Modul", "Üzenet", "User",
// "Típus", "Megoldva", "Megoldó".
std::vector<std::vector<std::string>> alertGridRows(const std::vector<AlertRow>& rows);

// True when the subscriber join can run: tables subs, cities and streets exist in the
// current database. Looked up once per database.
bool subscriberTablesExist();
void forgetSubscriberTables();  // after a migration, or between test databases

// Whether any open alert exists: one indexed EXISTS query, cheap enough for every workstation
// every 10 seconds. `ok` is false when the query failed.
bool openAlertsExist(bool* ok = nullptr);
// The periodic check: shows or hides the main window's alert picture and returns what it
// found. A failed query is written to sql_func.log and leaves the picture as it was.
bool hasOpenAlerts();

// The question before resolving an event.
std::string resolveQuestion(const std::string& msg);
// Marks an event resolved by the logged-in user, only while it is still open: of two clerks
// resolving at once, the first keeps the row. True when this call resolved it.
bool resolveEvent(tlv::RowId id);

}  // namespace session
