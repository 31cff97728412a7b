/*
 * Checks documents against three compiled-in schemas with libxml2 and returns the validator's
 * messages as strings. compiled() compiles the schemas once, on first use. While compiling, the
 * process-wide external entity loader is swapped for embeddedLoader, so schema imports are looked
 * up by file name in builtinNavSchemas; the old loader is then restored. navSchemaErrors parses
 * the document with network access off and parser output silenced. It then validates while holding
 * the mutex in the shared Compiled object, collecting each structured error through collect.
 */
#include "taxauthority/validation/nav_schema.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <mutex>

namespace taxauthority {

namespace {

// NONET forbids fetching anything over the network. NOERROR and NOWARNING stop libxml2 printing to
// stderr, while errors stay readable from the context.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// "nav-schemas/common.xsd" becomes "common.xsd" before the lookup. A null or unknown name gives
// nullptr.
const EmbeddedSchema* findSchema(const char* url) {
    if (!url) return nullptr;
    // The imports name their neighbour ("common.xsd"), resolved against the importing
    // schema's own name: compare the last path part only.
    const char* base = std::strrchr(url, '/');
    base = base ? base + 1 : url;
    // Walks the table until the entry whose name is nullptr.
    for (const EmbeddedSchema* s = builtinNavSchemas(); s->name; ++s)
        if (std::strcmp(s->name, base) == 0) return s;
    return nullptr;
}

// Serves the schemas' imports from the compiled-in copies and refuses everything else, so
// loading a schema never opens a file or a connection.
xmlParserInputPtr embeddedLoader(const char* url, const char*, xmlParserCtxtPtr ctxt) {
    // Returning nullptr for an unknown name makes libxml2 fail that import instead of reading it
    // from disk.
    const EmbeddedSchema* s = findSchema(url);
    if (!s || !ctxt) return nullptr;
    // The compiled-in arrays end in a NUL byte.
    xmlParserInputPtr in =
        xmlNewStringInputStream(ctxt, reinterpret_cast<const xmlChar*>(s->content.data()));
    // Gives the in-memory stream the requested URL as its name when it has none, so messages and
    // relative imports refer to it.
    if (in && !in->filename)
        in->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
    return in;
}

void ignoreMessage(void*, const char*, ...) {}

xmlSchemaPtr compile(const char* name) {
    const EmbeddedSchema* s = findSchema(name);
    if (!s) return nullptr;
    std::string url = std::string("nav-schemas/") + name;
    xmlDocPtr doc = xmlReadMemory(s->content.data(), static_cast<int>(s->content.size()),
                                  url.c_str(), nullptr, kParseOptions);
    if (!doc) return nullptr;
    // The loader setting is process-wide. compile runs only inside compiled()'s static
    // initialiser, which C++ runs once even when several threads call first.
    xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(embeddedLoader);
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewDocParserCtxt(doc);
    xmlSchemaPtr schema = nullptr;
    if (pc) {
        // Compile messages are discarded. A schema that fails to compile simply stays nullptr.
        xmlSchemaSetParserErrors(pc, ignoreMessage, ignoreMessage, nullptr);
        schema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
    }
    xmlSetExternalEntityLoader(previous);
    xmlFreeDoc(doc);
    return schema;
}

struct Compiled {
    xmlSchemaPtr api = nullptr, data = nullptr, annulment = nullptr;
    std::mutex validating;  // a compiled schema is shared; one validation at a time
};

Compiled& compiled() {
    // The heap object is never deleted, so the schemas stay valid during static destruction. A
    // schema that failed to compile stays nullptr for the whole process and is not retried.
    static Compiled* c = [] {
        auto* out = new Compiled;
        out->api = compile("invoiceApi.xsd");
        out->data = compile("invoiceData.xsd");
        out->annulment = compile("invoiceAnnulment.xsd");
        return out;
    }();
    return *c;
}

void collect(void* ctx, xmlErrorPtr e) {
    if (!e || !e->message) return;
    std::string m = e->message;
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    if (e->line > 0) m = std::to_string(e->line) + ". sor: " + m;
    static_cast<std::vector<std::string>*>(ctx)->push_back(m);
}

}  // namespace

std::vector<std::string> navSchemaErrors(NavSchema which, std::string_view xml) {
    Compiled& c = compiled();
    xmlSchemaPtr schema = which == NavSchema::Api    ? c.api
                          : which == NavSchema::Data ? c.data
                                                     : c.annulment;
    // A schema that could not be loaded is reported before an empty document is.
    if (!schema) return {"A beépített XML séma nem tölthető be."};
    if (xml.empty()) return {"Üres dokumentum."};
    std::vector<std::string> errors;
    xmlParserCtxtPtr pc = xmlNewParserCtxt();
    if (!pc) return {"Nincs memória az XML ellenőrzéséhez."};
    xmlDocPtr doc = xmlCtxtReadMemory(pc, xml.data(), static_cast<int>(xml.size()), "document.xml",
                                      nullptr, kParseOptions);
    // A parse failure reports only the context's last error, after a general not-well-formed
    // message.
    if (!doc) {
        xmlErrorPtr e = xmlCtxtGetLastError(pc);
        std::vector<std::string> out;
        collect(&out, e);
        xmlFreeParserCtxt(pc);
        out.insert(out.begin(), "A dokumentum nem jól formált XML.");
        return out;
    }
    xmlFreeParserCtxt(pc);
    {
        // Each call makes its own validation context. The one mutex still lets only one validation
        // run at a time, across all three schemas.
        std::lock_guard<std::mutex> lock(c.validating);
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
        if (!vc) {
            xmlFreeDoc(doc);
            return {"Nincs memória az XML ellenőrzéséhez."};
        }
        xmlSchemaSetValidStructuredErrors(vc, collect, &errors);
        int rc = xmlSchemaValidateDoc(vc, doc);
        xmlSchemaFreeValidCtxt(vc);
        // A failed validation that produced no message still gets a generic one, so a rejected
        // document never returns an empty list.
        if (rc != 0 && errors.empty()) errors.push_back("A dokumentum nem felel meg a sémának.");
    }
    xmlFreeDoc(doc);
    return errors;
}

}  // namespace taxauthority
