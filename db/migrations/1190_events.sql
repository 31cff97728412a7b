-- Fault reports: one row per report a clerk takes at the desk, bound to one of the
-- subscriber's service locations. A report is open while elhar is NULL. hibaleir and
-- c4..c6 hold the description and repair note lines of older data; the repair form merges
-- the note lines into elharleir. product_id is 0 on reports the forms create.
CREATE TABLE IF NOT EXISTS events (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  datum DATE NULL DEFAULT NULL,
  ora VARCHAR(8) NOT NULL DEFAULT '',
  panasz VARCHAR(100) NOT NULL DEFAULT '',
  panaszkat VARCHAR(100) NOT NULL DEFAULT '',
  c1 VARCHAR(40) NOT NULL DEFAULT '',
  c2 VARCHAR(40) NOT NULL DEFAULT '',
  c3 VARCHAR(40) NOT NULL DEFAULT '',
  felv VARCHAR(40) NOT NULL DEFAULT '',
  othon VARCHAR(40) NOT NULL DEFAULT '',
  hibaleir TEXT NULL,
  kiszal DATE NULL DEFAULT NULL,
  kiszalora VARCHAR(8) NOT NULL DEFAULT '',
  elharleir TEXT NULL,
  c4 TEXT NULL,
  c5 TEXT NULL,
  c6 TEXT NULL,
  szerelo VARCHAR(100) NOT NULL DEFAULT '',
  elhar DATE NULL DEFAULT NULL,
  elharora VARCHAR(8) NOT NULL DEFAULT '',
  c7 VARCHAR(20) NOT NULL DEFAULT '',
  ertdat DATE NULL DEFAULT NULL,
  ertora VARCHAR(8) NOT NULL DEFAULT '',
  jogos VARCHAR(1) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- A database that already had the table keeps it; only the look-ups are added: the
-- subscriber's reports newest first, and the desk's open / quality report filters.
ALTER TABLE events ADD INDEX IF NOT EXISTS idx_events_sub (sub_id, id);
ALTER TABLE events ADD INDEX IF NOT EXISTS idx_events_open (elhar, panaszkat, datum);
