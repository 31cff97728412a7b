-- Service locations: the addresses where a subscriber's connection is. oszlop holds the
-- position or pole number, or the address complement.
CREATE TABLE IF NOT EXISTS provlocations (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sub_id INT NOT NULL DEFAULT 0,
  provname VARCHAR(100) NOT NULL DEFAULT '',
  city_id INT NOT NULL DEFAULT 0,
  street_id INT NOT NULL DEFAULT 0,
  hsz VARCHAR(10) NOT NULL DEFAULT '',
  oszlop VARCHAR(14) NOT NULL DEFAULT '',
  KEY idx_provlocations_sub (sub_id),
  KEY idx_provlocations_city (city_id),
  KEY idx_provlocations_street (street_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Fee items: which product runs at a location, how many, at what price, from kezdete to lej
-- (both days included; an open-ended item carries a date in 2050). eft 0 means the list
-- price (or the promotion's price). huseg_lej is the end of the loyalty commitment, NULL
-- without one; huseg is the loyalty length of older data. state and mod_reason are written
-- by the bulk loyalty and campaign processing, modified by the database.
CREATE TABLE IF NOT EXISTS rates (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  sub_id INT NOT NULL DEFAULT 0,
  db INT NOT NULL DEFAULT 1,
  eft INT NOT NULL DEFAULT 0,
  kezdete DATE NULL DEFAULT NULL,
  lej DATE NULL DEFAULT NULL,
  huseg_lej DATE NULL DEFAULT NULL,
  huseg INT NOT NULL DEFAULT 0,
  comment TEXT NULL,
  state VARCHAR(1) NOT NULL DEFAULT '',
  mod_reason VARCHAR(255) NOT NULL DEFAULT '',
  modified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  -- the running items of a location / of a subscriber on a day
  KEY idx_rates_location_running (provlocation_id, kezdete, lej),
  KEY idx_rates_sub_running (sub_id, kezdete, lej),
  KEY idx_rates_product (product_id),
  KEY idx_rates_modified (modified)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
