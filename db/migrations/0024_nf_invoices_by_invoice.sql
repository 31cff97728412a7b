-- The telephone detail of an invoice reads its charges by the invoice's number.
ALTER TABLE nf_invoices ADD INDEX IF NOT EXISTS idx_nf_invoices_biz (invoice_biz);
