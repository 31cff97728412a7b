#pragma once
// The online-invoice client's settings and session state: one object per workstation
// session, reachable as taxauthority::NAV(). Members keep the names the rest of the
// program knows them by.
#include <memory>
#include <string>
#include <vector>

namespace taxauthority {

class NavTransport;

// What the header builder built last.
struct HeaderData {
    std::string dateText;            // "YYYY.MM.DD"
    std::string timeText;            // "hh:mm:ss"
    std::string timestamp;           // "YYYY-MM-DDThh:mm:ss.fffZ" (local wall clock)
    std::string signatureTimestamp;  // YYYYMMDDhhmmss of the timestamp
    std::string requestId;           // "RID" + 17 digits
};

// The software block: eight items in the order they are sent.
struct SoftwareBlock {
    std::string softwareId, softwareName, softwareOperation, softwareMainVersion,
        softwareDevName, softwareDevContact, softwareDevCountryCode, softwareDevTaxNumber;
};

struct NavSession {
    NavSession();
    ~NavSession();
    NavSession(const NavSession&) = delete;
    NavSession& operator=(const NavSession&) = delete;

    // Settings: group 1 of the system parameters, "Nav_..." in production and
    // "NavTeszt_..." in a test session (loaded by LOADNAVSETTINGS on every call).
    std::string CNAVENDPOINTURL, CNAVUSERNAME, CNAVPASSWORD, CNAVSIGNKEY, CKEYEXCHANGE,
        CNAVTAXNUMBER;
    std::string CNAVXMLTAXPAYERID, CNAVXMLVATCODE, CNAVXMLCOUNTYCODE, CNAVXMLSUPPLIERNAME;
    std::string CNAVXMLCOUNTRYCODE, CNAVXMLPOSTALCODE, CNAVXMLCITY, CNAVXMLSTREETNAME,
        CNAVXMLPUBLICPLACECATEGORY, CNAVXMLNUMBER, CNAVXMLFLOOR, CNAVXMLDOOR;
    std::string CNAVXMLSUPPLIERBANKACCOUNTNUMBER;
    SoftwareBlock CSOFTWARE;
    std::string CNAVBIZSZAMTOLNAGYOBB, CNAVDATUMTOLNAGYOBB;
    // Token exchanges tried before a submission gives up ("_TokenMaxAttempts").
    int NNAVTOKENMAXATTEMPTS = 10;
    // The public registers the taxpayer check window links to (group 1, no prefix).
    std::string CNAVVATCHECKURL, CNAVSOLETRADERURL;

    // State of the last exchanges.
    std::string CNAVTOKEN, CNAVTOKENVALIDFROM, CNAVTOKENVALIDTO;
    std::string CFUNCCODE, CERRORCODE, CMESSAGE;
    HeaderData AHEADERDATA;
    std::vector<std::string> ATAXPAYER;
    // Set by the first error or warning entry; stay set until the program ends.
    bool LGLOBALNAVERROR = false, LGLOBALNAVWARNING = false;

    // The HTTPS connection of the session (kept alive between requests).
    NavTransport& transport();

  private:
    std::unique_ptr<NavTransport> transport_;
};

NavSession& NAV();
// Starts a clean client state (tests; a new login).
void resetNavSession();

// "Nav" in production, "NavTeszt" in a test session.
std::string navPrefix();
// Reads the client's settings for the session's environment from the system parameters.
// Values missing from the table keep their built-in defaults where they have one.
void LOADNAVSETTINGS();

}  // namespace taxauthority
