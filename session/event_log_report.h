#pragma once
// The printed event log "Eseménynapló": the events of one user over a date range, as a list
// report (header, one line per event, the count at the end).
#include <memory>
#include <string>
#include <vector>

#include "data/sql.h"
#include "reports/list_report.h"

namespace session {

// The login names offered by the filter window, in name order.
std::vector<std::string> eventLogUsers();

// The events of `user` whose day lies between the two dates (both included), ordered by
// date and id: date (yyyy.mm.dd hh:mm:ss), subscriber id, module, message, user.
reports::Rows eventLogRows(const data::Date& from, const data::Date& to, const std::string& user);

// The report's layout: event-log header, columns "Dátum" 10, "Ügyfél Id" 37 (right),
// "Modul" 42, "Üzenet" 65, "User" 200 (right); lines in 6 points from row 40, 5 mm apart;
// a message too long for its column continues on the next lines instead of running off the
// page; the closing rule and "Összesen: " at 170 with the count at 200.
reports::ListSpec eventLogSpec(const data::Date& from, const data::Date& to,
                               const std::string& printer);

// Start of the filter window: queries, draws and sends the list to the preview.
std::shared_ptr<reports::Document> printEventLog(const data::Date& from, const data::Date& to,
                                                 const std::string& user,
                                                 const std::string& printer,
                                                 const reports::Progress& progress = {});

}  // namespace session
