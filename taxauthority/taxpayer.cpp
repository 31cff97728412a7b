#include "taxauthority/taxpayer.h"

#include <utility>

#include "common/codepage.h"
#include "common/dates.h"
#include "common/text.h"
#include "taxauthority/nav_client.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/nav_xml.h"
#include "ui/notifier.h"

namespace taxauthority {

namespace {

using Key = std::pair<const char*, const char*>;

// Where each position is found in a version-3 answer.
const Key kLookupsV3[] = {
    {"result", "funcCode"},
    {"result", "errorCode"},
    {"result", "message"},
    {"taxpayerData", "taxpayerName"},
    {"taxpayerAddress", "ns3:postalCode"},
    {"taxpayerAddress", "ns3:city"},
    {"taxpayerAddress", "ns3:streetName"},
    {"taxpayerAddress", "ns3:publicPlaceCategory"},
    {"taxpayerAddress", "ns3:number"},
    {"taxpayerAddressItem", "taxpayerAddressType"},
    {"taxNumberDetail", "ns3:taxpayerId"},
    {"taxNumberDetail", "ns3:vatCode"},
    {"QueryTaxpayerResponse", "infoDate"},
    {"QueryTaxpayerResponse", "taxpayerValidity"},
};

// Version 2 names its elements exactly (default namespace, data types under ns2).
const Key kLookupsV2[] = {
    {"result", "funcCode"},
    {"result", "errorCode"},
    {"result", "message"},
    {"taxpayerData", "taxpayerName"},
    {"taxpayerData", "ns2:postalCode"},
    {"taxpayerData", "ns2:city"},
    {"taxpayerData", "ns2:streetName"},
    {"taxpayerData", "ns2:publicPlaceCategory"},
    {"taxpayerData", "ns2:number"},
    {"taxpayerAddressItem", "taxpayerAddressType"},
    {"taxNumberDetail", "ns2:taxpayerId"},
    {"taxNumberDetail", "ns2:vatCode"},
};

// The taxpayer id of a tax number, or "" when its first 8 characters are not 8 digits.
std::string taxpayerIdOf(const std::string& taxNumber) {
    std::string t = tlv::trim(taxNumber);
    if (tlv::utf8Length(t) < 8) return "";
    std::string id = tlv::utf8Left(t, 8);
    return isTaxpayerId(id) ? id : "";
}

std::vector<std::string> queryTaxpayer(Api api, const std::string& id) {
    NavSession& n = NAV();
    const bool v3 = api == Api::V3;
    const std::string fn = std::string(v3 ? "QueryTaxpayerRequestV3(" : "QueryTaxpayerRequest(") +
                           id + ")";
    const std::string xfn = "Xml" + fn;
    ui::WaitWindow wait(fn, ui::WaitWindow::Cancellable);
    navTraceLog(api, "BEGIN " + fn);

    navTraceLog(api, "  BEGIN " + xfn + " #11");
    std::string request = requestOpen(api, "QueryTaxpayerRequest") +
                          (v3 ? XMLSIMPLEHEADERV3() : XMLSIMPLEHEADERV2()) + "<taxNumber>" +
                          DEMARKV3(id) + "</taxNumber></QueryTaxpayerRequest>";
    navTraceLog(api, "    TRY " + xfn + " -> cRet: " + request);
    navTraceLog(api, "  END " + xfn + " #13");
    std::string stamp = tlv::LOGTIMESTAMP();
    navArchive(api, stamp + "_QueryTaxpayerRequest_" + id + "_XML.xml", request, "QueryTaxpayer");

    n.ATAXPAYER.assign(v3 ? 15 : 13, "");
    NavReply r = navExchange(api, fn, v3 ? kQueryTaxpayerV3 : kQueryTaxpayerV2, request, fn);
    if (r.answered) {
        size_t i = 0;
        if (v3)
            for (const auto& [main, sub] : kLookupsV3) n.ATAXPAYER[i++] = navValue(r.body, main, sub);
        else
            for (const auto& [main, sub] : kLookupsV2)
                n.ATAXPAYER[i++] = navValueV2(r.body, main, sub);
        if (n.ATAXPAYER[kFuncCode].empty())
            navStepError(api, fn, "GetXmlValue() #8", "A válaszban nincs funcCode.",
                         "HTTP " + std::to_string(r.status));
        navArchive(api, stamp + "_QueryTaxpayerRequest_" + id + "_RESPONSE.xml", r.body,
                   "QueryTaxpayer");
    }
    navTraceLog(api, "END " + fn + " -> RET " + n.ATAXPAYER[kFuncCode] + "; " +
                         n.ATAXPAYER[kErrorCode] + "; " + n.ATAXPAYER[kMessage] +
                         "; cXmlRet: " + r.body);
    return n.ATAXPAYER;
}

}  // namespace

bool isTaxpayerId(const std::string& s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> QUERYTAXPAYERREQUESTV3(const std::string& taxNumber) {
    NavSession& n = NAV();
    n.ATAXPAYER.clear();
    if (tlv::utf8Length(tlv::trim(taxNumber)) < 8) return {};
    std::string id = taxpayerIdOf(taxNumber);
    if (id.empty()) {
        navErrorLog(Api::V3, "Missing! QueryTaxpayerRequest: " + taxNumber);
        return {};
    }
    return queryTaxpayer(Api::V3, id);
}

std::vector<std::string> NAVRESTAPIV2(const std::string& operation, const std::string& id) {
    NavSession& n = NAV();
    n.ATAXPAYER.clear();
    LOADNAVSETTINGS();
    ensureNavFolders(Api::V2);
    const std::string rule(100, '=');
    const std::string call = "NavRestApiV2(" + operation + ", " + id + ")";
    navTraceLog(Api::V2, rule);
    navTraceLog(Api::V2, "• BEGIN " + call);
    navTraceLog(Api::V2, rule);
    if (operation == "TokenExchange") {
        tokenExchangeV2();
    } else if (operation == "QueryTaxpayerRequest") {
        std::string taxpayerId = taxpayerIdOf(id);
        if (taxpayerId.empty())
            ui::info("Nincs megadva adószám vagy nem 8 számjegyű az első 8 számjegye!");
        else
            queryTaxpayer(Api::V2, taxpayerId);
    }
    navTraceLog(Api::V2, rule);
    navTraceLog(Api::V2, "• END " + call);
    navTraceLog(Api::V2, rule);
    navTraceLog(Api::V2, "");
    return n.ATAXPAYER;
}

std::string addressTypeText(const std::string& type) {
    if (type == "HQ") return "HQ: Székhely";
    if (type == "SITE") return "SITE: Telephely";
    if (type == "BRANCH") return "BRANCH: Fióktelep";
    if (type == "H") return "H: ?";
    return type;
}

TaxNumberCheck checkTaxNumber(const std::string& taxNumber) {
    TaxNumberCheck c;
    c.queried = taxNumber;
    if (tlv::utf8Length(tlv::trim(taxNumber)) < 8) {
        ui::info("Az adószám rövidebb mint 8 karakter!\nKérem ellenőrizze!", "Hibaüzenet:");
        return c;
    }
    c.taxpayer = NAVRESTAPIV2("QueryTaxpayerRequest", taxNumber);
    if (c.taxpayer.empty()) return c;  // refused before sending, already told
    if (c.taxpayer[kFuncCode] != "OK") {
        ui::info(c.taxpayer[kFuncCode] + "\n" + c.taxpayer[kErrorCode] + "\n" +
                     c.taxpayer[kMessage],
                 "Hibaüzenet:");
        return c;
    }
    if (tlv::trim(c.taxpayer[kTaxpayerName]).empty()) {
        ui::info("A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben.\n"
                 "Az adószám vagy nem létezik vagy hibás!\n"
                 "* * * Az ügyfél nem menthető! * * *",
                 "Hibaüzenet:");
        return c;
    }
    c.found = true;
    return c;
}

}  // namespace taxauthority
