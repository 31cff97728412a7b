/*
 * Holds the online-invoice client's one process-wide NavSession and fills its settings from group
 * 1 of the system parameters. The session is created on first use and replaced by resetNavSession.
 * LOADNAVSETTINGS reads each key under the prefix from navPrefix and trims most values. When the
 * table gives nothing usable, it falls back to the built-in software items, attempt count and
 * register addresses. The session's HTTPS transport is made only when first asked for and lives as
 * long as the session.
 */
#include "taxauthority/nav_session.h"

#include <cstdlib>

#include "common/session.h"
#include "common/text.h"
#include "session/system_params.h"
#include "taxauthority/nav_files.h"
#include "taxauthority/nav_transport.h"

namespace taxauthority {

namespace {

const char* kVatCheckUrl = "https://ec.europa.eu/taxation_customs/vies/";
const char* kSoleTraderUrl = "https://www.nyilvantarto.hu/";

// The built-in items leave softwareId, softwareDevContact and softwareDevTaxNumber empty, so
// softwareBlockProblem reports this block until the setting supplies at least an identifier and a
// contact.
SoftwareBlock defaultSoftware() {
    SoftwareBlock s;
    s.softwareName = "Telvario";
    s.softwareOperation = "LOCAL_SOFTWARE";
    s.softwareMainVersion = "3";
    s.softwareDevName = "DORVIK_STUDIO";
    s.softwareDevCountryCode = "HU";
    return s;
}

// A function-local static pointer: the first call creates the session, and returning a reference
// to the pointer lets resetNavSession swap in a new object.
NavSession*& current() {
    static NavSession* s = new NavSession();
    return s;
}

}  // namespace

// ATAXPAYER starts as fifteen empty strings.
NavSession::NavSession() : CSOFTWARE(defaultSoftware()), ATAXPAYER(15) {
    CNAVVATCHECKURL = kVatCheckUrl;
    CNAVSOLETRADERURL = kSoleTraderUrl;
}

NavSession::~NavSession() = default;

NavTransport& NavSession::transport() {
    // Created on first use, so a session that never sends a request builds no HTTP client.
    if (!transport_) transport_ = std::make_unique<NavTransport>();
    return *transport_;
}

NavSession& NAV() {
    return *current();
}

// Any NavSession& or transport reference taken from NAV() before this call refers to the deleted
// object afterwards.
void resetNavSession() {
    delete current();
    current() = new NavSession();
}

std::string navPrefix() {
    return tlv::S().LDEV ? "NavTeszt" : "Nav";
}

void LOADNAVSETTINGS() {
    NavSession& n = NAV();
    const std::string p = navPrefix();
    auto get = [&](const char* suffix) { return session::GETSYSTEMTEXT(1, p + suffix); };
    n.CNAVENDPOINTURL = tlv::trim(get("_NavEndpointURL"));
    while (!n.CNAVENDPOINTURL.empty() && n.CNAVENDPOINTURL.back() == '/')
        n.CNAVENDPOINTURL.pop_back();
    n.CNAVUSERNAME = tlv::trim(get("_UserName"));
    // The password is kept untrimmed, because leading or trailing spaces may belong to it.
    n.CNAVPASSWORD = get("_Password");
    n.CNAVSIGNKEY = tlv::trim(get("_SignKey"));
    n.CKEYEXCHANGE = tlv::trim(get("_KeyExchange"));
    n.CNAVTAXNUMBER = tlv::trim(get("_TaxNumber"));
    n.CNAVXMLTAXPAYERID = tlv::trim(get("_XmlTaxpayerId"));
    n.CNAVXMLVATCODE = tlv::trim(get("_XmlVatCode"));
    n.CNAVXMLCOUNTYCODE = tlv::trim(get("_XmlCountyCode"));
    n.CNAVXMLSUPPLIERNAME = tlv::trim(get("_XmlSupplierName"));
    n.CNAVXMLCOUNTRYCODE = tlv::trim(get("_XmlCountryCode"));
    n.CNAVXMLPOSTALCODE = tlv::trim(get("_XmlPostalCode"));
    n.CNAVXMLCITY = tlv::trim(get("_XmlCity"));
    n.CNAVXMLSTREETNAME = tlv::trim(get("_XmlStreetName"));
    n.CNAVXMLPUBLICPLACECATEGORY = tlv::trim(get("_XmlPublicPlaceCategory"));
    n.CNAVXMLNUMBER = tlv::trim(get("_XmlNumber"));
    n.CNAVXMLFLOOR = tlv::trim(get("_XmlFloor"));
    n.CNAVXMLDOOR = tlv::trim(get("_XmlDoor"));
    n.CNAVXMLSUPPLIERBANKACCOUNTNUMBER = tlv::trim(get("_XmlSupplierBankAccountNumber"));
    n.CNAVBIZSZAMTOLNAGYOBB = tlv::trim(get("_BizszamTolNagyobb"));
    n.CNAVDATUMTOLNAGYOBB = tlv::trim(get("_DatumTolNagyobb"));

    // The software block: eight items in braces. A missing or malformed value keeps the
    // built-in items and is noted in the warning log (the client shows no box of its own).
    std::string raw = get("_SoftWareArray");
    auto list = session::splitBracedList(tlv::trim(raw));
    // Items past the eighth are ignored. Fewer than eight, or text splitBracedList cannot read,
    // falls back to the built-in block.
    if (list && list->size() >= 8) {
        const auto& v = *list;
        n.CSOFTWARE = {tlv::trim(v[0]), tlv::trim(v[1]), tlv::trim(v[2]), tlv::trim(v[3]),
                       tlv::trim(v[4]), tlv::trim(v[5]), tlv::trim(v[6]), tlv::trim(v[7])};
    } else {
        n.CSOFTWARE = defaultSoftware();
        navWarningLog(Api::V3, "Hiányzó vagy hibás beállítás: " + p + "_SoftWareArray");
    }

    // atoi gives 0 for empty or non-numeric text, so "", "abc", "0" and "-3" all end at the
    // default of 10.
    int attempts = std::atoi(tlv::trim(get("_TokenMaxAttempts")).c_str());
    n.NNAVTOKENMAXATTEMPTS = attempts > 0 ? attempts : 10;
    // These two keys carry no environment prefix, so production and test sessions share them.
    std::string vat = tlv::trim(session::GETSYSTEMTEXT(1, "AdoszamEllenorzesEuUrl"));
    std::string ev = tlv::trim(session::GETSYSTEMTEXT(1, "AdoszamEllenorzesEvUrl"));
    n.CNAVVATCHECKURL = vat.empty() ? kVatCheckUrl : vat;
    n.CNAVSOLETRADERURL = ev.empty() ? kSoleTraderUrl : ev;
}

}  // namespace taxauthority
