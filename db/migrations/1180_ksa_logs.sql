-- One row per call of one emergency-register server: what was sent where, and what came back.
CREATE TABLE IF NOT EXISTS ksa_logs (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  provlocation_id INT NOT NULL DEFAULT 0,
  server TINYINT NOT NULL DEFAULT 0,
  action VARCHAR(20) NOT NULL DEFAULT '',
  req_id VARCHAR(10) NOT NULL DEFAULT '',
  telszam VARCHAR(20) NOT NULL DEFAULT '',
  status VARCHAR(10) NOT NULL DEFAULT '0',
  varos VARCHAR(100) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(200) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(50) NOT NULL DEFAULT '',
  hsz VARCHAR(50) NOT NULL DEFAULT '',
  emelet_ajto VARCHAR(50) NOT NULL DEFAULT '',
  postcode VARCHAR(10) NOT NULL DEFAULT '',
  comment VARCHAR(300) NOT NULL DEFAULT '',
  send TEXT,
  response TEXT,
  created DATETIME NULL,
  KEY idx_ksa_logs_location (provlocation_id, created),
  KEY idx_ksa_logs_created (created)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
