/*
 * Helpers for a fake tax-authority XML service. Incoming requests are parsed with libxml2 into an
 * owning Doc and then walked by element local name, so namespace prefixes never matter. Nodes
 * taken from a Doc stay valid only while that Doc is alive. The remaining functions build and
 * check replies: schema validation, XML escaping, uppercase-hex hashes, base64, AES-128-ECB, UTC
 * timestamps and random uppercase tokens.
 */
#include "fakes/tax_authority_xml.h"

#include <libxml/parser.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/hashing.h"
#include "taxauthority/validation/nav_schema.h"

namespace fakes::nav {

Doc parse(const std::string& xml) {
    // XML_PARSE_NONET stops any network fetch during parsing, and the two quiet flags keep libxml2
    // from printing diagnostics. Malformed input yields a null document, which is still wrapped
    // with xmlFreeDoc.
    xmlDoc* d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "request.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    return Doc(d, xmlFreeDoc);
}

std::string localName(xmlNode* node) {
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

std::string namespaceOf(xmlNode* node) {
    return node && node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : "";
}

xmlNode* child(xmlNode* parent, const char* local) {
    if (!parent) return nullptr;
    // Only element nodes are compared, and only by local name. For example, both <a:x> and <b:x>
    // match "x".
    for (xmlNode* c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && localName(c) == local) return c;
    return nullptr;
}

std::vector<xmlNode*> children(xmlNode* parent, const char* local) {
    std::vector<xmlNode*> out;
    if (!parent) return out;
    for (xmlNode* c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && localName(c) == local) out.push_back(c);
    return out;
}

xmlNode* path(xmlNode* node, std::initializer_list<const char*> locals) {
    // A null from any step carries through the rest of the chain, because child returns null for a
    // null parent.
    for (const char* l : locals) node = child(node, l);
    return node;
}

std::string text(xmlNode* node) {
    if (!node) return "";
    // xmlNodeGetContent joins the text of all descendants, so a parent element yields its
    // children's text run together.
    xmlChar* c = xmlNodeGetContent(node);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

std::string attr(xmlNode* node, const char* name) {
    if (!node) return "";
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

std::string Schemas::validate(Kind kind, const std::string& xml) {
    using taxauthority::NavSchema;
    // Any Kind other than Api or Data is checked against the Annulment schema.
    const NavSchema schema = kind == Api    ? NavSchema::Api
                             : kind == Data ? NavSchema::Data
                                            : NavSchema::Annulment;
    std::string out;
    // Messages are joined with newlines, so an empty result means the schema reported no errors.
    for (const std::string& m : taxauthority::navSchemaErrors(schema, xml))
        out += (out.empty() ? "" : "\n") + m;
    return out;
}

std::string escape(const std::string& s) {
    std::string out;
    // Single quotes pass through unchanged. Output is therefore meant for element text or
    // double-quoted attributes.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string upperHex(const std::string& h) {
    std::string s = h;
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string sha512Upper(const std::string& s) {
    return upperHex(tlv::sha512Hex(s));
}

std::string sha3Upper(const std::string& s) {
    return upperHex(tlv::sha3_512Hex(s));
}

std::string base64(const std::string& bytes) {
    // EVP_EncodeBlock writes a trailing NUL, hence the +1. For 5 input bytes the buffer is
    // 4*((5+2)/3)+1 = 9 and n = 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> unbase64(const std::string& text) {
    std::string in;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') in += c;
    // Whitespace is removed first, so wrapped base64 is accepted. A length that is not a multiple
    // of 4 is rejected.
    if (in.size() % 4) return std::nullopt;
    std::string out(in.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes. "QQ==" returns n = 3, pad = 2, so one byte is
    // kept.
    size_t pad = (!in.empty() && in.back() == '=') + (in.size() > 1 && in[in.size() - 2] == '=');
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string aesEncrypt(const std::string& plain, const std::string& key) {
    // The key must be exactly 16 bytes; otherwise the result is empty. An empty plaintext still
    // produces one padded 16-byte block, so an empty result only ever means failure.
    if (key.size() != 16) return "";
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The 32 extra bytes give room for the block of padding that EVP adds by default. A 20-byte
    // input encrypts to 32 bytes, and a 16-byte input also encrypts to 32.
    std::string out(plain.size() + 32, '\0');
    int len = 0, fin = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.data()), nullptr) &&
              EVP_EncryptUpdate(ctx, o, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) &&
              EVP_EncryptFinal_ex(ctx, o + len, &fin);
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return "";
    out.resize(static_cast<size_t>(len + fin));
    return out;
}

std::string utcStamp(int plusSeconds) {
    auto now = std::chrono::system_clock::now() + std::chrono::seconds(plusSeconds);
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Milliseconds come from the same `now` as the seconds, so the fraction matches the printed
    // second.
    long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

std::string randomUpper(int chars) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    unsigned char b[64];
    RAND_bytes(b, sizeof b);
    // At most 64 characters are produced, one random byte each, mapped onto 36 symbols. A request
    // for more than 64 returns 64, and zero or a negative count returns an empty string.
    for (int i = 0; i < chars && i < 64; ++i) s += abc[b[i] % 36];
    return s;
}

}  // namespace fakes::nav
