-- Registers: towns, street types, streets, banks, box and card types.
CREATE TABLE IF NOT EXISTS cities (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(40) NOT NULL DEFAULT '',
  irsz VARCHAR(4) NOT NULL DEFAULT '',
  phone_area VARCHAR(2) NOT NULL DEFAULT '',
  delivery VARCHAR(20) NOT NULL DEFAULT '',
  eco_id INT NOT NULL DEFAULT 0,
  headstation_id INT NOT NULL DEFAULT 0,
  KEY idx_cities_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS koztertip (
  ktid INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ktnev VARCHAR(20) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- name is the printed form: street name, a blank and the street type.
CREATE TABLE IF NOT EXISTS streets (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(60) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(40) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  KEY idx_streets_kozterulet_neve (kozterulet_neve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS banks (
  Id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  Name VARCHAR(60) NOT NULL DEFAULT '',
  Bankszla VARCHAR(30) NOT NULL DEFAULT '',
  BankUgiro VARCHAR(10) NOT NULL DEFAULT '',
  KEY idx_banks_name (Name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS digit_types (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(40) NOT NULL DEFAULT '',
  `type` VARCHAR(20) NOT NULL DEFAULT '',
  rca TINYINT NOT NULL DEFAULT 0,
  hdmi TINYINT NOT NULL DEFAULT 0,
  scart TINYINT NOT NULL DEFAULT 0,
  usb TINYINT NOT NULL DEFAULT 0,
  disk TINYINT NOT NULL DEFAULT 0,
  docsis TINYINT NOT NULL DEFAULT 0,
  lan TINYINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
