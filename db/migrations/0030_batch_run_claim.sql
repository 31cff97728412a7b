-- A batch row being invoiced is claimed by the workstation running it (user@computer), and
-- the claim is refreshed with every invoice made; another workstation may take the row over
-- only once the claim has gone stale (a run that was killed), so two never run it at once.
ALTER TABLE cities_for_invoices ADD COLUMN IF NOT EXISTS claimed_by VARCHAR(100) NOT NULL DEFAULT '';
ALTER TABLE cities_for_invoices ADD COLUMN IF NOT EXISTS claimed_at DATETIME NULL DEFAULT NULL;
-- An interrupted run resumes by skipping the subscribers its batch row already invoiced.
ALTER TABLE invoiceheaders ADD INDEX IF NOT EXISTS idx_invoiceheaders_batch_sub (cities_for_invoices_id, sub_id);
