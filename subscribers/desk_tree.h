#pragma once
// The services tab's subscriber tree (TREETOLT) without its window: one group per service
// location with its fee items, telephone numbers and devices as fixed-pitch lines whose
// kind letter and id (characters 3 to 12) tell TREEVISSZA which editor to open; and the
// consistency warning of the telephone items.
#include <string>
#include <vector>

#include "common/decimal.h"

namespace subscribers {

struct TreeNode {
    std::string text;
    std::vector<TreeNode> children;
};

struct DeskTree {
    std::vector<TreeNode> groups;  // under the root "Szolgáltatási helyek"
    std::string warning;           // Label_Warning ("" when consistent)
    bool failed = false;
    std::string error;  // the message shown before the logout
};
DeskTree TREETOLT(const std::string& subId, bool showExpired);

// The lines, built from already formatted texts (dates yyyy.mm.dd).
struct FeeItemText {
    std::string id, product, itj, start, expiry, loyaltyEnd, state;
    long long db = 0;
    std::string price;  // whole forints
    int huseg = 0;
};
std::string feeItemTreeLine(const FeeItemText& f);
struct PhoneText {
    std::string id, telszam, installed;
    bool telkonyv = false, active = false;
    tlv::Decimal limit, fixLimit;  // net
};
std::string phoneTreeLine(const PhoneText& p, const std::string& vatPercent);
struct DeviceText {
    char kind = 'B';  // 'B' digital TV, 'K' placed out, 'E' sold
    std::string id, typeName, type, serial, installed, start, end, comment;
};
std::string deviceTreeLine(const DeviceText& d);
std::string locationTreeLine(const std::string& id, const std::string& provname,
                             const std::string& town, const std::string& street,
                             const std::string& hsz, const std::string& oszlop);

// TREEVISSZA's choice: the kind letter and the id of a tree line ("" for a header line).
struct TreeTarget {
    char kind = 0;
    std::string id;
};
TreeTarget treeTarget(const std::string& line);

}  // namespace subscribers
