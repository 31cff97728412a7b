// The record details window: one row per non-blank field, and a double click copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTableWidget>

#include "common/codepage.h"
#include "payments/screens/stm_details_window.h"
#include "tests/payments/bank_file_fixtures.h"
#include "ui/recording_notifier.h"

using namespace payments;

// The cheque line is built in Windows-1250 and converted to UTF-8, as it is stored. The payer
// field shows subscriber 4711 right-aligned as ID004711, and copying puts the raw field on the
// clipboard.
TEST(StmDetailsWindow, ShowsPostalChequeFieldsAndCopiesTrimmedValue) {
    fixtures::PostalChequeItem it;
    it.subId = 4711;
    it.forints = 7990;
    const std::string stored = tlv::fromWin1250(postalChequeLine(it));
    StmDetailsWindow w(BankFormat::PostalCheque, stored);
    EXPECT_EQ(w.objectName(), "Win_StmDetails");
    EXPECT_EQ(w.windowTitle(), "Banki befizetések rekord részletezése");
    EXPECT_EQ(w.heading()->text(), "Postai sárgacsekk rekord");

    QTableWidget* g = w.grid();
    // The grid must hold exactly the rows detailRows yields for the same record.
    const auto rows = detailRows(BankFormat::PostalCheque, RecordLine::fromUtf8(stored));
    ASSERT_EQ(g->rowCount(), static_cast<int>(rows.size()));
    int payer = -1;
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->item(i, 0)->text() == "Befizető azonosító") payer = i;
    ASSERT_GE(payer, 0);
    EXPECT_EQ(g->item(payer, 2)->text(), "Jobbra ütköztetve: ID004711");

    w.copyValue(payer);
    EXPECT_EQ(QApplication::clipboard()->text(), "000000000000000010047116");
}

// The heading follows the bank format. Format 7 is unknown, so WIN_STMDETAILS only shows a
// message.
TEST(StmDetailsWindow, HeadingFollowsTheSourceAndUnknownSourceIsRefused) {
    EXPECT_EQ(StmDetailsWindow(BankFormat::Statement, "12").heading()->text(), "STM rekord");
    EXPECT_EQ(StmDetailsWindow(BankFormat::DirectDebit, "02").heading()->text(), "UGIRO rekord");

    ui::RecordingNotifier rec;
    WIN_STMDETAILS(7, "12");
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "Ismeretlen banki forrás (7), a rekord nem részletezhető.");
}
