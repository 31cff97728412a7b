// Invoice PDFs per second: the invoice document (layout from its typed sheet, the print
// surface, the PDF writer) against direct libharu drawing of the very same page. The anchor
// replays the placed texts, rules and pictures of one drawn invoice with libharu calls and
// nothing between, so the ratio is the document layer's own cost. The site pictures (logo,
// cheque background) are those of the work folder ($TLV_HOME), as the program finds them. Both
// paths write a new compressed file per invoice with embedded fonts, in one run, one after the
// other.
//
//   bench_invoice_pdf [invoices] [folder]
//
// Build and run it from a Release build (see README).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "billing/invoice_document.h"
#include "common/session.h"
#include "reports/font_metrics.h"
#include "reports/pdf_writer.h"
#include "bench/pdf_anchor.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using tlv::Decimal;

// A utility invoice as the monthly run makes them: two locations, eight lines, the
// telephone detail of two numbers, the balance notice and the footer texts.
billing::InvoiceSheet benchSheet() {
    billing::InvoiceSheet s;
    const char* items[] = {"Kábel TV alapcsomag",  "Internet 100 Mbit/s",
                           "HBO prémium csatorna", "Digitális vevőegység bérleti díja",
                           "Telefon előfizetés",   "Kábel TV alapcsomag",
                           "Internet 30 Mbit/s",   "Kedvezmény"};
    const char* prices[] = {"4990", "6990", "2490", "500", "1990", "4990", "3990", "-1000"};
    for (int i = 0; i < 8; ++i) {
        billing::InvoicePrintRecord r;
        r.locationId = i < 5 ? 1 : 2;
        r.locAddress = i < 5 ? "Szekszárd Kossuth Lajos utca 12" : "Tolna Árpád utca 3";
        r.number = "240001";
        r.date = r.delivery = {2024, 3, 1};
        r.due = {2024, 3, 9};
        r.item = items[i];
        r.quantity = i == 3 ? 2 : 1;
        r.unitPrice = *Decimal::parse(prices[i]);
        r.rate = 27;
        r.comment = "Március";
        r.printed = 1;
        r.name = "Őri Ödönné Tükörfúró Árvíztűrő";
        r.postcode = "7100";
        r.town = "Szekszárd";
        r.street = "Kossuth Lajos utca";
        r.house = "12";
        r.payMethod = "CSEKK";
        r.unit = "hó";
        r.classCode = "SZJ 64.20.11";
        r.subId = 4711;
        s.lines.push_back(r);
    }
    s.mode = billing::OutputMode::Pdf;
    s.pdf = true;
    s.company = {
        "Dorvik Kábel-TV Kft.",       "7100 Szekszárd, Kossuth Lajos utca 12.", "12345676-2-17",
        "11746005-20012345-00000000", "ugyfelszolgalat@dorvik-kabel.hu",        "+36 74 555 123"};
    s.balance = Decimal(-12345);
    s.lastPayment = billing::LastPayment{{2024, 2, 10}, Decimal(20940)};
    s.today = {2024, 3, 1};
    s.footer = {
        "A számla az általános forgalmi adóról szóló 2007. évi CXXVII. törvény "
        "előírásainak megfelel.",
        "Hibabejelentés éjjel-nappal: +36 74 555 123."};
    s.footer2 = {"Köszönjük, hogy minket választott!"};
    for (int i = 0; i < 12; ++i)
        s.phone.push_back({i < 7 ? "+36 74 555 0101" : "+36 74 555 0177",
                           "Helyi hívás " + std::to_string(i), Decimal(i + 1), "Perc",
                           Decimal(12 * (i + 1))});
    return s;
}

// Our path: the whole document layer, from the sheet to the file.
void viaDocument(const billing::InvoiceSheet& sheet, const fs::path& out,
                 const reports::PdfInfo& info) {
    reports::Document doc;
    billing::drawInvoice(doc, sheet);
    doc.finish();
    if (!reports::writePdf(doc, out, info)) std::fprintf(stderr, "writePdf failed\n");
}

template <class Fn>
double timed(int n, Fn fn) {
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) fn(i);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 300;
    const fs::path dir =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tlv-invoice-bench";
    fs::create_directories(dir);
    tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft."};
    tlv::S().AUSER.usernev = "bench";
    const billing::InvoiceSheet sheet = benchSheet();
    reports::PdfInfo info;
    info.title = "Számla";
    info.subject = "Számlaszám: 240001";
    info.creator = "Dorvik Kábel-TV Kft.";

    Placed placed;
    {
        reports::Document doc;
        billing::drawInvoice(doc, sheet);
        doc.finish();
        Collect c(placed);
        reports::renderAll(doc, c);
    }
    size_t texts = 0;
    for (const auto& p : placed.texts) texts += p.size();

    auto file = [&dir](const char* kind, int i) {
        return dir / (std::string(kind) + "_" + std::to_string(i % 10) + ".pdf");
    };
    const double ours = timed(n, [&](int i) { viaDocument(sheet, file("szamla", i), info); });
    const double anchor = timed(n, [&](int i) { viaLibharu(placed, file("libharu", i)); });
    std::printf("invoices: %d (%zu pages, %zu texts each)\n", n, placed.texts.size(), texts);
    std::printf("invoice document: %.1f PDF/s (%.2f ms each)\n", n / ours, ours * 1000 / n);
    std::printf("direct libharu:   %.1f PDF/s (%.2f ms each)\n", n / anchor, anchor * 1000 / n);
    std::printf("ratio (document / libharu time): %.2f\n", ours / anchor);
    std::printf("files: %s\n", dir.c_str());
    return 0;
}
