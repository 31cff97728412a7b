-- The desk's subscriber history: one row per user (login name) and subscriber viewed, with
-- the first and the last view. Each user reads and writes only its own rows.
CREATE TABLE IF NOT EXISTS subs_searchhistories (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(30) NOT NULL DEFAULT '',
  sub_id INT NOT NULL DEFAULT 0,
  created DATETIME NULL DEFAULT NULL,
  searched DATETIME NULL DEFAULT NULL,
  UNIQUE KEY uq_subs_searchhistories_user_sub (name, sub_id),
  KEY idx_subs_searchhistories_user_searched (name, searched)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
