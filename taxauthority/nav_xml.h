#pragma once
// Building blocks of the online-invoice requests: request id and timestamps, password hash
// and request signature, the header/user/software blocks, the exchange-token decryption,
// reading values from answers and escaping values placed into requests.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "taxauthority/nav_files.h"
#include "taxauthority/nav_session.h"

namespace taxauthority {

extern const char* const kCommonNamespace;  // .../NTCA/1.0/common
extern const char* const kApiNamespaceV3;   // .../OSA/3.0/api
extern const char* const kApiNamespaceV2;   // .../OSA/2.0/api
// What a lookup gives for an element missing from an answer.
extern const char* const kMissingXmlKey;

// "RID" + YYYYMMDDhhmmss + milliseconds: 20 characters, local time.
std::string GENERATEREQUESTIDV3();
// The header's times read from the clock (request id left empty).
HeaderData headerTimes(tlv::TimePoint now);

// SHA-512 of the password as 128 upper-case hex digits.
std::string NAVPASSWORDHASHV3(std::string_view password);
// SHA3-512 of operation + Base64 text of one document (upper-case hex).
std::string NAVDOCUMENTHASHV3(std::string_view operation, std::string_view base64);
// SHA3-512 of request id + signature timestamp + sign key + the document hashes in order.
std::string NAVREQUESTSIGNATUREV3(std::string_view requestId, std::string_view signatureTimestamp,
                                  std::string_view signKey,
                                  const std::vector<std::string>& documentHashes = {});

// The XML declaration and the opening tag of a request's root with its namespaces.
std::string requestOpen(Api api, const std::string& root);
// Header, user and software blocks with the simple signature (token exchange, queries).
std::string XMLSIMPLEHEADERV3();
// The same blocks signed over the documents (Base64 texts exactly as sent) of one operation
// ("CREATE", "STORNO", "ANNUL" ...), in the order they appear in the request.
std::string XMLFULLHEADERV3(const std::string& operation,
                            const std::vector<std::string>& documents);
std::string XMLFULLHEADERV3(const std::string& operation, const std::string& document);
// The version-2 blocks (no prefixes, no cryptoType attributes).
std::string XMLSIMPLEHEADERV2();

std::string base64Encode(std::string_view bytes);
// nullopt for text that is not Base64.
std::optional<std::string> base64Decode(std::string_view text);
// AES-128-ECB decryption (PKCS#7 padding removed) of the Base64 text with the 16-character
// key; "" when the text or the key does not fit.
std::string NAVDECRYPTV3(std::string_view base64, std::string_view key);

// The text of the first `sub` element after the opening tag of `main` in an answer, with
// the namespace prefixes found in the answer; kMissingXmlKey when there is none. Every
// lookup is noted in xml.log (credentials shortened).
std::string GETXMLVALUEV3(const std::string& answer, const std::string& main,
                          const std::string& sub);
// The same, with the missing-element marker read as "".
std::string navValue(const std::string& answer, const std::string& main, const std::string& sub);
// Version 2: elements only exactly as named; "" when missing.
std::string navValueV2(const std::string& answer, const std::string& main, const std::string& sub);

// An answer read once: every lookup searches the one text in place (a view of it; the
// caller keeps the text alive), never a copy of it.
class NavAnswer {
  public:
    explicit NavAnswer(std::string_view text);
    // GETXMLVALUEV3's lookup, the missing-element marker read as "" (noted in xml.log).
    std::string value(const std::string& main, const std::string& sub) const;
    // The same, but only inside the first `main` element: "" when that element has no `sub`
    // (a value is never taken from a later element, e.g. the next address).
    std::string valueWithin(const std::string& main, const std::string& sub) const;
    // Version 2: elements only exactly as named.
    std::string valueV2(const std::string& main, const std::string& sub, bool within = false) const;

  private:
    std::string_view text_;
};

// "" when the software block of the settings can be sent; otherwise the Hungarian reason a
// request carrying it could never pass the service's schema (a missing or malformed item).
std::string softwareBlockProblem();

// The five markup characters as character references (&#38; &#60; &#62; &#39; &#34;);
// every other byte unchanged.
std::string DEMARKV3(std::string_view value);

// "YYYY-MM-DDThh:mm:ss.000Z" of a local time (now; a time point; a text "YYYY-MM-DD" or
// "YYYY.MM.DD" with an optional " hh:mm:ss"). A text that is no date gives "".
std::string NAVTIMESTAMPV3();
std::string NAVTIMESTAMPV3(tlv::TimePoint t);
std::string NAVTIMESTAMPV3(const std::string& text);

}  // namespace taxauthority
