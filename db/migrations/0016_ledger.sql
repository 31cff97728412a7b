-- The document ledger. invoices holds the current year, invoices_archive the earlier years
-- (same columns; the program only reads the archive, apart from its print counter).
-- jel: 'S' invoice or credit-note line, 'B' payment, 'Z' year-end closing entry.
-- storno: ' ' (stored as '') valid, 'F' cancelled; a cancelled row is kept and drops out of
-- every sum. A row's value is db * ft, VAT included; nothing is rounded when stored.
-- biz is the document number as decimal text (invoice number for 'S', payment number for 'B').
CREATE TABLE IF NOT EXISTS invoices (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  cikk VARCHAR(150) NOT NULL DEFAULT '',
  biz VARCHAR(20) NOT NULL DEFAULT '',
  datum DATE NULL DEFAULT NULL,
  db DECIMAL(12,2) NOT NULL DEFAULT 0,
  ft DECIMAL(12,2) NOT NULL DEFAULT 0,
  afa INT NOT NULL DEFAULT 0,
  megj VARCHAR(100) NOT NULL DEFAULT '',
  sztelj DATE NULL DEFAULT NULL,
  szhido DATE NULL DEFAULT NULL,
  fizmod VARCHAR(30) NOT NULL DEFAULT '',
  jel CHAR(1) NOT NULL DEFAULT '',
  tipus VARCHAR(10) NOT NULL DEFAULT '',
  storno CHAR(1) NOT NULL DEFAULT ' ',
  itj VARCHAR(20) NOT NULL DEFAULT '',
  me VARCHAR(20) NOT NULL DEFAULT '',
  forras CHAR(1) NOT NULL DEFAULT '',
  nev VARCHAR(40) NOT NULL DEFAULT '',
  nev1 VARCHAR(40) NOT NULL DEFAULT '',
  irsz VARCHAR(10) NOT NULL DEFAULT '',
  varos VARCHAR(50) NOT NULL DEFAULT '',
  kerulet VARCHAR(2) NOT NULL DEFAULT '',
  utca VARCHAR(60) NOT NULL DEFAULT '',
  hsz VARCHAR(60) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(60) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(30) NOT NULL DEFAULT '',
  hazszam VARCHAR(10) NOT NULL DEFAULT '',
  epulet VARCHAR(5) NOT NULL DEFAULT '',
  lepcsohaz VARCHAR(4) NOT NULL DEFAULT '',
  szint VARCHAR(3) NOT NULL DEFAULT '',
  ajto VARCHAR(3) NOT NULL DEFAULT '',
  hrsz VARCHAR(20) NOT NULL DEFAULT '',
  adoszam VARCHAR(15) NOT NULL DEFAULT '',
  create_user VARCHAR(30) NOT NULL DEFAULT '',
  comment VARCHAR(255) NULL DEFAULT NULL,
  ceg_bankszla VARCHAR(40) NOT NULL DEFAULT '',
  NavLineNatureIndicator VARCHAR(10) NOT NULL DEFAULT 'SERVICE',
  NavLineNumber INT NOT NULL DEFAULT 0,
  NavLineNumberReference INT NOT NULL DEFAULT 0,
  PrintVersion INT NOT NULL DEFAULT 3,
  nyomtatva INT NOT NULL DEFAULT 0,
  kerekites INT NOT NULL DEFAULT 0,
  db_time TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  -- the balance and the desk's lists: a subscriber's valid rows of a kind by date
  KEY idx_invoices_sub_jel (sub_id, jel, storno, datum),
  -- one document by its number
  KEY idx_invoices_biz (biz, jel),
  -- the "in use" checks of the registers
  KEY idx_invoices_product (product_id),
  KEY idx_invoices_location (provlocation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS invoices_archive LIKE invoices;

-- On a database that already had the tables: the indexes the program's statements rely on.
ALTER TABLE invoices ADD INDEX IF NOT EXISTS idx_invoices_sub_jel (sub_id, jel, storno, datum);
ALTER TABLE invoices ADD INDEX IF NOT EXISTS idx_invoices_biz (biz, jel);
ALTER TABLE invoices ADD INDEX IF NOT EXISTS idx_invoices_product (product_id);
ALTER TABLE invoices ADD INDEX IF NOT EXISTS idx_invoices_location (provlocation_id);
ALTER TABLE invoices_archive ADD INDEX IF NOT EXISTS idx_invoices_sub_jel (sub_id, jel, storno, datum);
ALTER TABLE invoices_archive ADD INDEX IF NOT EXISTS idx_invoices_biz (biz, jel);
ALTER TABLE invoices_archive ADD INDEX IF NOT EXISTS idx_invoices_product (product_id);
ALTER TABLE invoices_archive ADD INDEX IF NOT EXISTS idx_invoices_location (provlocation_id);

-- One row per invoice or credit note: the customer as at issue, the totals, the print
-- counter and the tax-authority reporting state. finished is 0 while the lines are being
-- written and 1 once the totals are stored. Totals keep six decimals: they are not rounded.
-- The number (bizszam) is made unique by the next migration.
CREATE TABLE IF NOT EXISTS invoiceheaders (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sub_id INT NOT NULL DEFAULT 0,
  bizszam INT NOT NULL DEFAULT 0,
  megjegyzes VARCHAR(100) NOT NULL DEFAULT '',
  telj DATE NULL DEFAULT NULL,
  kelt DATE NULL DEFAULT NULL,
  fizhat DATE NULL DEFAULT NULL,
  nev VARCHAR(40) NOT NULL DEFAULT '',
  nev1 VARCHAR(40) NOT NULL DEFAULT '',
  irsz VARCHAR(10) NOT NULL DEFAULT '',
  varos VARCHAR(50) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(60) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(30) NOT NULL DEFAULT '',
  hazszam VARCHAR(10) NOT NULL DEFAULT '',
  epulet VARCHAR(5) NOT NULL DEFAULT '',
  lepcsohaz VARCHAR(4) NOT NULL DEFAULT '',
  szint VARCHAR(3) NOT NULL DEFAULT '',
  ajto VARCHAR(3) NOT NULL DEFAULT '',
  hrsz VARCHAR(20) NOT NULL DEFAULT '',
  adoszam VARCHAR(15) NOT NULL DEFAULT '',
  groupMemberTaxNumber VARCHAR(15) NOT NULL DEFAULT '',
  communityVatNumber VARCHAR(15) NOT NULL DEFAULT '',
  sub_tipus VARCHAR(30) NOT NULL DEFAULT '',
  fizmod VARCHAR(30) NOT NULL DEFAULT '',
  szla_kezbesites VARCHAR(20) NOT NULL DEFAULT '',
  email VARCHAR(100) NOT NULL DEFAULT '',
  storno CHAR(1) NOT NULL DEFAULT ' ',
  jel CHAR(1) NOT NULL DEFAULT 'S',
  tipus VARCHAR(10) NOT NULL DEFAULT 'SZAMLA',
  nyomtatva INT NOT NULL DEFAULT 0,
  db DECIMAL(14,2) NOT NULL DEFAULT 0,
  netto DECIMAL(18,6) NOT NULL DEFAULT 0,
  afa DECIMAL(18,6) NOT NULL DEFAULT 0,
  brutto DECIMAL(18,6) NOT NULL DEFAULT 0,
  itemCount INT NOT NULL DEFAULT 0,
  finished TINYINT NOT NULL DEFAULT 0,
  create_user VARCHAR(30) NOT NULL DEFAULT '',
  created DATETIME NULL DEFAULT NULL,
  madetype VARCHAR(20) NOT NULL DEFAULT 'normal',
  keszites_mod VARCHAR(20) NOT NULL DEFAULT '',
  cities_for_invoices_id INT NOT NULL DEFAULT 0,
  ceg_bankszla VARCHAR(40) NOT NULL DEFAULT '',
  HaveToUploadToNAV TINYINT NOT NULL DEFAULT 0,
  UploadedToNAV TINYINT NOT NULL DEFAULT 0,
  NavTransactionId VARCHAR(40) NOT NULL DEFAULT '',
  NavInvoiceStatus VARCHAR(30) NOT NULL DEFAULT '',
  NavValidationResultCode VARCHAR(30) NOT NULL DEFAULT '',
  NavError INT NOT NULL DEFAULT 0,
  NavAnnul TINYINT NOT NULL DEFAULT 0,
  NavAnnulIndex INT NOT NULL DEFAULT 0,
  NavTransactionIdAnnul VARCHAR(40) NOT NULL DEFAULT '',
  NavInvoiceStatusAnnul VARCHAR(30) NOT NULL DEFAULT '',
  NavValidationResultCodeAnnul VARCHAR(30) NOT NULL DEFAULT '',
  NavErrorAnnul INT NOT NULL DEFAULT 0,
  NavOriginalInvoiceNumber INT NOT NULL DEFAULT 0,
  NavModifyWithoutMaster CHAR(1) NOT NULL DEFAULT '0',
  NavInvoiceAppearance VARCHAR(20) NOT NULL DEFAULT 'PAPER',
  NavElectronicInvoiceHash VARCHAR(64) NOT NULL DEFAULT '',
  PdfInvoiceId INT NULL DEFAULT NULL,
  KEY idx_invoiceheaders_sub (sub_id, kelt),
  -- the batch run's counts and the print runs: a batch row's headers by mode and print count
  KEY idx_invoiceheaders_batch (cities_for_invoices_id, finished),
  KEY idx_invoiceheaders_print (cities_for_invoices_id, szla_kezbesites, nyomtatva),
  -- the tax-authority status runs
  KEY idx_invoiceheaders_nav (HaveToUploadToNAV, UploadedToNAV)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

ALTER TABLE invoiceheaders ADD INDEX IF NOT EXISTS idx_invoiceheaders_sub (sub_id, kelt);
ALTER TABLE invoiceheaders ADD INDEX IF NOT EXISTS idx_invoiceheaders_batch (cities_for_invoices_id, finished);
ALTER TABLE invoiceheaders ADD INDEX IF NOT EXISTS idx_invoiceheaders_print (cities_for_invoices_id, szla_kezbesites, nyomtatva);
ALTER TABLE invoiceheaders ADD INDEX IF NOT EXISTS idx_invoiceheaders_nav (HaveToUploadToNAV, UploadedToNAV);

-- Telephone charges rated outside the program, waiting to be invoiced: szlazva is NULL
-- until an invoice bills the row ('I', with the invoice's number in invoice_biz).
-- vat_key is one prefix character and the rate ("A27").
CREATE TABLE IF NOT EXISTS nf_invoices (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  a_number VARCHAR(30) NOT NULL DEFAULT '',
  description VARCHAR(150) NOT NULL DEFAULT '',
  quantity DECIMAL(14,3) NOT NULL DEFAULT 0,
  unit_price DECIMAL(14,6) NOT NULL DEFAULT 0,
  netto DECIMAL(14,6) NOT NULL DEFAULT 0,
  vat_key VARCHAR(10) NOT NULL DEFAULT '',
  szj_num VARCHAR(20) NOT NULL DEFAULT '',
  date_from DATE NULL DEFAULT NULL,
  date_to DATE NULL DEFAULT NULL,
  invoice_group_1 VARCHAR(20) NOT NULL DEFAULT '',
  tariff_package VARCHAR(50) NOT NULL DEFAULT '',
  szlazva CHAR(1) NULL DEFAULT NULL,
  invoice_biz INT NULL DEFAULT NULL,
  KEY idx_nf_invoices_sub (sub_id, szlazva),
  KEY idx_nf_invoices_biz (invoice_biz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

ALTER TABLE nf_invoices ADD INDEX IF NOT EXISTS idx_nf_invoices_sub (sub_id, szlazva);
ALTER TABLE nf_invoices ADD INDEX IF NOT EXISTS idx_nf_invoices_biz (invoice_biz);

-- One row per town, year, month and billing cycle of a batch run (city_id 0: a correction
-- batch, whose invoice and credit-note numbers are listed in szamlak / jovairtak).
CREATE TABLE IF NOT EXISTS cities_for_invoices (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  city_id INT NOT NULL DEFAULT 0,
  year INT NOT NULL DEFAULT 0,
  month INT NOT NULL DEFAULT 0,
  billing_cycle VARCHAR(20) NOT NULL DEFAULT '',
  status TINYINT NOT NULL DEFAULT 0,
  created DATETIME NULL DEFAULT NULL,
  count_subs INT NOT NULL DEFAULT 0,
  count_status_A INT NOT NULL DEFAULT 0,
  count_status_M INT NOT NULL DEFAULT 0,
  count_status_S INT NOT NULL DEFAULT 0,
  count_status_L INT NOT NULL DEFAULT 0,
  count_invoices INT NOT NULL DEFAULT 0,
  invoiceheader_count INT NOT NULL DEFAULT 0,
  count_invoice_errors INT NOT NULL DEFAULT 0,
  count_inv_dijbeszedo INT NOT NULL DEFAULT 0,
  count_inv_kihordo INT NOT NULL DEFAULT 0,
  count_inv_posta INT NOT NULL DEFAULT 0,
  count_inv_email INT NOT NULL DEFAULT 0,
  count_inv_egyeb INT NOT NULL DEFAULT 0,
  count_inv_reszletes INT NOT NULL DEFAULT 0,
  count_inv_plusz1 INT NOT NULL DEFAULT 0,
  count_inv_plusz2 INT NOT NULL DEFAULT 0,
  count_inv_sargacsekk INT NOT NULL DEFAULT 0,
  count_prn_dijbeszedo INT NOT NULL DEFAULT 0,
  count_prn_kihordo INT NOT NULL DEFAULT 0,
  count_prn_posta INT NOT NULL DEFAULT 0,
  count_prn_email INT NOT NULL DEFAULT 0,
  count_prn_egyeb INT NOT NULL DEFAULT 0,
  count_prn_reszletes INT NOT NULL DEFAULT 0,
  count_prn_plusz1 INT NOT NULL DEFAULT 0,
  count_prn_plusz2 INT NOT NULL DEFAULT 0,
  count_prn_sargacsekk INT NOT NULL DEFAULT 0,
  count_prn_jovairtak INT NOT NULL DEFAULT 0,
  count_prn_csopszlazva INT NOT NULL DEFAULT 0,
  szamlak TEXT NULL DEFAULT NULL,
  jovairtak TEXT NULL DEFAULT NULL,
  to_print TINYINT NOT NULL DEFAULT 0,
  KEY idx_cities_for_invoices_month (year, month, billing_cycle, status),
  KEY idx_cities_for_invoices_city (city_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

ALTER TABLE cities_for_invoices ADD INDEX IF NOT EXISTS idx_cities_for_invoices_month (year, month, billing_cycle, status);
ALTER TABLE cities_for_invoices ADD INDEX IF NOT EXISTS idx_cities_for_invoices_city (city_id);

-- The two number counters (last number issued, decimal text; empty counts as 0).
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras)
  SELECT 1, 'SzamlaSzam', '', 'Utolsó számlaszám' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Azonositonev = 'SzamlaSzam');
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras)
  SELECT 1, 'BizSzam', '', 'Utolsó bizonylatszám' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Azonositonev = 'BizSzam');
