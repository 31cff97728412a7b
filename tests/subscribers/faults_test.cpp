// Fault reports: the report and repair forms' loading and saving, the measured levels, the
// desk's fault grid, deletion and the desk filters of open and quality reports.
#include "subscribers/faults.h"

#include <gtest/gtest.h>

#include "common/session.h"
#include "data/record_delete.h"
#include "data/sql.h"
#include "subscribers/desk.h"
#include "tests/support/test_db.h"

namespace {

using namespace subscribers;

// Each test gets its own copy of the listed tables and a clock pinned to 2024-02-15 10:07 local
// time. The forms take their default date and time from that clock.
class Faults : public testsupport::SessionTest {
  protected:
    Faults()
        : SessionTest({"subs", "cities", "streets", "provlocations", "events", "system_events"},
                      tlv::fromLocal(2024, 2, 15, 10, 7, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        // Report forms hold indexes into these complaint and category lists.
        tlv::S().TPANASZ = {"Nincs kép", "Lassú internet", "Nincs vonal"};
        tlv::S().TKAT = {"Általános", "Minőségi"};
        // Subscriber 10 has locations 7 and 8, subscriber 11 has location 9, and subscriber 12 has
        // none. Subscriber 12 is used for the no-location refusal.
        for (const char* sql : {
                 "INSERT INTO cities (id, name) VALUES (1, 'Szekszárd')",
                 "INSERT INTO streets (id, name) VALUES (1, 'Fő utca')",
                 "INSERT INTO subs (id, name, aktiv, city_id, street_id, hsz) VALUES "
                 "(10, 'Kiss Anna', 'A', 1, 1, '1'), (11, 'Nagy Béla', 'A', 1, 1, '2'), "
                 "(12, 'Hely Nélküli', 'A', 1, 1, '3')",
                 "INSERT INTO provlocations (id, sub_id, provname, city_id, street_id, hsz) "
                 "VALUES (7, 10, 'Kiss Anna', 1, 1, '1'), (8, 10, 'Nyaraló', 1, 1, '9'), "
                 "(9, 11, 'Nagy Béla', 1, 1, '2')",
             })
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
    }
    // Expects a query whose one column is aliased v and returns that value trimmed. A failing
    // query is reported through EXPECT rather than stopping the test.
    static std::string scalar(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << r.Error();
        return r.FieldGet("v").trimmed();
    }
    // false and an empty id ask for a new report. On a refusal a default ReportForm is returned,
    // so the test fails on the expectation rather than by dereferencing an empty optional.
    static ReportForm newForm(const std::string& subId) {
        std::string problem;
        std::optional<ReportForm> f = HIBAFELVET(subId, false, "", problem);
        EXPECT_TRUE(f) << problem;
        return f ? *f : ReportForm{};
    }
    // Runs the desk search with only the filter set. Each row is returned as "kod/kieg", so a test
    // compares both the subscriber and the filter's extra column.
    static std::vector<std::string> deskIds(int filter) {
        SearchFields f;
        f.filter = filter;
        std::vector<std::string> ids;
        for (const DeskRow& r : runSearch(f).rows) ids.push_back(r.kod + "/" + r.kieg);
        return ids;
    }
};

// Each of the six values follows its label. The labels go on in a fixed order, each preceded by a
// space, after the existing notes. Empty values leave nothing after the colons.
TEST_F(Faults, LevelsAreAppendedInTheirPattern) {
    struct Case {
        std::string notes;
        std::vector<std::string> levels;
        std::string expected;
    } cases[] = {
        {"Csatlakozó csere.",
         {"50", "38", "102", "35", "60", "33"},
         "Csatlakozó csere. Modem DS szint:50 DS SNR:38 US szint:102 US SNR:35 Box szint:60 "
         "SNR:33"},
        {"",
         {"", "", "", "", "", ""},
         " Modem DS szint: DS SNR: US szint: US SNR: Box szint: SNR:"},
    };
    for (const Case& c : cases) EXPECT_EQ(LEVEL_UPDATE(c.notes, c.levels), c.expected);
}

TEST_F(Faults, NewReportIsSavedListedAndEditedWithoutLosingStoredChoices) {
    // No location: told, no form.
    std::string problem;
    // Subscriber 12 has no location, so no form is returned and kNoLocation is put in problem.
    EXPECT_FALSE(HIBAFELVET("12", false, "", problem));
    EXPECT_EQ(problem, kNoLocation);
    // Mode "J" without a selection.
    EXPECT_FALSE(HIBAFELVET("10", true, "", problem));
    EXPECT_EQ(problem, "Válassz tételt!");

    ReportForm f = newForm("10");
    EXPECT_EQ(f.locationLabels,
              (std::vector<std::string>{"Szekszárd, Fő utca 1", "Szekszárd, Fő utca 9"}));
    // The time and the dotted date both come from the pinned clock.
    EXPECT_EQ(f.ora, "10:07");
    EXPECT_EQ(f.datum.text(), "2024.02.15");
    // Index 1 picks the second entry of each list: location 8, "Lassú internet" and "Minőségi".
    // The stored row below shows these.
    f.location = 1;
    f.complaint = 1;
    f.category = 1;
    f.c1 = "Nincs jel, O'Neill szerint";
    // 20 'x' plus 20 'ő' makes 40 characters but 60 bytes in UTF-8. CHAR_LENGTH(c2) = 40 shows the
    // limit counts characters.
    f.c2 = std::string(40 / 2, 'x') + std::string("őőőőőőőőőőőőőőőőőőőő");  // 40 characters
    f.c3 = "";
    f.felv = "Szabó Éva";
    f.othon = "délután";
    FaultSave s = HIBBEJMENT(f);
    ASSERT_TRUE(s.ok) << s.error;
    const std::string id = s.id;
    // A report is stored with product_id 0, and the quote in c1 is stored verbatim.
    EXPECT_EQ(scalar("SELECT CONCAT(provlocation_id, '|', panasz, '|', panaszkat, '|', c1, '|', "
                     "CHAR_LENGTH(c2), '|', product_id, '|', ora) AS v FROM events WHERE id = " +
                     id),
              "8|Lassú internet|Minőségi|Nincs jel, O'Neill szerint|40|0|10:07");

    // 41 characters are refused with the field named; nothing else is written.
    ReportForm tooLong = f;
    // 41 characters in othon are refused with the field's label. The events count stays 1, so the
    // refused save wrote nothing.
    tooLong.othon = std::string(41, 'a');
    s = HIBBEJMENT(tooLong);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, "Otthon van legfeljebb 40 karakter lehet.");
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM events"), "1");

    // The grid: newest first, the description with its separators.
    ASSERT_FALSE(data::SQL("INSERT INTO events (sub_id, provlocation_id, datum, ora, panasz, "
                           "hibaleir, c1, elharleir) VALUES (10, 7, '2020-05-01', '08:00', "
                           "'Régi panasz', 'Régi leírás', 'a', 'kész')")
                     .NetErr());
    // The 2020 report was inserted last, and it comes back as rows[0] even though its date is
    // older.
    FaultRows rows = USEREVENTS("10");
    ASSERT_TRUE(rows.error.empty()) << rows.error;
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[1].id, id);
    // The description is hibaleir, a space, then c1, c2 and c3 joined by "; ". The new report has
    // no hibaleir, so its description starts with the space.
    EXPECT_EQ(rows.rows[0].leiras, "Régi leírás a; ; ");
    EXPECT_EQ(rows.rows[0].elharitas, "kész");
    EXPECT_EQ(rows.rows[1].leiras, " Nincs jel, O'Neill szerint; " + f.c2 + "; ");
    EXPECT_EQ(rows.rows[1].datum, "2024.02.15");

    // The lists changed since: the stored complaint and category are kept, not replaced.
    tlv::S().TPANASZ = {"Nincs kép"};
    tlv::S().TKAT = {"Általános"};
    std::optional<ReportForm> e = HIBAFELVET("10", true, id, problem);
    ASSERT_TRUE(e) << problem;
    EXPECT_EQ(e->complaints[static_cast<size_t>(e->complaint)], "Lassú internet");
    EXPECT_EQ(e->categories[static_cast<size_t>(e->category)], "Minőségi");
    EXPECT_EQ(e->locationIds[static_cast<size_t>(e->location)], "8");
    EXPECT_EQ(e->c1, f.c1);
    e->felv = "Tóth Ede";
    // Saving the edited form keeps the same id and writes the new felv into the existing row.
    s = HIBBEJMENT(*e);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(scalar("SELECT CONCAT(panasz, '|', panaszkat, '|', felv) AS v FROM events "
                     "WHERE id = " +
                     id),
              "Lassú internet|Minőségi|Tóth Ede");
}

TEST_F(Faults, RepairMergesOlderNotesAndEndsTheOpenState) {
    // Report 5 has notes in c4–c6 and in elharleir, while report 6 has none. Neither has a repair
    // date, so the open filter lists both in date order.
    ASSERT_FALSE(data::SQL("INSERT INTO events (id, sub_id, provlocation_id, datum, panasz, "
                           "panaszkat, c4, c5, c6, elharleir) VALUES "
                           "(5, 10, 7, '2024-02-01', 'Nincs kép', 'Általános', 'Első sor. ', "
                           "'Második. ', 'Harmadik. ', 'Régi jegyzet'), "
                           "(6, 11, 9, '2024-02-03', 'Nincs vonal', 'Általános', '', '', '', '')")
                     .NetErr());
    EXPECT_EQ(deskIds(kLezaratlanHibajegy),
              (std::vector<std::string>{"10/2024.02.01", "11/2024.02.03"}));
    std::string problem;
    // An empty id is refused before anything is loaded.
    EXPECT_FALSE(HIBELHARIT("", problem));
    EXPECT_EQ(problem, "Válassz tételt!");

    struct Case {
        std::string id;
        bool jogos;
        tlv::Date elhar;  // empty: left untouched on the form
        std::string storedElhar, jogosStored;
    } cases[] = {
        {"5", true, tlv::Date::parse("2024.02.10"), "2024-02-10", "I"},
        {"6", false, tlv::Date{}, "2024-02-15", "N"},
    };
    for (const Case& c : cases) {
        std::optional<RepairForm> f = HIBELHARIT(c.id, problem);
        ASSERT_TRUE(f) << problem;
        // The title ends with the report id, the repair time comes from the clock, and the mode
        // starts at "Személyesen".
        EXPECT_EQ(f->title, "Hibabejelentő - Szerelői opció -" + c.id);
        EXPECT_EQ(f->elharora, "10:07");
        EXPECT_EQ(f->modes[static_cast<size_t>(f->mode)], "Személyesen");
        if (c.id == "5") {
            // The stored texts carry their own trailing spaces, so joining c4, c5, c6 and
            // elharleir gives exactly this sentence.
            EXPECT_EQ(f->notes, "Első sor. Második. Harmadik. Régi jegyzet");
        }
        f->notes = LEVEL_UPDATE(f->notes, {"50", "38", "102", "35", "60", "33"});
        f->elhar = c.elhar;
        f->jogos = c.jogos;
        // Mode 1 is "Telefonon", and it is stored in c7.
        f->mode = 1;
        const FaultSave s = HIBBEJMENT2(*f);
        ASSERT_TRUE(s.ok) << s.error;
        // The text before the first bar is empty: after the save c4–c6 are cleared and the merged
        // notes live only in elharleir.
        EXPECT_EQ(scalar("SELECT CONCAT(c4, c5, c6, '|', elhar, '|', jogos, '|', c7) AS v "
                         "FROM events WHERE id = " +
                         c.id),
                  "|" + c.storedElhar + "|" + c.jogosStored + "|Telefonon")
            << c.id;
    }
    EXPECT_EQ(scalar("SELECT elharleir AS v FROM events WHERE id = 5"),
              "Első sor. Második. Harmadik. Régi jegyzet Modem DS szint:50 DS SNR:38 US "
              "szint:102 US SNR:35 Box szint:60 SNR:33");
    // Both reports now have a repair date, so neither counts as open.
    EXPECT_TRUE(deskIds(kLezaratlanHibajegy).empty());

    // Opened again: the stored mode and flag come back.
    std::optional<RepairForm> again = HIBELHARIT("5", problem);
    // Reopening reads the mode back from c7, jogos from I, and the date in dotted form.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->modes[static_cast<size_t>(again->mode)], "Telefonon");
    EXPECT_TRUE(again->jogos);
    EXPECT_EQ(again->elhar.text(), "2024.02.10");
}

TEST_F(Faults, RefusedSaveKeepsTheFormAndWritesNothing) {
    // This trigger makes the server refuse every insert on events with its own message text.
    ASSERT_FALSE(data::SQL("CREATE TRIGGER events_refuse BEFORE INSERT ON events FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'betelt tábla'")
                     .NetErr());
    ReportForm f = newForm("10");
    f.c1 = "Zúgó hang";
    const FaultSave s = HIBBEJMENT(f);
    // The trigger is dropped right after the call so the retry at the end can reach the table.
    data::SQL("DROP TRIGGER events_refuse");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("betelt tábla"), std::string::npos) << s.error;
    // The refused save leaves the typed text on the form and writes no row.
    EXPECT_EQ(f.c1, "Zúgó hang");
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM events"), "0");
    // Saved again once the server takes it.
    EXPECT_TRUE(HIBBEJMENT(f).ok);
}

// What the form's "Mentem" runs: a refusal is told and the typed record stays as it was
// (the window stays open); a bad date is refused before anything is written.
TEST_F(Faults, FormRecordSaveTellsRefusalsAndKeepsTheTypedText) {
    // reportRecord turns the form into the field map that the window edits. saveReportRecord reads
    // that map back.
    const ReportForm base = newForm("10");
    ui::Record rec = reportRecord(base);
    rec["c1"] = "O'Neill: zúgás";
    // "3" selects the third complaint, "Nincs vonal", as the stored row below shows.
    rec["panasz"] = "3";
    ASSERT_FALSE(data::SQL("CREATE TRIGGER events_refuse BEFORE INSERT ON events FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'betelt tábla'")
                     .NetErr());
    // This copy, taken before the refused save, shows that the record keeps exactly what was
    // typed.
    const ui::Record typed = rec;
    EXPECT_FALSE(saveReportRecord(base, rec).ok);
    data::SQL("DROP TRIGGER events_refuse");
    EXPECT_EQ(rec, typed);
    // Exactly one message is shown, and it carries the server's text.
    ASSERT_EQ(notes.messages().size(), 1u);
    EXPECT_NE(notes.messages()[0].find("betelt tábla"), std::string::npos);

    // Month 13 and day 45 are refused with a message naming the field and the expected format. The
    // count stays 0.
    rec["datum"] = "2024.13.45";
    EXPECT_FALSE(saveReportRecord(base, rec).ok);
    EXPECT_EQ(notes.messages().back(), "Hibás dátum (Dátum): 2024.13.45\nFormája: éééé.hh.nn");
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM events"), "0");

    // A valid date is stored in ISO form, and the panasz index is stored as its text.
    rec["datum"] = "2024.02.14";
    const ui::SaveResult ok = saveReportRecord(base, rec);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(
        scalar("SELECT CONCAT(datum, '|', panasz, '|', c1) AS v FROM events WHERE id = " + ok.id),
        "2024-02-14|Nincs vonal|O'Neill: zúgás");

    // The repair form's record: "Szint rögzit" and the save.
    std::string problem;
    std::optional<RepairForm> r = HIBELHARIT(ok.id, problem);
    ASSERT_TRUE(r) << problem;
    // The same record approach is used for the repair form. Levels 1 to 6 are set to 10 through
    // 60.
    ui::Record rr = repairRecord(*r);
    rr["notes"] = "Mérve:";
    for (int i = 1; i <= 6; ++i) rr["level_" + std::to_string(i)] = std::to_string(i * 10);
    // appendLevels reads the six level fields and appends them to notes in LEVEL_UPDATE's pattern.
    appendLevels(rr);
    EXPECT_EQ(rr["notes"],
              "Mérve: Modem DS szint:10 DS SNR:20 US szint:30 US SNR:40 Box szint:50 SNR:60");
    // "1" is stored as I. The empty repair date becomes the pinned today, and the default mode
    // "Személyesen" goes into c7.
    rr["jogos"] = "1";
    ASSERT_TRUE(saveRepairRecord(*r, rr).ok);
    EXPECT_EQ(
        scalar("SELECT CONCAT(jogos, '|', elhar, '|', c7) AS v FROM events WHERE id = " + ok.id),
        "I|2024-02-15|Személyesen");
}

// The grid adapter the desk's tab uses, over the loaded rows.
class RowsGrid : public data::GridRows {
  public:
    // Rows are 1-based in this interface: callers pass 1..rowCount, and cell and removeRow use row
    // - 1. Column 1 is the id and column 2 the date. DELETE_RECORD reads these to build its
    // question and removes the row after a yes.
    explicit RowsGrid(std::vector<FaultRow> rows, int current)
        : rows_(std::move(rows)), cur_(current) {}
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int currentRow() const override { return cur_; }
    std::string cell(int row, int column) const override {
        const FaultRow& r = rows_[static_cast<size_t>(row - 1)];
        return column == 1 ? r.id : column == 2 ? r.datum : "";
    }
    void removeRow(int row) override { rows_.erase(rows_.begin() + (row - 1)); }
    void selectRow(int row, int) override { cur_ = row; }
    void focus() override {}
    std::vector<FaultRow> rows_;
    int cur_;
};

TEST_F(Faults, DeleteAsksWithIdAndDate) {
    ASSERT_FALSE(data::SQL("INSERT INTO events (id, sub_id, provlocation_id, datum) VALUES "
                           "(5, 10, 7, '2024-02-01'), (6, 10, 7, '2024-02-03')")
                     .NetErr());
    // USEREVENTS returns report 6 before report 5, so grid row 2 is report 5. That row is also
    // made current.
    RowsGrid grid(USEREVENTS("10").rows, 2);  // newest first: row 2 is report 5
    // On the first answer (no) DELETE_RECORD returns false and deletes nothing. The second answer
    // (yes) deletes. Both times the same question text is asked.
    notes.answer(false);
    EXPECT_FALSE(data::DELETE_RECORD("events", grid, 2));
    notes.answer(true);
    EXPECT_TRUE(data::DELETE_RECORD("events", grid, 2));
    EXPECT_EQ(notes.questions(),
              (std::vector<std::string>{"Törlöd: 5  2024.02.01???", "Törlöd: 5  2024.02.01???"}));
    EXPECT_EQ(deleteQuestion(USEREVENTS("10").rows[0]), "Törlöd: 6  2024.02.03???");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(id) AS v FROM events"), "6");
}

TEST_F(Faults, DeskFiltersListOpenAndQualityReportsInTheirOrder) {
    ASSERT_TRUE(filterAvailable(kLezaratlanHibajegy));
    ASSERT_TRUE(filterAvailable(kMinosegiHibajegy));
    // Subscriber 12's reports are closed and must not appear. The open filter gives three rows,
    // Feb 1, Feb 5 and Feb 9, with the date as kieg. The quality filter gives the two open
    // "Minőségi" rows, Feb 9 before Feb 5.
    ASSERT_FALSE(data::SQL("INSERT INTO events (sub_id, provlocation_id, datum, panasz, "
                           "panaszkat, elhar) VALUES "
                           "(10, 7, '2024-02-05', 'Nincs kép', 'Minőségi', NULL), "
                           "(11, 9, '2024-02-01', 'Nincs vonal', 'Általános', NULL), "
                           "(11, 9, '2024-02-09', 'Lassú internet', 'Minőségi', NULL), "
                           "(12, 0, '2024-01-01', 'Nincs kép', 'Minőségi', '2024-01-02'), "
                           "(12, 0, '2023-12-01', 'Nincs kép', 'Általános', '2024-01-02')")
                     .NetErr());
    // Open only, oldest first.
    EXPECT_EQ(deskIds(kLezaratlanHibajegy),
              (std::vector<std::string>{"11/2024.02.01", "10/2024.02.05", "11/2024.02.09"}));
    // Open quality reports only, newest first, the complaint as extra value.
    EXPECT_EQ(deskIds(kMinosegiHibajegy),
              (std::vector<std::string>{"11/Lassú internet", "10/Nincs kép"}));
}

}  // namespace
