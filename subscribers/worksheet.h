#pragma once
// Opening a work sheet (a ticket) on the operator's ticketing web site.
#include <string>
#include <vector>

namespace subscribers {

// Logs in to the ticketing site (the test site in a test session) and opens a ticket for
// the subscriber's service location in the given queue. `services` are four flags (0: not
// concerned); `text` becomes the ticket's story. Every step is written to the event log
// (hidden); a failure is also raised as an alert and told to the clerk. True when the
// site accepted the ticket.
bool CREATE_WORKSHEET(const std::string& subId, const std::string& locationId,
                      const std::string& queueId, const std::vector<int>& services,
                      const std::string& text);

// The form body sent to open the ticket (without any secret).
std::string worksheetBody(const std::string& subId, const std::string& locationId,
                          const std::string& queueId, const std::vector<int>& services,
                          const std::string& text);

}  // namespace subscribers
