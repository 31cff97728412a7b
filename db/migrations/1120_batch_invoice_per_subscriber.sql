-- A batch row invoices a subscriber once. The key covers the valid invoices of batch rows
-- only (single invoices carry batch row 0 and may be many; a cancelled one no longer counts):
-- a generated column gives the batch row of such an invoice and NULL for any other header,
-- and NULLs never collide. The column is invisible: SELECT * and INSERT without a column list
-- see the table as before.
-- On a database that already holds a subscriber invoiced twice by one batch row the key can
-- only be added once those are mended; then the migration stops naming them (at most 20
-- shown) instead of the server's bare duplicate-key error.
ALTER TABLE invoiceheaders ADD COLUMN IF NOT EXISTS batch_row_id INT
  AS (IF(cities_for_invoices_id <> 0 AND tipus = 'SZAMLA' AND storno <> 'F',
         cities_for_invoices_id, NULL)) VIRTUAL INVISIBLE;

DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE dups TEXT DEFAULT NULL;
  DECLARE shared INT DEFAULT 0;
  DECLARE msg VARCHAR(500);
  IF NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS
                 WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'invoiceheaders'
                   AND INDEX_NAME = 'uq_invoiceheaders_batch_sub') THEN
    SELECT COUNT(*) INTO shared
      FROM (SELECT batch_row_id, sub_id FROM invoiceheaders WHERE batch_row_id IS NOT NULL
            GROUP BY batch_row_id, sub_id HAVING COUNT(*) > 1) d;
    IF shared > 0 THEN
      SELECT GROUP_CONCAT(CONCAT('#', batch_row_id, ' / ID', LPAD(sub_id, 6, '0'), ': ', nums)
                          ORDER BY batch_row_id, sub_id SEPARATOR '; ')
        INTO dups
        FROM (SELECT batch_row_id, sub_id,
                     GROUP_CONCAT(bizszam ORDER BY bizszam SEPARATOR ', ') AS nums
                FROM invoiceheaders WHERE batch_row_id IS NOT NULL
               GROUP BY batch_row_id, sub_id HAVING COUNT(*) > 1
               ORDER BY batch_row_id, sub_id LIMIT 20) d;
      SET msg = LEFT(CONCAT('Egy csoportos számlázási sor több számlát készített ugyanannak ',
                            'az előfizetőnek (', shared, ' eset; sor / ügyfél: számlák): ', dups,
                            IF(shared > 20, '; ...', ''),
                            '. Sztornózza a fölös számlákat, ',
                            'majd futtassa újra: tlv-db migrate'), 500);
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
  END IF;
END$$
DELIMITER ;

ALTER TABLE invoiceheaders ADD UNIQUE INDEX IF NOT EXISTS uq_invoiceheaders_batch_sub (batch_row_id, sub_id);
