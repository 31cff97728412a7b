#pragma once
// The online-invoice client's entry point (NAVRESTAPIV3), the token exchange and the token
// wait loop, and the one request/answer exchange every operation goes through.
#include <string>
#include <vector>

#include "taxauthority/nav_files.h"
#include "taxauthority/nav_transport.h"

namespace taxauthority {

// An operation's path and the Content-Type the service expects for it.
struct NavOperation {
    const char* path;
    const char* contentType;
};
extern const NavOperation kTokenExchangeV3, kQueryTaxpayerV3, kManageInvoiceV3, kManageAnnulmentV3,
    kQueryTransactionStatusV3, kQueryInvoiceDataV3, kTokenExchangeV2, kQueryTaxpayerV2;

// Sends one request to the configured endpoint and logs it: the request and the answer in
// the trace, a failed step (with `stepNumbers`' text after the step, e.g. " #6") as an error
// entry. The answer body is "" when none arrived. With a software block the service's schema
// would refuse nothing is sent (`refused`, the reason in `error`).
NavReply navExchange(Api api, const std::string& where, const NavOperation& op,
                     const std::string& request, const std::string& waitText);

// Token exchange: fills CFUNCCODE, CERRORCODE, CMESSAGE and on success CNAVTOKEN with its
// validity; after a failure the token is "ERROR 1" and the validity "ERROR 2" / "ERROR 3".
// Returns {funcCode, errorCode, message, token, valid from, valid to}.
std::vector<std::string> TOKENEXCHANGEV3();

// Obtains a token before a submission ("ManageInvoiceRequestV3(<invoice>, <operation>)") or
// an annulment (`annulment` true, subject "ManageAnnulmentRequestV3([<invoices>], <code>)"):
// retries every second while the service refuses, at most NNAVTOKENMAXATTEMPTS times, and
// stops when the clerk presses "Mégsem". True when CFUNCCODE is "OK" and a token is held;
// false means the caller treats its operation as failed.
bool NAVTOKENWAITV3(const std::string& subject, bool annulment = false);

// The dispatcher: reads the settings, creates the folders, writes the banners, runs the
// operation and returns ATAXPAYER (reset at every call). An operation this client does not
// build yet, or an unknown name, writes an error entry (and sets LGLOBALNAVERROR).
std::vector<std::string> NAVRESTAPIV3(const std::string& operation, const std::string& id = "",
                                      const std::string& p3 = "", const std::string& p4 = "");

}  // namespace taxauthority
