-- The price list. csoport is the position of the group in the product group code list
-- (0: none chosen); ft is the gross unit price in forints.
CREATE TABLE IF NOT EXISTS products (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  csoport INT NOT NULL DEFAULT 0,
  nev VARCHAR(100) NOT NULL DEFAULT '',
  itj VARCHAR(20) NOT NULL DEFAULT '',
  afa INT NOT NULL DEFAULT 27,
  me VARCHAR(20) NOT NULL DEFAULT '',
  ft DECIMAL(12,2) NOT NULL DEFAULT 0,
  status INT NOT NULL DEFAULT 1,
  ext_package VARCHAR(50) NOT NULL DEFAULT '',
  akcios_utod_id INT NOT NULL DEFAULT 0,
  nice_name VARCHAR(150) NOT NULL DEFAULT '',
  comment VARCHAR(150) NOT NULL DEFAULT '',
  channels_package_id INT NULL DEFAULT NULL,
  jellemzo_akcio_honap INT NOT NULL DEFAULT 0,
  NavLineNatureIndicator VARCHAR(10) NOT NULL DEFAULT 'SERVICE',
  KEY idx_products_csoport (csoport),
  KEY idx_products_nev (nev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
