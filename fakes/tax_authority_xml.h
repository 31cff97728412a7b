#pragma once
// Reading the requests the tax authority's fake receives (libxml2), validating them against
// the published schemas, and the service's crypto: digests, Base64 and the exchange token.
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fakes::nav {

// A parsed document (network access and entity expansion off).
using Doc = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;
Doc parse(const std::string& xml);

// The first element child of `parent` with that local name (any namespace), or nullptr.
xmlNode* child(xmlNode* parent, const char* local);
std::vector<xmlNode*> children(xmlNode* parent, const char* local);
// Follows local names from `node` ("user", "passwordHash").
xmlNode* path(xmlNode* node, std::initializer_list<const char*> locals);
std::string text(xmlNode* node);  // "" for nullptr
std::string attr(xmlNode* node, const char* name);
std::string localName(xmlNode* node);
std::string namespaceOf(xmlNode* node);

// The published schemas: the program's compiled-in copies and its validator
// (taxauthority/validation), so the fake refuses exactly what the client refuses.
class Schemas {
  public:
    enum Kind { Api, Data, Annul };
    bool loaded() const { return true; }
    // "" when valid, else the validator's messages, one a line.
    std::string validate(Kind kind, const std::string& xml);
};

std::string escape(const std::string& s);
std::string upperHex(const std::string& lowerHex);
std::string sha512Upper(const std::string& s);
std::string sha3Upper(const std::string& s);
std::string base64(const std::string& bytes);
std::optional<std::string> unbase64(const std::string& text);
// AES-128-ECB with PKCS#7 padding under a 16-byte key ("" when the key does not fit).
std::string aesEncrypt(const std::string& plain, const std::string& key);
// UTC now plus seconds as "YYYY-MM-DDThh:mm:ss.fffZ".
std::string utcStamp(int plusSeconds = 0);
std::string randomUpper(int chars);

}  // namespace fakes::nav
