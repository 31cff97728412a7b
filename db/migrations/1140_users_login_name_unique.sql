-- A login name belongs to one user: login picks the user by name, so a second row of the
-- same name (as the table compares: no letter case, no trailing blanks) could never log in.
-- The editor looks the name up first; this key decides when two administrators save the
-- same name at once. On a database that already holds such names the migration stops and
-- names them (at most 20 shown, each with every spelling and id: "kata" (1) = "KATA " (7))
-- instead of the server's bare duplicate-key error.
DELIMITER $$
BEGIN NOT ATOMIC
  DECLARE dups TEXT DEFAULT NULL;
  DECLARE shared INT DEFAULT 0;
  DECLARE msg VARCHAR(500);
  IF NOT EXISTS (SELECT 1 FROM information_schema.STATISTICS
                 WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'users'
                   AND INDEX_NAME = 'uq_users_usernev') THEN
    SELECT COUNT(*) INTO shared
      FROM (SELECT usernev FROM users GROUP BY usernev HAVING COUNT(*) > 1) d;
    IF shared > 0 THEN
      SELECT GROUP_CONCAT(same ORDER BY first SEPARATOR ', ')
        INTO dups
        FROM (SELECT MIN(id) AS first,
                     GROUP_CONCAT(CONCAT('"', usernev, '" (', id, ')') ORDER BY id
                                  SEPARATOR ' = ') AS same
                FROM users GROUP BY usernev HAVING COUNT(*) > 1 ORDER BY MIN(id) LIMIT 20) d;
      SET msg = LEFT(CONCAT('Több felhasználó viseli ugyanazt a belépési nevet (', shared,
                            ' név): ', dups, IF(shared > 20, ', ...', ''),
                            '. Nevezze át vagy törölje a fölöslegeseket, majd futtassa újra: ',
                            'tlv-db migrate'), 500);
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = msg;
    END IF;
  END IF;
END$$
DELIMITER ;

ALTER TABLE users ADD UNIQUE INDEX IF NOT EXISTS uq_users_usernev (usernev);
