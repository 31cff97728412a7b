#pragma once
// Issuing invoices: the batch run over the towns of a billing month (DO_CREATEINVOICES, one
// batch row of cities_for_invoices at a time) and the single invoice of the desk (UJSZAMLA
// opens it, SZLAMENT saves it). An invoice is written in one unit of work: number, header,
// lines, telephone-charge marks, totals and the batch row's counters are written together or
// not at all (the batch run puts up to 250 invoices in a unit, with one block of numbers);
// the number is drawn only after every check passed. Every invoice is marked for the
// report to the tax authority (HaveToUploadToNAV 1, UploadedToNAV 0); sending is not done
// here.
//
//   billing::BatchSettings run;  run.period = "Március";  run.confirmed = true; ...
//   billing::DO_CREATEINVOICES({rowId1, rowId2}, run);   // asks, runs, tells the clerk
#include <optional>
#include <string>
#include <vector>

#include "billing/collectors.h"
#include "billing/invoice_checks.h"
#include "billing/ledger.h"
#include "reports/list_report.h"
#include "ui/grid_model.h"

namespace billing {

// A subscriber as an invoice takes it: the customer snapshot and what the header copies.
struct InvoiceSubscriber {
    tlv::RowId id = 0;
    Customer customer;
    std::string tipus, fizmod, kezbesites, email, groupMemberTaxNumber, communityVatNumber;
};
// The subscriber with its town and street; nullopt when there is no such row.
std::optional<InvoiceSubscriber> loadInvoiceSubscriber(tlv::RowId id);

// The per-mode counter of a batch row for a delivery mode ("Posta" → count_inv_posta);
// nullptr for a mode that has none.
const char* batchModeCounter(const std::string& deliveryMode);

// ---------------------------------------------------------------------------------------
// Batch run

struct BatchSettings {
    std::string period;          // the invoices' comment ("Március"), at most 40 characters
    tlv::Date telj, kelt, fizhat;
    int months = 1;              // quantities are multiplied by it
    bool confirmed = false;      // the clerk ticked that the tax authority's service is up
    TaxpayerQuery taxpayerQuery; // empty: the tax authority
    TokenExchange tokenExchange; // empty: the tax authority
    reports::Progress progress;  // the batch screen's progress bar (total, done)
};

struct BatchRowOutcome {
    std::string town;
    int subscribers = 0;  // selected for the row (those invoiced before included)
    int issued = 0;       // invoices made by this run
    int refused = 0;      // refused by the checks or failed to write (event log)
    int writeFailures = 0;  // of those, the ones the server refused to write
    int resumed = 0;      // already invoiced by an earlier, interrupted run: skipped
    int pdfs = 0;         // PDF invoices archived
    // The row stays open for a new run: the clerk pressed "Mégsem", or the run had to stop
    // (then `error` says why: the outcome of a unit is unknown, or the row was taken over).
    bool stopped = false;
    std::string error;  // why the row was not run or stopped (claimed elsewhere, already
                        // done, taken over, db error)
};

// Invoices one batch row (town, year, month, billing cycle): claims it, collects the town's
// items, checks and issues each subscriber not yet invoiced by it (several to a unit; a unit
// the server refuses is written again one invoice at a time, so only the faulty one is left
// out, logged and counted as an error of the row), makes the PDF of e-mailed invoices (also
// the ones an interrupted run left without), and at the end counts the headers and closes
// the row (status 1). The claim is a lease: every unit writes only while the row is still
// claimed by this run, and it is refreshed around long waits; a run that lost it, or whose
// unit's outcome is unknown (the link broke during COMMIT), stops and leaves the row open.
// Stoppable between two subscribers through the wait window's "Mégsem" (those prepared
// before it are issued). Shows no dialog.
BatchRowOutcome invoiceBatchRow(tlv::RowId rowId, const BatchSettings& settings,
                                TaxpayerCache& taxpayers);

struct BatchOutcome {
    bool started = false;
    int issued = 0;
    bool stopped = false;
    std::vector<BatchRowOutcome> rows;
};
// DO_CREATEINVOICES: the token exchange, the confirmation box, the question, then the rows
// in order (stops after a stopped row), and the closing message.
BatchOutcome DO_CREATEINVOICES(const std::vector<tlv::RowId>& rows, const BatchSettings& settings);

// ---------------------------------------------------------------------------------------
// Single invoice

// What the single-invoice screen holds while it is open.
struct SingleInvoice {
    InvoiceSubscriber subscriber;
    std::vector<InvoiceItem> items;            // as edited
    std::vector<tlv::RowId> collectedCharges;  // the telephone charges collected at opening
    std::string fizmod, comment;
    tlv::Date telj, kelt, fizhat;
    bool confirmed = false;  // Check_VaneNav
};

// Totals shown under the grid: gross, and the VAT content Σ q × p × (1 − 1/(1 + r/100)).
struct ItemTotals {
    tlv::Decimal gross, vat;
};
ItemTotals itemTotals(const std::vector<InvoiceItem>& items);

// UJSZAMLA: collects the items and runs the opening checks; nullopt when the screen must not
// open (the clerk was told why).
std::optional<SingleInvoice> UJSZAMLA(tlv::RowId subId, TaxpayerCache& taxpayers,
                                      const TokenExchange& token = {});

// SZLAMENT: the save's questions and refusals, then the invoice as one unit. The number of
// the saved invoice, or "" when nothing was saved (the clerk was told why).
std::string SZLAMENT(const SingleInvoice& inv, const TokenExchange& token = {});

// The item grid of the screen ("Adatok"): its columns, an item's cells, and the in-place
// edit of quantity (3), unit price (4), code (6) and unit (7). editItemCell returns "" or
// the clerk's refusal (the item is left as it was).
std::vector<ui::GridColumn> itemGridColumns();
std::vector<std::string> itemCells(const InvoiceItem& item);
bool isEditableItemColumn(int column);
std::string editItemCell(InvoiceItem& item, int column, const std::string& text);
// "12 345 Forint" and "ÁFA tartalom: 2 625 Ft" (whole forints, cut).
std::string grossTotalText(const ItemTotals& t);
std::string vatContentText(const ItemTotals& t);

// The line "Új sor" adds: the product at the location, quantity 1 at its list price.
std::optional<InvoiceItem> productLine(tlv::RowId locationId, tlv::RowId productId);

}  // namespace billing
