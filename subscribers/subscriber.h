#pragma once
// The subscriber record (table subs): loading and saving the editor's form with its
// tax-number rules, the status change of the desk, the subscriber folder, and the address
// lookups of printing, payments and billing.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "registers/register.h"

namespace subscribers {

// Tax number form 12345678-1-12: exactly 13 characters, digits but "-" at 9 and 11.
bool ISVALIDTAXNUMBERFORMAT(const std::string& text);

struct HouseNumber {
    std::string hazszam, epulet, lepcsohaz, szint, ajto, hrsz;
};
// The printed house number: "12 A/2 3/7", "5 1234/5".
std::string composeHsz(const HouseNumber& h);
// Building, staircase, floor, door and lot joined by single blanks (a location's
// "Helyr/Oszl szám").
std::string locationDetail(const HouseNumber& h);

// What the editor shows and saves; dates typed as yyyy.mm.dd, ids "0" when not chosen.
struct SubscriberForm {
    std::string id;  // "" for a new subscriber
    std::string name, name2;
    std::string cityId = "0", cityText, cityDelivery, kerulet;
    std::string streetId = "0", streetName;
    HouseNumber house;
    std::string tipus, fizmod, kezbesites, korlevel;
    std::string anyanev, szulhely, szulido, szigszam;
    std::string adoszam, groupMemberTaxNumber, communityVatNumber, cegszam, email;
    std::string bankszla, bankId = "0", bankName;
    std::string nyitoft = "0", szerzdat, fizStatus, billingCycle = "Havi";
    std::string aktiv;
    // The tax field n (1 tax number, 2 group member, 3 community VAT number).
    const std::string& tax(int n) const;
};

// A new subscriber's form: "Havi" and the first entry of the type, payment-mode and
// circular-letter lists.
SubscriberForm newSubscriberForm();
// The configured lists of the editor's pickers (session lists, else the system texts).
std::vector<std::string> typeList();
std::vector<std::string> paymentModeList();
std::vector<std::string> circularLetterList();
// A town's typical delivery mode.
std::string townDelivery(const std::string& cityId);

// The subscriber with its town, street and bank; nullopt when there is no such row.
std::optional<SubscriberForm> loadSubscriber(const std::string& id);
// The billing cycle shown for a stored value: the first list entry that begins with it,
// "Havi" for an empty value, "" when none matches.
std::string billingCycleFor(const std::string& stored);

// The editor's state while it is open.
struct EditorState {
    bool isNew = true;
    std::string loadedName, loadedType;
    std::string savedTax[3];  // the tax fields as loaded
    std::string verifiedTax;  // the number last sent to the tax-authority check
    bool checkPressed = false;
    bool loaded = false;
    // The link broke while the save was being committed: it may or may not be stored, so
    // this editor saves nothing more until it is opened again on what was stored.
    bool outcomeUnknown = false;
};
EditorState editorStateFor(const SubscriberForm& f);

// Live state of tax field n as the clerk types.
enum class TaxFieldState { Unchanged, Accepted, Refused };
TaxFieldState CHECKTAXNUMBER(const EditorState& st, int n, const std::string& value);

// The check button of tax field n: `showCheck` runs the taxpayer check window. Returns the
// field's new live state (Unchanged when nothing was done).
using TaxCheckWindowFn = std::function<void(const std::string& taxNumber)>;
TaxFieldState CHECKTAXNUMBERFROMNAV(EditorState& st, int n, const std::string& value,
                                    const TaxCheckWindowFn& showCheck);

// The taxpayer query as the save uses it: {result code, error code, message, name}.
// Throws on a failure of the query itself. The default asks the tax authority (version 2).
using TaxpayerQueryFn = std::function<std::vector<std::string>(const std::string& taxpayerId)>;
void setTaxpayerQuery(TaxpayerQueryFn fn);  // empty: the default

// What a new subscriber's first service location starts with.
struct LocationPrefill {
    long long subId = 0;
    std::string name;  // name, a blank and the second name line (trimmed)
    std::string cityId, cityText, streetId, streetName, hazszam;
    std::string detail;  // locationDetail()
};
// The service-location editor, opened for a new subscriber after its save. Until one is
// installed nothing opens.
void setLocationEditor(std::function<void(const LocationPrefill&)> fn);
// The telephone provider's business flag of the subscriber's numbers (type changed).
void setPhoneBusinessFlagUpdate(std::function<void(long long subId)> fn);
// An open debt-recovery case blocks "A"; the default reads table recuperations when it exists.
void setOpenDebtCheck(std::function<bool(long long subId)> fn);

// Writing subscribers, their locations and fee items needs right 2 at level 1; false after
// the refusal was shown.
bool mayWrite();

// The current subscriber (the editor sets it after a save; the desk when a row is selected).
const std::string& currentSubscriber();
void setCurrentSubscriber(const std::string& id);

// PARTMENT: checks and saves the form (refusals are shown, nothing written). Every check of
// the form runs before the taxpayer query, and the query's boxes are shown only once the
// row is stored. On success the form's id is the saved subscriber's. False keeps the editor
// open; when the outcome of the write is unknown, st.outcomeUnknown is set and every later
// call refuses.
bool PARTMENT(EditorState& st, SubscriberForm& f);

// The ids of other subscribers with exactly this account ("" or 8 characters or less: none).
std::vector<std::string> sharedAccountIds(const std::string& account, const std::string& exceptId);

// The subscriber's folder: subs/<id as six digits> below the work folder, created when
// missing. nullopt for an id that is not a positive number or a folder that cannot be made.
std::optional<std::filesystem::path> subscriberFolder(long long id);

// Status change of the desk.
struct StatusSubject {
    long long id = 0;
    std::string name, tipus, adoszam, aktiv, bankszla;
};
// STATUSZCSERE before its window: the subscriber and its tax-number check; nullopt after
// the refusal was shown.
std::optional<StatusSubject> statusChangeSubject(const std::string& id);
// The five codes and their radio captions, in order.
const std::vector<std::pair<std::string, std::string>>& statusCaptions();
// STATUSCSEREL: sets the status (right 2 at level 1). `account` is the one the desk shows.
// False when nothing changed.
bool STATUSCSEREL(long long id, const std::string& code, const std::string& account);

// Address lookups of printing, payments and billing.
std::vector<std::string> UGYFELADAT(const std::string& id);    // 14 texts
std::vector<std::string> ELOFIZETOCIM(const std::string& id);  // 15 texts
std::string GETSUBRECORD(const std::string& id);

}  // namespace subscribers
