/*
 * Writes invoices and payments to the ledger and reads them back. An invoice goes out in a fixed
 * order: a block of numbers is drawn, the headers are inserted with zero totals, their ids are
 * read, the lines are inserted, the telephone charges are marked, and the lines are read back to
 * fill in the headers' totals and set `finished`. `insertInvoices` and `insertPayment` must run
 * inside `runLedgerUnit`, which `writeInvoice` and `writePayment` arrange. Lookups by number try
 * the current ledger table first and fall back to the archive table. The print counter and the
 * archive guard work on rows that already exist.
 */
#include "billing/ledger.h"

#include <exception>
#include <map>
#include <set>
#include <utility>

#include "common/session.h"
#include "common/text.h"

namespace billing {

namespace {

using Columns = std::vector<std::pair<const char*, data::Value>>;

// An empty text is stored as SQL NULL, not as an empty string; only the line comment uses this.
data::Value textOrNull(const std::string& s) {
    return s.empty() ? data::Value() : data::Value(s);
}

// "INSERT INTO <table> (a, b, ...) VALUES (?, ?, ...), (...)": the column names are the
// program's own, every value is bound.
data::Statement insertStatement(const char* table, const std::vector<Columns>& rows) {
    // Column names are taken from the first row only, so every row must have the same columns in
    // the same order, or values land in the wrong columns. `rows` must not be empty, because
    // `front()` is read; `insertInvoices` returns early on no drafts and refuses drafts with no
    // items.
    data::Stmt s("INSERT INTO ");
    s.name(table).add(" (");
    const Columns& first = rows.front();
    for (size_t i = 0; i < first.size(); ++i) {
        if (i) s.add(", ");
        s.name(first[i].first);
    }
    s.add(") VALUES ");
    for (size_t r = 0; r < rows.size(); ++r) {
        // Two rows of three columns give "(?, ?, ?), (?, ?, ?)", and each row's values are bound
        // in column order.
        std::string marks = r ? ", (" : "(";
        std::vector<data::Value> values;
        for (size_t i = 0; i < rows[r].size(); ++i) {
            marks += i ? ", ?" : "?";
            values.push_back(rows[r][i].second);
        }
        s.addValues(marks + ")", std::move(values));
    }
    return s.statement();
}

// An empty name falls back to the session's user, so a caller that leaves `create_user` blank gets
// the logged-in clerk.
std::string userName(const std::string& given) {
    return given.empty() ? tlv::S().AUSER.usernev : given;
}

// Header rows pass false and line rows pass true; only line rows carry `kerulet`, `utca` and
// `hsz`, so `customerOf` must be called with the same flag when reading.
void addCustomer(Columns& c, const Customer& k, bool lineColumns) {
    c.insert(c.end(), {{"nev", k.nev}, {"nev1", k.nev1}, {"irsz", k.irsz}, {"varos", k.varos}});
    if (lineColumns) c.insert(c.end(), {{"kerulet", k.kerulet}, {"utca", k.utca}, {"hsz", k.hsz}});
    c.insert(c.end(), {{"kozterulet_neve", k.kozterulet_neve},
                       {"kozterulet_tipusa", k.kozterulet_tipusa},
                       {"hazszam", k.hazszam},
                       {"epulet", k.epulet},
                       {"lepcsohaz", k.lepcsohaz},
                       {"szint", k.szint},
                       {"ajto", k.ajto},
                       {"hrsz", k.hrsz},
                       {"adoszam", k.adoszam}});
}

// Totals are written as zero with `finished` 0, because they can only be known after the lines are
// stored; `storeTotals` fills them in later in the same unit. A `PdfInvoiceId` of 0 is stored as
// NULL.
Columns headerColumns(const InvoiceHeader& h) {
    Columns c = {{"sub_id", h.sub_id}, {"bizszam", h.bizszam}, {"megjegyzes", h.megjegyzes},
                 {"telj", h.telj},     {"kelt", h.kelt},       {"fizhat", h.fizhat}};
    addCustomer(c, h.customer, false);
    c.insert(c.end(),
             {{"groupMemberTaxNumber", h.groupMemberTaxNumber},
              {"communityVatNumber", h.communityVatNumber},
              {"sub_tipus", h.sub_tipus},
              {"fizmod", h.fizmod},
              {"szla_kezbesites", h.szla_kezbesites},
              {"email", h.email},
              {"storno", h.storno},
              {"jel", h.jel},
              {"tipus", h.tipus},
              {"nyomtatva", h.nyomtatva},
              {"db", tlv::Decimal()},
              {"netto", tlv::Decimal()},
              {"afa", tlv::Decimal()},
              {"brutto", tlv::Decimal()},
              {"itemCount", 0},
              {"finished", 0},
              {"create_user", h.create_user},
              {"created", h.created},
              {"madetype", h.madetype},
              {"keszites_mod", h.keszites_mod},
              {"cities_for_invoices_id", h.cities_for_invoices_id},
              {"ceg_bankszla", h.ceg_bankszla},
              {"HaveToUploadToNAV", h.HaveToUploadToNAV ? 1 : 0},
              {"UploadedToNAV", h.UploadedToNAV},
              {"NavTransactionId", h.NavTransactionId},
              {"NavInvoiceStatus", h.NavInvoiceStatus},
              {"NavValidationResultCode", h.NavValidationResultCode},
              {"NavError", h.NavError},
              {"NavAnnul", h.NavAnnul},
              {"NavAnnulIndex", h.NavAnnulIndex},
              {"NavTransactionIdAnnul", h.NavTransactionIdAnnul},
              {"NavInvoiceStatusAnnul", h.NavInvoiceStatusAnnul},
              {"NavValidationResultCodeAnnul", h.NavValidationResultCodeAnnul},
              {"NavErrorAnnul", h.NavErrorAnnul},
              {"NavOriginalInvoiceNumber", h.NavOriginalInvoiceNumber},
              {"NavModifyWithoutMaster", h.NavModifyWithoutMaster},
              {"NavInvoiceAppearance", h.NavInvoiceAppearance},
              {"NavElectronicInvoiceHash", h.NavElectronicInvoiceHash},
              {"PdfInvoiceId", h.PdfInvoiceId ? data::Value(h.PdfInvoiceId) : data::Value()}});
    return c;
}

// `biz` holds the invoice number as text, while the header's `bizszam` is a number. An item
// without a date takes the header's `kelt`. `NavLineNumber` is the 1-based position in the draft's
// item list, and `storno` " " is a row that `isValidRow` counts.
Columns lineColumns(const InvoiceHeader& h, const InvoiceItem& it, int position) {
    Columns c = {{"sub_id", h.sub_id},
                 {"provlocation_id", it.provlocation_id},
                 {"product_id", it.product_id},
                 {"cikk", it.cikk},
                 {"biz", std::to_string(h.bizszam)},
                 {"datum", it.datum.empty() ? h.kelt : it.datum},
                 {"db", it.db},
                 {"ft", it.ft},
                 {"afa", it.afa},
                 {"megj", h.megjegyzes},
                 {"sztelj", h.telj},
                 {"szhido", h.fizhat},
                 {"fizmod", h.fizmod},
                 {"jel", kJelInvoice},
                 {"tipus", h.tipus},
                 {"storno", " "},
                 {"itj", it.itj},
                 {"me", it.me},
                 {"forras", it.forras}};
    addCustomer(c, h.customer, true);
    c.insert(c.end(), {{"create_user", h.create_user},
                       {"comment", textOrNull(it.comment)},
                       {"ceg_bankszla", h.ceg_bankszla},
                       {"NavLineNatureIndicator", it.NavLineNatureIndicator},
                       {"NavLineNumber", position},
                       {"NavLineNumberReference", it.NavLineNumberReference},
                       {"PrintVersion", 3},
                       {"nyomtatva", 0}});
    return c;
}

// The column list of the ledger reads; `lineOf` takes fields by these names, so a column dropped
// here reads as empty or zero.
const char* kLineColumns =
    "id, sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, "
    "szhido, fizmod, jel, tipus, storno, itj, me, forras, nev, nev1, irsz, varos, kerulet, "
    "utca, hsz, kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, "
    "hrsz, adoszam, create_user, comment, ceg_bankszla, NavLineNatureIndicator, NavLineNumber, "
    "NavLineNumberReference, PrintVersion, nyomtatva, kerekites, db_time";


// Text fields are trimmed, but `storno` keeps its spaces because `isValidRow` looks for its first
// non-space character.
LedgerLine lineOf(const data::Row& r) {
    auto t = [&](const char* n) { return r.FieldGet(n).trimmed(); };
    auto i = [&](const char* n) { return r.FieldGet(n).toInt(); };
    LedgerLine l;
    l.id = i("id");
    l.sub_id = i("sub_id");
    l.provlocation_id = i("provlocation_id");
    l.product_id = i("product_id");
    l.cikk = t("cikk");
    l.biz = t("biz");
    l.datum = r.FieldGet("datum").toDate();
    l.db = r.FieldGet("db").toDecimal();
    l.ft = r.FieldGet("ft").toDecimal();
    l.afa = static_cast<int>(i("afa"));
    l.megj = t("megj");
    l.sztelj = r.FieldGet("sztelj").toDate();
    l.szhido = r.FieldGet("szhido").toDate();
    l.fizmod = t("fizmod");
    l.jel = t("jel");
    l.tipus = t("tipus");
    l.storno = r.FieldGet("storno").str();
    l.itj = t("itj");
    l.me = t("me");
    l.forras = t("forras");
    l.customer = customerOf(r, true);
    l.create_user = t("create_user");
    l.comment = t("comment");
    l.ceg_bankszla = t("ceg_bankszla");
    l.NavLineNatureIndicator = t("NavLineNatureIndicator");
    l.NavLineNumber = static_cast<int>(i("NavLineNumber"));
    l.NavLineNumberReference = static_cast<int>(i("NavLineNumberReference"));
    l.PrintVersion = static_cast<int>(i("PrintVersion"));
    l.nyomtatva = static_cast<int>(i("nyomtatva"));
    l.kerekites = i("kerekites");
    l.db_time = t("db_time");
    return l;
}

// `out.table` says whether the lines came from the current or the archive table. On a network
// error only `error` is set and `lines` stays empty.
LedgerRead readByNumber(const std::string& number, const char* jel, const char* order) {
    LedgerLookup found = lookupByNumber([&](LedgerTable t) {
        data::Stmt s("SELECT ");
        s.add(kLineColumns).add(" FROM ").name(ledgerTable(t));
        s.add(" WHERE biz = ? AND jel = ?", number, jel).add(order);
        return s.statement();
    });
    LedgerRead out;
    out.table = found.table;
    if (found.rows.NetErr()) {
        out.error = found.rows.Error();
        return out;
    }
    for (const data::Row& r : found.rows.rows()) out.lines.push_back(lineOf(r));
    return out;
}

// Joins the step's message with the server's error text, e.g. "A számlafej mentése nem sikerült:
// <server text>".
std::string failed(const char* what, const data::QueryResult& r) {
    return std::string(what) + ": " + r.Error();
}

// "<column> = CASE bizszam WHEN <number> THEN <value> ... END" over the drafts' headers.
template <class F>
void addCaseByNumber(data::Stmt& s, const char* column, const std::vector<InvoiceDraft>& drafts,
                     F value) {
    // For drafts 1001 and 1002 this gives "db = CASE bizszam WHEN ? THEN ? WHEN ? THEN ? END",
    // binding 1001, its value, 1002, its value. Other headers are excluded by the UPDATE's WHERE,
    // so they never get the CASE's NULL.
    s.name(column).add(" = CASE bizszam");
    for (const InvoiceDraft& d : drafts) s.add(" WHEN ? THEN ?", d.header.bizszam, value(d.header));
    s.add(" END");
}

// The same numbers are bound as text for the ledger's `biz` column and as integers for the
// headers' `bizszam`, matching how `lineColumns` and `headerColumns` store them.
void addNumberList(data::Stmt& s, const std::vector<InvoiceDraft>& drafts, bool asText) {
    for (size_t i = 0; i < drafts.size(); ++i) {
        const long long n = drafts[i].header.bizszam;
        if (asText)
            s.add(i ? ", ?" : "?", std::to_string(n));
        else
            s.add(i ? ", ?" : "?", n);
    }
}

// Reads back the stored lines of the invoices and writes their totals into the headers.
std::string storeTotals(std::vector<InvoiceDraft>& drafts) {
    // Totals come from the rows the server actually stored, not from the drafts' items, so the
    // header always agrees with its lines.
    data::Stmt read("SELECT biz, db, ft, afa, storno FROM invoices WHERE jel = 'S' AND biz IN (");
    addNumberList(read, drafts, true);
    read.add(")");
    data::QueryResult r = data::SQL(read.statement());
    if (r.NetErr()) return failed("A számla tételeinek visszaolvasása nem sikerült", r);
    // Keyed by the trimmed `biz` text. A draft with no lines read back gets an empty list through
    // `operator[]`, so all its totals are zero.
    std::map<std::string, std::vector<LedgerLine>> byNumber;
    for (const data::Row& row : r.rows()) {
        LedgerLine l;
        l.db = row.FieldGet("db").toDecimal();
        l.ft = row.FieldGet("ft").toDecimal();
        l.afa = static_cast<int>(row.FieldGet("afa").toInt());
        l.storno = row.FieldGet("storno").str();
        byNumber[row.FieldGet("biz").trimmed()].push_back(l);
    }
    for (InvoiceDraft& d : drafts)
        d.header.totals = headerTotals(byNumber[std::to_string(d.header.bizszam)]);
    data::Stmt u("UPDATE invoiceheaders SET ");
    addCaseByNumber(u, "db", drafts, [](const InvoiceHeader& h) { return h.totals.db; });
    u.add(", ");
    addCaseByNumber(u, "netto", drafts, [](const InvoiceHeader& h) { return h.totals.netto; });
    u.add(", ");
    addCaseByNumber(u, "afa", drafts, [](const InvoiceHeader& h) { return h.totals.afa; });
    u.add(", ");
    addCaseByNumber(u, "brutto", drafts, [](const InvoiceHeader& h) { return h.totals.brutto; });
    u.add(", ");
    addCaseByNumber(u, "itemCount", drafts,
                    [](const InvoiceHeader& h) { return h.totals.itemCount; });
    // `finished` is set in the same statement as the totals, so a header never shows `finished`
    // with zero totals.
    u.add(", finished = 1 WHERE bizszam IN (");
    addNumberList(u, drafts, false);
    u.add(")");
    data::QueryResult w = data::SQL(u.statement());
    if (w.NetErr()) return failed("A számla végösszegeinek mentése nem sikerült", w);
    // The drafts are updated only after the UPDATE succeeded, so a failed unit leaves them
    // unfinished.
    for (InvoiceDraft& d : drafts) d.header.finished = true;
    return "";
}

const char* const kChargeBilledElsewhereText =
    "A telefonforgalom egy részét közben egy másik számla már kiszámlázta. A számla nem "
    "készült el; nyissa meg újra a számlázást!";

// Marks the telephone charges the drafts bill with their invoice's number: each charge must
// still be unbilled and belong to the invoice's subscriber.
std::string markCharges(const std::vector<InvoiceDraft>& drafts) {
    // Each charge id maps to the invoice number and subscriber that bill it, so the UPDATE can
    // check ownership per row.
    struct Owner {
        long long number;
        tlv::RowId sub;
    };
    std::map<tlv::RowId, Owner> charges;
    for (const InvoiceDraft& d : drafts) {
        // The set removes ids listed twice within one invoice (in `alsoBilled` and in an item).
        // The same id in two drafts of the unit fails the whole unit instead.
        std::set<tlv::RowId> ids(d.alsoBilled.begin(), d.alsoBilled.end());
        for (const InvoiceItem& it : d.items) ids.insert(it.nfInvoiceIds.begin(), it.nfInvoiceIds.end());
        for (tlv::RowId id : ids)
            if (!charges.emplace(id, Owner{d.header.bizszam, d.header.sub_id}).second)
                return kChargeBilledElsewhereText;  // two invoices of the unit bill it
    }
    // Nothing to mark: no statement is sent, which also avoids an empty "IN ()".
    if (charges.empty()) return "";
    // For charges {7 → (1001, sub 55), 9 → (1002, sub 60)}, the statement sets `invoice_biz` to
    // 1001 or 1002 by id. It changes a row only if the row is still unbilled and its `sub_id` is
    // 55 or 60 respectively.
    data::Stmt s("UPDATE nf_invoices SET szlazva = 'I', invoice_biz = CASE id");
    for (const auto& [id, o] : charges) s.add(" WHEN ? THEN ?", id, o.number);
    s.add(" END WHERE szlazva IS NULL AND sub_id = CASE id");
    for (const auto& [id, o] : charges) s.add(" WHEN ? THEN ?", id, o.sub);
    s.add(" END AND id IN (");
    bool first = true;
    for (const auto& [id, o] : charges) {
        s.add(first ? "?" : ", ?", id);
        first = false;
    }
    s.add(")");
    data::QueryResult phone = data::SQL(s.statement());
    if (phone.NetErr()) return failed("A telefonforgalom számlázottnak jelölése nem sikerült", phone);
    // Fewer rows changed than charges means at least one charge was billed meanwhile or belongs to
    // another subscriber. The unit then reports an error rather than issue an invoice that bills a
    // charge it could not mark.
    if (phone.affectedRows() != charges.size()) return kChargeBilledElsewhereText;
    return "";
}

}  // namespace

// Mirrors `addCustomer`: with `lineColumns` false, the district, street and house-number fields
// stay empty.
Customer customerOf(const data::Row& r, bool lineColumns) {
    auto t = [&](const char* n) { return r.FieldGet(n).trimmed(); };
    Customer k;
    k.nev = t("nev");
    k.nev1 = t("nev1");
    k.irsz = t("irsz");
    k.varos = t("varos");
    if (lineColumns) {
        k.kerulet = t("kerulet");
        k.utca = t("utca");
        k.hsz = t("hsz");
    }
    k.kozterulet_neve = t("kozterulet_neve");
    k.kozterulet_tipusa = t("kozterulet_tipusa");
    k.hazszam = t("hazszam");
    k.epulet = t("epulet");
    k.lepcsohaz = t("lepcsohaz");
    k.szint = t("szint");
    k.ajto = t("ajto");
    k.hrsz = t("hrsz");
    k.adoszam = t("adoszam");
    return k;
}

const char* ledgerTable(LedgerTable t) {
    return t == LedgerTable::Archive ? "invoices_archive" : "invoices";
}

// A blank or empty `storno` counts as valid; otherwise the first non-space character decides,
// compared with `kCancelled`.
bool isValidRow(std::string_view storno) {
    size_t b = storno.find_first_not_of(' ');
    return b == std::string_view::npos || storno.substr(b, 1) != kCancelled;
}

tlv::Decimal LedgerLine::gross() const {
    return db * ft;
}

// Net is the gross with VAT taken out: quantity 2 at 1270 with `afa` 27 gives gross 2540 and net
// 2540 × 100 / 127 = 2000.
tlv::Decimal LedgerLine::net() const {
    return tlv::Decimal::divide(gross() * 100, tlv::Decimal(100 + afa));
}

// Cancelled lines are left out of every total and of `itemCount`. Example: two valid 27% lines of
// gross 1270 each and a cancelled one give `brutto` 2540, `netto` 2000, `afa` 540 and `itemCount`
// 2.
HeaderTotals headerTotals(const std::vector<LedgerLine>& lines) {
    // Net is taken per VAT rate from the rate's gross sum, the way the database sums a
    // single invoice, so one division per rate and no rounding of each line.
    std::map<int, tlv::Decimal> grossByRate;
    HeaderTotals t;
    for (const LedgerLine& l : lines) {
        if (!isValidRow(l.storno)) continue;
        t.db += l.db;
        t.brutto += l.gross();
        grossByRate[l.afa] += l.gross();
        ++t.itemCount;
    }
    for (const auto& [rate, gross] : grossByRate)
        t.netto += tlv::Decimal::divide(gross * 100, tlv::Decimal(100 + rate));
    t.afa = t.brutto - t.netto;
    return t;
}

// Refuses to run inside an open transaction instead of nesting, and returns the error text without
// touching the database. Because a refused unit may run again, the unit must rebuild its state on
// each run; `insertInvoices` re-sets numbers, `finished` and totals for this reason.
std::string runLedgerUnit(const std::function<std::string()>& unit) {
    if (data::inTransaction()) {
        data::reportMisuse("billing::runLedgerUnit: egy tranzakció már nyitva van");
        return "Belső hiba: a bizonylat mentése egy másik, még nyitott mentés közben indult. "
               "Semmi sem került az adatbázisba.";
    }
    // A unit the server refuses (a deadlock; on a cluster another node took the same counter
    // first) runs again as a whole, with a new number: data::runUnit.
    return data::runUnit([&]() -> std::string {
        try {
            return unit();
        } catch (const std::exception& e) {
            // An exception becomes the unit's error text; an exception with an empty message gets
            // a generic one.
            return *e.what() ? e.what() : "A mentés váratlan hiba miatt megszakadt.";
        }
    });
}

// Numbers are drawn only after every draft was found to have items, so an empty draft never uses
// up a number. A block of three drawn as "1001" numbers the drafts 1001, 1002 and 1003 in order.
std::string insertInvoices(std::vector<InvoiceDraft>& drafts) {
    if (drafts.empty()) return "";
    for (const InvoiceDraft& d : drafts)
        if (d.items.empty()) return "A számlának nincs tétele, nem menthető!";
    NumberDraw n = drawNumbers(Counter::Invoice, static_cast<int>(drafts.size()));
    if (!n.ok()) return n.error;
    // A non-numeric draw throws here; inside `runLedgerUnit` that throw becomes the unit's error.
    const long long first = std::stoll(n.number);
    const std::string now = data::DATETIME();
    std::vector<Columns> heads, rows;
    for (size_t i = 0; i < drafts.size(); ++i) {
        InvoiceHeader& h = drafts[i].header;
        h.bizszam = first + static_cast<long long>(i);
        h.create_user = userName(h.create_user);
        // A time already set by the caller, or by an earlier run of a retried unit, is kept.
        if (h.created.empty()) h.created = now;
        h.finished = false;
        h.totals = {};
        heads.push_back(headerColumns(h));
        const std::vector<InvoiceItem>& items = drafts[i].items;
        for (size_t p = 0; p < items.size(); ++p)
            rows.push_back(lineColumns(h, items[p], static_cast<int>(p + 1)));
    }

    data::QueryResult head = data::SQL(insertStatement("invoiceheaders", heads));
    if (head.NetErr()) return failed("A számlafej mentése nem sikerült", head);
    // With one header the insert id is enough; with several, the ids are read back by number
    // range.
    if (drafts.size() == 1) {
        drafts.front().header.id = static_cast<tlv::RowId>(head.insertId());
    } else {
        // The ids of one statement's rows need not be consecutive (a cluster interleaves).
        data::QueryResult ids = data::SQL(data::sqlf(
            "SELECT id, bizszam FROM invoiceheaders WHERE bizszam BETWEEN ? AND ?", first,
            drafts.back().header.bizszam));
        if (ids.NetErr()) return failed("A számlafej mentése nem sikerült", ids);
        // Each row is placed by its offset from the first number: with `first` 1001, `bizszam`
        // 1003 goes to `drafts[2]`.
        for (const data::Row& r : ids.rows())
            drafts[static_cast<size_t>(r.FieldGet("bizszam").toInt() - first)].header.id =
                static_cast<tlv::RowId>(r.FieldGet("id").toInt());
    }

    // Lines are linked to their header by the number in `biz`, not by the header id.
    data::QueryResult lines = data::SQL(insertStatement("invoices", rows));
    if (lines.NetErr()) return failed("A számla tételeinek mentése nem sikerült", lines);
    // Charges are marked before the totals, so a charge billed elsewhere stops the unit before the
    // headers are finished.
    if (std::string e = markCharges(drafts); !e.empty()) return e;
    return storeTotals(drafts);
}

// The header is copied back, so the caller sees the number, id, totals and `finished` even when an
// error came after they were set. It opens no unit itself.
std::string insertInvoice(InvoiceHeader& h, const std::vector<InvoiceItem>& items,
                          const std::vector<tlv::RowId>& alsoBilled) {
    std::vector<InvoiceDraft> one{{h, items, alsoBilled}};
    const std::string error = insertInvoices(one);
    h = one.front().header;
    return error;
}

// `header` is a copy. Number, id and totals are reported only when the whole unit succeeded.
InvoiceWrite writeInvoice(InvoiceHeader header, const std::vector<InvoiceItem>& items,
                          const std::vector<tlv::RowId>& alsoBilled) {
    InvoiceWrite w;
    w.error = runLedgerUnit([&] { return insertInvoice(header, items, alsoBilled); });
    if (w.ok()) {
        w.number = std::to_string(header.bizszam);
        w.headerId = header.id;
        w.totals = header.totals;
    }
    return w;
}

// Payments draw their own counter and write a single ledger row with quantity 1.
std::string insertPayment(Payment& p) {
    NumberDraw n = drawNumber(Counter::Payment);
    if (!n.ok()) return n.error;
    p.biz = n.number;
    p.create_user = userName(p.create_user);
    // The type column keeps six characters (letters, not bytes: "DÍJBESZEDO" → "DÍJBES").
    Columns c = {{"sub_id", p.sub_id},
                 {"biz", p.biz},
                 {"datum", p.datum},
                 {"db", 1},
                 {"ft", p.ft},
                 {"megj", p.megj},
                 {"jel", kJelPayment},
                 {"tipus", tlv::rtrim(tlv::padRight(tlv::trim(p.tipus), 6))},
                 {"storno", p.storno},
                 {"create_user", p.create_user},
                 {"kerekites", p.kerekites}};
    data::QueryResult r = data::SQL(insertStatement("invoices", {c}));
    if (r.NetErr()) return failed("A befizetés mentése nem sikerült", r);
    p.id = static_cast<tlv::RowId>(r.insertId());
    return "";
}

// `number` and `id` are filled in only on success.
PaymentWrite writePayment(Payment p) {
    PaymentWrite w;
    w.error = runLedgerUnit([&] { return insertPayment(p); });
    if (w.ok()) {
        w.number = p.biz;
        w.id = p.id;
    }
    return w;
}

// The archive is queried only when the current table answered with no rows; a network error is
// returned as it is, without trying the archive.
LedgerLookup lookupByNumber(const LedgerStatement& statement) {
    LedgerLookup out;
    out.rows = data::SQL(statement(LedgerTable::Current));
    if (out.rows.NetErr() || out.rows.LastRec() > 0) return out;
    out.table = LedgerTable::Archive;
    out.rows = data::SQL(statement(LedgerTable::Archive));
    return out;
}

LedgerRead readInvoiceLines(const std::string& number) {
    // Lines come in invoice line order, with `id` breaking ties between equal line numbers.
    return readByNumber(number, kJelInvoice, " ORDER BY NavLineNumber, id");
}

LedgerRead readPaymentRows(const std::string& number) {
    return readByNumber(number, kJelPayment, " ORDER BY id");
}

// After trimming, the number must be 1 to 18 digits, which fits `std::stoll`. Anything else, e.g.
// "10-01", returns nullopt with no error, just like a number that is not found. `error` is set
// only on a database failure.
std::optional<InvoiceHeader> readInvoiceHeader(const std::string& number, std::string* error) {
    if (error) error->clear();
    const std::string n = tlv::trim(number);
    if (n.empty() || n.size() > 18 || n.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT * FROM invoiceheaders WHERE bizszam = ?", std::stoll(n)));
    if (r.NetErr()) {
        if (error) *error = r.Error();
        return std::nullopt;
    }
    if (r.LastRec() == 0) return std::nullopt;
    // Only the first row is read.
    const data::Row row = r.GetRow(1);
    auto t = [&](const char* n) { return row.FieldGet(n).trimmed(); };
    auto i = [&](const char* n) { return row.FieldGet(n).toInt(); };
    InvoiceHeader h;
    h.id = i("id");
    h.sub_id = i("sub_id");
    h.bizszam = i("bizszam");
    h.megjegyzes = t("megjegyzes");
    h.telj = row.FieldGet("telj").toDate();
    h.kelt = row.FieldGet("kelt").toDate();
    h.fizhat = row.FieldGet("fizhat").toDate();
    h.customer = customerOf(row, false);
    h.groupMemberTaxNumber = t("groupMemberTaxNumber");
    h.communityVatNumber = t("communityVatNumber");
    h.sub_tipus = t("sub_tipus");
    h.fizmod = t("fizmod");
    h.szla_kezbesites = t("szla_kezbesites");
    h.email = t("email");
    h.storno = row.FieldGet("storno").str();
    h.jel = t("jel");
    h.tipus = t("tipus");
    h.nyomtatva = static_cast<int>(i("nyomtatva"));
    h.totals = {row.FieldGet("db").toDecimal(), row.FieldGet("netto").toDecimal(),
                row.FieldGet("afa").toDecimal(), row.FieldGet("brutto").toDecimal(),
                static_cast<int>(i("itemCount"))};
    h.finished = i("finished") != 0;
    h.create_user = t("create_user");
    h.created = t("created");
    h.madetype = t("madetype");
    h.keszites_mod = t("keszites_mod");
    h.cities_for_invoices_id = i("cities_for_invoices_id");
    h.ceg_bankszla = t("ceg_bankszla");
    h.HaveToUploadToNAV = i("HaveToUploadToNAV") != 0;
    h.UploadedToNAV = static_cast<int>(i("UploadedToNAV"));
    h.NavTransactionId = t("NavTransactionId");
    h.NavInvoiceStatus = t("NavInvoiceStatus");
    h.NavValidationResultCode = t("NavValidationResultCode");
    h.NavError = static_cast<int>(i("NavError"));
    h.NavAnnul = static_cast<int>(i("NavAnnul"));
    h.NavAnnulIndex = static_cast<int>(i("NavAnnulIndex"));
    h.NavTransactionIdAnnul = t("NavTransactionIdAnnul");
    h.NavInvoiceStatusAnnul = t("NavInvoiceStatusAnnul");
    h.NavValidationResultCodeAnnul = t("NavValidationResultCodeAnnul");
    h.NavErrorAnnul = static_cast<int>(i("NavErrorAnnul"));
    h.NavOriginalInvoiceNumber = i("NavOriginalInvoiceNumber");
    h.NavModifyWithoutMaster = t("NavModifyWithoutMaster");
    h.NavInvoiceAppearance = t("NavInvoiceAppearance");
    h.NavElectronicInvoiceHash = t("NavElectronicInvoiceHash");
    h.PdfInvoiceId = i("PdfInvoiceId");
    return h;
}

// Adds one to the print counter of every line of the invoice, first in the current table and, only
// if no line matched there, in the archive. When neither table matched, `lines` is 0 and `table`
// is the archive.
PrintCount NYOMTATVA(const std::string& number) {
    PrintCount out;
    for (LedgerTable t : {LedgerTable::Current, LedgerTable::Archive}) {
        data::Stmt s("UPDATE ");
        s.name(ledgerTable(t))
            .add(" SET nyomtatva = nyomtatva + 1 WHERE biz = ? AND jel = 'S'", number);
        data::QueryResult r = data::SQL(s.statement());
        out.table = t;
        if (r.NetErr()) {
            out.error = failed("A nyomtatásszámláló növelése nem sikerült", r);
            return out;
        }
        out.lines = static_cast<long long>(r.affectedRows());
        if (out.lines > 0) return out;
    }
    return out;
}

// Returns empty for a row dated in the current year, and the guard text for any other year.
std::string archiveGuard(const tlv::Date& rowDate) {
    return rowDate.year == tlv::Date::today().year ? "" : kArchiveGuardText;
}

}  // namespace billing
