#pragma once
// The program's session variables: process-wide state read by every module.
// Members keep the names the rest of the program knows them by.
#include <array>
#include <string>
#include <vector>

namespace tlv {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The logged-in user: {id, login name, password hash, bound computer name, rights, admin flag}.
struct User {
    std::string id;
    std::string usernev;
    std::string jelszo;
    std::string gepnev;
    std::string jog;
    int admin = 0;
    bool empty() const { return usernev.empty(); }
};

// Parameters of one database connection family (main, external, ticketing, channels).
struct ConnParams {
    std::string server;    // host or host:port
    std::string database;
    std::string user;
    std::string password;
};

struct Session {
    Session();

    std::string PROGNEV;
    User AUSER;
    bool LSUDO = false;
    std::string CSALT;
    std::string CSERVERTABLE;

    // The database links and their credentials (server, database, user, password of the
    // four families) belong to the data layer: data::setCredentials / data::credentials.
    std::string CGEPNEV;
    bool LDEV = false;
    bool LSQLERROR = false;
    bool LEXTSQLERROR = false;
    bool LCHANNELSSQLERROR = false;
    bool LTICKETSQLERROR = false;

    std::string CTICKETINGWEBSERVER, CTICKETINGWEBTESTSERVER;
    std::string CTICKETINDEXDIR, CTICKETEDITDIR;
    std::string CTICKETINGPOSTUSER, CTICKETINGPOSTPASSWORD, CTICKETINGCOOKIE;
    std::string CNETADMINURL;
    std::string CHFCSOAPENDPOINTURL, CHFCSOAPWSDL, CHFCSOAPUSERNAME, CHFCSMARTCONNECTURL,
        CHFCSMARTCONNPASSWORD;
    std::string CKSAENDPOINTURL, CKSAENDPOINTURL2;

    // A tax-authority report is running: invoice screens cannot be closed meanwhile. The
    // online-invoice client keeps its own settings and state (taxauthority::NAV()).
    bool LGLOBALNAVONLINELOCK = false;
    std::array<int, 4> ATIMEOUT{30000, 30000, 30000, 30000};

    int NTMPFILEID = 0;
    std::vector<std::string> CEGTOMB;  // name, address, tax number, bank account, e-mail, phone
    std::string FTPIC;
    std::vector<std::string> BILLINGCYCLE, BEFIZTIPUSOK, KEZBESITES;
    std::string CTELEFONAFA;
    std::vector<std::string> TIPUSTOMB, FIZMODTOMB, MERTEKEGYSEG, TPANASZ, CSOPFIZ, TKAT,
        CIKKCSOP, DIGITTYPE, KORLEVELMODOK, ACEG;
    int NIDLETIMER = 0;

    Rgb AHATTERSZIN, CHATTER;
    Rgb SZIN_KEK, SZIN_KEKES, SZIN_HALVKEK, SZIN_FEKETE, SZIN_PIROS, SZIN_HALVPIROS, SZIN_FEHER,
        SZIN_ZOLD, SZIN_HALVZOLD, SZIN_SZURKE, SZIN_SARGA;

    // Company name from CEGTOMB, or "" before login.
    std::string companyName() const { return CEGTOMB.empty() ? std::string() : CEGTOMB[0]; }
};

// The one session of the process. Tests call resetSession() to start clean.
Session& S();
void resetSession();

}  // namespace tlv
