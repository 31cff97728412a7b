#pragma once
// The shared journal of notable events (table system_events). Every module writes its
// events through ESEMENYNAPLO; rows of the classes "warning" and "error" are alerts that
// stay open until a user marks them resolved.
#include <string>

#include "common/row_id.h"

namespace session {

// Writes one event with the server's current time and the session's login name.
// Module, message and subscriber id are stored verbatim; an empty type is "default".
// Never fails towards the caller: a fault shows the database error indicator and is
// written to the SQL log.
void ESEMENYNAPLO(const std::string& modul, const std::string& msg, const std::string& subId = "",
                  const std::string& type = "default");
void ESEMENYNAPLO(const std::string& modul, const std::string& msg, tlv::RowId subId,
                  const std::string& type = "default");

}  // namespace session
