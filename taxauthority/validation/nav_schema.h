#pragma once
// The tax authority's published schemas, compiled into the program, and the one validator
// the client and the tax authority's fake both use. Nothing is read from disk or network:
// the schemas' imports are served from the compiled-in copies, documents are parsed with
// network access and entity expansion off.
#include <string>
#include <string_view>
#include <vector>

namespace taxauthority {

struct EmbeddedSchema {
    const char* name;  // "invoiceData.xsd"; nullptr ends the list
    std::string_view content;
};
// The compiled-in schema files, ended by a {nullptr, {}} entry.
const EmbeddedSchema* builtinNavSchemas();

enum class NavSchema {
    Api,        // invoiceApi.xsd: requests and answers
    Data,       // invoiceData.xsd: the invoice data document
    Annulment,  // invoiceAnnulment.xsd
};

// The validator's messages for a document: empty when the schema accepts it. Each message
// names the element and, for a refused value, the value ("Element '...unitPrice': '787.4012'
// is not a valid value ..."), with the document's line. Safe to call from several threads.
std::vector<std::string> navSchemaErrors(NavSchema schema, std::string_view xml);

}  // namespace taxauthority
