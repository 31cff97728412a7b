-- The batch run reads a town's active subscribers of one billing cycle (and their fee items,
-- telephone charges and bundles through them): one index leads it to exactly those rows.
ALTER TABLE subs ADD INDEX IF NOT EXISTS idx_subs_city_cycle (city_id, billing_cycle, aktiv);
