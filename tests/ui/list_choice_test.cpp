/*
 * Tests the list-choice dialogs and their logic-side entry points. The single-choice dialog starts
 * on the current value and returns the selected row, or keeps the current value on cancel or on an
 * empty selection. The multi-choice dialog returns the ticked items in list order, and only after
 * finish(). Scripted answers stand in for both dialogs when logic calls TOMBVAL and FTOMBVAL. The
 * clipboard round trip is checked at the end.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

#include "ui/clipboard.h"
#include "ui/list_choice.h"
#include "ui/list_choice_dialog.h"
#include "ui/recording_notifier.h"

namespace {

using V = std::vector<std::string>;
const V kTowns{"Budapest", "Körmend", "Kőszeg", "Szombathely"};

// Gives the first selected row, or -1 when nothing is selected, so "no selection" can be asserted
// as a number.
int selectedRow(QTableWidget* g) {
    auto rows = g->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

TEST(SingleChoice, StartsOnTheCurrentElementAndReturnsTheChosenOne) {
    ui::SingleChoiceDialog d(kTowns, "Kőszeg");
    EXPECT_EQ(d.objectName(), "Tv");
    EXPECT_EQ(d.windowTitle(), "Válassz");
    // "Kőszeg" is at index 2 in kTowns, so the dialog opens with row 2 selected; a value not in
    // the list falls back to row 0.
    EXPECT_EQ(selectedRow(d.grid()), 2);
    d.grid()->selectRow(3);
    d.choose();
    EXPECT_EQ(d.result(), "Szombathely");
    EXPECT_EQ(d.result(), "Szombathely");

    ui::SingleChoiceDialog notInList(kTowns, "Győr");
    EXPECT_EQ(selectedRow(notInList.grid()), 0);
    notInList.cancel();
    EXPECT_EQ(notInList.result(), "Győr");  // "Mégsem" keeps the current value
}

TEST(SingleChoice, RefusesToChooseNothing) {
    // The recorder captures the message that choose() gives when no row is selected; the result
    // stays the starting value.
    ui::RecordingNotifier rec;
    ui::SingleChoiceDialog d(kTowns, "Körmend");
    d.grid()->clearSelection();
    d.choose();
    EXPECT_EQ(rec.messages(), V{"Válassz valamit!"});
    EXPECT_EQ(d.result(), "Körmend");
}

TEST(MultiChoice, TicksInListOrderAndSearchesByPrefix) {
    ui::MultiChoiceDialog d(kTowns);
    d.toggle(3);
    d.toggle(1);
    d.toggle(2);
    d.toggle(2);  // a second double-click unticks
    EXPECT_TRUE(d.ticked(1));
    EXPECT_FALSE(d.ticked(2));
    d.finish();
    // The ticks go 3, 1, 2, 2; the second toggle of 2 unticks it, and the result follows list
    // order (1 then 3), not tick order.
    EXPECT_EQ(d.result(), (V{"Körmend", "Szombathely"}));

    ui::MultiChoiceDialog all(kTowns);
    all.tickAll();
    all.toggle(0);
    all.finish();
    EXPECT_EQ(all.result(), (V{"Körmend", "Kőszeg", "Szombathely"}));

    ui::MultiChoiceDialog none(kTowns);
    none.tickAll();
    none.untickAll();
    none.finish();
    EXPECT_TRUE(none.result().empty());

    ui::MultiChoiceDialog s(kTowns);
    // The search box takes at most 6 characters, and "KŐ" matches "Kőszeg" at row 2 despite the
    // case difference, so the search works on prefixes.
    EXPECT_EQ(s.searchBox()->maxLength(), 6);
    s.searchBox()->setText("KŐ");
    EXPECT_TRUE(s.search());
    EXPECT_EQ(selectedRow(s.grid()), 2);
    s.searchBox()->setText("GYŐR");
    EXPECT_FALSE(s.search());

    ui::MultiChoiceDialog closed(kTowns);
    closed.toggle(0);
    closed.reject();  // closed without "Kész"
    EXPECT_TRUE(closed.result().empty());
}

TEST(ListChoice, LogicGetsScriptedAnswersInTests) {
    V seen;
    // The first callback answers single choices and the second answers multiple choices; both are
    // reset with nullptr at the end of the test.
    ui::setListChoiceAnswers(
        [&](const V& list, const std::string&) {
            seen = list;
            return list.back();
        },
        [](const V& list) { return V{list.front()}; });
    EXPECT_EQ(ui::TOMBVAL(kTowns, "Budapest"), "Szombathely");
    EXPECT_EQ(seen, kTowns);
    EXPECT_EQ(ui::FTOMBVAL(kTowns), V{"Budapest"});
    ui::setListChoiceAnswers(nullptr, nullptr);
}

TEST(Clipboard, CopiesText) {
    ui::COPYTOCLIPBOARD("IDS10047116 Kovács Ödön");
    EXPECT_EQ(ui::clipboardText(), "IDS10047116 Kovács Ödön");
}

}  // namespace
