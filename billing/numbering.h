#pragma once
// Document numbers: invoice and credit-note numbers ("SzamlaSzam") and payment numbers
// ("BizSzam") are two counters in rendszer (column Ertek: the last number issued, decimal
// text; empty counts as 0). A number is drawn by one statement that raises the counter and
// hands the new value back on the same link, so two workstations never get the same one.
// Drawn inside a ledger unit (billing::runLedgerUnit) the counter row stays locked until the
// unit ends, and a unit that rolls back gives its number back: the sequence has no gaps.
#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/sql.h"

namespace billing {

enum class Counter { Invoice, Payment };

// The rendszer.Azonositonev of a counter: "SzamlaSzam" / "BizSzam".
const char* counterName(Counter c);

struct NumberDraw {
    std::string number;  // decimal text; "" on failure
    std::string error;   // the clerk's message; "" on success
    bool ok() const { return error.empty(); }
};

// Draws the next number on the main connection.
NumberDraw drawNumber(Counter c);
// Draws `count` consecutive numbers at once (a batch of invoices in one unit); `number` is
// the first of them.
NumberDraw drawNumbers(Counter c, int count);
// The same on a connection of its own (benchmarks, several workstations in tests).
NumberDraw drawNumber(data::Connection& link, Counter c);

// Payment numbers have no unique key in the ledger, so a "BizSzam" counter put back below
// the stored payments (a restore, a hand edit) would hand out numbers already used: a
// payment number is refused, with the clerk's message and the counter left where it was,
// when a stored payment (current year or archive) already carries it or the newest stored
// payment carries one as high.
//
// The counter problems `tlv-db status` reports: "BizSzam" behind the highest stored
// payment number. Empty when none; nullopt when the server could not be asked (the reason
// in c.errorText()).
std::optional<std::vector<std::string>> counterProblems(data::Connection& c);

// Whose invoice a number is: the subscriber of its invoice lines ("S") in the current year,
// else in the archive; a payment of the same digits is another document. subId 0 when no
// invoice has the number; error holds the server's message when it could not be read.
struct NumberOwner {
    long long subId = 0;
    std::string error;
};
NumberOwner invoiceNumberOwner(const std::string& number);

// The next invoice / payment number as text; "" on failure (the reason in *error).
std::string SZLASZAM(std::string* error = nullptr);
std::string BIZSZAM(std::string* error = nullptr);

}  // namespace billing
