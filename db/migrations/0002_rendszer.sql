-- Site configuration as key/value rows in numbered groups.
CREATE TABLE IF NOT EXISTS rendszer (
  Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  Csoport INT NOT NULL DEFAULT 1,
  Azonositonev VARCHAR(100) NOT NULL DEFAULT '',
  Ertek VARCHAR(1000) NOT NULL DEFAULT '',
  Leiras VARCHAR(1000) NOT NULL DEFAULT '',
  KEY idx_rendszer_key (Csoport, Azonositonev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
