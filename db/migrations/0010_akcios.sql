-- Promotion recipes: one row per bundle (a product of group 8) and component product, with
-- the discount amounts for one, two and three or more of the bundle's services. The
-- amounts are stored as typed: a discount is negative, and invoicing adds it as it is.
CREATE TABLE IF NOT EXISTS akcios (
  id INT NOT NULL AUTO_INCREMENT,
  focikk INT NOT NULL DEFAULT 0,
  cikk INT NOT NULL DEFAULT 0,
  akcios_kedv DECIMAL(12,2) NOT NULL DEFAULT 0,
  duo_kedv DECIMAL(12,2) NOT NULL DEFAULT 0,
  trio_kedv DECIMAL(12,2) NOT NULL DEFAULT 0,
  UNIQUE KEY akcios_id (id),
  KEY idx_akcios_focikk (focikk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- An existing recipe table may predate the row id; the id keeps a recipe in the order the
-- clerk arranged it (a component may be listed twice). Unique rather than primary, so a
-- key the table already has stays as it is.
ALTER TABLE akcios ADD COLUMN IF NOT EXISTS id INT NOT NULL AUTO_INCREMENT FIRST,
  ADD UNIQUE KEY IF NOT EXISTS akcios_id (id);
ALTER TABLE akcios ADD INDEX IF NOT EXISTS idx_akcios_focikk (focikk);
