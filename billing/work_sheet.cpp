/*
 * Builds the one-page technician work sheet of a fault report and prints it. workSheetData gathers
 * the report, its location, the letterhead, the subscriber's fee items and balance into a
 * WorkSheetData. drawWorkSheet lays that struct out on the current page at fixed millimetre
 * positions, with the row given first and the column second. MLAPNYOMT starts a page and draws on
 * it, and MUNKALAP puts the printer choice in front and sends the result as a print job. Loading
 * and drawing share only the struct, so drawing touches no database.
 */
#include "billing/work_sheet.h"

#include "billing/balance.h"
#include "billing/collectors.h"
#include "common/text.h"
#include "data/sql.h"
#include "reports/amount.h"
#include "reports/font_metrics.h"
#include "reports/output.h"
#include "ui/notifier.h"

namespace billing {

namespace {

using reports::TextStyle;

// Dotted blanks stand in for empty fields, for the technician to fill in by hand.
const std::string kLongDots(145, '.');
const std::string kDateDots(30, '.');
const std::string kNameDots(50, '.');
const std::string kLevelDots(15, '.');

// Fee items whose row would pass this one are left out: the balance line under them has
// to stay above the rule at 120.
constexpr double kLastItemRow = 116;

// Gives the dots when s is empty or only whitespace; otherwise s is returned untrimmed.
std::string orDots(const std::string& s, const std::string& dots) {
    return tlv::trim(s).empty() ? dots : s;
}

std::string dateOrDots(const tlv::Date& d) {
    return d.empty() ? kDateDots : d.text();
}

// One printed line of the notes: line breaks as spaces, cut where the margin is.
std::string noteLine(const std::string& text, double col, const TextStyle& style) {
    // "\r\n" is replaced first so a two-character line break becomes one space rather than two;
    // lone "\r" are handled after.
    std::string flat = tlv::replaceAll(tlv::replaceAll(text, "\r\n", " "), "\n", " ");
    flat = tlv::replaceAll(flat, "\r", " ");
    // The text is measured as Latin-2 bytes, one byte per character, so each pop_back drops
    // exactly one character before it is converted back.
    std::string bytes = reports::toLatin2(flat);
    // The room runs from the column to the right edge at 200 mm; col 50 leaves 150 mm. If not even
    // one character fits, the result is empty.
    const double room = 200 - col;
    while (!bytes.empty() &&
           reports::textWidthMm(bytes, style.face, style.bold, style.italic, style.size) > room)
        bytes.pop_back();
    return reports::fromLatin2(bytes);
}

}  // namespace

std::optional<WorkSheetData> workSheetData(const std::string& id) {
    std::optional<subscribers::FaultReport> report = subscribers::loadFaultReport(id);
    if (!report) return std::nullopt;
    WorkSheetData d;
    d.report = *report;
    // subId must be numeric text, because std::stoll throws otherwise.
    const tlv::RowId subId = std::stoll(report->subId);
    // The location may have been deleted since: the sheet still prints, that part blank.
    data::QueryResult loc = data::SQL(data::sqlf(
        "SELECT provlocations.provname AS nev, cities.name AS varos, streets.name AS utca, "
        "provlocations.hsz AS hsz FROM events "
        "LEFT JOIN provlocations ON provlocations.id = events.provlocation_id "
        "LEFT JOIN cities ON cities.id = provlocations.city_id "
        "LEFT JOIN streets ON streets.id = provlocations.street_id WHERE events.id = ?",
        id));
    // A failed query drops the whole sheet, while a deleted location only leaves the four fields
    // blank through the LEFT JOINs.
    if (loc.NetErr()) return std::nullopt;
    d.locationName = loc.FieldGet("nev").trimmed();
    d.town = loc.FieldGet("varos").trimmed();
    d.street = loc.FieldGet("utca").trimmed();
    d.hsz = loc.FieldGet("hsz").trimmed();
    d.head = letterheadFor(subId, "M u n k a l a p", "Sorszám: " + report->id);
    // These are the fee items collected as of today; each keeps only its name and its start and
    // expiry dates as text.
    for (const InvoiceItem& it : DIJFELGYUJT(subId, false, tlv::Date::today()))
        d.items.push_back({it.cikk, it.kezdete.text(), it.lej.text()});
    const std::optional<Balance> b = EGYENLEG(subId);
    // Without a balance there is no sheet at all.
    if (!b) return std::nullopt;
    d.balance = b->egyenleg;
    return d;
}

void drawWorkSheet(reports::Document& doc, const WorkSheetData& d) {
    const subscribers::FaultReport& r = d.report;
    drawLetterhead(doc, d.head, 45, true);
    const TextStyle s9 = TextStyle::pt(9);
    doc.text(55, 10, "Bejelentés helye: [ID: " + r.locationId + "]  " + d.locationName, s9);
    doc.text(60, 35, d.town + " " + d.street + " " + d.hsz, s9);
    doc.text(70, 10, "Bejelentés ideje: ");
    doc.text(70, 40, r.datum.text() + " " + r.ora);
    doc.text(75, 10, "Panasz: ");
    doc.text(75, 40, r.panasz);
    doc.text(80, 10, "Kategória:");
    doc.text(80, 40, r.panaszkat);
    doc.text(85, 10, "Jogos: ");
    doc.rect(85, 40, 3, 13);
    doc.text(90, 10, "Hiba leírása: ");
    doc.text(95, 40, r.c1);
    doc.text(100, 40, r.c2);
    doc.text(105, 40, r.c3);
    doc.text(110, 10, "Felvette: ");
    doc.text(110, 40, r.felv);
    doc.text(110, 80, "Otthon van:");
    doc.text(110, 110, r.othon);

    doc.text(70, 130, "Díjcsomagok: ", TextStyle::pt(8));
    // Items go 2 mm apart from row 74, and any item past row 116 is skipped. At most 22 items
    // print (rows 74 to 116), so the balance line lands at row 118 or higher, above the rule at
    // 120.
    double row = 74;
    for (const WorkSheetItem& it : d.items) {
        if (row > kLastItemRow) break;
        doc.text(row, 130, it.name, TextStyle::pt(7));
        doc.text(row, 175, it.start + " - " + it.expiry, TextStyle::pt(6));
        row += 2;
    }
    // A positive balance prints as overpayment, and zero or negative as arrears, always with the
    // absolute amount: a balance of -1500 prints "Hátralék: " with 1500 formatted by FTPIC.
    doc.text(row, 130,
             std::string(d.balance > tlv::Decimal(0) ? "Túlfizetés:" : "Hátralék:") + " " +
                 reports::FTPIC(d.balance.abs()) + " Ft",
             TextStyle::pt(8));

    doc.hline(120, 10, 200);
    doc.text(120, 10, "Megjegyzés:");
    const TextStyle plain;
    // The four note sources print at rows 126, 132, 138 and 144, and a fifth dotted line at 150
    // follows for hand notes. Blank sources print as dots; the rest are flattened and clipped to
    // the margin from column 50.
    const std::string* notes[] = {&r.elharleir, &r.c4, &r.c5, &r.c6};
    double noteRow = 126;
    for (const std::string* n : notes) {
        doc.text(noteRow, 50, tlv::trim(*n).empty() ? kLongDots : noteLine(*n, 50, plain));
        noteRow += 6;
    }
    doc.text(150, 50, kLongDots);
    doc.text(160, 10, "Mérési adatok modem:");
    doc.text(165, 50,
             "DS szint" + kLevelDots + "DS SNR" + kLevelDots + "US szint" + kLevelDots + "US SNR" +
                 kLevelDots);
    doc.text(170, 10, "Mérési adatok Set-Top Box:");
    doc.text(175, 50, "DS szint" + kLevelDots + "DS SNR" + kLevelDots);
    // Empty dates and blank times print as dots, so each one can still be written in on paper.
    doc.text(190, 10, "Kiszállás ideje : " + dateOrDots(r.kiszal));
    doc.text(190, 70, " időpontja :" + orDots(r.kiszalora, kDateDots));
    doc.text(200, 10, "Elhárítás dátuma : " + dateOrDots(r.elhar));
    doc.text(200, 70, " időpontja :" + orDots(r.elharora, kDateDots));
    doc.text(210, 10, "Előfizető értesítve :" + dateOrDots(r.ertdat));
    doc.text(210, 70, " időpontja :" + orDots(r.ertora, kDateDots));
    doc.text(220, 10,
             "Előfizető értesítésének módja: " + orDots(r.c7, "helyszínen  telefonon  emailben"));
    doc.text(235, 10, "Szerelő:" + orDots(r.szerelo, kNameDots));
    doc.text(235, 90, "A hiba kijavítását elismerem. Előfizető:" + kNameDots);
    // "I" prints Igen and "N" prints Nem; any other value prints nothing after the label.
    doc.text(245, 10,
             "Jogos : " + std::string(r.jogos == "I"   ? "Igen"
                                      : r.jogos == "N" ? "Nem"
                                                       : ""));
}

std::shared_ptr<reports::Document> MLAPNYOMT(const std::string& id) {
    const std::optional<WorkSheetData> d = workSheetData(id);
    if (!d) return nullptr;
    auto doc = std::make_shared<reports::Document>();
    // The page is started here because drawWorkSheet only draws on the current page.
    doc->startPage();
    drawWorkSheet(*doc, *d);
    return doc;
}

// The empty id is refused before the printer dialog opens. The data is loaded only after a printer
// was chosen, so cancelling runs no queries. If loading then fails, false is returned and nothing
// is printed; otherwise the result is what print returns.
bool MUNKALAP(const std::string& id) {
    if (id.empty()) {
        ui::info(subscribers::kChooseItem, subscribers::kChooseItemTitle);
        return false;
    }
    const std::optional<std::string> printer = reports::output().choosePrinter("");
    if (!printer) return false;
    auto doc = MLAPNYOMT(id);
    if (!doc) return false;
    return reports::output().print(doc, {kWorkSheetJob, *printer});
}

}  // namespace billing
