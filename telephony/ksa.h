#pragma once
// The emergency-call register: every number switched on is registered with its address on
// both register servers, and withdrawn there when switched off. Each server's call is
// archived (Xml/KSA) and logged (ksa_logs); the result of server 2 is what callers see.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/clock.h"
#include "common/row_id.h"

namespace telephony {

inline constexpr const char* kKsaOk = "00 - OK";
inline constexpr const char* kKsaCounter = "KSA_req_id";
inline constexpr const char* kKsaServicePath = "/esr-middleware-peer-tsz/ESR112TelephonyService";
inline constexpr const char* kKsaNamespace = "http://esr112.telvario.test/Etsi/";
inline constexpr const char* kKsaContentType = "application/soap+xml; charset=UTF-8;";

// The address a number is registered at.
struct KsaAddress {
    std::string town, street, streetType, houseNumber, floorDoor, postcode;
};

// The number as the register takes it: 8 or 9 digits get "36" in front (36 is also an area
// code, so "36123456" becomes "3636123456"); longer numbers go unchanged.
std::string ksaNumber(const std::string& number);

// The request documents (UTF-8), the time in the register's fixed form.
std::string ksaInsertModifyBody(long long reqId, const std::string& number, const KsaAddress& a,
                                tlv::TimePoint at);
std::string ksaDeleteBody(const std::string& number);
// "yyyy-mm-ddThh:mm:ss.265+02:00" of a local time.
std::string ksaTime(tlv::TimePoint at);

// The statements of one counter draw, run on whichever link: `query` returns the first
// column of the first row (nullopt: failed), `exec` runs a statement. Sets `sent` to the
// value to send and returns "" or why it failed. Must run inside one transaction.
using KsaQuery = std::function<std::optional<std::string>(const std::string&, bool& failed)>;
using KsaExec = std::function<bool(const std::string&)>;
std::string drawKsaReqIdWith(const KsaQuery& query, const KsaExec& exec, long long& sent);
// The next counter value, drawn in one unit of work on the main connection.
std::string drawKsaReqId(long long& sent);

// Time-outs of one server's exchange: connecting (name resolution + connect) and the whole
// exchange. Tests shorten them.
struct KsaTimeouts {
    long connectMs = 64000;
    long totalMs = 128000;
};
void setKsaTimeouts(const KsaTimeouts& t);
KsaTimeouts ksaTimeouts();

// The two servers' addresses: the production ones the desk loaded (tlv::S().CKSAENDPOINTURL,
// CKSAENDPOINTURL2); a test session uses its own ("KsaTesztEndpointURL", "KsaTesztEndpointURL2"),
// so testing never registers a number for real.
std::pair<std::string, std::string> ksaEndpoints();

// Registers ("InsertModify") or withdraws ("Delete") a number at both servers
// (ksaEndpoints()); returns server 2's result text ("00 - OK"
// on success), "" for an unknown action.
std::string SOAPKSAFUNC(const std::string& action, const std::string& number, tlv::RowId locationId,
                        const KsaAddress& address, const std::string& subscriberName);

}  // namespace telephony
