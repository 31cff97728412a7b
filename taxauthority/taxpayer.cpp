/*
 * Asks the tax authority about a taxpayer by the first 8 characters of a tax number and returns
 * the answer as a fixed-position string list indexed by TaxpayerField. QUERYTAXPAYERREQUESTV3 and
 * NAVRESTAPIV2 check the number, then call queryTaxpayer. queryTaxpayer builds the XML request,
 * archives it, sends it through navExchange and reads each position of the answer by the matching
 * Key table. The result lives in the session list ATAXPAYER: both entry points clear it first and
 * return a copy of it. checkTaxNumber wraps the version-2 query with the checks the clerk sees
 * before the check window opens.
 */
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

// Where each position is found in an answer. The address positions are read inside the
// first address only (`within`): an item the first address lacks stays empty rather than
// being taken from the next address.
struct Key {
    const char* main;
    const char* sub;
    bool within = false;
};

// Order must match TaxpayerField, because queryTaxpayer stores entry i at position i. The 14
// entries fill positions 0..13 of the 15-slot list, so position 14 stays "". The version-2 table's
// 12 entries likewise leave position 12 of its 13 slots empty.
const Key kLookupsV3[] = {
    {"result", "funcCode"},
    {"result", "errorCode"},
    {"result", "message"},
    {"taxpayerData", "taxpayerName"},
    {"taxpayerAddress", "ns3:postalCode", true},
    {"taxpayerAddress", "ns3:city", true},
    {"taxpayerAddress", "ns3:streetName", true},
    {"taxpayerAddress", "ns3:publicPlaceCategory", true},
    {"taxpayerAddress", "ns3:number", true},
    {"taxpayerAddressItem", "taxpayerAddressType", true},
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
    {"taxpayerAddress", "ns2:postalCode", true},
    {"taxpayerAddress", "ns2:city", true},
    {"taxpayerAddress", "ns2:streetName", true},
    {"taxpayerAddress", "ns2:publicPlaceCategory", true},
    {"taxpayerAddress", "ns2:number", true},
    {"taxpayerAddressItem", "taxpayerAddressType", true},
    {"taxNumberDetail", "ns2:taxpayerId"},
    {"taxNumberDetail", "ns2:vatCode"},
};

// The taxpayer id of a tax number, or "" when its first 8 characters are not 8 digits.
std::string taxpayerIdOf(const std::string& taxNumber) {
    // Trimmed first, so " 12345678-1-42" gives "12345678". The length check counts UTF-8
    // characters, but isTaxpayerId then needs exactly 8 ASCII digit bytes, so any non-ASCII
    // character among the first 8 gives "".
    std::string t = tlv::trim(taxNumber);
    if (tlv::utf8Length(t) < 8) return "";
    std::string id = tlv::utf8Left(t, 8);
    return isTaxpayerId(id) ? id : "";
}

std::vector<std::string> queryTaxpayer(Api api, const std::string& id) {
    NavSession& n = NAV();
    const bool v3 = api == Api::V3;
    const std::string fn =
        std::string(v3 ? "QueryTaxpayerRequestV3(" : "QueryTaxpayerRequest(") + id + ")";
    const std::string xfn = "Xml" + fn;
    // The cancellable wait window lives until the function returns, covering the whole exchange.
    ui::WaitWindow wait(fn, ui::WaitWindow::Cancellable);
    navTraceLog(api, "BEGIN " + fn);

    navTraceLog(api, "  BEGIN " + xfn + " #11");
    std::string request = requestOpen(api, "QueryTaxpayerRequest") +
                          (v3 ? XMLSIMPLEHEADERV3() : XMLSIMPLEHEADERV2()) + "<taxNumber>" +
                          DEMARKV3(id) + "</taxNumber></QueryTaxpayerRequest>";
    navTraceLog(api, "    TRY " + xfn + " -> cRet: " + request);
    navTraceLog(api, "  END " + xfn + " #13");
    std::string stamp = tlv::LOGTIMESTAMP();
    // The stamp is taken once and reused for the response file, so a request and its answer share
    // a name prefix.
    navArchive(api, stamp + "_QueryTaxpayerRequest_" + id + "_XML.xml", request, "QueryTaxpayer");

    // The list is sized to 15 or 13 empty strings before sending. Positions stay "" when the
    // server refuses or a value is missing, and every TaxpayerField index of the chosen version
    // can be read without a bounds check.
    n.ATAXPAYER.assign(v3 ? 15 : 13, "");
    NavReply r = navExchange(api, fn, v3 ? kQueryTaxpayerV3 : kQueryTaxpayerV2, request, fn);
    // On a refusal funcCode stays "". checkTaxNumber then shows an empty first line, an empty
    // error code and this message.
    if (r.refused) n.ATAXPAYER[kMessage] = r.error;  // what the caller shows the clerk
    if (r.answered) {
        const NavAnswer answer(r.body);
        // `i` moves in step with the table, tying each Key to its TaxpayerField position.
        size_t i = 0;
        if (v3)
            for (const Key& k : kLookupsV3)
                n.ATAXPAYER[i++] =
                    k.within ? answer.valueWithin(k.main, k.sub) : answer.value(k.main, k.sub);
        else
            for (const Key& k : kLookupsV2)
                n.ATAXPAYER[i++] = answer.valueV2(k.main, k.sub, k.within);
        // A missing funcCode is logged as a step error with the HTTP status. The partly filled
        // list is still archived and returned.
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
    // Byte-wise check: exactly 8 characters, each '0'..'9'. So "1234567a" and the 9-character
    // "123456789" both fail.
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> QUERYTAXPAYERREQUESTV3(const std::string& taxNumber) {
    NavSession& n = NAV();
    n.ATAXPAYER.clear();
    // A trimmed number under 8 characters returns silently. Only a long-enough prefix that is not
    // 8 digits reaches the error log below.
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
    // Settings are reloaded and folders ensured at every call, before any operation runs.
    LOADNAVSETTINGS();
    ensureNavFolders(Api::V2);
    const std::string rule(100, '=');
    const std::string call = "NavRestApiV2(" + operation + ", " + id + ")";
    navTraceLog(Api::V2, rule);
    navTraceLog(Api::V2, "• BEGIN " + call);
    navTraceLog(Api::V2, rule);
    // tokenExchangeV2's own return value is not passed on; the caller gets ATAXPAYER.
    if (operation == "TokenExchange") {
        tokenExchangeV2();
    } else if (operation == "QueryTaxpayerRequest") {
        std::string taxpayerId = taxpayerIdOf(id);
        // An invalid number gets a message and no request. ATAXPAYER stays empty, so
        // checkTaxNumber returns at its empty-list check without a second message.
        if (taxpayerId.empty())
            ui::info("Nincs megadva adószám vagy nem 8 számjegyű az első 8 számjegye!");
        else
            queryTaxpayer(Api::V2, taxpayerId);
    } else {
        // An unknown operation is logged as a step error and nothing is sent.
        navStepError(Api::V2, call, "NavRestApiV2()",
                     "Ismeretlen NAV művelet: \"" + operation + "\".",
                     "A kérés nem ment el a NAV felé.");
    }
    navTraceLog(Api::V2, rule);
    navTraceLog(Api::V2, "• END " + call);
    navTraceLog(Api::V2, rule);
    navTraceLog(Api::V2, "");
    return n.ATAXPAYER;
}

// Unknown codes, including "", come back unchanged.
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
    // The same length rule as in NAVRESTAPIV2, but here the clerk is told. Without this check a
    // short number would come back as an empty list with no message.
    if (tlv::utf8Length(tlv::trim(taxNumber)) < 8) {
        ui::info("Az adószám rövidebb mint 8 karakter!\nKérem ellenőrizze!", "Hibaüzenet:");
        return c;
    }
    c.taxpayer = NAVRESTAPIV2("QueryTaxpayerRequest", taxNumber);
    if (c.taxpayer.empty()) return c;  // refused before sending, already told
    // Covers every non-OK answer, including a refused request whose funcCode was left empty.
    if (c.taxpayer[kFuncCode] != "OK") {
        ui::info(
            c.taxpayer[kFuncCode] + "\n" + c.taxpayer[kErrorCode] + "\n" + c.taxpayer[kMessage],
            "Hibaüzenet:");
        return c;
    }
    // An answer with funcCode OK but a blank name still counts as not found. `found` stays false,
    // so the window does not open.
    if (tlv::trim(c.taxpayer[kTaxpayerName]).empty()) {
        ui::info(
            "A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben.\n"
            "Az adószám vagy nem létezik vagy hibás!\n"
            "* * * Az ügyfél nem menthető! * * *",
            "Hibaüzenet:");
        return c;
    }
    c.found = true;
    return c;
}

}  // namespace taxauthority
