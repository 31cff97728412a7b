#pragma once
// What the benchmarks share: the server they measure on, the operator-scale database,
// peak memory and percentiles. Header-only; every benchmark is one program.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/sql.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// The server from TLV_TEST_DB_HOST/PORT/USER/PASSWORD (as the tests and scripts/bench set
// them); the scale database's name from TLV_SCALE_DB (default "telvario_scale").
struct Server {
    std::string address, user, password;
};
inline Server serverFromEnvironment() {
    return {env("TLV_TEST_DB_HOST", "127.0.0.1") + ":" + env("TLV_TEST_DB_PORT", "3306"),
            env("TLV_TEST_DB_USER", "root"), env("TLV_TEST_DB_PASSWORD", "")};
}
inline std::string scaleDatabase() {
    return env("TLV_SCALE_DB", "telvario_scale");
}

// Points the program's main link at `database` and connects; prints why not on failure.
inline bool useDatabase(const Server& s, const std::string& database) {
    data::setCredentials(data::Family::Main, {s.address, database, s.user, s.password});
    if (data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT()) return true;
    std::fprintf(stderr, "Nem érhető el a(z) %s adatbázis (%s). Készítse el: tlv-db create-scale\n",
                 database.c_str(), s.address.c_str());
    return false;
}

// The process's peak resident memory so far, in KiB.
inline long peakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

inline double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Percentiles {
    double p50 = 0, p95 = 0, max = 0;
};
// Nearest-rank percentiles of the samples (any unit).
inline Percentiles percentiles(std::vector<double> v) {
    Percentiles p;
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    auto rank = [&](double q) {
        size_t i = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
        return v[std::min(v.size(), std::max<size_t>(i, 1)) - 1];
    };
    p.p50 = rank(0.50);
    p.p95 = rank(0.95);
    p.max = v.back();
    return p;
}

}  // namespace bench
