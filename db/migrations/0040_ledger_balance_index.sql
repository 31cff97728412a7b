-- The balance sums read every valid line and payment of a subscriber: with db and ft in the
-- subscriber's index they come from the index alone, in subscriber order, without touching
-- the rows (the all-subscriber balance reads the whole current year). The index still serves
-- everything the narrower one did: a subscriber's rows of a kind by date.
ALTER TABLE invoices
  DROP INDEX IF EXISTS idx_invoices_sub_jel,
  ADD INDEX IF NOT EXISTS idx_invoices_sub_sums (sub_id, jel, storno, datum, db, ft);
