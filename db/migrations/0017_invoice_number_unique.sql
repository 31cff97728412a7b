-- An invoice number belongs to one header. On a database that already has headers the
-- unique index can only be added once no number is shared; then the migration stops with
-- the numbers to mend (at most 20 shown) instead of the server's bare duplicate-key error.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE dups TEXT DEFAULT NULL;
  DECLARE shared INT DEFAULT 0;
  DECLARE msg VARCHAR(500);
  IF NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS
                 WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'invoiceheaders'
                   AND INDEX_NAME = 'uq_invoiceheaders_bizszam') THEN
    SELECT COUNT(*) INTO shared
      FROM (SELECT bizszam FROM invoiceheaders GROUP BY bizszam HAVING COUNT(*) > 1) d;
    IF shared > 0 THEN
      SELECT GROUP_CONCAT(CONCAT(bizszam, ' (', n, ' db)') ORDER BY bizszam SEPARATOR ', ')
        INTO dups
        FROM (SELECT bizszam, COUNT(*) AS n FROM invoiceheaders
              GROUP BY bizszam HAVING COUNT(*) > 1 ORDER BY bizszam LIMIT 20) d;
      SET msg = LEFT(CONCAT('Több számlafej viseli ugyanazt a számlaszámot (', shared,
                            ' szám): ', dups, IF(shared > 20, ', ...', ''),
                            '. Javítsa ki ezeket, majd futtassa újra: tlv-db migrate'), 500);
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
  END IF;
END$$
DELIMITER ;

ALTER TABLE invoiceheaders ADD UNIQUE INDEX IF NOT EXISTS uq_invoiceheaders_bizszam (bizszam);
