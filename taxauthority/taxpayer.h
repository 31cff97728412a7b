#pragma once
// Taxpayer query: does a tax number exist and under which name and address. Version 3 goes
// through the dispatcher; the subscriber editor and the check window still use version 2.
#include <string>
#include <vector>

namespace taxauthority {

// Positions (0-based) of the result list ATAXPAYER.
enum TaxpayerField {
    kFuncCode = 0,
    kErrorCode,
    kMessage,
    kTaxpayerName,
    kPostalCode,
    kCity,
    kStreetName,
    kPublicPlaceCategory,
    kHouseNumber,
    kAddressType,
    kTaxpayerId,
    kVatCode,
    kInfoDate,          // version 3 only
    kTaxpayerValidity,  // version 3 only
};

// Eight digits: what the service accepts as a taxpayer id.
bool isTaxpayerId(const std::string& s);

// Version-3 query of the first 8 characters of the tax number: the 15-position result list
// (also left in ATAXPAYER), or an empty list without a request for a short or malformed number.
std::vector<std::string> QUERYTAXPAYERREQUESTV3(const std::string& taxNumber);

// The version-2 entry point: "QueryTaxpayerRequest" (id = tax number; 13-position list) or
// "TokenExchange". Returns ATAXPAYER (reset at every call).
std::vector<std::string> NAVRESTAPIV2(const std::string& operation, const std::string& id = "");
std::vector<std::string> tokenExchangeV2();

// "HQ: Székhely", "SITE: Telephely", "BRANCH: Fióktelep", "H: ?", anything else as received.
std::string addressTypeText(const std::string& type);

// The checks of the check window before it opens: a number shorter than 8 characters, a
// refused query and an empty name are told to the clerk (title "Hibaüzenet:"). `found` when
// the window is to be shown with `taxpayer` (the version-2 result list).
struct TaxNumberCheck {
    bool found = false;
    std::string queried;
    std::vector<std::string> taxpayer;
};
TaxNumberCheck checkTaxNumber(const std::string& taxNumber);

}  // namespace taxauthority
