-- The shared event journal; "warning" and "error" rows are alerts until resolved.
-- Rows written without a class (the legacy imports) take "default" and are no alerts.
CREATE TABLE IF NOT EXISTS system_events (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `date` DATETIME NULL DEFAULT NULL,
  modul VARCHAR(100) NOT NULL DEFAULT '',
  msg TEXT NULL,
  `user` VARCHAR(30) NOT NULL DEFAULT '',
  sub_id VARCHAR(20) NOT NULL DEFAULT '',
  `type` VARCHAR(20) NOT NULL DEFAULT 'default',
  resolved DATETIME NULL DEFAULT NULL,
  resolver VARCHAR(30) NULL DEFAULT NULL,
  KEY idx_system_events_type_resolved (`type`, resolved),
  KEY idx_system_events_sub_id (sub_id),
  KEY idx_system_events_user_date (`user`, `date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
