#pragma once
// The operator-scale database (tlv-db create-scale): registers, subscribers, service
// locations, fee items, devices, telephone numbers and two years of ledger, generated from a
// seed so that the same seed and size always give the same rows. The benchmarks measure on it.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/dates.h"
#include "data/connection.h"

namespace scale {

struct Options {
    std::uint64_t seed = 1;
    int subscribers = 50000;
    // An existing database with subscribers is dropped and made again only when asked.
    bool replace = false;
    // The program clock's day: the ledger runs to the month before it, the phone charges
    // belong to that month. Empty: tlv::Date::today().
    tlv::Date today;
    // Opens one more link to the same server: the archived year is loaded on it beside the
    // rest, so the server stores on two cores. Empty (or failing): everything on one link.
    std::function<bool(data::Connection&)> openLink;
    // What is being loaded and how far the whole load is (0..1); empty: silent.
    std::function<void(const std::string& label, double done)> progress;
};

struct Outcome {
    std::string error;     // the operator's message; "" on success
    bool refused = false;  // the database already holds subscribers and replace was not asked
    std::vector<std::pair<std::string, long long>> counts;  // rows per filled table
    bool ok() const { return error.empty(); }
};

// The smallest and largest size the generator accepts.
inline constexpr int kMinSubscribers = 100;
inline constexpr int kMaxSubscribers = 1000000;

// Creates `database` on the server `link` is connected to (no database selected needed),
// runs the migrations, loads the registers and generates the rest.
Outcome createScale(data::Connection& link, const std::string& database, const Options& o);

// The tables the generator fills, in load order (the test and the report walk them).
const std::vector<std::string>& filledTables();

}  // namespace scale
