#include "billing/numbering.h"

#include <functional>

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

// What one statement did on whichever link sent it.
struct Sent {
    bool ok = false;
    uint64_t affected = 0, insertId = 0;
    std::string error;
};

NumberDraw drawWith(Counter c, int count,
                    const std::function<Sent(const data::Statement&)>& send) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Sent r = send(drawStatement(c, count));
        if (!r.ok) return {"", failure(c, r.error)};
        if (r.affected > 0) return drawn(c, r.insertId, count);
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
        return Sent{!r.NetErr(), r.affectedRows(), r.insertId(), r.Error()};
    });
}

NumberDraw drawNumber(data::Connection& link, Counter c) {
    return drawWith(c, 1, [&link](const data::Statement& st) {
        if (!link.exec(st.bind(&link))) return Sent{false, 0, 0, link.errorText()};
        return Sent{true, link.affectedRows(), link.insertId(), ""};
    });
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
