// UjSzla on the demo data: the items of a telephone subscriber with last months' charges,
// the "Itj" column wide enough for its codes, the save button held back until the
// confirmation box is ticked, the in-place edits and the
// totals, a deleted line, and the invoice saved as edited.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cstdlib>

#include "billing/screens/new_invoice_window.h"
#include "data/sql.h"
#include "ui/grid_widget.h"
#include "tests/support/test_db.h"

using namespace billing;

namespace {

class NewInvoiceWindowTest : public testsupport::SessionTest {
  protected:
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_EQ(testsupport::loadDemoData(db()), "");
    }
    static std::string value(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << r.Error();
        return r.LastRec() ? r.FieldGet(1).trimmed() : "<none>";
    }
};

TEST_F(NewInvoiceWindowTest, TelephoneSubscriberInvoicedAsEdited) {
    tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                        "12345676-2-17", "11746005-20012345-00000000", "info@dorvik.hu", ""};
    tlv::S().FIZMODTOMB = {"Készpénz", "Átutalás", "Csekk"};
    TaxpayerCache cache;
    std::optional<SingleInvoice> inv = UJSZAMLA(2, cache, [] { return true; });
    ASSERT_TRUE(inv);
    // The clerk's desktop shows text larger than the program was laid out for.
    const QFont appFont = QApplication::font();
    QFont larger = appFont;
    larger.setPointSize(appFont.pointSize() + 3);
    QApplication::setFont(larger);
    struct FontBack {
        QFont f;
        ~FontBack() { QApplication::setFont(f); }
    } back{appFont};
    NewInvoiceWindow w(*inv, nullptr, [] { return true; });
    const ui::GridModel& m = w.grid()->model();
    ASSERT_GE(m.rowCount(), 2);
    int phoneRow = -1;
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.cell(r, 2).find("telefon forgalmi díj") != std::string::npos) phoneRow = r;
    ASSERT_GE(phoneRow, 0) << "no telephone line";
    EXPECT_EQ(m.cell(phoneRow, 1), "11");
    EXPECT_EQ(m.cell(phoneRow, 8), "T");
    if (const char* shot = std::getenv("TLV_SHOT")) {
        w.show();
        w.grab().save(shot);
    }

    // Every code shows whole in the "Itj" column: its text and the cell's margins each side.
    constexpr int kItj = 6;
    ASSERT_EQ(itemGridColumns()[kItj].title, "Itj");
    const QFontMetrics fm(w.grid()->font());
    const int margins = 2 * (w.grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    EXPECT_GE(w.grid()->columnWidth(kItj), itemGridColumns()[kItj].width);
    for (int r = 0; r < m.rowCount(); ++r)
        EXPECT_GE(w.grid()->columnWidth(kItj),
                  fm.horizontalAdvance(QString::fromStdString(m.cell(r, kItj))) + margins)
            << m.cell(r, kItj);

    EXPECT_FALSE(w.saveButton()->isEnabled());
    w.confirmBox()->setChecked(true);
    EXPECT_TRUE(w.saveButton()->isEnabled());

    // Quantity 2 on the first line doubles it in the total; a word is refused.
    const ItemTotals before = itemTotals(w.invoice().items);
    const tlv::Decimal first = w.invoice().items[0].ft;
    w.editCell(0, 3, "2");
    EXPECT_EQ(itemTotals(w.invoice().items).gross, before.gross + first);
    EXPECT_EQ(w.totalLabel()->text().toStdString(),
              grossTotalText(itemTotals(w.invoice().items)));
    w.editCell(0, 4, "sok");
    EXPECT_EQ(notes.messages().back(), "Csak számot írhat ide: \"sok\"");
    EXPECT_EQ(w.invoice().items[0].ft, first);

    // The telephone line deleted: the selection moves up; its charges are billed anyway.
    const int rows = m.rowCount();
    w.grid()->setCurrentCell(phoneRow, 2);
    w.onDeleteLine();
    EXPECT_EQ(m.rowCount(), rows - 1);
    EXPECT_EQ(w.grid()->currentRow(), phoneRow > 0 ? phoneRow - 1 : 0);

    notes.answer(true);
    w.saveButton()->click();
    const std::string n = w.savedNumber();
    ASSERT_FALSE(n.empty()) << ::testing::PrintToString(notes.messages());
    EXPECT_EQ(value("SELECT COUNT(*) FROM invoices WHERE biz = '" + n + "'"),
              std::to_string(rows - 1));
    EXPECT_EQ(value("SELECT COUNT(*) FROM nf_invoices WHERE sub_id = 2 AND szlazva IS NULL"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) > 0 FROM nf_invoices WHERE invoice_biz = " + n), "1");
}

}  // namespace
