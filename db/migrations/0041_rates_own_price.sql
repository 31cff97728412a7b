-- The desk's "Egyedi árasok" list starts from the few fee items with an own price; the
-- index holds what the list asks of them, so the rest of the fee items are never read.
ALTER TABLE rates ADD INDEX IF NOT EXISTS idx_rates_own_price (eft, lej, sub_id);
