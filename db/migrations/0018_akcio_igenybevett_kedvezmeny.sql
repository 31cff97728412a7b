-- The promotional discount a subscriber has received: the discount lines billed to the
-- subscriber while one of the subscriber's promotional bundles ran. Invoicing bills a
-- bundle through discount lines on its component products (negative unit price, the
-- component's product id), so a line counts when it is
--   - a valid invoice line (jel 'S', storno not 'F') of the subscriber, current year or
--     archive (a credit note's line reverses its invoice's line: negative quantity);
--   - a discount: negative unit price, not telephone traffic (product 11), and not an
--     item whose code begins with "SZJ";
--   - dated between the start and the expiry (both included) of a fee item of group 8
--     (a bundle) at one of the subscriber's service locations.
-- The result is the sum of db * ft over those lines: negative, or 0 without discounts,
-- counted the way the balance counts (a debt is negative), so that the recovery
-- principal egyenleg + akcios_kedvezmeny + eszkoz_ara adds the discounts to the debt.
-- A function the database already has (the operator's own) is kept.
DELIMITER $$
CREATE FUNCTION IF NOT EXISTS F_akcio_igenybevett_kedvezmeny(p_sub INT) RETURNS DECIMAL(18,4)
  READS SQL DATA
BEGIN
  RETURN COALESCE((
    SELECT SUM(d.db * d.ft) FROM (
      SELECT datum, db, ft FROM invoices_archive
       WHERE sub_id = p_sub AND jel = 'S' AND storno <> 'F' AND ft < 0
         AND product_id <> 11 AND itj NOT LIKE 'SZJ%'
      UNION ALL
      SELECT datum, db, ft FROM invoices
       WHERE sub_id = p_sub AND jel = 'S' AND storno <> 'F' AND ft < 0
         AND product_id <> 11 AND itj NOT LIKE 'SZJ%') d
    WHERE EXISTS (
      SELECT 1 FROM rates
        JOIN provlocations ON provlocations.id = rates.provlocation_id
        JOIN products ON products.id = rates.product_id
       WHERE provlocations.sub_id = p_sub AND products.csoport = 8
         AND d.datum BETWEEN rates.kezdete AND rates.lej)), 0);
END$$
DELIMITER ;
