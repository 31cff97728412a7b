#pragma once
// May this subscriber be invoiced: the batch run's checks (each refusal is an event-log
// entry of the subscriber, the run goes on) and the checks before the single-invoice screen
// opens. The tax authority's taxpayer query is asked once per taxpayer id within a run.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "billing/ledger.h"
#include "common/row_id.h"

namespace billing {

// The taxpayer query: the version-3 result list of a tax number (funcCode, errorCode,
// message, name, ...); may throw when the exchange itself fails. The default asks the tax
// authority (taxauthority::QUERYTAXPAYERREQUESTV3).
using TaxpayerQuery = std::function<std::vector<std::string>(const std::string& taxNumber)>;
TaxpayerQuery defaultTaxpayerQuery();

// Answers kept per taxpayer id (the first 8 characters) for one run; a query that threw is
// asked again next time.
class TaxpayerCache {
  public:
    explicit TaxpayerCache(TaxpayerQuery query = {});
    // The answer (at least 4 positions); throws what the query threw.
    const std::vector<std::string>& answer(const std::string& taxNumber);
    int queries() const { return queries_; }

  private:
    TaxpayerQuery query_;
    std::map<std::string, std::vector<std::string>> answers_;
    int queries_ = 0;
};

// What the checks look at.
struct CheckSubject {
    tlv::RowId id = 0;
    std::string tipus;    // "CÉG", "INTÉZMÉNY", private ...
    std::string adoszam;  // tax number, trimmed
};

// "CÉG" or "INTÉZMÉNY": a tax number is required.
bool needsTaxNumber(const std::string& tipus);

// The batch run's checks #1–#7 of one subscriber: no items, a negative net total, a company
// without a tax number, a malformed tax number, and (only when those passed and there is a
// tax number) the taxpayer query's refusal, empty name or failure. Every refusal is written
// to the event log with its text; true when the subscriber may be invoiced.
bool batchChecks(const CheckSubject& s, const std::vector<InvoiceItem>& items,
                 TaxpayerCache& taxpayers);

// The checks before the single-invoice screen opens. `taxNumber` is the one the desk shows.
// Refusals go to the event log (module "UjSzamla()") and the clerk is told; `open` false then.
struct SingleOpenCheck {
    bool open = false;
    int failure = -1;  // the last failure's number, -1 none
};
using TokenExchange = std::function<bool()>;  // true: a token was obtained
SingleOpenCheck singleInvoiceChecks(tlv::RowId subId, const std::string& taxNumber,
                                    TaxpayerCache& taxpayers, const TokenExchange& token);

// The default token exchange: the tax authority's version-3 exchange answered "OK".
TokenExchange defaultTokenExchange();
inline constexpr const char* kNoTokenText =
    "Nem tudtam tokent kérni a NAV szerverétől! Addig nem lehet számlát kiállítani!";

}  // namespace billing
