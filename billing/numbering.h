#pragma once
// Document numbers: invoice and credit-note numbers ("SzamlaSzam") and payment numbers
// ("BizSzam") are two counters in rendszer (column Ertek: the last number issued, decimal
// text; empty counts as 0). A number is drawn by one statement that raises the counter and
// hands the new value back on the same link, so two workstations never get the same one.
// Drawn inside a ledger unit (billing::runLedgerUnit) the counter row stays locked until the
// unit ends, and a unit that rolls back gives its number back: the sequence has no gaps.
#include <string>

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

// The next invoice / payment number as text; "" on failure (the reason in *error).
std::string SZLASZAM(std::string* error = nullptr);
std::string BIZSZAM(std::string* error = nullptr);

}  // namespace billing
