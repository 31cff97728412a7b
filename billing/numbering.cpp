#include "billing/numbering.h"

#include <functional>

#include "billing/ledger.h"
#include "common/text.h"

namespace billing {

namespace {

// One statement raises the counter and leaves the new value in LAST_INSERT_ID() of this
// link (the client reads it as the statement's insert id): no other link can slip between
// reading and writing. An empty counter counts as 0. ORDER BY Id LIMIT 1: a counter kept
// twice by mistake still gives one sequence. A block of `count` numbers leaves its last one.
data::Statement drawStatement(Counter c, int count) {
    return data::sqlf(
        "UPDATE rendszer SET Ertek = LAST_INSERT_ID(IF(TRIM(Ertek) = '', 0, "
        "CAST(TRIM(Ertek) AS UNSIGNED)) + ?) WHERE Azonositonev = ? ORDER BY Id LIMIT 1",
        count, counterName(c));
}

// A counter that has no row yet (a new database) gets one at 0. Several links doing this
// at once are kept apart by the server (one waits for or refuses the other).
data::Statement createStatement(Counter c) {
    return data::sqlf(
        "INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) SELECT 1, ?, '0', ? "
        "FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Azonositonev = ?)",
        counterName(c), c == Counter::Invoice ? "Utolsó számlaszám" : "Utolsó bizonylatszám",
        counterName(c));
}

std::string failure(Counter c, const std::string& why) {
    return std::string(c == Counter::Invoice ? "Nem sikerült új számlaszámot kérni"
                                             : "Nem sikerült új bizonylatszámot kérni") +
           (why.empty() ? "!" : ": " + why);
}

// The first number of a block whose last one is `last`.
NumberDraw drawn(Counter c, uint64_t last, int count) {
    if (last < static_cast<uint64_t>(count)) return {"", failure(c, "a számláló nem adott értéket")};
    return {std::to_string(last - static_cast<uint64_t>(count) + 1), ""};
}

// What one statement did on whichever link sent it; `value` is the first column of the
// first row of a statement that returns rows.
struct Sent {
    bool ok = false;
    uint64_t affected = 0, insertId = 0;
    std::string error;
    std::string value;
};
using Send = std::function<Sent(const data::Statement&)>;

// The highest payment number stored in either ledger table, as a number ("0" when none).
data::Statement highestPaymentStatement() {
    data::Stmt s("SELECT GREATEST(");
    for (LedgerTable t : {LedgerTable::Current, LedgerTable::Archive}) {
        s.add(t == LedgerTable::Current ? "" : ", ");
        s.add("(SELECT COALESCE(MAX(CAST(biz AS UNSIGNED)), 0) FROM ").name(ledgerTable(t));
        s.add(" WHERE jel = ?)", kJelPayment);
    }
    s.add(") AS legnagyobb");
    return s.statement();
}

std::string behindText(uint64_t counter, const std::string& highest) {
    return "A bizonylatszám-számláló (BizSzam: " + std::to_string(counter) +
           ") elmaradt a tárolt befizetésektől: a legnagyobb tárolt bizonylatszám " + highest +
           ". Amíg a számlálót legalább erre az értékre nem állítják (Rendszer paraméterek), "
           "nem adok ki bizonylatszámot, mert kettős számok keletkeznének.";
}

// Whether the numbers first..last are behind the stored payments: a stored payment already
// carries one of them, or the newest stored payment carries one as high. Both through
// indexes (biz, jel and the row id backwards): a few look-ups, not a pass over the ledger;
// the whole ledger is compared by counterProblems (tlv-db status).
data::Statement behindStatement(uint64_t first, uint64_t last) {
    data::Stmt s("SELECT ");
    for (LedgerTable t : {LedgerTable::Current, LedgerTable::Archive}) {
        s.add("(SELECT COUNT(*) FROM ")
            .name(ledgerTable(t))
            .add(" WHERE jel = ? AND biz IN (", kJelPayment);
        for (uint64_t n = first; n <= last; ++n) s.add(n == first ? "?" : ", ?", std::to_string(n));
        s.add(")) + ");
    }
    s.add("(SELECT COUNT(*) FROM (SELECT biz FROM ").name(ledgerTable(LedgerTable::Current));
    s.add(
        " WHERE jel = ? ORDER BY id DESC LIMIT 1) newest WHERE CAST(newest.biz AS UNSIGNED) >= ?)",
        kJelPayment, static_cast<long long>(first));
    s.add(" AS mogotte");
    return s.statement();
}

// A block of payment numbers behind the stored payments: the counter goes back to where it
// stood (only if nobody has drawn since) and the clerk is told why.
std::string refuseUsedPayments(uint64_t last, int count, const Send& send) {
    const uint64_t first = last - static_cast<uint64_t>(count) + 1;
    Sent used = send(behindStatement(first, last));
    if (!used.ok) return failure(Counter::Payment, used.error);
    if (used.value.empty() || used.value == "0") return "";
    send(data::sqlf(
        "UPDATE rendszer SET Ertek = ? WHERE Azonositonev = ? AND "
        "CAST(TRIM(Ertek) AS UNSIGNED) = ? ORDER BY Id LIMIT 1",
        std::to_string(first - 1), counterName(Counter::Payment), static_cast<long long>(last)));
    Sent highest = send(highestPaymentStatement());
    return behindText(first - 1, highest.ok ? highest.value : "?");
}

NumberDraw drawWith(Counter c, int count, const Send& send) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Sent r = send(drawStatement(c, count));
        if (!r.ok) return {"", failure(c, r.error)};
        if (r.affected > 0) {
            NumberDraw d = drawn(c, r.insertId, count);
            if (d.ok() && c == Counter::Payment)
                if (std::string refusal = refuseUsedPayments(r.insertId, count, send);
                    !refusal.empty())
                    return {"", refusal};
            return d;
        }
        Sent made = send(createStatement(c));
        if (!made.ok) return {"", failure(c, made.error)};
    }
    return {"", failure(c, std::string("a(z) ") + counterName(c) +
                               " számláló hiányzik a rendszer paraméterei közül")};
}

}  // namespace

const char* counterName(Counter c) {
    return c == Counter::Invoice ? "SzamlaSzam" : "BizSzam";
}

NumberDraw drawNumber(Counter c) {
    return drawNumbers(c, 1);
}

NumberDraw drawNumbers(Counter c, int count) {
    if (count < 1) return {"", failure(c, "legalább egy számot kell kérni")};
    return drawWith(c, count, [](const data::Statement& st) {
        data::QueryResult r = data::SQL(st);
        Sent s{!r.NetErr(), r.affectedRows(), r.insertId(), r.Error(), ""};
        if (s.ok && r.LastRec() > 0) s.value = r.GetRow(1).FieldGet(1).decimal();
        return s;
    });
}

NumberDraw drawNumber(data::Connection& link, Counter c) {
    return drawWith(c, 1, [&link](const data::Statement& st) {
        const std::string sql = st.bind(&link);
        if (sql.rfind("SELECT", 0) == 0) {
            std::optional<data::Connection::Rows> rows = link.query(sql);
            if (!rows) return Sent{false, 0, 0, link.errorText(), ""};
            std::string v;
            if (!rows->rows.empty() && rows->rows[0][0]) v = *rows->rows[0][0];
            return Sent{true, 0, 0, "", v};
        }
        if (!link.exec(sql)) return Sent{false, 0, 0, link.errorText(), ""};
        return Sent{true, link.affectedRows(), link.insertId(), "", ""};
    });
}

std::optional<std::vector<std::string>> counterProblems(data::Connection& c) {
    std::optional<data::Connection::Rows> counter = c.query(
        data::sqlf("SELECT IF(TRIM(Ertek) = '', 0, CAST(TRIM(Ertek) AS UNSIGNED)) FROM rendszer "
                   "WHERE Azonositonev = ? ORDER BY Id LIMIT 1",
                   counterName(Counter::Payment))
            .bind(&c));
    if (!counter) return std::nullopt;
    std::optional<data::Connection::Rows> highest = c.query(highestPaymentStatement().bind(&c));
    if (!highest) return std::nullopt;
    auto number = [](const data::Connection::Rows& r) -> uint64_t {
        if (r.rows.empty() || !r.rows[0][0]) return 0;
        return std::strtoull(r.rows[0][0]->c_str(), nullptr, 10);
    };
    std::vector<std::string> out;
    const uint64_t at = number(*counter), top = number(*highest);
    if (top > at) out.push_back(behindText(at, std::to_string(top)));
    return out;
}

NumberOwner invoiceNumberOwner(const std::string& number) {
    NumberOwner out;
    const std::string n = tlv::trim(number);
    if (n.empty()) return out;
    LedgerLookup found = lookupByNumber([&](LedgerTable t) {
        data::Stmt s("SELECT sub_id FROM ");
        s.name(ledgerTable(t)).add(" WHERE biz = ? AND jel = ? LIMIT 1", n, kJelInvoice);
        return s.statement();
    });
    if (found.rows.NetErr())
        out.error = found.rows.Error();
    else if (found.found())
        out.subId = found.rows.FieldGet("sub_id").toInt();
    return out;
}

std::string SZLASZAM(std::string* error) {
    NumberDraw d = drawNumber(Counter::Invoice);
    if (error) *error = d.error;
    return d.number;
}

std::string BIZSZAM(std::string* error) {
    NumberDraw d = drawNumber(Counter::Payment);
    if (error) *error = d.error;
    return d.number;
}

}  // namespace billing
