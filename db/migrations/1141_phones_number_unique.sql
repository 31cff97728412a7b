-- A telephone number is one row of the numbers register. New databases have the key from
-- the start; a database made before it may hold a number twice, which the register's own
-- look-up could not prevent when two clerks saved at once. The migration then stops and
-- names the numbers to mend (at most 20 shown) instead of the server's bare error.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE dups TEXT DEFAULT NULL;
  DECLARE shared INT DEFAULT 0;
  DECLARE msg VARCHAR(500);
  IF NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS
                 WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'phones'
                   AND INDEX_NAME = 'uq_phones_telszam') THEN
    SELECT COUNT(*) INTO shared
      FROM (SELECT telszam FROM phones GROUP BY telszam HAVING COUNT(*) > 1) d;
    IF shared > 0 THEN
      SELECT GROUP_CONCAT(CONCAT(telszam, ' (id: ', ids, ')') ORDER BY telszam SEPARATOR ', ')
        INTO dups
        FROM (SELECT telszam, GROUP_CONCAT(id ORDER BY id SEPARATOR ', ') AS ids FROM phones
              GROUP BY telszam HAVING COUNT(*) > 1 ORDER BY telszam LIMIT 20) d;
      SET msg = LEFT(CONCAT('Több sor viseli ugyanazt a telefonszámot (', shared,
                            ' szám): ', dups, IF(shared > 20, ', ...', ''),
                            '. Javítsa ki ezeket, majd futtassa újra: tlv-db migrate'), 500);
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
  END IF;
END$$
DELIMITER ;

ALTER TABLE phones ADD UNIQUE INDEX IF NOT EXISTS uq_phones_telszam (telszam);
