/*
 * Fills a freshly created database with a synthetic operator of a chosen size for load and speed
 * testing. createScale checks the name and size, creates the database, runs the migrations and the
 * demo registers, then hands over to Generator::run. run first builds the whole model in memory,
 * step by step, each step drawing from its own random stream and using the previous steps' results
 * (streets need town sizes, subscribers need the towns' streets, locations need subscribers,
 * phones need locations). The writers then turn the model into batched INSERT statements that
 * Sender threads pass to the server, with the archive on a second connection when one opens.
 * Secondary ledger indexes are dropped before the load and rebuilt after it, and the invoice and
 * payment counters are set last.
 */
#include "app/scale_data.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "data/migrations.h"

namespace scale {

namespace {

namespace chr = std::chrono;
using Day = chr::sys_days;

// ---------------------------------------------------------------------------------------
// Randomness: xoshiro256** seeded through splitmix64. Our own, because the standard
// distributions give different numbers with different library versions, and the same seed
// must give the same database everywhere. Each part of the data draws from a stream of its
// own, so changing one part leaves the others as they were.

class Random {
  public:
    // The seed and the stream are mixed into one start value, and splitmix64 spreads it over the
    // four state words, so neighbouring seeds or streams start from unrelated states.
    Random(std::uint64_t seed, std::uint64_t stream) {
        std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + stream * 0xD1B54A32D192ED03ull + 1;
        for (auto& w : s_) w = splitmix(x);
    }
    // The result is taken from s_[1] before the state moves on.
    std::uint64_t next() {
        const std::uint64_t r = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return r;
    }
    // 0 <= r < n
    int below(int n) {
        // Uses the compiler's 128-bit integer: the high 64 bits of next() × n fall in 0..n-1
        // without a division; below(10) gives 0..9 and below(1) always gives 0.
        return static_cast<int>((static_cast<unsigned __int128>(next()) *
                                 static_cast<std::uint64_t>(n)) >> 64);
    }
    // Both ends are included: between(1, 3) is 1 + below(3).
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits scaled by 2^-53 give a double in [0, 1) that never reaches 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(below(static_cast<int>(v.size())))];
    }
    // An index drawn by integer weights.
    int weighted(std::initializer_list<int> w) {
        // With {85, 8, 7} the draw r is 0..99; r = 90 passes 85, leaves 5, and 5 < 8 picks index
        // 1.
        int total = 0;
        for (int x : w) total += x;
        int r = below(total), i = 0;
        for (int x : w) {
            if (r < x) return i;
            r -= x;
            ++i;
        }
        return i - 1;
    }
    template <class T>
    void shuffle(std::vector<T>& v) {
        // Fisher–Yates from the back, so the same seed and stream always give the same order.
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[static_cast<size_t>(below(static_cast<int>(i)))]);
    }

  private:
    static std::uint64_t splitmix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Called only with shifts of 7 and 45, inside 1..63 where both shift directions are defined.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

// Each model step and writer makes its own Random with one of these streams, so the number of
// draws one step makes does not change the values another step gets.
enum Stream : std::uint64_t { kTowns = 1, kStreets, kPeople, kPlaces, kPhones, kDevices, kLedger };

// ---------------------------------------------------------------------------------------
// Dates as days; months as an index (year * 12 + month - 1).

Day dayOf(int y, int m, int d) {
    // Callers keep the day at 28 or below, so every month has that day.
    return Day(chr::year_month_day(chr::year(y), chr::month(static_cast<unsigned>(m)),
                                   chr::day(static_cast<unsigned>(d))));
}
int monthOf(Day d) {
    chr::year_month_day ymd(d);
    // 15 March 2024 gives 2024 × 12 + 2 = 24290.
    return static_cast<int>(ymd.year()) * 12 + static_cast<int>(unsigned(ymd.month())) - 1;
}
Day firstOf(int month) {
    // 24290 gives year 24290 / 12 = 2024 and month 24290 % 12 + 1 = 3, so 2024-03-01.
    return dayOf(month / 12, month % 12 + 1, 1);
}
Day lastOf(int month) {
    // The first of the next month minus one day: February 2024 ends on the 29th, and December's
    // index + 1 moves into January of the next year.
    return firstOf(month + 1) - chr::days(1);
}
int yearOf(int month) {
    return month / 12;
}

// std::to_chars ignores the locale, so numbers never get separators.
void appendNumber(std::string& s, long long v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    s.append(b, r.ptr);
}
// Only pads; a value already as wide or wider is written unchanged, so 7 with width 2 is "07" and
// 123 stays "123".
void appendPadded(std::string& s, long long v, int width) {
    std::string t;
    appendNumber(t, v);
    if (static_cast<int>(t.size()) < width) s.append(static_cast<size_t>(width) - t.size(), '0');
    s += t;
}
void appendIso(std::string& s, Day d) {
    chr::year_month_day ymd(d);
    appendPadded(s, static_cast<int>(ymd.year()), 4);
    s += '-';
    appendPadded(s, unsigned(ymd.month()), 2);
    s += '-';
    appendPadded(s, unsigned(ymd.day()), 2);
}
// Whole and fractional part of a fixed-point amount.
void appendFixed(std::string& s, long long units, int decimals) {
    // -12345 with two decimals gives "-123.45" and 5 gives "0.05"; the fraction is padded, so it
    // keeps its leading zeros.
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (units < 0) {
        s += '-';
        units = -units;
    }
    appendNumber(s, units / scale);
    s += '.';
    appendPadded(s, units % scale, decimals);
}
// A single quote is doubled and a backslash is doubled: "D'Elia" becomes 'D''Elia'.
std::string sqlText(std::string_view v) {
    std::string s = "'";
    for (char c : v) {
        if (c == '\'')
            s += "''";
        else if (c == '\\')
            s += "\\\\";
        else
            s += c;
    }
    return s + "'";
}
std::string number(long long v) {
    std::string s;
    appendNumber(s, v);
    return s;
}

// ---------------------------------------------------------------------------------------
// Loading: statements are built here and sent by a thread of their own on the link, so the
// server stores one statement while the next is being written.

class Sender {
  public:
    // thread_ is the last member, so the mutex, the queue and the flags are ready before run()
    // starts on the new thread.
    explicit Sender(data::Connection& link) : link_(link), thread_([this] { run(); }) {}
    // Joins the thread; statements still queued are sent before it ends.
    ~Sender() { finish(); }
    bool push(std::string sql) {
        std::unique_lock lock(m_);
        // Waits while three statements are queued, so the writer stays at most a few statements
        // ahead of the server; after an error nothing more is queued and false comes back.
        cv_.wait(lock, [&] { return queue_.size() < kQueued || !error_.empty(); });
        if (!error_.empty()) return false;
        queue_.push_back(std::move(sql));
        cv_.notify_all();
        return true;
    }
    // Waits until everything pushed so far is stored; the first error or "".
    std::string drain() {
        std::unique_lock lock(m_);
        // busy_ keeps this from returning while the last statement is still running on the server.
        cv_.wait(lock, [&] { return (queue_.empty() && !busy_) || !error_.empty(); });
        return error_;
    }
    std::string error() {
        std::lock_guard lock(m_);
        return error_;
    }
    void finish() {
        {
            std::lock_guard lock(m_);
            // A second call does nothing, so an explicit finish and the destructor can both run.
            if (stop_) return;
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

  private:
    static constexpr size_t kQueued = 3;
    void run() {
        for (;;) {
            std::string sql;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [&] { return !queue_.empty() || stop_; });
                // The thread ends only once stop is set and the queue is empty, so finish lets
                // everything queued be sent first.
                if (queue_.empty()) return;
                sql = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
            }
            // Runs outside the lock, so push can queue the next statement while the server works
            // on this one.
            const bool ok = link_.exec(sql);
            std::lock_guard lock(m_);
            busy_ = false;
            // Only the first error is kept; the queued statements are dropped, and later pushes
            // are refused.
            if (!ok && error_.empty()) {
                error_ = link_.errorText();
                queue_.clear();
            }
            cv_.notify_all();
        }
    }
    data::Connection& link_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> queue_;
    bool busy_ = false, stop_ = false;
    std::string error_;
    std::thread thread_;
};

class Table;

// One row's values, appended to the table's statement text.
class Values {
  public:
    // Opens the row with "("; end() closes it and must follow each row, since it is also what lets
    // the table send a full batch.
    Values(Table& t, std::string& s) : t_(t), s_(s) { s_ += '('; }
    Values& n(long long v) {
        sep();
        appendNumber(s_, v);
        return *this;
    }
    // The same escaping as sqlText, written straight into the statement.
    Values& t(std::string_view v) {
        sep();
        s_ += '\'';
        for (char c : v) {
            if (c == '\'')
                s_ += "''";
            else if (c == '\\')
                s_ += "\\\\";
            else
                s_ += c;
        }
        s_ += '\'';
        return *this;
    }
    Values& d(Day v) {
        sep();
        s_ += '\'';
        appendIso(s_, v);
        s_ += '\'';
        return *this;
    }
    // An empty optional becomes NULL.
    Values& d(std::optional<Day> v) { return v ? d(*v) : null(); }
    // A moment: the day and the seconds past midnight.
    Values& at(Day v, int seconds) {
        // 32523 seconds gives "09:02:03"; the hours wrap at 24, so values past midnight fall back
        // into the same day.
        sep();
        s_ += '\'';
        appendIso(s_, v);
        s_ += ' ';
        appendPadded(s_, seconds / 3600 % 24, 2);
        s_ += ':';
        appendPadded(s_, seconds / 60 % 60, 2);
        s_ += ':';
        appendPadded(s_, seconds % 60, 2);
        s_ += '\'';
        return *this;
    }
    // Cents with two decimals; micro below writes millionths with six.
    Values& money(long long cents) {
        sep();
        appendFixed(s_, cents, 2);
        return *this;
    }
    Values& micro(long long units) {
        sep();
        appendFixed(s_, units, 6);
        return *this;
    }
    Values& null() {
        sep();
        s_ += "NULL";
        return *this;
    }
    // Ready-made text of several values (already quoted and separated).
    Values& raw(std::string_view v) {
        sep();
        s_ += v;
        return *this;
    }
    void end();

  private:
    // Puts a comma before every value but the first of the row.
    void sep() {
        if (!first_) s_ += ',';
        first_ = false;
    }
    Table& t_;
    std::string& s_;
    bool first_ = true;
};

// Rows of one INSERT column list, sent a few thousand at a time (well under the server's
// max_allowed_packet).
class Table {
  public:
    Table(Sender& out, const std::string& table, const std::string& columns)
        : out_(out), head_("INSERT INTO " + table + " (" + columns + ") VALUES ") {}
    // The first row of a batch starts the statement with the INSERT head; later rows are joined
    // with ",\n".
    Values row() {
        if (rows_ == 0)
            buf_ = head_;
        else
            buf_ += ",\n";
        ++rows_;
        ++total_;
        return Values(*this, buf_);
    }
    void rowDone() {
        // A batch goes out after 4000 rows or once the text reaches kBytes, whichever comes first.
        if (rows_ >= kRows || buf_.size() >= kBytes) flush();
    }
    void flush() {
        // Each writer calls flush after its last row; rows still in the buffer are sent only then.
        if (rows_ == 0) return;
        out_.push(std::move(buf_));
        buf_.clear();
        rows_ = 0;
    }
    long long total() const { return total_; }

  private:
    static constexpr int kRows = 4000;
    // 2u << 20 is 2,097,152 bytes.
    static constexpr size_t kBytes = 2u << 20;
    Sender& out_;
    std::string head_, buf_;
    int rows_ = 0;
    long long total_ = 0;
};

void Values::end() {
    s_ += ')';
    t_.rowDone();
}

// ---------------------------------------------------------------------------------------
// Names and places.

const std::vector<std::string> kSurnames = {
    "Nagy",     "Kovács",  "Tóth",     "Szabó",   "Horváth",  "Varga",    "Kiss",    "Molnár",
    "Németh",   "Farkas",  "Balogh",   "Papp",    "Takács",   "Juhász",   "Lakatos", "Mészáros",
    "Oláh",     "Simon",   "Rácz",     "Fekete",  "Szilágyi", "Török",    "Fehér",   "Balázs",
    "Gál",      "Kis",     "Szűcs",    "Kocsis",  "Orsós",    "Pintér",   "Fodor",   "Szalai",
    "Sipos",    "Magyar",  "Lukács",   "Gulyás",  "Biró",     "Király",   "Katona",  "László",
    "Jakab",    "Bogdán",  "Balog",    "Sándor",  "Boros",    "Fazekas",  "Kelemen", "Antal",
    "Orosz",    "Somogyi", "Fülöp",    "Veres",   "Budai",    "Vincze",   "Hegedűs", "Deák",
    "Pap",      "Bálint",  "Illés",    "Pál",     "Vass",     "Szőke",    "Fábián",  "Vörös",
    "Lengyel",  "Bognár",  "Bodnár",   "Szűts",   "Hajdu",    "Halász",   "Máté",    "Székely",
    "Gáspár",   "Kozma",   "Pásztor",  "Bakos",   "Dudás",    "Major",    "Orbán",   "Hegyi",
    "Virág",    "Barna",   "Novák",    "Soós",    "Tamás",    "Nemes",    "Pataki",  "Balla",
    "Péter",    "Vida",    "Csizmadia", "Erdős",  "Kerekes",  "Szekeres", "Mohácsi", "Borsos",
    "D'Elia",   "O'Donnell", "Dell'Orto"};
const std::vector<std::string> kMale = {
    "László", "István", "József", "János",  "Zoltán", "Sándor", "Gábor",  "Ferenc",
    "Attila", "Péter",  "Tamás",  "Zsolt",  "Tibor",  "András", "Csaba",  "Imre",
    "Lajos",  "György", "Balázs", "Róbert", "Mihály", "Károly", "Béla",   "Dániel",
    "Ádám",   "Gyula",  "Norbert", "Krisztián", "Levente", "Bence", "Máté", "Dávid"};
const std::vector<std::string> kFemale = {
    "Mária",  "Erzsébet", "Katalin", "Ilona",   "Éva",     "Anna",     "Zsuzsanna", "Margit",
    "Judit",  "Ágnes",    "Andrea",  "Erika",   "Krisztina", "Edit",   "Irén",      "Eszter",
    "Gabriella", "Mónika", "Anita",  "Szilvia", "Rozália", "Julianna", "Magdolna",  "Tünde",
    "Viktória", "Nikolett", "Réka",  "Dóra"};
const std::vector<std::string> kBirthPlaces = {"Szekszárd", "Pécs",    "Paks",   "Bonyhád",
                                               "Budapest",  "Kaposvár", "Baja",  "Dombóvár",
                                               "Tolna",     "Kalocsa", "Mohács", "Szeged"};
const std::vector<std::string> kTrades = {
    "Fuvarozó",   "Építő",         "Kereskedelmi", "Pékség",     "Borászat",
    "Autószerviz", "Könyvelő",     "Informatikai", "Vendéglátó", "Mezőgazdasági",
    "Gépjavító",  "Asztalos",      "Villanyszerelő", "Ingatlan", "Szállítmányozó"};
const std::vector<std::string> kForms = {"Kft.", "Bt.", "Zrt.", "Kft.", "Kft.", "Bt."};
const std::vector<std::string> kInstitutions = {
    "Általános Iskola", "Óvoda",         "Polgármesteri Hivatal",     "Művelődési Ház",
    "Könyvtár",         "Egészségház",   "Idősek Otthona",            "Sportegyesület",
    "Plébánia",         "Egyházközség",  "Gimnázium",                 "Családsegítő"};
const std::vector<std::string> kTownPrefixes = {"",     "",      "",     "Kis",   "Nagy",
                                                "Alsó", "Felső", "Új",   "Ó",     "Sár",
                                                "Bala", "Puszta", "Duna", "Mező", "Szent"};
const std::vector<std::string> kTownStems = {
    "bér",    "keszi",   "dorog",  "vár",     "hegy",    "szék",     "bánya",  "kút",
    "telek",  "mánd",    "szeg",   "kér",     "vid",     "tamási",   "peterd", "hidas",
    "apáti",  "lőrinc",  "ság",    "som",     "lak",     "györk",    "monostor", "kovácsi",
    "diós",   "almás",   "nyárád", "szőlős",  "berény",  "kajdács",  "bikács", "pálfa",
    "csanád", "gerjen",  "mágocs", "döbrök",  "varsád",  "murga",    "szakály", "regöly"};
const std::vector<std::string> kTownSuffixes = {"",      "",     "",         "",
                                                "háza",  "falva", "egyháza", "szállás",
                                                "hida",  "völgy", "laka",    "telek"};
const std::vector<std::string> kStreetBases = {
    "Táncsics Mihály", "Esze Tamás",     "Kazinczy Ferenc", "Berzsenyi Dániel", "Eötvös József",
    "Madách Imre",     "Mikszáth Kálmán", "Móricz Zsigmond", "Radnóti Miklós",  "József Attila",
    "Árpád",           "Kinizsi Pál",    "Bem József",      "Görgey Artúr",     "Klapka György",
    "Irinyi János",    "Semmelweis Ignác", "Erkel Ferenc",  "Kandó Kálmán",     "Szent Imre",
    "Szent László",    "Gárdonyi Géza",  "Tompa Mihály",    "Jedlik Ányos",     "Batthyány Lajos",
    "Teleki Pál",      "Kálvin János",   "Hősök",           "Dobó István",      "Katona József",
    "Fazekas Mihály",  "Könyves Kálmán", "Béke",            "Ifjúság",          "Akácfa",
    "Nyárfa",          "Diófa",          "Hársfa",          "Tölgyfa",          "Fűzfa",
    "Gesztenye",       "Cseresznye",     "Meggyfa",         "Barack",           "Virág",
    "Liliom",          "Ibolya",         "Tulipán",         "Orgona",           "Nefelejcs",
    "Pipacs",          "Búzavirág",      "Rét",             "Liget",            "Erdő",
    "Határ",           "Szőlő",          "Présház",         "Pince",            "Patak",
    "Forrás",          "Sziget",         "Halász",          "Kovács",           "Molnár",
    "Sport",           "Ipar",           "Nyár",            "Napsugár",         "Hajnal",
    "Csillag",         "Hegyalja",       "Kender",          "Gyümölcsös",       "Vásártér",
    "Piac",            "Kórház",         "Árok",            "Zártkert",         "Kossuth Lajos",
    "Petőfi Sándor",   "Rákóczi Ferenc", "Széchenyi István", "Arany János",     "Ady Endre",
    "Dózsa György",   "Jókai Mór",       "Deák Ferenc",     "Hunyadi",          "Vörösmarty Mihály"};
const std::vector<std::string> kStreetTypes = {"utca", "út",  "köz",       "tér",    "sor",
                                               "dűlő", "lakótelep", "sétány", "fasor"};

// A lower-case ASCII form of a name for e-mail addresses: "D'Elia Ágnes" becomes "delia.agnes".
std::string asciiLower(const std::string& s) {
    static const std::vector<std::pair<std::string, char>> map = {
        {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ö", 'o'}, {"ő", 'o'}, {"ú", 'u'},
        {"ü", 'u'}, {"ű", 'u'}, {"Á", 'a'}, {"É", 'e'}, {"Í", 'i'}, {"Ó", 'o'}, {"Ö", 'o'},
        {"Ő", 'o'}, {"Ú", 'u'}, {"Ü", 'u'}, {"Ű", 'u'}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        // The accented letters take two bytes each in UTF-8 and are matched before the single-byte
        // rules.
        for (const auto& [from, to] : map)
            if (s.compare(i, from.size(), from) == 0) {
                out += to;
                i += from.size();
                done = true;
                break;
            }
        if (done) continue;
        const char c = s[i++];
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (c == ' ' && !out.empty() && out.back() != '.')
            out += '.';
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

// "Szekszárd" → "Szekszárdi": the adjective institutions are named with.
std::string townAdjective(const std::string& town) {
    // A name already ending in "i" stays as it is: "Tamási" remains "Tamási", while "Paks" becomes
    // "Paksi".
    return !town.empty() && town.back() == 'i' ? town : town + "i";
}

std::string upperFirst(const std::string& s) {
    // Only an ASCII first letter is raised; a stem that starts with an accented letter stays lower
    // case.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        return static_cast<char>(s[0] - 'a' + 'A') + s.substr(1);
    return s;
}

// A Hungarian tax number: eight digits whose last is the check digit of the first seven.
std::string taxNumber(Random& r, int vatCode) {
    // With digits 1234567 the weighted sum is 9 + 14 + 9 + 4 + 45 + 42 + 21 = 144, and (10 - 4) %
    // 10 = 6 gives "12345676".
    static const int w[7] = {9, 7, 3, 1, 9, 7, 3};
    std::string core;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        // The first digit is never 0.
        const int d = i == 0 ? r.between(1, 9) : r.between(0, 9);
        sum += d * w[i];
        core += static_cast<char>('0' + d);
    }
    core += static_cast<char>('0' + (10 - sum % 10) % 10);
    // The county code always has two digits ("02".."20"): the format is 8-1-2.
    const int county = r.between(2, 20);
    // For example "12345676-2-07".
    return core + "-" + std::to_string(vatCode) + "-" + (county < 10 ? "0" : "") +
           std::to_string(county);
}

// Indexed by month % 12, where a month index of 24290 gives "Március".
const char* const kMonthNames[12] = {"Január",  "Február", "Március",   "Április",
                                     "Május",   "Június",  "Július",    "Augusztus",
                                     "Szeptember", "Október", "November", "December"};

// ---------------------------------------------------------------------------------------
// The model kept in memory while the ledger is written.

struct Product {
    int id = 0, csoport = 0, afa = 0;
    // Read as ROUND(ft * 100), so whole cents.
    long long cents = 0;
    std::string nev, itj, me, comment, ext, nature;
};

struct Town {
    int id = 0;
    std::string name, irsz, area, delivery;
    int size = 0;
    std::vector<int> streets;
    // Filled by run() after setup, in subscriber id order.
    std::vector<int> subs[3];  // by billing cycle: Havi, Időszakos, Kézi
};

struct Street {
    int id = 0;
    std::string neve, tipus;
    std::string name() const { return neve + " " + tipus; }
};

struct Item {
    // db is the quantity; eft, when not 0, is a price in forints that overrides the product's
    // price (see price()).
    int id = 0, loc = 0, sub = 0, product = 0, db = 1, eft = 0;
    Day from, to;
    std::string comment;
};

struct Location {
    int id = 0, sub = 0, town = 0, street = 0;
    std::string name, hsz, oszlop;
    // A month index as in monthOf.
    int startMonth = 0;
    std::vector<int> items;
};

enum Behaviour { kRegular, kLate, kDebtor, kOverpayer };
enum Cycle { kHavi, kIdoszakos, kKezi };
const char* const kCycleNames[3] = {"Havi", "Időszakos", "Kézi"};

struct Subscriber {
    int id = 0, town = 0, street = 0, hazszam = 0, bank = 0, ugiroLimit = 0;
    std::string name, name2, epulet, lepcsohaz, szint, ajto, hrsz, hsz, tipus, tipus2, fizmod,
        anyanev, szulhely, szigszam, adoszam, group, cegszam, email, bankszla, kezbesites,
        korlevel, fizStatus, tel;
    std::optional<Day> szulido, ugiroStart;
    Day szerzdat;
    Cycle cycle = kHavi;
    char aktiv = 'A';
    std::vector<int> locs;
    // the ledger's walk
    Behaviour behaviour = kRegular;
    // stopMonth matters only for debtors, aheadMonth only for overpayers, and invoices counts the
    // late payers' invoices.
    int stopMonth = 0, aheadMonth = 0, invoices = 0;
    long long opening = 0;  // cents, before the archived year
    long long balance = 0;  // cents, positive: overpaid
    long long owed = 0;     // cents billed and not yet paid (late payers)
    long long carried = 0;  // balance at the year-end close
    // Filled by customerSnapshots when the subscriber's first invoice is written.
    std::string lineCustomer, headerCustomer;  // ready value lists of the snapshots
};

struct Phone {
    int loc = 0, sub = 0, item = 0;
    std::string number;
    bool active = true;
    Day from, to;
};

// Items and numbers without an end date run until this day; writeDevices tests for it to find
// running items.
const Day kOpenEnd = dayOf(2050, 1, 1);

// ---------------------------------------------------------------------------------------

class Generator {
  public:
    Generator(data::Connection& link, const std::string& database, const Options& o)
        : link_(link), database_(database), o_(o) {}
    std::string run();
    std::string setup();

  private:
    void progress(const std::string& label, double done) {
        if (o_.progress) o_.progress(label, done);
    }
    // Keeps the link's error text for run() to return.
    bool exec(const std::string& sql) {
        if (link_.exec(sql)) return true;
        error_ = link_.errorText();
        return false;
    }
    std::string readProducts();
    bool deferIndexes(std::vector<std::pair<std::string, std::string>>& rebuild);
    bool openSecondLink();
    void makeTowns();
    void makeStreets();
    void makeSubscribers();
    void makePlaces();
    void makePhones();
    void writeRegisters(Sender& out);
    void writePlaces(Sender& out);
    void writeFaults(Sender& out);
    void writeDevices(Sender& out);
    void writeLedger(Sender& out, Sender& archive);
    void writeSubscribers(Sender& out);
    void customerSnapshots(Subscriber& s);
    int addItem(Location& l, int product, Day from, Day to, int db = 1, int eft = 0,
                const std::string& comment = "");
    // eft is in forints and is turned into cents; without it the product's price applies.
    long long price(const Item& it) const {
        return it.eft ? it.eft * 100LL : products_.at(it.product).cents;
    }

    data::Connection& link_;
    data::Connection second_;
    bool haveSecond_ = false;
    std::string database_;
    Options o_;
    std::string error_;
    int n_ = 0;
    // The ledger runs from firstMonth_ to lastMonth_, both included.
    int thisMonth_ = 0, firstMonth_ = 0, lastMonth_ = 0;  // the ledger runs first..last
    std::map<int, Product> products_;
    // Every index vector holds element id - 1 at position id - 1; the readers below keep only rows
    // that fit that rule.
    std::vector<Town> towns_;      // index id - 1
    std::vector<Street> streets_;  // index id - 1
    int demoTowns_ = 0, demoStreets_ = 0;
    std::vector<Subscriber> subs_;  // index id - 1
    std::vector<Location> locs_;    // index id - 1
    std::vector<Item> items_;       // index id - 1
    std::vector<Phone> phones_;
    long long lastInvoice_ = 0, lastPayment_ = 0;
    std::string companyAccount_;
};

std::string Generator::readProducts() {
    auto r = link_.query(
        "SELECT id, csoport, afa, ROUND(ft * 100), nev, itj, me, comment, ext_package, "
        "NavLineNatureIndicator FROM products ORDER BY id");
    if (!r) return link_.errorText();
    for (const auto& row : r->rows) {
        // A NULL column reads as an empty string.
        auto v = [&](int i) { return row[static_cast<size_t>(i)].value_or(""); };
        Product p;
        p.id = std::stoi(v(0));
        p.csoport = std::stoi(v(1));
        p.afa = std::stoi(v(2));
        p.cents = std::stoll(v(3));
        p.nev = v(4);
        p.itj = v(5);
        p.me = v(6);
        p.comment = v(7);
        p.ext = v(8);
        p.nature = v(9);
        products_[p.id] = p;
    }
    // The fee items below use the demo price list by id.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 20, 21, 22, 26, 34, 35, 36, 37, 38, 41})
        if (!products_.count(id)) return "a díjtáblázat hiányos (termék " + number(id) + ")";
    auto account = link_.scalar(
        "SELECT Ertek FROM rendszer WHERE Azonositonev = 'CegBankSzla' ORDER BY Id LIMIT 1");
    // A missing company account leaves the invoice lines' account column empty.
    companyAccount_ = account.value_or("");
    return "";
}

void Generator::makeTowns() {
    auto r = link_.query("SELECT id, name, irsz, phone_area, delivery FROM cities ORDER BY id");
    if (r)
        for (const auto& row : r->rows) {
            Town t;
            t.id = std::stoi(row[0].value_or("0"));
            t.name = row[1].value_or("");
            t.irsz = row[2].value_or("");
            t.area = row[3].value_or("");
            t.delivery = row[4].value_or("");
            // Only demo towns numbered 1, 2, 3 … without a gap are kept, so a town's id is its
            // index + 1.
            if (t.id == static_cast<int>(towns_.size()) + 1) towns_.push_back(t);
        }
    demoTowns_ = static_cast<int>(towns_.size());
    // One town per 250 subscribers, but never fewer than the demo towns: 100,000 subscribers ask
    // for 400.
    const int wanted = std::max(demoTowns_, n_ / 250);
    Random rnd(o_.seed, kTowns);
    std::set<std::string> names;
    for (const Town& t : towns_) names.insert(t.name);
    static const std::vector<std::string> areas = {"74", "75", "72", "73", "84", "78"};
    static const std::vector<std::string> deliveries = {"Posta", "Posta", "Kihordo",
                                                        "Dijbeszedo", "Posta"};
    while (static_cast<int>(towns_.size()) < wanted) {
        const std::string& pre = rnd.pick(kTownPrefixes);
        std::string name = pre.empty() ? upperFirst(rnd.pick(kTownStems))
                                       : pre + rnd.pick(kTownStems);
        name += rnd.pick(kTownSuffixes);
        // A name already taken is drawn again.
        if (!names.insert(name).second) continue;
        Town t;
        t.id = static_cast<int>(towns_.size()) + 1;
        t.name = name;
        t.irsz = number(rnd.between(7000, 8999));
        t.area = rnd.pick(areas);
        t.delivery = rnd.pick(deliveries);
        towns_.push_back(t);
    }
    // Town 1 holds exactly a tenth of the subscribers; the others get fewer the further down
    // the list they are, like a county seat and its villages.
    towns_[0].size = (n_ + 5) / 10;
    const int rest = n_ - towns_[0].size;
    std::vector<double> w;
    double total = 0;
    for (size_t i = 1; i < towns_.size(); ++i) {
        // Town i gets weight 1 / i^0.75: town 1 after the seat weighs 1, town 16 weighs 1/8.
        w.push_back(1.0 / std::pow(static_cast<double>(i), 0.75));
        total += w.back();
    }
    int given = 0;
    for (size_t i = 1; i < towns_.size(); ++i) {
        // Every town gets at least one subscriber, even where the weight alone would round to 0.
        towns_[i].size = std::max(1, static_cast<int>(rest * w[i - 1] / total));
        given += towns_[i].size;
    }
    // What the rounding left over (or took too much) goes to the largest towns after town 1.
    for (size_t i = 1; given != rest; i = i + 1 < towns_.size() ? i + 1 : 1) {
        if (given < rest) {
            ++towns_[i].size;
            ++given;
        } else if (towns_[i].size > 1) {
            --towns_[i].size;
            --given;
        }
    }
}

void Generator::makeStreets() {
    auto r = link_.query("SELECT id, kozterulet_neve, kozterulet_tipusa FROM streets ORDER BY id");
    if (r)
        for (const auto& row : r->rows) {
            Street s;
            s.id = std::stoi(row[0].value_or("0"));
            s.neve = row[1].value_or("");
            s.tipus = row[2].value_or("");
            if (s.id == static_cast<int>(streets_.size()) + 1) streets_.push_back(s);
        }
    demoStreets_ = static_cast<int>(streets_.size());
    // At least two streets per town, or the demo streets if there are more.
    const int wanted = std::max(demoStreets_, static_cast<int>(towns_.size()) * 2);
    Random rnd(o_.seed, kStreets);
    std::set<std::string> names;
    for (const Street& s : streets_) names.insert(s.name());
    // The base and type lists allow only so many distinct names; the try limit ends the loop once
    // new names stop coming.
    for (int tries = 0; static_cast<int>(streets_.size()) < wanted && tries < 100000; ++tries) {
        Street s;
        s.neve = rnd.pick(kStreetBases);
        // The weights follow kStreetTypes in order, so "utca" has 70 of 100.
        s.tipus = kStreetTypes[static_cast<size_t>(rnd.weighted({70, 8, 8, 4, 5, 2, 1, 1, 1}))];
        if (!names.insert(s.name()).second) continue;
        s.id = static_cast<int>(streets_.size()) + 1;
        streets_.push_back(s);
    }
    // Each town has its own share of the streets: more for a larger town.
    std::vector<int> all;
    for (const Street& s : streets_) all.push_back(s.id);
    for (Town& t : towns_) {
        // Each town shuffles the common list again, so towns share street names.
        rnd.shuffle(all);
        // A town of 1000 subscribers gets 25 streets; small towns get 4.
        const int count = std::clamp(t.size / 40, 4, static_cast<int>(all.size()));
        t.streets.assign(all.begin(), all.begin() + count);
        std::sort(t.streets.begin(), t.streets.end());
    }
}

// House number 12 with building "A", staircase "1", floor "2", door "5" and no lot number gives
// "12 A/1 2/5".
std::string hszOf(int h, const std::string& ep, const std::string& lh, const std::string& sz,
                  const std::string& ajto, const std::string& hrsz) {
    std::string s = std::to_string(h);
    const std::pair<const char*, const std::string*> parts[] = {
        {" ", &ep}, {"/", &lh}, {" ", &sz}, {"/", &ajto}, {" ", &hrsz}};
    for (const auto& [sep, part] : parts)
        if (!part->empty()) s += sep + *part;
    return s;
}

void Generator::makeSubscribers() {
    Random rnd(o_.seed, kPeople);
    std::vector<int> townOf;
    // The town sizes sum to n_, so townOf has one entry per subscriber; the shuffle spreads each
    // town's subscribers over the id range.
    for (const Town& t : towns_) townOf.insert(townOf.end(), static_cast<size_t>(t.size), t.id);
    rnd.shuffle(townOf);
    static const std::vector<std::string> delivery = {"Dijbeszedo", "Kihordo", "Posta",
                                                      "Email",      "Egyeb",   "Reszletes",
                                                      "Plusz1",     "Plusz2",  "SargaCsekk"};
    static const std::vector<std::string> circular = {"Altalanos", "TlvNelkul", "Egyeb",
                                                      "Nem kér"};
    static const std::vector<std::string> domains = {"freemail.hu", "gmail.com",
                                                     "citromail.hu", "tolnanet.hu"};
    static const std::vector<std::string> bankCodes = {"11700000", "10400000", "11600000",
                                                       "10700000", "50400000"};
    const Day monthStart = firstOf(thisMonth_);
    subs_.resize(static_cast<size_t>(n_));
    for (int i = 1; i <= n_; ++i) {
        Subscriber& s = subs_[static_cast<size_t>(i - 1)];
        s.id = i;
        s.town = townOf[static_cast<size_t>(i - 1)];
        const Town& town = towns_[static_cast<size_t>(s.town - 1)];
        s.street = rnd.pick(town.streets);
        // Weights follow kinds: private, holiday, company, institution.
        const int kind = rnd.weighted({72, 8, 13, 7});
        static const char* const kinds[] = {"MAGÁNSZEMÉLY", "NYARALÓ", "CÉG", "INTÉZMÉNY"};
        s.tipus = kinds[kind];
        s.tipus2 = kind == 0 ? "lakossági" : kind >= 2 ? "nem lakossági" : "";
        if (kind <= 1) {
            const bool female = rnd.chance(0.5);
            s.name = rnd.pick(kSurnames) + " " + rnd.pick(female ? kFemale : kMale);
            // A married woman's name: her husband's surname and first name with "né".
            if (female && rnd.chance(0.15)) s.name = rnd.pick(kSurnames) + " " + rnd.pick(kMale) + "né";
            s.anyanev = rnd.pick(kSurnames) + " " + rnd.pick(kFemale);
            s.szulhely = rnd.pick(kBirthPlaces);
            s.szulido = dayOf(rnd.between(1935, 2005), rnd.between(1, 12), rnd.between(1, 28));
            // Six digits and two letters drawn from the string.
            s.szigszam = std::to_string(rnd.between(100000, 999999)) +
                         "ABCDEFHJKLMN"[rnd.below(12)] + "ABCDEFHJKLMN"[rnd.below(12)];
            if (kind == 1) s.name2 = "üdülő";
        } else if (kind == 2) {
            const int style = rnd.weighted({45, 35, 20});
            if (style == 0)
                s.name = townAdjective(town.name) + " " + rnd.pick(kTrades) + " " + rnd.pick(kForms);
            else if (style == 1)
                s.name = rnd.pick(kSurnames) + " " + rnd.pick(kTrades) + " " + rnd.pick(kForms);
            else
                s.name = rnd.pick(kSurnames) + " & Fia " + (rnd.chance(0.5) ? "Kft." : "Bt.");
            // The VAT code is 1, 2 or 3, weighted 10/80/10.
            s.adoszam = taxNumber(rnd, rnd.weighted({10, 80, 10}) + 1);
            if (rnd.chance(0.08)) s.group = taxNumber(rnd, 4);
            s.cegszam = "17-" + std::string(rnd.chance(0.5) ? "06" : "09") + "-" +
                        std::to_string(rnd.between(100000, 999999));
            if (rnd.chance(0.25)) s.name2 = "Pénzügyi osztály";
        } else {
            s.name = townAdjective(town.name) + " " + rnd.pick(kInstitutions);
            s.adoszam = taxNumber(rnd, 2);
        }
        // The limit counts bytes; the cut steps back over UTF-8 continuation bytes (10xxxxxx) so
        // that no letter is split.
        if (s.name.size() > 40) {  // whole letters only
            size_t cut = 40;
            while (cut > 0 && (static_cast<unsigned char>(s.name[cut]) & 0xC0) == 0x80) --cut;
            s.name = s.name.substr(0, cut);
            while (!s.name.empty() && s.name.back() == ' ') s.name.pop_back();
        }
        // The weights leave four in seven addresses without a building letter.
        s.epulet = rnd.weighted({4, 1, 1, 1}) == 0 ? "" : std::string(1, "ABC"[rnd.below(3)]);
        s.lepcsohaz = !s.epulet.empty() && rnd.chance(0.4) ? std::to_string(rnd.between(1, 2)) : "";
        static const std::vector<std::string> floors = {"", "", "", "fsz", "1", "2", "3", "4"};
        s.szint = rnd.pick(floors);
        s.ajto = s.szint.empty() ? "" : std::to_string(rnd.between(1, 12));
        if (s.szint.empty() && rnd.chance(0.06))
            s.hrsz = std::to_string(rnd.between(100, 3999)) + "/" + std::to_string(rnd.between(1, 9));
        s.hazszam = rnd.between(1, 140);
        s.hsz = hszOf(s.hazszam, s.epulet, s.lepcsohaz, s.szint, s.ajto, s.hrsz);
        // The weights follow the letters of "ASMLU" in order.
        s.aktiv = "ASMLU"[rnd.weighted({85, 3, 7, 2, 3})];
        s.kezbesites = delivery[static_cast<size_t>(rnd.weighted({20, 12, 30, 25, 4, 3, 2, 2, 2}))];
        static const char* const modes[] = {"CSEKK", "BANK", "KÉSZPÉNZ", "ÁTUTALÁS"};
        s.fizmod = modes[rnd.weighted({50, 22, 15, 13})];
        if (kind >= 2 && s.fizmod == std::string("CSEKK") && rnd.chance(0.6)) s.fizmod = "ÁTUTALÁS";
        // Bank payers always get an account, transfer payers half the time; the account is the
        // bank's code padded with random digits to 16 or 24.
        if (s.fizmod == "BANK" || (s.fizmod == "ÁTUTALÁS" && rnd.chance(0.5))) {
            s.bank = rnd.between(1, 5);
            const int len = rnd.chance(0.6) ? 16 : 24;
            s.bankszla = bankCodes[static_cast<size_t>(s.bank - 1)];
            while (static_cast<int>(s.bankszla.size()) < len)
                s.bankszla += static_cast<char>('0' + rnd.below(10));
            if (s.fizmod == "BANK") {
                static const std::vector<int> limits = {10000, 15000, 20000, 30000, 50000};
                s.ugiroLimit = rnd.pick(limits);
                s.ugiroStart = dayOf(rnd.between(2015, 2024), rnd.between(1, 12), rnd.between(1, 28));
            }
        }
        s.cycle = static_cast<Cycle>(rnd.weighted({88, 8, 4}));
        // In cents: 85 in 100 start at 0; the rest owe 450 to 27,000 forints in steps of 450, or
        // start 500 to 20,000 forints ahead.
        s.opening = 100LL * (rnd.weighted({85, 8, 7}) == 0 ? 0
                             : rnd.chance(0.53)             ? -450LL * rnd.between(1, 60)
                                                            : 500LL * rnd.between(1, 40));
        const std::string mail = asciiLower(s.name) + std::to_string(rnd.between(1, 99)) + "@" +
                                 rnd.pick(domains);
        // Every e-mail delivery has an address; other subscribers get one four times in ten.
        s.email = s.kezbesites == "Email" || rnd.chance(0.4) ? mail : "";
        s.korlevel = circular[static_cast<size_t>(rnd.weighted({70, 12, 10, 8}))];
        s.fizStatus = std::to_string(rnd.weighted({70, 15, 8, 4, 3}) + 1);
        static const std::vector<std::string> areas = {"74", "75", "20", "30", "70"};
        if (rnd.chance(0.8))
            s.tel = "+36 " + rnd.pick(areas) + " " + std::to_string(rnd.between(100, 999)) + " " +
                    std::to_string(rnd.between(1000, 9999));
        // Signed: a new subscriber ('U') in the last two months, anyone else before the
        // year the ledger ends in.
        if (s.aktiv == 'U')
            s.szerzdat = monthStart - chr::days(rnd.between(1, 60));
        else
            s.szerzdat = dayOf(rnd.between(1998, yearOf(lastMonth_) - 1), rnd.between(1, 12),
                               rnd.between(1, 28));
        // 'L' subscribers are always debtors; the others draw a behaviour weighted 80/7/8/5.
        s.behaviour = s.aktiv == 'L' ? kDebtor
                                     : static_cast<Behaviour>(rnd.weighted({80, 7, 8, 5}));
        // A debtor with 'L' stops paying two to six months before the ledger ends; for others the
        // month comes at least three months into the ledger.
        s.stopMonth = s.aktiv == 'L' ? lastMonth_ - rnd.between(2, 6)
                                     : rnd.between(firstMonth_ + 3, lastMonth_);
        s.aheadMonth = rnd.between(firstMonth_, lastMonth_);
    }
}

int Generator::addItem(Location& l, int product, Day from, Day to, int db, int eft,
                       const std::string& comment) {
    Item it;
    it.id = static_cast<int>(items_.size()) + 1;
    it.loc = l.id;
    it.sub = l.sub;
    it.product = product;
    it.db = db;
    it.eft = eft;
    it.from = from;
    it.to = to;
    it.comment = comment;
    items_.push_back(it);
    l.items.push_back(it.id);
    return it.id;
}

void Generator::makePlaces() {
    Random rnd(o_.seed, kPlaces);
    // 1.6 locations a subscriber: half have one, two in five have two, one in ten three.
    std::vector<int> counts(static_cast<size_t>(n_), 1);
    const int three = n_ / 10, two = n_ * 4 / 10;
    for (int i = 0; i < three; ++i) counts[static_cast<size_t>(i)] = 3;
    for (int i = three; i < three + two; ++i) counts[static_cast<size_t>(i)] = 2;
    rnd.shuffle(counts);
    for (Subscriber& s : subs_) {
        // Contracts signed before 2008 are treated as signed in January 2008.
        const int signedMonth = std::max(monthOf(s.szerzdat), 2008 * 12);
        const int leaveFrom = std::max(firstMonth_, signedMonth + 1);
        // Only 'M' subscribers leave; the month falls inside the ledger, after signing and before
        // its last month when possible.
        const int leaves =
            s.aktiv == 'M' ? rnd.between(leaveFrom, std::max(leaveFrom, lastMonth_ - 1)) : 0;
        const bool company = s.tipus == "CÉG" || s.tipus == "INTÉZMÉNY";
        const std::string displayName = s.name2.empty() ? s.name : s.name + " " + s.name2;
        for (int k = 0; k < counts[static_cast<size_t>(s.id - 1)]; ++k) {
            Location l;
            l.id = static_cast<int>(locs_.size()) + 1;
            l.sub = s.id;
            l.name = displayName;
            // The first location is the subscriber's own address; its detail joins building,
            // staircase, floor and door, such as "A 1 2 5".
            if (k == 0) {
                l.town = s.town;
                l.street = s.street;
                l.hsz = std::to_string(s.hazszam);
                std::string detail;
                for (const std::string* p : {&s.epulet, &s.lepcsohaz, &s.szint, &s.ajto})
                    if (!p->empty()) detail += (detail.empty() ? "" : " ") + *p;
                l.oszlop = detail;
            } else {
                // Another flat in town, a holiday home or a business site elsewhere.
                l.town = rnd.chance(0.6) ? s.town : rnd.between(1, static_cast<int>(towns_.size()));
                l.street = rnd.pick(towns_[static_cast<size_t>(l.town - 1)].streets);
                l.hsz = std::to_string(rnd.between(1, 140));
                if (rnd.chance(0.2)) l.oszlop = "O-" + std::to_string(rnd.between(1, 400));
            }
            // The latest month a location may start: the leaving month, or the month before the
            // ledger's last.
            const int lastStart = s.aktiv == 'M' ? leaves : lastMonth_ - 1;
            // The first location starts in the signing month (or lastStart when that is earlier);
            // the others start at a random month between the two.
            l.startMonth = k == 0 || lastStart <= signedMonth
                               ? std::min(signedMonth, lastStart)
                               : rnd.between(signedMonth, lastStart);
            s.locs.push_back(l.id);
            locs_.push_back(l);
            // The location is kept, but with no items.
            if (s.aktiv == 'U') continue;  // new subscribers get their first item at the desk
            Location& loc = locs_.back();
            const Day start = firstOf(loc.startMonth);
            // A leaving subscriber's items end on the last day of the leaving month; all other
            // items run on.
            const Day end = s.aktiv == 'M' ? lastOf(leaves) : kOpenEnd;
            // A package change some time before: the old package ended the day before.
            auto withChange = [&](int oldProduct, int product, int eft) {
                // A change needs a month after the start and not after lastStart; the old item
                // ends the last day before the change month and the new one starts on its first
                // day.
                if (rnd.chance(0.2) && loc.startMonth < lastStart) {
                    const int change = rnd.between(loc.startMonth + 1, std::max(loc.startMonth + 1,
                                                                                lastStart));
                    addItem(loc, oldProduct, start, lastOf(change - 1), 1, eft);
                    addItem(loc, product, firstOf(change), end, 1, eft);
                } else {
                    addItem(loc, product, start, end, 1, eft);
                }
            };
            if (rnd.chance(company ? 0.5 : 0.82)) {
                const int tv = 1 + rnd.weighted({35, 35, 15, 15});
                // Locations that started before 2019 with product 1 came from product 7; otherwise
                // the old package is another of 1..4, never the same as the new one.
                int old = tv == 1 && loc.startMonth < 2019 * 12 ? 7 : 1 + rnd.below(4);
                if (old == tv) old = tv == 1 ? 2 : 1;
                if (s.aktiv == 'S') {
                    // Suspended: the package stopped, the pause fee runs instead.
                    const int pause = std::max(loc.startMonth + 1, lastMonth_ - rnd.between(0, 5));
                    addItem(loc, tv, start, lastOf(pause - 1));
                    addItem(loc, 6, firstOf(pause), kOpenEnd, 1, 0, "téli szünet");
                } else {
                    withChange(old, tv, 0);
                }
                if (rnd.chance(0.1)) addItem(loc, 5, start, end);
            }
            if (rnd.chance(company ? 0.9 : 0.55)) {
                // The internet products of the price list; 11 is the telephone traffic line.
                static constexpr int kNet[] = {8, 9, 10, 41};
                const int net = kNet[rnd.weighted({30, 35, 25, 10})];
                // A discount at 80 % of the price in whole tens of forints: a 5000-forint price
                // gives 5000 × 8 / 100 × 10 = 4000 forints.
                const int eft = rnd.chance(0.08)
                                    ? static_cast<int>(products_.at(net).cents / 100 * 8 / 100) * 10
                                    : 0;
                // The earlier package is 8, or 13 when the new one is 8.
                withChange(net == 8 ? 13 : 8, net, eft);
                if (company && rnd.chance(0.4)) addItem(loc, 12, start, end);
            }
            if (rnd.chance(0.33)) {
                addItem(loc, rnd.chance(0.6) ? 34 : 35, start, end);
                if (rnd.chance(0.3)) addItem(loc, 36 + rnd.below(3), start, end);
                if (rnd.chance(0.7)) addItem(loc, 26, start, end, rnd.chance(0.85) ? 1 : 2);
            }
        }
    }
}

void Generator::makePhones() {
    Random rnd(o_.seed, kPhones);
    // A number for exactly one in ten subscribers' worth of locations, at locations of
    // subscribers still with the operator.
    const int wanted = (n_ + 5) / 10;
    std::vector<int> candidates;
    for (const Location& l : locs_) {
        // Only subscribers marked 'A', 'S' or 'L' can get a number.
        const char a = subs_[static_cast<size_t>(l.sub - 1)].aktiv;
        if (a == 'A' || a == 'S' || a == 'L') candidates.push_back(l.id);
    }
    rnd.shuffle(candidates);
    candidates.resize(std::min(candidates.size(), static_cast<size_t>(wanted)));
    // Sorted back, so the numbers are handed out in location order.
    std::sort(candidates.begin(), candidates.end());
    const Day monthStart = firstOf(thisMonth_ - 1);
    std::map<std::string, int> perArea;
    for (int id : candidates) {
        Location& l = locs_[static_cast<size_t>(id - 1)];
        const Subscriber& s = subs_[static_cast<size_t>(l.sub - 1)];
        Phone p;
        p.loc = l.id;
        p.sub = l.sub;
        const std::string& area = towns_[static_cast<size_t>(l.town - 1)].area;
        // Distinct within the area: the step is prime to the 800,000 numbers of the range.
        const int k = perArea[area]++;
        // k = 0 gives the area code followed by 201234, k = 1 gives 209153.
        p.number = area + std::to_string(200000 + (k * 7919LL + 1234) % 800000);
        p.active = !rnd.chance(0.05);
        p.from = firstOf(l.startMonth);
        // A number that is no longer active ended between the 2nd and the 26th of the month before
        // this one.
        p.to = p.active ? kOpenEnd : monthStart + chr::days(rnd.between(1, 25));
        const bool company = s.tipus == "CÉG" || s.tipus == "INTÉZMÉNY";
        // Companies and institutions always get product 22; others get 20 four times in five, else
        // 21.
        const int product = company ? 22 : rnd.chance(0.8) ? 20 : 21;
        p.item = addItem(l, product, p.from, p.to);
        phones_.push_back(p);
    }
}

// The steps must run in this order, since each one reads what the steps before it built.
std::string Generator::setup() {
    if (std::string e = readProducts(); !e.empty()) return e;
    makeTowns();
    makeStreets();
    makeSubscribers();
    makePlaces();
    makePhones();
    return "";
}

void Generator::writeRegisters(Sender& out) {
    Table cities(out, "cities", "id, name, irsz, phone_area, delivery");
    // The demo towns are already in the table from the demo data; only the generated ones are
    // written.
    for (const Town& t : towns_)
        if (t.id > demoTowns_)
            cities.row().n(t.id).t(t.name).t(t.irsz).t(t.area).t(t.delivery).end();
    cities.flush();
    Table streets(out, "streets", "id, name, kozterulet_neve, kozterulet_tipusa");
    for (const Street& s : streets_)
        if (s.id > demoStreets_) streets.row().n(s.id).t(s.name()).t(s.neve).t(s.tipus).end();
    streets.flush();
}

void Generator::writePlaces(Sender& out) {
    Table locations(out, "provlocations", "id, sub_id, provname, city_id, street_id, hsz, oszlop");
    for (const Location& l : locs_)
        locations.row().n(l.id).n(l.sub).t(l.name).n(l.town).n(l.street).t(l.hsz).t(l.oszlop).end();
    locations.flush();
    Table rates(out, "rates",
                "id, provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, "
                "comment, modified");
    for (const Item& it : items_) {
        Values v = rates.row();
        // The loyalty end is NULL; an empty comment becomes NULL, and the modification time is
        // 08:00 on the item's first day.
        v.n(it.id).n(it.loc).n(it.product).n(it.sub).n(it.db).n(it.eft).d(it.from).d(it.to).null();
        if (it.comment.empty())
            v.null();
        else
            v.t(it.comment);
        v.at(it.from, 8 * 3600).end();
    }
    rates.flush();
}

// About two fault reports per subscriber at its first location: an older repaired one and
// a recent one, open for one subscriber in a hundred; one in seven is a quality complaint.
void Generator::writeFaults(Sender& out) {
    static const char* const complaints[] = {"Nincs kép", "Lassú internet", "Nincs tárcsahang",
                                             "Gyenge, zajos kép", "Set-top box hiba"};
    const Day today = dayOf(o_.today.year, o_.today.month, o_.today.day);
    Table events(out, "events",
                 "sub_id, provlocation_id, product_id, datum, ora, panasz, panaszkat, c1, c2, "
                 "c3, felv, othon, kiszal, kiszalora, elharleir, szerelo, elhar, elharora, c7, "
                 "ertdat, ertora, jogos");
    for (const Subscriber& sub : subs_) {
        if (sub.locs.empty()) continue;
        for (int k = 0; k < 2; ++k) {
            // The report dates come from this number, not from a random stream: subscriber 100
            // gets 200 and 201, the older report 230 days before today and the recent one a day
            // before.
            const int seed = sub.id * 2 + k;
            const Day datum = today - chr::days(k == 0 ? 30 + seed % 300 : seed % 20);
            const bool open = k == 1 && sub.id % 100 == 0;
            const bool quality = seed % 7 == 0;
            Values v = events.row();
            v.n(sub.id).n(sub.locs.front()).n(0).d(datum).t(k == 0 ? "09:30" : "14:10");
            v.t(complaints[seed % 5]).t(quality ? "Minőségi" : "Kábel-TV");
            v.t("Bejelentett hiba").t("").t("").t("ügyfélszolgálat").t("délután");
            // An open report has NULL dates and empty texts for everything after its recording.
            if (open) {
                v.null().t("").t("").t("").null().t("").t("").null().t("").t("");
            } else {
                const Day fixed = datum + chr::days(1);
                v.d(fixed).t("10:00").t("Javítva.").t("Szerelő").d(fixed).t("11:00");
                v.t("Telefonon").d(fixed).t("11:30").t(seed % 3 == 0 ? "N" : "I");
            }
            v.end();
        }
    }
    events.flush();
}

void Generator::writeDevices(Sender& out) {
    Random rnd(o_.seed, kDevices);
    Table phones(out, "phones",
                 "id, telszam, sub_id, provlocation_id, status, szamhordoz, jelszo, beszerelve, "
                 "elszamolva, kiszerelve, telkonyv, netfone_package");
    int id = 0;
    for (const Phone& p : phones_) {
        const Product& pr = products_.at(items_[static_cast<size_t>(p.item - 1)].product);
        Values v = phones.row();
        v.n(++id).t(p.number).n(p.sub).n(p.loc).t(p.active ? "1" : "");
        v.t(rnd.chance(0.15) ? "I" : "N").t(std::to_string(rnd.between(1000, 9999)));
        // The settlement date is the last day of the month two months back, for every number.
        v.d(p.from).d(lastOf(thisMonth_ - 2));
        if (p.active)
            v.null();
        else
            v.d(p.to);
        v.t(rnd.chance(0.3) ? "I" : "N").t(pr.ext).end();
    }
    phones.flush();

    // Devices: three for every five subscribers, nearly all out at locations (a smart card
    // and a box where digital TV runs, a modem or a router with internet), the rest in stock.
    struct Want {
        int type, loc;
    };
    std::vector<Want> wants;
    for (const Location& l : locs_) {
        const char a = subs_[static_cast<size_t>(l.sub - 1)].aktiv;
        if (a != 'A' && a != 'S' && a != 'L') continue;
        bool digital = false, net = false;
        for (int i : l.items) {
            const Item& it = items_[static_cast<size_t>(i - 1)];
            if (it.to != kOpenEnd) continue;
            const int c = products_.at(it.product).csoport;
            digital = digital || c == 9;
            net = net || c == 2;
        }
        if (digital) {
            wants.push_back({5, l.id});
            // 1 appears twice in the list, so it is drawn twice as often as 2 or 8.
            wants.push_back({rnd.pick(std::vector<int>{1, 1, 2, 8}), l.id});
        }
        if (net) wants.push_back({rnd.chance(0.7) ? 7 : 4, l.id});
        if (net && rnd.chance(0.2)) wants.push_back({6, l.id});
    }
    rnd.shuffle(wants);
    // With 1000 subscribers there are 600 devices, 18 of them kept for stock, so at most 582 at
    // locations.
    const size_t total = static_cast<size_t>(n_) * 3 / 5, stock = total * 3 / 100;
    if (wants.size() > total - stock) wants.resize(total - stock);
    // Sorted by location with the shuffled order kept inside each; the stock devices (location 0)
    // are appended after and come last.
    std::stable_sort(wants.begin(), wants.end(),
                     [](const Want& a, const Want& b) { return a.loc < b.loc; });
    while (wants.size() < total) wants.push_back({rnd.pick(std::vector<int>{5, 1, 7, 6, 3, 24}), 0});
    Table digits(out, "digits",
                 "id, serial, digit_type_id, l_mac, d_mac, buy_date, sub_id, provlocation_id, "
                 "ch_date, start_date, sold, pin");
    int n = 0;
    for (const Want& w : wants) {
        ++n;
        std::string serial;
        const std::string mac = [&] {
            char b[32];
            // The MAC counts from the device number: device 258 gives 00:1E:6B:00:01:02.
            std::snprintf(b, sizeof b, "00:1E:6B:%02X:%02X:%02X", (n >> 16) & 0xFF, (n >> 8) & 0xFF,
                          n & 0xFF);
            return std::string(b);
        }();
        switch (w.type) {
            case 5: serial = "0119" + std::to_string(10000000 + n); break;
            case 1: case 2: case 8: serial = "HDB" + std::to_string(1000000 + n); break;
            case 3: serial = "CIM" + std::to_string(100000 + n); break;
            case 4: case 7: serial = "DM31" + std::to_string(1000000 + n); break;
            case 6: serial = "WR" + std::to_string(1000000 + n); break;
            default: serial = "WEB-" + std::to_string(500000 + n); break;
        }
        const bool hasMac = w.type == 1 || w.type == 2 || w.type == 8 || w.type == 4 ||
                            w.type == 7 || w.type == 6;
        const bool modem = w.type == 4 || w.type == 7;
        const Day bought = dayOf(rnd.between(2012, yearOf(lastMonth_)), rnd.between(1, 12),
                                 rnd.between(1, 28));
        Values v = digits.row();
        // Modems get a second MAC whose last byte is replaced by FF.
        v.n(n).t(serial).n(w.type).t(hasMac ? mac : "").t(modem ? mac.substr(0, 15) + "FF" : "");
        v.d(bought);
        if (w.loc) {
            const Location& l = locs_[static_cast<size_t>(w.loc - 1)];
            // Installation is never before the purchase or before the location's start.
            const Day start = std::max(bought, firstOf(l.startMonth));
            v.n(l.sub).n(l.id).at(start, 10 * 3600).d(start);
        } else {
            // A device in stock has no subscriber, no location and no dates.
            v.n(0).n(0).null().null();
        }
        v.n(0).t(w.type == 5 ? std::to_string(rnd.between(1000, 9999)) : "").end();
    }
    digits.flush();

    // A month of telephone charges for every number: the month before this one, not invoiced.
    Table nf(out, "nf_invoices",
             "sub_id, provlocation_id, a_number, description, quantity, unit_price, netto, "
             "vat_key, szj_num, date_from, date_to, invoice_group_1, tariff_package");
    struct Kind {
        const char* description;
        const char* group;
        int lo, hi;
        long long unitMicro;  // per minute, or per piece for the connection fee
        bool perPiece;
    };
    static const Kind kinds[] = {{"Helyi hívás", "HH", 300, 9000, 6000000, false},
                                 {"Belföldi távolsági hívás", "TAV", 60, 3000, 12000000, false},
                                 {"Mobil hívás", "MOB", 30, 2400, 24000000, false},
                                 {"Kapcsolási díj", "KD", 3, 60, 4000000, true}};
    const Day from = firstOf(thisMonth_ - 1);
    for (const Phone& p : phones_) {
        const Product& pr = products_.at(items_[static_cast<size_t>(p.item - 1)].product);
        // A number no longer active is charged only up to its end day.
        const Day to = p.active ? lastOf(thisMonth_ - 1) : p.to;
        for (const Kind& k : kinds) {
            const long long qty = rnd.between(k.lo, k.hi);
            // netto = quantity × unit price (seconds are billed by the minute's price / 60)
            const long long units = qty * k.unitMicro;
            // 90 seconds at 6,000,000 micro-forints a minute: 540,000,000 / 60 gives 9,000,000, 9
            // forints; the +30 rounds the division to the nearest unit.
            const long long netto = k.perPiece ? units : (units + 30) / 60;
            nf.row()
                .n(p.sub)
                .n(p.loc)
                .t(p.number)
                .t(k.description)
                .n(qty)
                .micro(k.unitMicro)
                .micro(netto)
                .t("A27")
                .t("64.20.11")
                .d(from)
                .d(to)
                .t(k.group)
                .t(pr.ext)
                .end();
        }
    }
    nf.flush();
}

void Generator::customerSnapshots(Subscriber& s) {
    const Town& t = towns_[static_cast<size_t>(s.town - 1)];
    const Street& st = streets_[static_cast<size_t>(s.street - 1)];
    // The snapshots hold quoted, comma-separated SQL text for Values::raw, in the column order
    // listed in the statements' heads.
    const std::string nev = sqlText(s.name), nev1 = sqlText(s.name2);
    const std::string address = sqlText(st.neve) + "," + sqlText(st.tipus) + "," +
                                sqlText(std::to_string(s.hazszam)) + "," + sqlText(s.epulet) +
                                "," + sqlText(s.lepcsohaz) + "," + sqlText(s.szint) + "," +
                                sqlText(s.ajto) + "," + sqlText(s.hrsz) + "," +
                                sqlText(s.adoszam);
    // nev, nev1, irsz, varos, kerulet, utca, hsz, kozterulet_neve .. adoszam
    s.lineCustomer = nev + "," + nev1 + "," + sqlText(t.irsz) + "," + sqlText(t.name) + ",''," +
                     sqlText(st.name()) + "," + sqlText(s.hsz) + "," + address;
    // nev, nev1, irsz, varos, kozterulet_neve .. adoszam, groupMemberTaxNumber,
    // communityVatNumber, sub_tipus, fizmod, szla_kezbesites, email
    s.headerCustomer = nev + "," + nev1 + "," + sqlText(t.irsz) + "," + sqlText(t.name) + "," +
                       address + "," + sqlText(s.group) + ",''," + sqlText(s.tipus) + "," +
                       sqlText(s.fizmod) + "," + sqlText(s.kezbesites) + "," + sqlText(s.email);
}

// The payment kinds by payment mode: the type column and the comment.
struct PaymentKind {
    const char* tipus;
    const char* megj;
};
// Any other payment mode, CSEKK included, is booked as a yellow cheque.
PaymentKind paymentKind(const std::string& fizmod) {
    if (fizmod == "KÉSZPÉNZ") return {"PTAR", "PÉNZTÁRI BEFIZETÉS"};
    if (fizmod == "ÁTUTALÁS") return {"ÁTUTAL", "ÁTUTALÁS"};
    if (fizmod == "BANK") return {"UGROTP", "CSOPORTOS BESZEDÉS"};
    return {"SCSEKK", "SÁRGA CSEKK"};
}

void Generator::writeLedger(Sender& out, Sender& archive) {
    Random rnd(o_.seed, kLedger);
    const std::string lineColumns =
        "id, sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj, sztelj, "
        "szhido, fizmod, jel, tipus, storno, itj, me, forras, nev, nev1, irsz, varos, kerulet, "
        "utca, hsz, kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, "
        "hrsz, adoszam, create_user, comment, ceg_bankszla, NavLineNatureIndicator, "
        "NavLineNumber, PrintVersion, nyomtatva, db_time";
    const std::string paymentColumns =
        "id, sub_id, biz, datum, db, ft, megj, jel, tipus, storno, kerekites, create_user, "
        "db_time";
    Table archiveLines(archive, "invoices_archive", lineColumns);
    Table currentLines(out, "invoices", lineColumns);
    Table archivePayments(archive, "invoices_archive", paymentColumns);
    Table currentPayments(out, "invoices", paymentColumns);
    Table headers(out, "invoiceheaders",
                  "id, sub_id, bizszam, megjegyzes, telj, kelt, fizhat, nev, nev1, irsz, varos, "
                  "kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, "
                  "hrsz, adoszam, groupMemberTaxNumber, communityVatNumber, sub_tipus, fizmod, "
                  "szla_kezbesites, email, jel, tipus, nyomtatva, db, netto, afa, brutto, "
                  "itemCount, finished, create_user, created, madetype, keszites_mod, "
                  "cities_for_invoices_id, ceg_bankszla, HaveToUploadToNAV, UploadedToNAV, "
                  "NavTransactionId, NavInvoiceStatus");
    Table batches(out, "cities_for_invoices",
                  "id, city_id, year, month, billing_cycle, status, created, count_subs, "
                  "count_status_A, count_invoices, invoiceheader_count");
    long long archiveId = 0, currentId = 0, headerId = 0, batchId = 0;
    long long invoiceNo = 1000000, paymentNo = 3000000;
    // Everything dated in this year or earlier goes to the archive tables.
    const int closeYear = yearOf(thisMonth_) - 1;
    // The day of today's date placed in this month; it is the cut-off for payments.
    const Day today = firstOf(thisMonth_) + chr::days(std::max(0, o_.today.day - 1));

    struct Line {
        const Item* item;
        const Product* product;
    };
    auto pay = [&](Subscriber& s, Day datum, long long cents, bool cancelled) {
        // A payment dated today or later is neither written nor counted in the balance.
        if (datum >= today) return;  // not yet paid
        const bool archived = yearOf(monthOf(datum)) <= closeYear;
        Table& t = archived ? archivePayments : currentPayments;
        const PaymentKind kind = paymentKind(s.fizmod);
        long long rounding = 0;
        if (std::string_view(kind.tipus) == "PTAR") {
            // Cash is rounded to whole fives of forints: 1233 becomes 1235 with rounding 2, 1232
            // becomes 1230 with rounding -2.
            const long long forints = cents / 100, rounded = (forints + 2) / 5 * 5;
            rounding = rounded - forints;
        }
        // Lines and payments of the same table share one id counter: archiveId for the archive,
        // currentId for the current table.
        const long long id = archived ? ++archiveId : ++currentId;
        const long long no = ++paymentNo;
        t.row()
            .n(id)
            .n(s.id)
            .t(number(no))
            .d(datum)
            .n(1)
            .money(cents)
            .t(kind.megj)
            .t("B")
            .t(kind.tipus)
            .t(cancelled ? "F" : "")
            .n(rounding)
            .t("admin")
            .at(datum, 9 * 3600 + static_cast<int>(no % 28800))
            .end();
        if (cancelled) return;
        // A cancelled payment is written but leaves the balance alone.
        s.balance += cents;
        if (archived) s.carried += cents;
    };

    // One invoice: the subscriber's running items on the day of issue, as the monthly run
    // collects them; numbers in the order the run would draw them.
    auto invoice = [&](Subscriber& s, int month, int months, long long batch) -> bool {
        // Issued on the 5th of the month, on the 10th for hand billing.
        const Day kelt = firstOf(month) + chr::days(s.cycle == kKezi ? 9 : 4);
        std::vector<Line> lines;
        for (int locId : s.locs)
            for (int itemId : locs_[static_cast<size_t>(locId - 1)].items) {
                const Item& it = items_[static_cast<size_t>(itemId - 1)];
                // Only items running on the day of issue are billed: started by then and ending
                // after it.
                if (!(it.from <= kelt && it.to > kelt)) continue;
                const Product& p = products_.at(it.product);
                // Items of product group 8 and items with no price never reach an invoice.
                if (p.csoport == 8 || price(it) == 0) continue;
                lines.push_back({&it, &p});
            }
        // Without lines no number is used and no payment is made.
        if (lines.empty()) return false;
        // Lines come by location, then by the product's itj and name, then by item id.
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            if (a.item->loc != b.item->loc) return a.item->loc < b.item->loc;
            if (a.product->itj != b.product->itj) return a.product->itj < b.product->itj;
            if (a.product->nev != b.product->nev) return a.product->nev < b.product->nev;
            return a.item->id < b.item->id;
        });
        if (s.lineCustomer.empty()) customerSnapshots(s);
        const bool archived = yearOf(month) <= closeYear;
        Table& t = archived ? archiveLines : currentLines;
        // The invoice number is drawn only once an invoice has lines, so numbers follow one
        // another without gaps.
        const std::string biz = number(++invoiceNo);
        // Performance on the month's last day, payment due on the 20th.
        const Day telj = lastOf(month), fizhat = firstOf(month) + chr::days(19);
        const std::string period = kMonthNames[month % 12];
        long long dbSum = 0, gross = 0;
        std::map<int, long long> grossByRate;  // cents
        int position = 0;
        for (const Line& l : lines) {
            // A periodic invoice bills three months at once: quantity 2 gives db 6.
            const long long db = static_cast<long long>(l.item->db) * months;
            const long long g = db * price(*l.item);
            dbSum += db;
            gross += g;
            grossByRate[l.product->afa] += g;
            const std::string& note = l.item->comment.empty() ? l.product->comment : l.item->comment;
            Values v = t.row();
            v.n(archived ? ++archiveId : ++currentId).n(s.id).n(l.item->loc).n(l.product->id);
            v.t(l.product->nev).t(biz).d(kelt).n(db).money(price(*l.item)).n(l.product->afa);
            v.t(period).d(telj).d(fizhat).t(s.fizmod).t("S").t("SZAMLA").t("");
            v.t(l.product->itj).t(l.product->me).t("N").raw(s.lineCustomer).t("admin");
            if (note.empty())
                v.null();
            else
                v.t(note);
            v.t(companyAccount_).t(l.product->nature).n(++position).n(3).n(1);
            v.at(kelt, 2 * 3600 + position).end();
        }
        // Net per VAT rate from the rate's gross sum, six decimals, as the program stores it.
        long long net = 0;
        for (const auto& [rate, g] : grossByRate) {
            // Gross cents × 10000 are micro-forints, ×100 more so dividing by 100 + rate gives the
            // net: 12,700 cents at 27 % gives 12,700,000,000 / 127 = 100,000,000, 100 forints.
            const long long units = g * 10000 * 100, d = 100 + rate;
            net += (units + d / 2) / d;
        }
        const long long grossMicro = gross * 10000;
        Values h = headers.row();
        h.n(++headerId).n(s.id).n(invoiceNo).t(period).d(telj).d(kelt).d(fizhat);
        h.raw(s.headerCustomer).t("S").t("SZAMLA").n(1).n(dbSum);
        // The VAT is gross minus net, so the three header sums always add up.
        h.micro(net).micro(grossMicro - net).micro(grossMicro).n(position).n(1).t("admin");
        // The creation time is 02:00 plus the header id's remainder by 3600 in seconds.
        h.at(kelt, 2 * 3600 + static_cast<int>(headerId % 3600)).t("normal");
        h.t(batch ? "csoportos" : "egyedi").n(batch).t(companyAccount_).n(1).n(2);
        h.t("TLV" + number(invoiceNo)).t("DONE").end();
        // The whole gross is charged to the running balance, and to the carried balance as well
        // when it is archived.
        s.balance -= gross;
        if (archived) s.carried -= gross;
        ++s.invoices;

        // Paying it: most pay within three weeks, late payers every second invoice, debtors
        // stop at some point, overpayers once pay a few months ahead.
        const long long due = gross;
        // The pay day lies 2 to 24 days after issue, later than today for the newest invoices,
        // which then stay unpaid.
        const Day paid = kelt + chr::days(rnd.between(2, 24));
        const bool twice = rnd.chance(0.004);  // entered twice at the desk, the first cancelled
        switch (s.behaviour) {
            case kRegular:
                if (twice) pay(s, paid, due, true);
                pay(s, paid, due, false);
                break;
            case kLate:
                s.owed += due;
                // A late payer pays every second invoice, the two together, ten days later than
                // others.
                if (s.invoices % 2 == 0) {
                    pay(s, paid + chr::days(10), s.owed, false);
                    s.owed = 0;
                }
                break;
            case kDebtor:
                if (month < s.stopMonth)
                    pay(s, paid, due, false);
                else if (month == s.stopMonth)
                    pay(s, paid, due / 200 * 100 + 100 * rnd.between(1, 4), false);
                break;
            case kOverpayer:
                // In its one ahead month the overpayer pays two or three times the invoice plus up
                // to nine forints.
                pay(s, paid, month == s.aheadMonth ? due * rnd.between(2, 3) + 100 * rnd.between(0, 9)
                                                   : due, false);
                break;
        }
        return true;
    };

    const int months = lastMonth_ - firstMonth_ + 1;
    for (int month = firstMonth_; month <= lastMonth_; ++month) {
        std::string label = "Számlák és befizetések: " + number(yearOf(month)) + "/";
        appendPadded(label, month % 12 + 1, 2);
        // The ledger uses the progress range 0.15 to 0.95.
        progress(label,
                 0.15 + 0.8 * (month - firstMonth_) / months);
        const Day created = firstOf(month) + chr::days(4);
        // The monthly run town by town; the periodic cycle every third month for three.
        for (const Town& town : towns_)
            for (Cycle cycle : {kHavi, kIdoszakos}) {
                // The index of January is divisible by 12, so the periodic run falls on January,
                // April, July and October.
                if (cycle == kIdoszakos && month % 3 != 0) continue;
                const long long batch = ++batchId;
                int count = 0;
                for (int id : town.subs[cycle])
                    count += invoice(subs_[static_cast<size_t>(id - 1)], month,
                                     cycle == kIdoszakos ? 3 : 1, batch);
                // A batch row is written for every town and run, even with no invoices; its three
                // counts are the same.
                batches.row()
                    .n(batch)
                    .n(town.id)
                    .n(yearOf(month))
                    .n(month % 12 + 1)
                    .t(kCycleNames[cycle])
                    .n(1)
                    .at(created, 6 * 3600)
                    .n(static_cast<long long>(town.subs[cycle].size()))
                    .n(count)
                    .n(count)
                    .n(count)
                    .end();
            }
        // The hand-billed ones at the desk.
        for (const Town& town : towns_)
            for (int id : town.subs[kKezi]) invoice(subs_[static_cast<size_t>(id - 1)], month, 1, 0);
        // lastMonth_ is never earlier than December of closeYear, so the close always runs once.
        if (month == closeYear * 12 + 11) {
            // The year-end close: the carried balance of everyone who has one.
            for (Subscriber& s : subs_) {
                // The opening balance joins the carried sum only here, so it reaches the archive
                // and the subscriber's nyitoft.
                s.carried += s.opening;
                if (s.carried == 0) continue;
                archivePayments.row()
                    .n(++archiveId)
                    .n(s.id)
                    .t("")
                    .d(lastOf(month))
                    .n(1)
                    .money(s.carried)
                    .t("Áthozott egyenleg")
                    .t("Z")
                    .t("")
                    .t("")
                    .n(0)
                    .t("admin")
                    .at(lastOf(month), 23 * 3600)
                    .end();
            }
        }
    }
    // Each table still holds its last, unfilled batch, which is sent only here.
    for (Table* t : {&archiveLines, &currentLines, &archivePayments, &currentPayments, &headers,
                     &batches})
        t->flush();
    // The counters end on the last numbers the ledger used.
    lastInvoice_ = invoiceNo;
    lastPayment_ = paymentNo;
}

void Generator::writeSubscribers(Sender& out) {
    Table subs(out, "subs",
               "id, name, name2, city_id, kerulet, street_id, hazszam, epulet, lepcsohaz, szint, "
               "ajto, hrsz, hsz, tipus, tipus2, fizmod, anyanev, szulhely, szulido, szigszam, "
               "adoszam, groupMemberTaxNumber, cegszam, email, bankszla, bank_id, nyitoft, "
               "szerzdat, szla_kezbesites, circular_letter, fiz_status, billing_cycle, aktiv, "
               "tel, ft_status, ugiro_limit, ugiro_start_date, web_pdfcb1, web_pdfcb2, "
               "web_pdfcb3");
    for (const Subscriber& s : subs_) {
        // The opening balance is what the year-end close carried over; the status follows
        // the balance as P_ft_status sets it.
        const long long balance = s.opening + s.balance;
        const std::string web = s.kezbesites == "Email" ? "1" : "0";
        Values v = subs.row();
        v.n(s.id).t(s.name).t(s.name2).n(s.town).t("").n(s.street).n(s.hazszam).t(s.epulet);
        v.t(s.lepcsohaz).t(s.szint).t(s.ajto).t(s.hrsz).t(s.hsz).t(s.tipus).t(s.tipus2);
        v.t(s.fizmod).t(s.anyanev).t(s.szulhely).d(s.szulido).t(s.szigszam).t(s.adoszam);
        // nyitoft is the carried balance written at the year-end close.
        v.t(s.group).t(s.cegszam).t(s.email).t(s.bankszla).n(s.bank).money(s.carried);
        v.d(s.szerzdat).t(s.kezbesites).t(s.korlevel).t(s.fizStatus).t(kCycleNames[s.cycle]);
        v.t(std::string(1, s.aktiv)).t(s.tel);
        v.t(balance == 0 ? "nem tartozik" : balance > 0 ? "tulfizet" : "tartozik");
        v.n(s.ugiroLimit).d(s.ugiroStart).t(web).t(web).t(web).end();
    }
    subs.flush();
}

std::string Generator::run() {
    // Today in May 2025 runs the ledger from January 2024 to April 2025.
    const Day today = dayOf(o_.today.year, o_.today.month, o_.today.day);
    thisMonth_ = monthOf(today);
    firstMonth_ = (yearOf(thisMonth_) - 1) * 12;
    lastMonth_ = thisMonth_ - 1;
    n_ = o_.subscribers;

    progress("Előfizetők, helyek és díjtételek", 0.03);
    if (std::string e = setup(); !e.empty()) return e;
    // Each town's lists keep subscribers in id order, the order the monthly run bills them in.
    for (const Subscriber& s : subs_)
        towns_[static_cast<size_t>(s.town - 1)].subs[s.cycle].push_back(s.id);

    // Bulk load: no unique checks row by row (the generator makes the numbers distinct).
    if (!exec("SET SESSION unique_checks = 0") || !exec("SET SESSION foreign_key_checks = 0"))
        return error_;
    std::vector<std::pair<std::string, std::string>> rebuild;
    // Must run before the load, so rows go into tables without their secondary indexes.
    if (!deferIndexes(rebuild)) return error_;
    // Without a second link everything goes through the first.
    haveSecond_ = openSecondLink();
    std::string sent;
    {
        // The Senders are destroyed at the end of this block, so their threads are joined before
        // the indexes are rebuilt on the same links.
        Sender out(link_);
        std::optional<Sender> second;
        if (haveSecond_) second.emplace(second_);
        progress("Települések és utcák", 0.05);
        writeRegisters(out);
        progress("Szolgáltatási helyek és díjtételek", 0.07);
        writePlaces(out);
        writeFaults(out);
        progress("Eszközök, telefonszámok és telefonforgalom", 0.11);
        writeDevices(out);
        // Without a second link the archive's statements go through out too.
        writeLedger(out, second ? *second : out);
        progress("Előfizetők", 0.95);
        writeSubscribers(out);
        sent = out.drain();
        // The first link's error comes first; the second is asked only when the first had none.
        if (sent.empty() && second) sent = second->drain();
    }
    if (!sent.empty()) return sent;
    // The archive's indexes on the second link while the first builds the others.
    progress("Indexek", 0.96);
    std::string archiveError;
    std::thread archive;
    for (const auto& [table, sql] : rebuild) {
        // The archive's index build runs on the second link in its own thread while this loop
        // builds the other tables' indexes.
        if (haveSecond_ && table == "invoices_archive") {
            archive = std::thread([&, sql = sql] {
                if (!second_.exec(sql)) archiveError = second_.errorText();
            });
            continue;
        }
        // The first error stops the remaining builds; the archive thread is still joined below.
        if (!exec(sql)) break;
    }
    if (archive.joinable()) archive.join();
    if (!error_.empty()) return error_;
    if (!archiveError.empty()) return archiveError;
    if (!exec("SET SESSION unique_checks = 1") || !exec("SET SESSION foreign_key_checks = 1"))
        return error_;
    // The counters stand at the last numbers used.
    if (!exec("UPDATE rendszer SET Ertek = '" + number(lastInvoice_) +
              "' WHERE Azonositonev = 'SzamlaSzam'") ||
        !exec("UPDATE rendszer SET Ertek = '" + number(lastPayment_) +
              "' WHERE Azonositonev = 'BizSzam'"))
        return error_;
    progress("Indexstatisztikák", 0.97);
    std::string tables;
    for (const std::string& t : filledTables()) tables += (tables.empty() ? "" : ", ") + t;
    // One ANALYZE over every filled table.
    if (!exec("ANALYZE TABLE " + tables)) return error_;
    progress("Kész", 1.0);
    return "";
}

// The secondary indexes of the ledger tables are built once after the load (a sorted
// build, several times faster than growing them row by row). The definitions are read from
// the tables themselves, so afterwards the tables have exactly what the migrations made.
bool Generator::deferIndexes(std::vector<std::pair<std::string, std::string>>& rebuild) {
    for (const char* table : {"invoices", "invoices_archive", "invoiceheaders"}) {
        auto r = link_.query(std::string("SHOW INDEX FROM ") + table);
        if (!r) {
            error_ = link_.errorText();
            return false;
        }
        // Key_name, Non_unique, Column_name, Sub_part; rows come in the table's own order.
        std::vector<std::string> order;
        std::map<std::string, std::string> columns;
        std::map<std::string, bool> unique;
        for (const auto& row : r->rows) {
            // SHOW INDEX's columns: 1 Non_unique, 2 Key_name, 4 Column_name, 7 Sub_part.
            const std::string name = row[2].value_or("");
            if (name == "PRIMARY") continue;
            if (!columns.count(name)) order.push_back(name);
            std::string& c = columns[name];
            // A key on a and on the first ten characters of b becomes "`a`, `b`(10)".
            c += (c.empty() ? "`" : ", `") + row[4].value_or("") + "`";
            if (row[7]) c += "(" + *row[7] + ")";
            // Non_unique "0" means a unique index.
            unique[name] = row[1].value_or("1") == "0";
        }
        if (order.empty()) continue;
        std::string drop, add;
        for (const std::string& name : order) {
            drop += (drop.empty() ? "" : ", ") + std::string("DROP INDEX `") + name + "`";
            add += (add.empty() ? "" : ", ") + std::string(unique[name] ? "ADD UNIQUE INDEX `"
                                                                         : "ADD INDEX `") +
                   name + "` (" + columns[name] + ")";
        }
        // The drop happens now; the matching ADD is kept to run after the load.
        if (!exec(std::string("ALTER TABLE ") + table + " " + drop)) return false;
        rebuild.emplace_back(table, std::string("ALTER TABLE ") + table + " " + add);
    }
    return true;
}

bool Generator::openSecondLink() {
    // Needs the caller's openLink hook; any failure leaves the run on one link.
    return o_.openLink && o_.openLink(second_) && second_.selectDatabase(database_) &&
           second_.exec("SET SESSION unique_checks = 0") &&
           second_.exec("SET SESSION foreign_key_checks = 0");
}

bool hasDatabase(data::Connection& link, const std::string& name) {
    auto r = link.query("SHOW DATABASES LIKE " + link.quote(name));
    return r && !r->rows.empty();
}

}  // namespace

const std::vector<std::string>& filledTables() {
    static const std::vector<std::string> t = {
        "cities",      "streets",        "provlocations", "rates",
        "phones",      "digits",         "nf_invoices",   "invoices_archive",
        "invoices",    "invoiceheaders", "cities_for_invoices", "subs", "events"};
    return t;
}

Outcome createScale(data::Connection& link, const std::string& database, const Options& given) {
    Outcome out;
    Options o = given;
    // An empty date means today.
    if (o.today.empty()) o.today = tlv::Date::today();
    if (!data::isPlainName(database)) {
        out.error = "Érvénytelen adatbázisnév: " + database;
        return out;
    }
    // The size must lie between kMinSubscribers and kMaxSubscribers.
    if (o.subscribers < kMinSubscribers || o.subscribers > kMaxSubscribers) {
        out.error = "Az előfizetők száma " + number(kMinSubscribers) + " és " +
                    number(kMaxSubscribers) + " között lehet (megadva: " + number(o.subscribers) +
                    ").";
        return out;
    }
    const std::string db = data::quoteName(database);
    if (hasDatabase(link, database)) {
        auto subs = link.scalar("SELECT COUNT(*) FROM " + db + ".subs");
        // A database whose subs count cannot be read counts as empty and is replaced without
        // --replace.
        const long long count = subs ? std::stoll(*subs) : 0;
        if (count > 0 && !o.replace) {
            out.refused = true;
            out.error = "A(z) " + database + " adatbázisban már " + number(count) +
                        " előfizető van; nem írom felül. Újra elkészítéséhez (a mostani tartalma "
                        "törlődik) adja meg a --replace kapcsolót.";
            return out;
        }
        if (!link.exec("DROP DATABASE " + db)) {
            out.error = "A régi adatbázis nem törölhető: " + link.errorText();
            return out;
        }
    }
    // The database is created with utf8mb4 and the Hungarian collation, then selected for
    // everything that follows.
    if (!link.exec("CREATE DATABASE " + db +
                   " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci") ||
        !link.selectDatabase(database)) {
        out.error = "Nem sikerült létrehozni az adatbázist: " + link.errorText();
        return out;
    }
    if (o.progress) o.progress("Adatbázis-szerkezet", 0.0);
    // The structure comes from the migrations, the same as for an ordinary database.
    auto m = data::migrate(link);
    if (!m.ok) {
        out.error = "HIBA a(z) " + m.failedFile + " futtatásakor: " + m.error;
        return out;
    }
    // The registers of the demo operator: company, code lists, price list, promotions and
    // tax-authority test settings. Its towns and streets are the first of the generated ones;
    // its stock of free devices and numbers gives way to the generated ones.
    if (o.progress) o.progress("Törzsadatok", 0.01);
    for (const auto& f : data::builtinDemoData()) {
        static const std::vector<std::string> registers = {"0100", "0110", "0200", "0300", "0400"};
        // Only demo files whose names start with one of these prefixes are run.
        if (std::find(registers.begin(), registers.end(), f.name.substr(0, 4)) == registers.end())
            continue;
        std::string err;
        if (!data::runSqlFile(link, f, &err)) {
            out.error = "HIBA a(z) " + f.name + " betöltésekor: " + err;
            return out;
        }
    }
    // Sets the subscriber types and payment modes to the values the generator writes, and empties
    // the demo devices and numbers.
    for (const char* sql :
         {"UPDATE rendszer SET Ertek = '{MAGÁNSZEMÉLY|NYARALÓ|CÉG|INTÉZMÉNY}' "
          "WHERE Csoport = 1 AND Azonositonev = 'T_Tipus'",
          "UPDATE rendszer SET Ertek = '{CSEKK|BANK|KÉSZPÉNZ|ÁTUTALÁS}' "
          "WHERE Csoport = 1 AND Azonositonev = 'T_FizMod'",
          "DELETE FROM digits", "DELETE FROM phones"})
        if (!link.exec(sql)) {
            out.error = "HIBA a törzsadatok betöltésekor: " + link.errorText();
            return out;
        }
    Generator g(link, database, o);
    if (std::string e = g.run(); !e.empty()) {
        out.error = "HIBA az adatok betöltésekor: " + e;
        return out;
    }
    // A table whose count cannot be read is listed with -1.
    for (const std::string& t : filledTables()) {
        auto c = link.scalar("SELECT COUNT(*) FROM " + t);
        out.counts.emplace_back(t, c ? std::stoll(*c) : -1);
    }
    return out;
}

}  // namespace scale
