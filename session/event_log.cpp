/*
 * Writes one row to system_events with bound values and the server's own time, taking the login
 * name from the session; the numeric overload formats the subscriber id as text and forwards.
 * Every exception is caught here, so callers never see a failure. The step counter records how far
 * the attempt got, so the log shows whether building the statement (1), running it (2) or
 * releasing the result (3) failed.
 */
#include "session/event_log.h"

#include <exception>

#include "common/logs.h"
#include "common/session.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace session {

namespace {
// Shows the database error indicator and writes two lines to sql_func.log, both prefixed
// "EsemenyNaplo()/" plus the step number.
void fault(int step, const std::string& what) {
    ui::notifier().showDbError(true);
    const std::string head = "EsemenyNaplo()/" + std::to_string(step);
    tlv::SQLLOG(head + " - Ole2TxtError(): ", "sql_func.log");
    tlv::SQLLOG(head + " - oErr:description: " + what, "sql_func.log");
}
}  // namespace

void ESEMENYNAPLO(const std::string& modul, const std::string& msg, const std::string& subId,
                  const std::string& type) {
    int step = 1;
    try {
        const std::string& user = tlv::S().AUSER.usernev;
        // Values are bound, so quotes in a message are stored as written.
        std::string sql = data::sqlf(
            "INSERT INTO system_events (`date`, `modul`, `msg`, `user`, `sub_id`, `type`) "
            "VALUES (NOW(), ?, ?, ?, ?, ?)",
            modul, msg, user, subId, type.empty() ? std::string("default") : type);
        step = 2;
        data::QueryResult r = data::SQL(sql);
        step = 3;
        r.Destroy();
    } catch (const std::exception& e) {
        fault(step, e.what());
    } catch (...) {
        fault(step, "ismeretlen hiba");
    }
}

void ESEMENYNAPLO(const std::string& modul, const std::string& msg, long long subId,
                  const std::string& type) {
    ESEMENYNAPLO(modul, msg, std::to_string(subId), type);
}

}  // namespace session
