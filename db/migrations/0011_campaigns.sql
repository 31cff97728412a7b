-- Marketing campaigns: one row per subscriber and campaign. The subscriber's data are kept
-- as they were when the row was made. The fee-item editor warns about unprocessed
-- circular-letter rows; the desk sets rows processed by hand (processed = 2).
CREATE TABLE IF NOT EXISTS campaigns (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  campaign_id VARCHAR(100) NOT NULL DEFAULT '',
  sub_id INT NOT NULL DEFAULT 0,
  sub_name VARCHAR(150) NOT NULL DEFAULT '',
  city_irsz VARCHAR(10) NOT NULL DEFAULT '',
  city_name VARCHAR(100) NOT NULL DEFAULT '',
  street_name VARCHAR(100) NOT NULL DEFAULT '',
  sub_hsz VARCHAR(30) NOT NULL DEFAULT '',
  sub_hsz_num INT NOT NULL DEFAULT 0,
  sub_tel VARCHAR(50) NOT NULL DEFAULT '',
  sub_email VARCHAR(100) NOT NULL DEFAULT '',
  akcio_name VARCHAR(150) NOT NULL DEFAULT '',
  kezdete DATE NULL DEFAULT NULL,
  lej DATE NULL DEFAULT NULL,
  meglevo_csomag_neve VARCHAR(150) NOT NULL DEFAULT '',
  sub_tipus VARCHAR(30) NOT NULL DEFAULT '',
  korlevel_tipus VARCHAR(30) NOT NULL DEFAULT '',
  created DATETIME NULL DEFAULT NULL,
  processed TINYINT NOT NULL DEFAULT 0,
  processed_datetime DATETIME NULL DEFAULT NULL,
  processed_user VARCHAR(30) NOT NULL DEFAULT '',
  KEY idx_campaigns_sub (sub_id, processed),
  KEY idx_campaigns_processed (processed)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
