// The invoice data document, built from invoices written through the ledger: golden
// documents byte for byte, each accepted by the schema; the amounts, tax numbers, addresses
// and code mappings as tables; what stops a document; the trace and the archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "billing/collectors.h"
#include "billing/ledger.h"
#include "common/clock.h"
#include "common/session.h"
#include "data/sql.h"
#include "taxauthority/invoice_data.h"
#include "taxauthority/nav_files.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/validation/nav_schema.h"
#include "tests/support/test_db.h"

namespace {

using taxauthority::InvoiceDataDocument;
using taxauthority::XMLINVOICEWITHDISCOUNTV3;
using tlv::Decimal;

// Each string is followed by a newline, so an empty vector joins to "" and a check against ""
// means "no errors at all". A single error "x" joins to "x\n", which is why NoLinesGivesNoDocument
// compares against "Üres XML!\n".
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + "\n";
    return out;
}

// The file is read in binary mode so golden comparisons are byte for byte. A file that cannot be
// opened gives an empty string rather than an error.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test starts with the four invoice tables emptied and "now" pinned to 2026-03-05 10:00
// local time. The dates in privatePerson and company are chosen around that moment.
class InvoiceData : public testsupport::SessionTest {
  protected:
    InvoiceData()
        : SessionTest({"invoices", "invoices_archive", "invoiceheaders", "nf_invoices"},
                      tlv::fromLocal(2026, 3, 5, 10, 0, 0)) {}

    // SessionTest::SetUp must run first: it builds the fresh session and empties the tables that
    // the rest of this setup relies on.
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().AUSER.usernev = "kovacs";
        tlv::S().LDEV = true;
        // Clears the tax-authority session state, so nothing from the previous test carries into
        // this one; TearDown clears it again.
        taxauthority::resetNavSession();
        // The demo supplier keys of a test session.
        ASSERT_FALSE(
            data::SQL("DELETE FROM rendszer WHERE Azonositonev LIKE 'NavTeszt%'").NetErr());
        // The suite shares one database and the rendszer table is not among those emptied.
        // Deleting the NavTeszt keys and reloading only 0400_taxauthority.sql restores them for
        // every test, including after SchemaRefusalIsAFailureNamingElementAndValue has changed the
        // bank account. An empty result means the file ran.
        ASSERT_EQ(testsupport::loadDemoData(
                      db(), [](const std::string& f) { return f == "0400_taxauthority.sql"; }),
                  "");
        // Sets the last used invoice number, so the first invoice a test writes is numbered
        // 445356, as PrivatePersonOneLine checks.
        ASSERT_FALSE(data::SQL("UPDATE rendszer SET Ertek = '445355' WHERE Azonositonev = "
                               "'SzamlaSzam'")
                         .NetErr());
        // Installed as the program installs it.
        taxauthority::setNavInvoiceReader([](const std::string& number) {
            // A failed header read is not dropped: its message is passed to navInvoiceOf together
            // with the lines.
            std::string headerError;
            auto header = billing::readInvoiceHeader(number, &headerError);
            return taxauthority::navInvoiceOf(billing::readInvoiceLines(number), header,
                                              headerError);
        });
    }
    void TearDown() override {
        // The reader is cleared before the session is torn down, so no later test runs with the
        // reader this fixture installed.
        taxauthority::setNavInvoiceReader({});
        taxauthority::resetNavSession();
        SessionTest::TearDown();
    }

    // A customer with no tax number, sub_id 101, issued and delivered on the pinned day. CSEKK is
    // mapped to TRANSFER (see the payment-method table).
    static billing::InvoiceHeader privatePerson() {
        billing::InvoiceHeader h;
        h.sub_id = 101;
        h.telj = h.kelt = {2026, 3, 5};
        h.fizhat = {2026, 3, 20};
        h.customer.nev = "Kiss Anna";
        h.customer.irsz = "7100";
        h.customer.varos = "Szekszárd";
        h.customer.kozterulet_neve = "Garay";
        h.customer.kozterulet_tipusa = "tér";
        h.customer.hazszam = "3";
        h.fizmod = "CSEKK";
        h.keszites_mod = "egyedi";
        return h;
    }
    // Starts from privatePerson and adds a tax number and a group member's tax number. The '&' in
    // the name and the '<' and '>' in nev1 exercise the escaping checked in
    // CompanyWithGroupMember.
    static billing::InvoiceHeader company() {
        billing::InvoiceHeader h = privatePerson();
        h.sub_id = 102;
        h.telj = {2026, 2, 28};  // printed "Teljesítés ideje:", before the issue day
        h.kelt = {2026, 3, 2};
        h.fizhat = {2026, 3, 17};
        h.customer.nev = "Mészáros & Fia Bt.";
        h.customer.nev1 = "Kereskedelmi <iroda>";
        h.customer.adoszam = "12345678-5-02";
        h.groupMemberTaxNumber = "87654321-4-02";
        h.customer.kozterulet_neve = "Kossuth Lajos";
        h.customer.kozterulet_tipusa = "utca";
        h.customer.hazszam = "12/B";
        h.fizmod = "ÁTUTALÁS";
        h.NavTransactionId = "";
        return h;
    }
    // Quantity defaults to 1 and the unit to "hó", which maps to MONTH. ft is the gross unit
    // amount and afa the VAT percent, as the amounts table shows.
    static billing::InvoiceItem item(const char* name, const Decimal& ft, int afa,
                                     const Decimal& db = 1, const char* me = "hó") {
        billing::InvoiceItem it;
        it.provlocation_id = 7;
        it.product_id = 3;
        it.cikk = name;
        it.db = db;
        it.ft = ft;
        it.afa = afa;
        it.itj = "61.10.11";
        it.me = me;
        return it;
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. On failure the test goes on with whatever number the write returned.
    static std::string write(const billing::InvoiceHeader& h,
                             const std::vector<billing::InvoiceItem>& items) {
        billing::InvoiceWrite w = billing::writeInvoice(h, items);
        EXPECT_TRUE(w.ok()) << w.error;
        return w.number;
    }
    // Two lines, at 27 % and at 5 %; writeCreditNote credits both.
    std::string writeCompany() {
        return write(company(), {item("Digitális TV alapcsomag", 5990, 27),
                                 item("Internet 100 Mbit/s", 4500, 5)});
    }
    // A credit note of every line of `original` (two lines), dated the crediting day.
    std::string writeCreditNote(const std::string& original, const std::string& withoutMaster) {
        // std::stoll throws if `original` is not numeric, for example when writeCompany failed and
        // returned an empty number. "0" and "1" for withoutMaster appear in the document as
        // modifyWithoutMaster false and true.
        billing::InvoiceHeader h = company();
        h.tipus = billing::kTipusCreditNote;
        h.telj = h.kelt = {2026, 3, 5};
        h.NavOriginalInvoiceNumber = std::stoll(original);
        h.NavModifyWithoutMaster = withoutMaster;
        // Quantity -1 credits one unit: the line amounts come out negative while the unit price
        // stays positive, as in the amounts table.
        billing::InvoiceItem tv = item("Digitális TV alapcsomag", 5990, 27, -1);
        billing::InvoiceItem net = item("Internet 100 Mbit/s", 4500, 5, -1);
        tv.NavLineNumberReference = 3;  // the original's 2 lines + its line number
        net.NavLineNumberReference = 4;
        return write(h, {tv, net});
    }

    // Compares with tests/taxauthority/data/invoice_data/<name>.xml (TLV_UPDATE_GOLDEN=1
    // writes it instead) and checks the schema accepts the file.
    void expectGolden(const std::string& name, const InvoiceDataDocument& doc) {
        // ASSERT, so a refused document is never compared with the golden file. The errors and the
        // partial text are printed for diagnosis.
        ASSERT_TRUE(doc.ok()) << joined(doc.errors) << doc.built;
        const auto file = std::filesystem::path(TLV_TESTS_DIR) / "taxauthority" / "data" /
                          "invoice_data" / (name + ".xml");
        // When the variable is set (to any value) the golden file is first rewritten from this
        // document. The comparison then passes, but the schema check below still runs on the new
        // file.
        if (std::getenv("TLV_UPDATE_GOLDEN")) {
            std::ofstream(file, std::ios::binary) << doc.xml;
        }
        const std::string golden = slurp(file);
        EXPECT_EQ(doc.xml, golden) << name;
        // The schema check runs on the golden file. When the comparison above passed, that file is
        // the same text as doc.xml.
        EXPECT_EQ(joined(taxauthority::navSchemaErrors(taxauthority::NavSchema::Data, golden)), "")
            << name;
    }
    // The trace, error and warning logs are separate V3 files. A log that was never written reads
    // as "".
    std::string traceLog() {
        return slurp(taxauthority::navLogPath(taxauthority::Api::V3, taxauthority::LogKind::Trace));
    }
    std::string errorLog() {
        return slurp(taxauthority::navLogPath(taxauthority::Api::V3, taxauthority::LogKind::Error));
    }
    std::string warningLog() {
        return slurp(
            taxauthority::navLogPath(taxauthority::Api::V3, taxauthority::LogKind::Warning));
    }
};

// ---------------------------------------------------------------------------------------
// Golden documents

TEST_F(InvoiceData, PrivatePersonOneLine) {
    std::string n = write(privatePerson(), {item("Digitális TV alapcsomag", 4990, 27)});
    // The counter was set to 445355 in SetUp, so this is the first invoice written in the test.
    ASSERT_EQ(n, "445356");
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(n, "CREATE");
    expectGolden("private_person", doc);
    // Nothing but the status for a private person: no name, no address.
    EXPECT_NE(doc.xml.find("<customerInfo><customerVatStatus>PRIVATE_PERSON</customerVatStatus>"
                           "</customerInfo>"),
              std::string::npos);
}

TEST_F(InvoiceData, CompanyWithGroupMember) {
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(writeCompany(), "CREATE");
    expectGolden("company_group_member", doc);
    // The member's number sits inside the customer's tax number, after its own parts.
    EXPECT_NE(doc.xml.find("<ns2:countyCode>02</ns2:countyCode><groupMemberTaxNumber>"
                           "<ns2:taxpayerId>87654321</ns2:taxpayerId><ns2:vatCode>4</ns2:vatCode>"
                           "<ns2:countyCode>02</ns2:countyCode></groupMemberTaxNumber>"
                           "</customerTaxNumber>"),
              std::string::npos);
    // '&', '<' and '>' become numeric character references, and nev and nev1 are joined with "; ".
    EXPECT_NE(doc.xml.find("<customerName>Mészáros &#38; Fia Bt.; Kereskedelmi &#60;iroda&#62;"
                           "</customerName>"),
              std::string::npos);
    // Issued on the 2nd, delivered on the 28th as printed.
    EXPECT_NE(doc.xml.find("<invoiceIssueDate>2026-03-02</invoiceIssueDate>"), std::string::npos);
    EXPECT_NE(doc.xml.find("<invoiceDeliveryDate>2026-02-28</invoiceDeliveryDate>"),
              std::string::npos);
}

// The discount line is negative and has the same rate as the TV line, so it is folded into the 27
// % group rather than reported as its own rate.
TEST_F(InvoiceData, TwoRatesAndADiscountSummedPerRateInRateOrder) {
    std::string n = write(privatePerson(), {item("Digitális TV alapcsomag", 5990, 27),
                                            item("Internet 100 Mbit/s", 4500, 5),
                                            item("Csomagkedvezmény", -1000, 27)});
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(n, "CREATE");
    expectGolden("two_rates_discount", doc);
    // 5 % before 27 %, though the 27 % line comes first; totals are the groups' sums:
    // 27 %: gross 4990.00, net 3929.13, VAT 1060.87; 5 %: gross 4500.00, net 4285.71.
    const auto five = doc.xml.find("<vatPercentage>0.05</vatPercentage></vatRate>");
    const auto twentySeven = doc.xml.find("<vatPercentage>0.27</vatPercentage></vatRate>");
    ASSERT_NE(five, std::string::npos);
    ASSERT_NE(twentySeven, std::string::npos);
    EXPECT_LT(five, twentySeven);
    // 27 %: 5990 - 1000 = 4990 gross, 4990 / 1.27 = 3929.13 net, 1060.87 VAT. 5 %: 4500 / 1.05 =
    // 4285.71 net, 214.29 VAT. Net 3929.13 + 4285.71 = 8214.84, VAT 1060.87 + 214.29 = 1275.16,
    // gross 9490.00.
    EXPECT_NE(doc.xml.find("<invoiceNetAmount>8214.84</invoiceNetAmount>"
                           "<invoiceNetAmountHUF>8214.84</invoiceNetAmountHUF>"
                           "<invoiceVatAmount>1275.16</invoiceVatAmount>"),
              std::string::npos);
    EXPECT_NE(doc.xml.find("<invoiceGrossAmount>9490.00</invoiceGrossAmount>"), std::string::npos);
}

TEST_F(InvoiceData, TelephoneFeeAndTraffic) {
    // One traffic row for sub_id 101, the customer of privatePerson, with its own SZJ number
    // 61.10.12 and VAT key A27. TELFELGYUJT2020 turns it into an invoice item.
    ASSERT_FALSE(data::SQL("INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, "
                           "description, quantity, netto, vat_key, szj_num, date_from, date_to) "
                           "VALUES (101, 7, '74412345', 'helyi', 12, 1234.56, 'A27', "
                           "'61.10.12', '2026-02-01', '2026-02-28')")
                     .NetErr());
    std::vector<billing::InvoiceItem> items = {item("Telefon előfizetési díj", 1990, 27)};
    for (auto& it : billing::TELFELGYUJT2020(101)) items.push_back(it);
    // Exactly one item was collected from the single row inserted above.
    ASSERT_EQ(items.size(), 2u);
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(write(privatePerson(), items), "CREATE");
    expectGolden("telephone", doc);
    EXPECT_NE(doc.xml.find("<productCodeOwnValue>11</productCodeOwnValue></productCode>"
                           "<productCode><productCodeCategory>OWN</productCodeCategory>"
                           "<productCodeOwnValue>61.10.12</productCodeOwnValue>"),
              std::string::npos);
    // The line description is built from a_number. The document shows quantity 1 and PIECE, not
    // the row's quantity of 12.
    EXPECT_NE(doc.xml.find("<lineDescription>74412345 - telefon forgalmi díj</lineDescription>"
                           "<quantity>1</quantity><unitOfMeasure>PIECE</unitOfMeasure>"),
              std::string::npos);
}

TEST_F(InvoiceData, CreditNoteOfTheCompanyInvoice) {
    // The original is written first so the credit note can refer to its number.
    const std::string original = writeCompany();
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(writeCreditNote(original, "0"), "CREATE");
    expectGolden("credit_note", doc);
    // Referred to as the original was reported; issued on the crediting day.
    EXPECT_NE(doc.xml.find("<originalInvoiceNumber>AAA012" + original +
                           "</originalInvoiceNumber><modifyWithoutMaster>false"),
              std::string::npos);
    EXPECT_NE(doc.xml.find("<invoiceIssueDate>2026-03-05</invoiceIssueDate>"), std::string::npos);
    EXPECT_NE(doc.xml.find("<lineNumberReference>3</lineNumberReference>"), std::string::npos);
    EXPECT_NE(doc.xml.find("<lineNumberReference>4</lineNumberReference>"), std::string::npos);
    // The unit price is 5990 / 1.27 = 4716.535, rounded to 4716.54. It stays positive although the
    // quantity is -1, and "hó" is reported as MONTH.
    EXPECT_NE(doc.xml.find("<quantity>-1</quantity><unitOfMeasure>MONTH</unitOfMeasure>"
                           "<unitPrice>4716.54</unitPrice>"),
              std::string::npos);

    // The original had no transaction id: the credit note is reported without its master.
    InvoiceDataDocument orphan = XMLINVOICEWITHDISCOUNTV3(writeCreditNote(original, "1"), "CREATE");
    ASSERT_TRUE(orphan.ok()) << joined(orphan.errors);
    EXPECT_NE(orphan.xml.find("<modifyWithoutMaster>true</modifyWithoutMaster>"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Tables

TEST(InvoiceDataAmounts, LineAmountsHaveTwoDecimalsAndAddUp) {
    // Amounts are strings so the expected values are exact text. ft is the gross unit amount and
    // afa the VAT percent.
    struct Case {
        const char* db;
        const char* ft;
        int afa;
        const char *net, *vat, *gross, *unitPrice;
    };
    // The unit price is computed from ft, not from net / quantity. For 333.33 at 27 %, 333.33 /
    // 1.27 = 262.46, whereas 393.70 / 1.5 would round to 262.47.
    const Case cases[] = {
        {"1", "1000", 27, "787.40", "212.60", "1000.00", "787.40"},
        // 499.995 gross: a 4-decimal product would not be a MonetaryType.
        {"1.5", "333.33", 27, "393.70", "106.30", "500.00", "262.46"},
        // No quantity: no division by it.
        {"0", "1000", 27, "0.00", "0.00", "0.00", "787.40"},
        // A credited line: negative amounts, positive unit price.
        {"-1", "1000", 27, "-787.40", "-212.60", "-1000.00", "787.40"},
        {"2", "4500", 5, "8571.43", "428.57", "9000.00", "4285.71"},
        {"1", "1234.5678", 0, "1234.57", "0.00", "1234.57", "1234.57"},
    };
    for (const Case& c : cases) {
        auto a =
            taxauthority::navLineAmounts(Decimal::parseOr0(c.db), Decimal::parseOr0(c.ft), c.afa);
        // Labels any failure inside the loop with its case, such as "1.5 x 333.33 @ 27".
        SCOPED_TRACE(std::string(c.db) + " x " + c.ft + " @ " + std::to_string(c.afa));
        EXPECT_EQ(a.net.toString(2), c.net);
        EXPECT_EQ(a.vat.toString(2), c.vat);
        EXPECT_EQ(a.gross.toString(2), c.gross);
        EXPECT_EQ(a.unitPrice.toString(2), c.unitPrice);
    }
}

TEST(InvoiceDataCodes, TaxNumbersPaymentMethodsUnits) {
    struct Tax {
        const char* text;
        const char *id, *vat, *county;  // id nullptr: not readable
    };
    // With hyphens or as 11 digits, the number splits 8-1-2. A bare 8-digit number gives empty VAT
    // and county codes. Any other length or a non-digit gives no value.
    const Tax taxes[] = {
        {"12345678-2-02", "12345678", "2", "02"}, {"12345678202", "12345678", "2", "02"},
        {"12345678", "12345678", "", ""},         {"1234567X", nullptr, nullptr, nullptr},
        {"1234567", nullptr, nullptr, nullptr},   {"12345678-2-0", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Tax& t : taxes) {
        auto r = taxauthority::navTaxNumber(t.text);
        SCOPED_TRACE(t.text);
        if (!t.id) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->taxpayerId, t.id);
        EXPECT_EQ(r->vatCode, t.vat);
        EXPECT_EQ(r->countyCode, t.county);
    }

    // Only the exact upper-case forms are recognised, and trailing blanks are ignored ("KÉSZPÉNZ
    // " gives CASH). The mixed-case "Készpénz" and "Átutalás" and the empty text give OTHER.
    const std::pair<const char*, const char*> methods[] = {
        {"CSEKK", "TRANSFER"},  {"BANK", "TRANSFER"},  {"ÁTUTALÁS", "TRANSFER"},
        {"KÉSZPÉNZ  ", "CASH"}, {"Készpénz", "OTHER"}, {"Átutalás", "OTHER"},
        {"", "OTHER"},
    };
    for (const auto& [in, out] : methods) EXPECT_EQ(taxauthority::NAVFIZMODV3(in), out) << in;

    // Units match regardless of case and accent ("HO", "Db"). An unknown or empty unit falls back
    // to PIECE.
    const std::pair<const char*, const char*> units[] = {
        {"hó", "MONTH"},       {"HO", "MONTH"},  {"doboz", "PIECE"},
        {"Db", "PIECE"},       {"óra", "HOUR"},  {"kWh", "KWH"},
        {"m3", "CUBIC_METER"}, {"csom", "PACK"}, {"", "PIECE"},
    };
    for (const auto& [in, out] : units) EXPECT_EQ(taxauthority::NAVMEV3(in), out) << in;

    // Month and day are zero-padded to two digits.
    EXPECT_EQ(taxauthority::NAVDATEFORMATV3({2026, 1, 7}), "2026-01-07");
}

// Customer data as written into the document; each document is accepted by the schema.
TEST_F(InvoiceData, CustomerTaxNumbersAndAddressesNeverWriteEmptyTexts) {
    // Each case changes the private-person header. `present` and `absent` are searched only within
    // the customerInfo element, and `warning` names text expected in the warning log.
    struct Case {
        const char* what;
        std::function<void(billing::InvoiceHeader&)> change;
        std::vector<std::string> present, absent;
        const char* warning;  // expected in the warning log, or nullptr
    };
    const Case cases[] = {
        {"8-digit tax number",
         [](auto& h) { h.customer.adoszam = "12345678"; },
         {"<customerVatData><customerTaxNumber><ns2:taxpayerId>12345678</ns2:taxpayerId>"
          "</customerTaxNumber></customerVatData><customerName>"},
         {"<ns2:taxpayerId>12345678</ns2:taxpayerId><ns2:vatCode>"},
         nullptr},
        {"unreadable tax number",
         [](auto& h) { h.customer.adoszam = "1234567X"; },
         {"<customerVatStatus>DOMESTIC</customerVatStatus><customerName>Kiss Anna</customerName>"},
         {"customerVatData"},
         "1234567X"},
        {"no house number",
         [](auto& h) {
             // Each address case sets a readable tax number, so the customer is DOMESTIC and its
             // address is written.
             h.customer.adoszam = "12345678-2-02";
             h.customer.hazszam = "";
         },
         {"<ns2:publicPlaceCategory>tér</ns2:publicPlaceCategory></ns2:detailedAddress>"},
         {"<ns2:number>"},
         nullptr},
        {"no street type",
         [](auto& h) {
             h.customer.adoszam = "12345678-2-02";
             h.customer.kozterulet_tipusa = "";
             // With no street type the detailed address cannot be built. utca and hsz are joined
             // into additionalAddressDetail of a simple address instead.
             h.customer.utca = "Garay tér";
             h.customer.hsz = "3.";
         },
         {"<ns2:simpleAddress><ns2:countryCode>HU</ns2:countryCode><ns2:postalCode>7100"
          "</ns2:postalCode><ns2:city>Szekszárd</ns2:city><ns2:additionalAddressDetail>"
          "Garay tér 3.</ns2:additionalAddressDetail></ns2:simpleAddress>"},
         {"detailedAddress><ns2:countryCode>HU"},
         nullptr},
        {"no postal code",
         [](auto& h) {
             h.customer.adoszam = "12345678-2-02";
             // Without a postal code no address element is written at all, not one with an empty
             // postal code.
             h.customer.irsz = "";
         },
         {"</customerName></customerInfo>"},
         {"customerAddress"},
         nullptr},
        {"no name",
         [](auto& h) {
             h.customer.adoszam = "12345678-2-02";
             h.customer.nev = "";
         },
         {"</customerVatData><customerAddress>"},
         {"customerName"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        billing::InvoiceHeader h = privatePerson();
        c.change(h);
        billing::InvoiceItem it = item("Alapcsomag", 4990, 27);
        // A new invoice per case, so each case is checked on its own document.
        InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(write(h, {it}), "CREATE");
        ASSERT_TRUE(doc.ok()) << joined(doc.errors) << doc.built;
        const auto from = doc.xml.find("<customerInfo>");
        const auto to = doc.xml.find("</customerInfo>");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
        // 15 is the length of "</customerInfo>", so the excerpt ends with the closing tag.
        const std::string customer = doc.xml.substr(from, to - from + 15);
        for (const auto& p : c.present) EXPECT_NE(customer.find(p), std::string::npos) << p;
        for (const auto& a : c.absent) EXPECT_EQ(customer.find(a), std::string::npos) << a;
        if (c.warning) {
            // The warning log is read as a whole, so it is enough that the unreadable number
            // appears in it.
            EXPECT_NE(warningLog().find(c.warning), std::string::npos);
        }
    }
}

TEST_F(InvoiceData, LinesWithoutItjFractionalQuantityOrUnknownNatureStayValid) {
    // 1.5 × 333.33 is the fractional case from the amounts table, now going through a whole
    // document.
    billing::InvoiceItem noItj =
        item("Bekötési díj", Decimal::parseOr0("333.33"), 27, Decimal::parseOr0("1.5"), "db");
    noItj.itj = "";
    noItj.NavLineNatureIndicator = "EGYEB";
    billing::InvoiceItem product = item("Set-top box", 12000, 27, 0, "doboz");
    product.NavLineNatureIndicator = "PRODUCT";
    InvoiceDataDocument doc =
        XMLINVOICEWITHDISCOUNTV3(write(privatePerson(), {noItj, product}), "CREATE");
    ASSERT_TRUE(doc.ok()) << joined(doc.errors) << doc.built;
    // A line without itj gets a single OWN product code 3, lineExpressionIndicator true, and the
    // nature EGYEB reported as SERVICE.
    EXPECT_NE(doc.xml.find("<productCodes><productCode><productCodeCategory>OWN"
                           "</productCodeCategory><productCodeOwnValue>3</productCodeOwnValue>"
                           "</productCode></productCodes><lineExpressionIndicator>true"
                           "</lineExpressionIndicator><lineNatureIndicator>SERVICE"),
              std::string::npos);
    EXPECT_NE(doc.xml.find("<quantity>1.5</quantity><unitOfMeasure>PIECE</unitOfMeasure>"
                           "<unitPrice>262.46</unitPrice>"),
              std::string::npos);
    EXPECT_NE(doc.xml.find("<lineGrossAmountNormal>500.00</lineGrossAmountNormal>"),
              std::string::npos);
    // The nature PRODUCT is kept as given, and the zero quantity does not stop the document.
    EXPECT_NE(doc.xml.find("<lineNatureIndicator>PRODUCT</lineNatureIndicator>"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------
// What stops a document

TEST_F(InvoiceData, NoLinesGivesNoDocument) {
    // An invoice number that does not exist, an empty one and one that is not digits all read no
    // lines. They give the same single error and neither final nor partial text.
    for (const char* number : {"999", "", "12 OR 1=1"}) {
        SCOPED_TRACE(number);
        InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(number, "CREATE");
        EXPECT_FALSE(doc.ok());
        EXPECT_EQ(doc.xml, "");
        EXPECT_EQ(doc.built, "");
        EXPECT_EQ(joined(doc.errors), "Üres XML!\n");
    }
    // Only the "999" case is checked in the trace and error logs.
    EXPECT_NE(traceLog().find("  * * * ERROR * * * TRY-CACHE ERROR - "
                              "XmlInvoiceWithDiscountV3(999, CREATE);"),
              std::string::npos);
    EXPECT_NE(errorLog().find("TRY-CACHE ERROR: XmlInvoiceWithDiscountV3(999, CREATE)"),
              std::string::npos);
}

TEST_F(InvoiceData, SchemaRefusalIsAFailureNamingElementAndValue) {
    // The test supplier's bank account is set to a value the schema refuses. SetUp reloads the
    // NavTeszt keys, so the next test starts with the demo value again.
    ASSERT_FALSE(data::SQL("UPDATE rendszer SET Ertek = '12345' WHERE Azonositonev = "
                           "'NavTeszt_XmlSupplierBankAccountNumber'")
                     .NetErr());
    std::string n = write(privatePerson(), {item("Alapcsomag", 4990, 27)});
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(n, "CREATE");
    EXPECT_FALSE(doc.ok());
    EXPECT_EQ(doc.xml, "");
    ASSERT_FALSE(doc.errors.empty());
    // The error names both the element and the refused value, so a clerk can locate the faulty
    // setting.
    EXPECT_NE(joined(doc.errors).find("supplierBankAccountNumber"), std::string::npos);
    EXPECT_NE(joined(doc.errors).find("'12345'"), std::string::npos);
    EXPECT_NE(errorLog().find("supplierBankAccountNumber"), std::string::npos);
    // What was built is kept for the clerk's diagnosis, never handed out to send.
    EXPECT_NE(doc.built.find("<supplierBankAccountNumber>12345<"), std::string::npos);
}

// A credit note with no NavOriginalInvoiceNumber is refused before anything is built, so `built`
// stays empty.
TEST_F(InvoiceData, CreditNoteWithoutOriginalNumberIsNoDocument) {
    billing::InvoiceHeader h = privatePerson();
    h.tipus = billing::kTipusCreditNote;
    InvoiceDataDocument doc =
        XMLINVOICEWITHDISCOUNTV3(write(h, {item("Alapcsomag", 4990, 27, -1)}), "CREATE");
    EXPECT_FALSE(doc.ok());
    EXPECT_EQ(doc.built, "");
    EXPECT_NE(joined(doc.errors).find("eredeti számlaszám"), std::string::npos);
}

// A read that fails, an invoice whose amounts cannot be held, no reader: never text to send.
TEST_F(InvoiceData, ReadFailuresAndFailuresMidwayAreNoDocument) {
    // A line handed straight to the document by a reader, bypassing the ledger: one line numbered
    // 1 with an amount too large to hold.
    taxauthority::NavInvoiceLine huge;
    huge.NavLineNumber = 1;
    huge.cikk = "Hibás tétel";
    huge.db = 3'000'000;
    huge.ft = 5'000'000;  // db × ft is beyond what an exact amount holds
    huge.afa = 27;
    huge.tipus = "SZAMLA";
    huge.datum = {2026, 3, 5};
    struct Case {
        const char* what;
        taxauthority::NavInvoiceReader reader;
        const char* error;        // in the result
        const char* traceMarker;  // in the trace
        bool partial;             // something was built before it stopped
    };
    // Reads failing at the start leave nothing built. The overflow stops while the lines are
    // built, so partial text exists but is never handed out as xml. The deeper indentation of its
    // trace marker shows where it stopped.
    const Case cases[] = {
        {"read failed",
         [](const std::string&) {
             return taxauthority::NavInvoice{"Lost connection", {}, {}};
         },
         "A számla nem olvasható: Lost connection",
         "  * * * ERROR * * * TRY-CACHE ERROR - XmlInvoiceWithDiscountV3(77, CREATE);", false},
        {"amount overflow",
         [huge](const std::string&) {
             return taxauthority::NavInvoice{"", {huge}, {}};
         },
         "A dokumentum nem készült el",
         "        * * * ERROR * * * TRY-CACHE ERROR - XmlInvoiceLinesV3(77, CREATE);", true},
        {"no reader",
         {},
         "nincs beállítva",
         "TRY-CACHE ERROR - XmlInvoiceWithDiscountV3(77",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the reader installed in SetUp; TearDown clears it after the test.
        taxauthority::setNavInvoiceReader(c.reader);
        InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3("77", "CREATE");
        EXPECT_FALSE(doc.ok());
        EXPECT_EQ(doc.xml, "");
        EXPECT_EQ(!doc.built.empty(), c.partial);
        EXPECT_NE(joined(doc.errors).find(c.error), std::string::npos) << joined(doc.errors);
        EXPECT_NE(traceLog().find(c.traceMarker), std::string::npos);
    }
    // Checked after the loop because the error log collects all cases; the overflow case is the
    // one that logs XmlInvoiceLinesV3.
    EXPECT_NE(errorLog().find("TRY-CACHE ERROR: XmlInvoiceLinesV3(77, CREATE)"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Dates, the archive fallback, the trace and the archive file

TEST_F(InvoiceData, ResentLaterKeepsTheIssueDate) {
    // The invoice is written and reported on the pinned day, 2026-03-05.
    const std::string n = write(privatePerson(), {item("Alapcsomag", 4990, 27)});
    const std::string first = XMLINVOICEWITHDISCOUNTV3(n, "CREATE").xml;
    ASSERT_NE(first, "");
    // After midnight.
    tlv::Clock::setNow([] { return tlv::fromLocal(2026, 3, 6, 0, 5, 0); });
    InvoiceDataDocument again = XMLINVOICEWITHDISCOUNTV3(n, "CREATE");
    EXPECT_EQ(again.xml, first);
    EXPECT_NE(again.xml.find("<invoiceIssueDate>2026-03-05</invoiceIssueDate>"), std::string::npos);
}

TEST_F(InvoiceData, DecemberInvoiceResentInJanuaryIsFoundInTheArchive) {
    // The invoice is written on 2025-12-30, with payment due in the next year.
    tlv::Clock::setNow([] { return tlv::fromLocal(2025, 12, 30, 9, 0, 0); });
    billing::InvoiceHeader h = privatePerson();
    h.telj = h.kelt = {2025, 12, 30};
    h.fizhat = {2026, 1, 14};
    const std::string n = write(h, {item("Alapcsomag", 4990, 27)});
    // The year-end closing moves the lines to the archive.
    const char* current = billing::ledgerTable(billing::LedgerTable::Current);
    const char* archive = billing::ledgerTable(billing::LedgerTable::Archive);
    // Copies every current ledger row into the archive table and then empties the current table,
    // as a year-end closing leaves them.
    ASSERT_FALSE(data::SQL(data::Stmt("INSERT INTO ")
                               .name(archive)
                               .add(" SELECT * FROM ")
                               .name(current)
                               .statement())
                     .NetErr());
    ASSERT_FALSE(data::SQL(data::Stmt("DELETE FROM ").name(current).statement()).NetErr());
    // Resent in January, when the invoice's lines are only in the archive.
    tlv::Clock::setNow([] { return tlv::fromLocal(2026, 1, 8, 9, 0, 0); });

    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(n, "CREATE");
    ASSERT_TRUE(doc.ok()) << joined(doc.errors);
    EXPECT_NE(doc.xml.find("<invoiceIssueDate>2025-12-30</invoiceIssueDate>"), std::string::npos);
    EXPECT_NE(doc.xml.find("<paymentDate>2026-01-14</paymentDate>"), std::string::npos);
}

TEST_F(InvoiceData, TraceAndArchiveFile) {
    const std::string n = write(privatePerson(), {item("Alapcsomag", 4990, 27)});
    // STORNO is passed through to the trace, where it appears in each "(number, STORNO)" argument
    // list.
    InvoiceDataDocument doc = XMLINVOICEWITHDISCOUNTV3(n, "STORNO");
    ASSERT_TRUE(doc.ok()) << joined(doc.errors);
    const std::string trace = traceLog();
    const std::string who = "(" + n + ", STORNO)";
    for (const std::string& line :
         {"    BEGIN XmlInvoiceWithDiscountV3" + who,
          "      1/3. SQL ManageInvoiceRequestV3" + who + " BEGIN - SQL(cQuery)",
          "      1/3. SQL ManageInvoiceRequestV3" + who + " END - SQL(cQuery)",
          "      2/3. SQL ManageInvoiceRequestV3" + who + " BEGIN - SQL(cQuerySum)",
          "      2/3. SQL ManageInvoiceRequestV3" + who + " END - SQL(cQuerySum)",
          "    END XmlInvoiceWithDiscount" + who + "; XML: " + doc.xml})
        EXPECT_NE(trace.find(line), std::string::npos) << line;

    // The archive keeps the document exactly as built.
    std::vector<std::filesystem::path> files;
    // The work folder is the test's own temporary one, so this document is the only file in the
    // archive folder.
    const auto dir = taxauthority::navDir(taxauthority::Api::V3) / "ManageInvoice";
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // The name is the fixed part "_ManageInvoiceRequest_<number>_InvoiceData.xml" preceded by
    // exactly 14 characters.
    EXPECT_EQ(name.size(),
              14 + std::string("_ManageInvoiceRequest_" + n + "_InvoiceData.xml").size())
        << name;
    EXPECT_NE(name.find("_ManageInvoiceRequest_" + n + "_InvoiceData.xml"), std::string::npos);
    EXPECT_EQ(slurp(files[0]), doc.xml);
}

// ---------------------------------------------------------------------------------------
// The validator

TEST(NavSchemaValidator, CompiledInSchemasAreTheRepositorysCopy) {
    // The list of compiled-in schemas ends at the entry with a null name. Every entry must match
    // its file byte for byte.
    const auto dir = std::filesystem::path(TLV_NAV_FIXTURES) / "xsd";
    int count = 0;
    for (const auto* s = taxauthority::builtinNavSchemas(); s->name; ++s, ++count)
        EXPECT_EQ(s->content, slurp(dir / s->name)) << s->name;
    // Equal counts mean the folder holds no schema file that the compiled-in list leaves out.
    EXPECT_EQ(count, std::distance(std::filesystem::directory_iterator(dir),
                                   std::filesystem::directory_iterator()));
}

TEST(NavSchemaValidator, AcceptsThePublishedSamplesAndReadsNoOutsideEntity) {
    // The three published invoice-data samples are checked against the Data schema;
    // manageInvoice.xml is checked against the Api schema.
    const auto samples = std::filesystem::path(TLV_NAV_FIXTURES) / "samples";
    for (const char* f : {"invoiceData-domestic-private-person.xml", "invoiceData-modification.xml",
                          "invoiceData-several-vat-rates.xml"})
        EXPECT_EQ(joined(taxauthority::navSchemaErrors(taxauthority::NavSchema::Data,
                                                       slurp(samples / f))),
                  "")
            << f;
    EXPECT_EQ(joined(taxauthority::navSchemaErrors(taxauthority::NavSchema::Api,
                                                   slurp(samples / "manageInvoice.xml"))),
              "");

    // An entity pointing at a local file is neither read nor expanded: with the file's text
    // as the invoice number the document would be valid.
    const auto marker = std::filesystem::temp_directory_path() / "tlv-nav-entity.txt";
    // The marker holds an invoice number the schema accepts, so the document would pass only if
    // the entity were read and expanded.
    std::ofstream(marker) << "AAA012999";
    std::string hostile = slurp(samples / "invoiceData-domestic-private-person.xml");
    const auto root = hostile.find("<InvoiceData");
    const auto open = hostile.find("<invoiceNumber>");
    const auto close = hostile.find("</invoiceNumber>");
    ASSERT_TRUE(root != std::string::npos && open != std::string::npos && close > open);
    // The invoice number's text is replaced by the entity reference, keeping the closing tag. The
    // DOCTYPE declaring the entity is inserted before the root element.
    hostile.replace(open, close - open, "<invoiceNumber>&e;");
    hostile.insert(
        root, "<!DOCTYPE InvoiceData [<!ENTITY e SYSTEM \"file://" + marker.string() + "\">]>");
    // Errors are expected, which shows the entity was left unexpanded.
    EXPECT_FALSE(taxauthority::navSchemaErrors(taxauthority::NavSchema::Data, hostile).empty());
    std::filesystem::remove(marker);

    // An unclosed root element and an empty text are both refused rather than yielding an empty
    // error list.
    EXPECT_FALSE(
        taxauthority::navSchemaErrors(taxauthority::NavSchema::Data, "<InvoiceData>").empty());
    EXPECT_FALSE(taxauthority::navSchemaErrors(taxauthority::NavSchema::Data, "").empty());
}

}  // namespace
