-- Routines over the fee items that statements of the desk, invoicing and batch runs call.
-- A fee item runs on a day when kezdete <= day <= lej. A routine the database already has
-- (the operator's own) is kept.

DELIMITER $$
CREATE FUNCTION IF NOT EXISTS F_hany_aktiv_dijtetele_van_provnak(p_location INT) RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT COUNT(*) FROM rates
          WHERE provlocation_id = p_location AND kezdete <= CURDATE() AND lej >= CURDATE());
END$$
DELIMITER ;

-- Counted over the subscriber's locations, so an item follows its location's owner.
DELIMITER $$
CREATE FUNCTION IF NOT EXISTS F_hany_aktiv_dijtetele_van_subnak(p_sub INT) RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT COUNT(*) FROM rates
          JOIN provlocations ON rates.provlocation_id = provlocations.id
          WHERE provlocations.sub_id = p_sub
            AND rates.kezdete <= CURDATE() AND rates.lej >= CURDATE());
END$$
DELIMITER ;

-- The monthly price of a promotional bundle at a location: the bundle's list price.
DELIMITER $$
CREATE FUNCTION IF NOT EXISTS F_akcio_kalk2(p_location INT, p_product INT) RETURNS DECIMAL(12,2)
  READS SQL DATA
BEGIN
  RETURN COALESCE((SELECT ft FROM products WHERE id = p_product), 0);
END$$
DELIMITER ;

-- How many of the bundle's component services run at the location today: 0 no discount,
-- 1 the single, 2 the double, more the triple discount.
DELIMITER $$
CREATE FUNCTION IF NOT EXISTS F_akcios_csomagok(p_location INT, p_focikk INT) RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT COUNT(DISTINCT akcios.cikk) FROM akcios
          JOIN rates ON rates.product_id = akcios.cikk
          WHERE akcios.focikk = p_focikk AND rates.provlocation_id = p_location
            AND rates.kezdete <= CURDATE() AND rates.lej >= CURDATE());
END$$
DELIMITER ;
