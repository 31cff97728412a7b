/*
 * Builds the version 3 invoice data XML for one invoice and checks it against the data schema. The
 * invoice is read through the reader installed by setNavInvoiceReader. The header, supplier,
 * customer, lines and per-rate summary are then composed by string concatenation, using the
 * converters for payment mode, unit, date, tax number and line amounts. Every failure is logged
 * and collected in errors, and xml is filled only when building and schema check both succeed.
 * Whatever text was built is archived.
 */
#include "taxauthority/invoice_data.h"

#include <map>
#include <stdexcept>

#include "common/codepage.h"
#include "common/dates.h"
#include "common/text.h"
#include "taxauthority/nav_files.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/nav_xml.h"
#include "taxauthority/validation/nav_schema.h"

namespace taxauthority {

namespace {

// A function-local static, so the reader exists on first use; it stays empty until
// setNavInvoiceReader installs one.
NavInvoiceReader& reader() {
    static NavInvoiceReader r;
    return r;
}

const char* const kDataNamespace = "http://schemas.nav.gov.hu/OSA/3.0/data";
const char* const kBaseNamespace = "http://schemas.nav.gov.hu/OSA/3.0/base";

// Does no escaping, which is why every free text passes through DEMARKV3 before it reaches here.
std::string el(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string money(const tlv::Decimal& d) {
    return d.toString(2);
}

// An amount and its forint twin (the currency is always forint at rate 1).
std::string amountPair(const std::string& name, const tlv::Decimal& d) {
    return el(name, money(d)) + el(name + "HUF", money(d));
}

// VAT rate as the schema's fraction: 27 → 0.27.
std::string vatPercentage(int afa) {
    // divide(27, 100, 2) gives 0.27, written as "0.27".
    return tlv::Decimal::divide(afa, 100, 2).toString(2);
}

// gross / (1 + afa/100) rounded once to 2 decimals.
tlv::Decimal netOf(const tlv::Decimal& gross, int afa) {
    // Computes gross × 100 / (100 + rate) with a single rounding. For example, 1270 at 27 gives
    // 127000 / 127 = 1000.00.
    return tlv::Decimal::divide(gross * 100, tlv::Decimal(100 + afa), 2);
}

// An 8-digit number writes taxpayerId alone, because its vatCode and countyCode are empty.
std::string taxNumberParts(const NavTaxNumber& t) {
    std::string out = el("ns2:taxpayerId", t.taxpayerId);
    if (!t.vatCode.empty()) out += el("ns2:vatCode", t.vatCode);
    if (!t.countyCode.empty()) out += el("ns2:countyCode", t.countyCode);
    return out;
}

// An empty or unknown stored nature is reported as SERVICE.
std::string natureOf(const std::string& stored) {
    const std::string n = tlv::trim(stored);
    return n == "PRODUCT" || n == "SERVICE" || n == "OTHER" ? n : "SERVICE";
}

std::string subject(const std::string& invoice, const std::string& operation) {
    return "(" + invoice + ", " + operation + ")";
}

// Everything comes from the session settings read by LOADNAVSETTINGS. Only the house number is
// optional; the other fields are written even when empty.
std::string supplierInfo() {
    const NavSession& n = NAV();
    std::string s = "<supplierInfo><supplierTaxNumber>";
    s += el("ns2:taxpayerId", DEMARKV3(n.CNAVXMLTAXPAYERID));
    s += el("ns2:vatCode", DEMARKV3(n.CNAVXMLVATCODE));
    s += el("ns2:countyCode", DEMARKV3(n.CNAVXMLCOUNTYCODE));
    s += "</supplierTaxNumber>";
    s += el("supplierName", DEMARKV3(n.CNAVXMLSUPPLIERNAME));
    s += "<supplierAddress><ns2:detailedAddress>";
    s += el("ns2:countryCode", DEMARKV3(n.CNAVXMLCOUNTRYCODE));
    s += el("ns2:postalCode", DEMARKV3(n.CNAVXMLPOSTALCODE));
    s += el("ns2:city", DEMARKV3(n.CNAVXMLCITY));
    s += el("ns2:streetName", DEMARKV3(n.CNAVXMLSTREETNAME));
    s += el("ns2:publicPlaceCategory", DEMARKV3(n.CNAVXMLPUBLICPLACECATEGORY));
    if (!n.CNAVXMLNUMBER.empty()) s += el("ns2:number", DEMARKV3(n.CNAVXMLNUMBER));
    s += "</ns2:detailedAddress></supplierAddress>";
    s += el("supplierBankAccountNumber", DEMARKV3(n.CNAVXMLSUPPLIERBANKACCOUNTNUMBER));
    s += "</supplierInfo>";
    return s;
}

// Required texts are never written empty: what is missing is left out, or the address
// falls back to its simple form.
std::string customerInfo(const NavInvoiceLine& first, const std::string& groupMember,
                         const std::string& who) {
    const NavCustomer& c = first.customer;
    const std::string taxNumber = tlv::trim(c.adoszam);
    // Without a tax number the customer is a private person, and no name or address is sent.
    if (taxNumber.empty())
        return "<customerInfo><customerVatStatus>PRIVATE_PERSON</customerVatStatus></customerInfo>";

    std::string s = "<customerInfo><customerVatStatus>DOMESTIC</customerVatStatus>";
    // An unreadable tax number is only warned about: the status stays DOMESTIC and the name and
    // address still follow. A readable group member number is nested inside customerTaxNumber.
    if (auto t = navTaxNumber(taxNumber)) {
        s += "<customerVatData><customerTaxNumber>" + taxNumberParts(*t);
        const std::string member = tlv::trim(groupMember);
        if (!member.empty()) {
            if (auto g = navTaxNumber(member))
                s += "<groupMemberTaxNumber>" + taxNumberParts(*g) + "</groupMemberTaxNumber>";
            else
                navWarningLog(Api::V3, "XmlInvoiceWithDiscountV3" + who +
                                           ": a csoporttag adószáma nem olvasható (" + member +
                                           "), kimarad.");
        }
        s += "</customerTaxNumber></customerVatData>";
    } else {
        navWarningLog(Api::V3, "XmlInvoiceWithDiscountV3" + who +
                                   ": a vevő adószáma nem olvasható (" + taxNumber +
                                   "), customerVatData nélkül.");
    }

    std::string name = tlv::trim(c.nev);
    const std::string name1 = tlv::trim(c.nev1);
    // "A" and "B" give "A; B"; when only one of the two is present, it stands alone.
    if (!name1.empty()) name = name.empty() ? name1 : name + "; " + name1;
    if (!name.empty()) s += el("customerName", DEMARKV3(name));

    const std::string irsz = tlv::trim(c.irsz), varos = tlv::trim(c.varos);
    // An address needs both a postal code and a city. The detailed form also needs the street name
    // and its kind. Otherwise the street and house number form a simple address, and when those
    // are empty too, no address is written.
    if (!irsz.empty() && !varos.empty()) {
        const std::string street = tlv::trim(c.kozterulet_neve),
                          kind = tlv::trim(c.kozterulet_tipusa), number = tlv::trim(c.hazszam);
        if (!street.empty() && !kind.empty()) {
            s += "<customerAddress><ns2:detailedAddress>" + el("ns2:countryCode", "HU") +
                 el("ns2:postalCode", DEMARKV3(irsz)) + el("ns2:city", DEMARKV3(varos)) +
                 el("ns2:streetName", DEMARKV3(street)) +
                 el("ns2:publicPlaceCategory", DEMARKV3(kind));
            if (!number.empty()) s += el("ns2:number", DEMARKV3(number));
            s += "</ns2:detailedAddress></customerAddress>";
        } else {
            const std::string detail = tlv::trim(tlv::trim(c.utca) + " " + tlv::trim(c.hsz));
            if (!detail.empty())
                s += "<customerAddress><ns2:simpleAddress>" + el("ns2:countryCode", "HU") +
                     el("ns2:postalCode", DEMARKV3(irsz)) + el("ns2:city", DEMARKV3(varos)) +
                     el("ns2:additionalAddressDetail", DEMARKV3(detail)) +
                     "</ns2:simpleAddress></customerAddress>";
        }
    }
    s += "</customerInfo>";
    return s;
}

std::string summary(const std::vector<NavInvoiceLine>& lines) {
    // Ordered by rate, so the same invoice always gives the same document.
    std::map<int, tlv::Decimal> groups;  // rate → Σ db × ft, unrounded
    // Groups are summed unrounded from db × ft. For each rate, the gross is rounded and the net is
    // taken from the unrounded sum, so net plus VAT equals gross. For example, 1270.004 at 27
    // gives gross 1270.00, net 1000.00 and VAT 270.00.
    for (const NavInvoiceLine& l : lines) groups[l.afa] += l.db * l.ft;
    tlv::Decimal net, vat, gross;
    std::string s = "<invoiceSummary><summaryNormal>";
    for (const auto& [afa, sum] : groups) {
        const tlv::Decimal gGross = sum.rounded(2);
        const tlv::Decimal gNet = netOf(sum, afa);
        const tlv::Decimal gVat = gGross - gNet;
        net += gNet;
        vat += gVat;
        gross += gGross;
        s += "<summaryByVatRate>" + el("vatRate", el("vatPercentage", vatPercentage(afa))) +
             el("vatRateNetData", amountPair("vatRateNetAmount", gNet)) +
             el("vatRateVatData", amountPair("vatRateVatAmount", gVat)) +
             el("vatRateGrossData", amountPair("vatRateGrossAmount", gGross)) +
             "</summaryByVatRate>";
    }
    // The invoice totals are sums of the rounded group values, not of the line amounts.
    s += amountPair("invoiceNetAmount", net) + amountPair("invoiceVatAmount", vat);
    s += "</summaryNormal>";
    s += el("summaryGrossData", amountPair("invoiceGrossAmount", gross));
    s += "</invoiceSummary>";
    return s;
}

// The failure entries of a builder step: trace (three lines) and error log.
void guardFailed(const std::string& builder, const std::string& who, const std::string& indent,
                 const std::string& why) {
    // Writes three trace lines and two error-log lines, all tagged with the builder and the
    // invoice.
    navTraceLog(Api::V3, indent + "* * * ERROR * * * TRY-CACHE ERROR - " + builder + who + ";");
    navTraceLog(Api::V3, "  - Ole2TxtError: ");
    navTraceLog(Api::V3, "  - oErr:description: " + why);
    navErrorLog(Api::V3, "TRY-CACHE ERROR: " + builder + who);
    navErrorLog(Api::V3, "- Ole2TxtError(): " + why);
}

}  // namespace

void setNavInvoiceReader(NavInvoiceReader r) {
    reader() = std::move(r);
}

std::string NAVFIZMODV3(std::string_view fizmod) {
    std::string f(fizmod);
    while (!f.empty() && f.back() == ' ') f.pop_back();
    // Trailing blanks are dropped first; any mode not listed here becomes OTHER.
    if (f == "CSEKK" || f == "BANK" || f == "ÁTUTALÁS") return "TRANSFER";
    if (f == "KÉSZPÉNZ") return "CASH";
    return "OTHER";
}

std::string NAVMEV3(std::string_view me) {
    static const std::map<std::string, const char*> units = {
        {"DB", "PIECE"},       {"KG", "KILOGRAM"}, {"T", "TON"},           {"KWH", "KWH"},
        {"NAP", "DAY"},        {"ÓRA", "HOUR"},    {"ORA", "HOUR"},        {"PERC", "MINUTE"},
        {"HÓ", "MONTH"},       {"HO", "MONTH"},    {"L", "LITER"},         {"KM", "KILOMETER"},
        {"M3", "CUBIC_METER"}, {"M", "METER"},     {"FM", "LINEAR_METER"}, {"KART", "CARTON"},
        {"CSOM", "PACK"}};
    // The unit is trimmed and upper-cased as UTF-8, so both accented and plain spellings match; an
    // unknown or empty unit becomes PIECE.
    auto it = units.find(tlv::utf8Upper(tlv::trim(std::string(me))));
    return it == units.end() ? "PIECE" : it->second;
}

std::string NAVDATEFORMATV3(const tlv::Date& d) {
    return d.iso();
}

// Digits are kept while '-' and ' ' are skipped; any other character rejects the text.
// "12345678-1-12" gives 12345678, 1 and 12.
std::optional<NavTaxNumber> navTaxNumber(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != '-' && c != ' ')
            return std::nullopt;
    if (digits.size() == 11)
        return NavTaxNumber{digits.substr(0, 8), digits.substr(8, 1), digits.substr(9, 2)};
    // Digit counts other than 11 or 8 are rejected.
    if (digits.size() == 8) return NavTaxNumber{digits, "", ""};
    return std::nullopt;
}

NavLineAmounts navLineAmounts(const tlv::Decimal& db, const tlv::Decimal& ft, int afa) {
    // For example, 3 × 100 at 27 gives gross 300.00, net 30000 / 127 = 236.22, VAT 63.78 (the
    // difference), and unit price 10000 / 127 = 78.74.
    const tlv::Decimal gross = db * ft;
    NavLineAmounts a;
    a.gross = gross.rounded(2);
    a.net = netOf(gross, afa);
    a.vat = a.gross - a.net;
    a.unitPrice = netOf(ft, afa);
    return a;
}

std::string XMLINVOICELINESV3(const std::vector<NavInvoiceLine>& lines) {
    std::string s;
    for (const NavInvoiceLine& l : lines) {
        const NavLineAmounts a = navLineAmounts(l.db, l.ft, l.afa);
        s += "<line>" + el("lineNumber", std::to_string(l.NavLineNumber));
        // A reference is written only when it is positive, and its operation is always CREATE.
        if (l.NavLineNumberReference > 0)
            s += "<lineModificationReference>" +
                 el("lineNumberReference", std::to_string(l.NavLineNumberReference)) +
                 el("lineOperation", "CREATE") + "</lineModificationReference>";
        s += "<productCodes>";
        // The product id is always sent as an own code; the itj, when present, is added as a
        // second own code.
        s += el("productCode", el("productCodeCategory", "OWN") +
                                   el("productCodeOwnValue", std::to_string(l.product_id)));
        const std::string itj = tlv::trim(l.itj);
        if (!itj.empty())
            s += el("productCode",
                    el("productCodeCategory", "OWN") + el("productCodeOwnValue", DEMARKV3(itj)));
        s += "</productCodes>";
        s += el("lineExpressionIndicator", "true");
        s += el("lineNatureIndicator", natureOf(l.NavLineNatureIndicator));
        const std::string text = tlv::trim(l.cikk);
        if (!text.empty()) s += el("lineDescription", DEMARKV3(text));
        // The quantity uses the Decimal's own default formatting, not the two decimals of the
        // amounts.
        s += el("quantity", l.db.toString());
        s += el("unitOfMeasure", NAVMEV3(l.me));
        s += el("unitPrice", money(a.unitPrice));
        s += "<lineAmountsNormal>";
        s += el("lineNetAmountData", amountPair("lineNetAmount", a.net));
        s += el("lineVatRate", el("vatPercentage", vatPercentage(l.afa)));
        s += el("lineVatData", amountPair("lineVatAmount", a.vat));
        s += el("lineGrossAmountData", amountPair("lineGrossAmountNormal", a.gross));
        s += "</lineAmountsNormal></line>";
    }
    return s;
}

InvoiceDataDocument XMLINVOICEWITHDISCOUNTV3(const std::string& invoice,
                                             const std::string& operation) {
    // A tag such as "(123, CREATE)" that appears in every log line of this build.
    const std::string who = subject(invoice, operation);
    InvoiceDataDocument out;
    navTraceLog(Api::V3, "    BEGIN XmlInvoiceWithDiscountV3" + who);
    // Must run before supplierInfo reads the session settings.
    LOADNAVSETTINGS();

    auto fail = [&](const std::string& builder, const std::string& indent, const std::string& why,
                    const std::string& message) {
        guardFailed(builder, who, indent, why);
        out.errors.push_back(message);
    };

    const std::string step = "SQL ManageInvoiceRequestV3" + who;
    navTraceLog(Api::V3, "      1/3. " + step + " BEGIN - SQL(cQuery)");
    NavInvoice inv;
    const std::string number = tlv::trim(invoice);
    // A number that is empty or contains a non-digit is never read, so the invoice stays without
    // lines and fails below as "Üres XML!".
    const bool wellFormed =
        !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    if (!reader())
        inv.error = "A számlák olvasása nincs beállítva.";
    else if (wellFormed)
        inv = reader()(number);
    navTraceLog(Api::V3, "      1/3. " + step + " END - SQL(cQuery)");

    std::string& s = out.built;
    try {
        if (!inv.error.empty()) {
            fail("XmlInvoiceWithDiscountV3", "  ", inv.error,
                 "A számla nem olvasható: " + inv.error);
        } else if (inv.lines.empty()) {
            fail("XmlInvoiceWithDiscountV3", "  ", "A számlának nincs tétele.", "Üres XML!");
        } else {
            const NavInvoiceLine& first = inv.lines.front();
            // The first line's type marks a credit note. A missing header counts as a default
            // header, whose original number then fails the check that it is greater than 0.
            const bool creditNote = tlv::trim(first.tipus) == "JOVAIR";
            const NavInvoiceHeader header = inv.header.value_or(NavInvoiceHeader{});
            if (creditNote && header.NavOriginalInvoiceNumber <= 0) {
                fail("XmlInvoiceWithDiscountV3", "  ",
                     "A jóváíró számlán nincs eredeti számlaszám.",
                     "A jóváíró számlán nincs eredeti számlaszám, a dokumentum nem készült el.");
            } else {
                s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
                s += std::string("<InvoiceData xmlns=\"") + kDataNamespace + "\" xmlns:ns2=\"" +
                     kBaseNamespace + "\">";
                s += el("invoiceNumber", DEMARKV3(kNavInvoicePrefix + number));
                // The issue date is the invoice's own (the crediting day on a credit note), so
                // a resend on another day reports the same document.
                s += el("invoiceIssueDate", NAVDATEFORMATV3(first.datum));
                s += el("completenessIndicator", "false");
                s += "<invoiceMain><invoice>";
                if (creditNote)
                    s += "<invoiceReference>" +
                         el("originalInvoiceNumber",
                            kNavInvoicePrefix + std::to_string(header.NavOriginalInvoiceNumber)) +
                         el("modifyWithoutMaster",
                            tlv::trim(header.NavModifyWithoutMaster) == "1" ? "true" : "false") +
                         el("modificationIndex", "1") + "</invoiceReference>";
                s += "<invoiceHead>" + supplierInfo() +
                     customerInfo(first, header.groupMemberTaxNumber, who);
                s += "<invoiceDetail>" + el("invoiceCategory", "NORMAL");
                // Falls back to the issue date when no delivery date is stored.
                s += el("invoiceDeliveryDate",
                        NAVDATEFORMATV3(first.sztelj.empty() ? first.datum : first.sztelj));
                s += el("currencyCode", "HUF") + el("exchangeRate", "1");
                s += el("paymentMethod", NAVFIZMODV3(first.fizmod));
                // The payment date is written only when one is stored.
                if (!first.szhido.empty()) s += el("paymentDate", NAVDATEFORMATV3(first.szhido));
                s += el("invoiceAppearance", "PAPER") + "</invoiceDetail></invoiceHead>";
                s += "<invoiceLines>" + el("mergedItemIndicator", "false");
                // A line failure is logged under the lines builder and rethrown. The outer catch
                // then logs it again and adds the clerk's message.
                try {
                    s += XMLINVOICELINESV3(inv.lines);
                } catch (const std::exception& e) {
                    guardFailed("XmlInvoiceLinesV3", who, "        ", e.what());
                    throw;
                }
                s += "</invoiceLines>";
                // The totals per rate, summed from the lines read above.
                navTraceLog(Api::V3, "      2/3. " + step + " BEGIN - SQL(cQuerySum)");
                s += summary(inv.lines);
                navTraceLog(Api::V3, "      2/3. " + step + " END - SQL(cQuerySum)");
                s += "</invoice></invoiceMain></InvoiceData>";
            }
        }
    } catch (const std::exception& e) {
        fail("XmlInvoiceWithDiscountV3", "  ", e.what(),
             std::string("A dokumentum nem készült el: ") + e.what());
    }

    // The schema check runs only on a document built without errors, and xml is set only when it
    // finds nothing. Otherwise its messages are joined with " | " into one error-log entry.
    if (out.errors.empty()) {
        out.errors = navSchemaErrors(NavSchema::Data, s);
        if (out.errors.empty()) {
            out.xml = s;
        } else {
            std::string all;
            for (const std::string& m : out.errors) all += (all.empty() ? "" : " | ") + m;
            navErrorLog(Api::V3,
                        "XmlInvoiceWithDiscountV3" + who +
                            ": a számlaadat nem felel meg az invoiceData.xsd sémának: " + all);
        }
    }
    navTraceLog(Api::V3, "    END XmlInvoiceWithDiscount" + who + "; XML: " + s);
    // Archives anything built: a schema-failing document, or one left partly built by an
    // exception. Refusals before building leave the text empty, so nothing is archived then.
    if (!s.empty())
        navArchive(Api::V3,
                   tlv::LOGTIMESTAMP() + "_ManageInvoiceRequest_" + safeFilePart(number) +
                       "_InvoiceData.xml",
                   s, "ManageInvoice");
    return out;
}

}  // namespace taxauthority
