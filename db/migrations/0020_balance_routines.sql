-- The account balance in the database: the same sums as the program's own (billing/balance.cpp):
-- opening balance + valid payments ("B") - valid invoice lines ("S", db x ft) of the
-- current-year ledger; a cancelled row (storno 'F') never counts. Positive is overpayment.
-- A routine the database already has (the operator's own) is kept.

DELIMITER $$
CREATE FUNCTION IF NOT EXISTS F_Egyenleg(p_sub INT) RETURNS DECIMAL(20,6)
  READS SQL DATA
BEGIN
  RETURN COALESCE((SELECT nyitoft FROM subs WHERE id = p_sub), 0)
       + COALESCE((SELECT SUM(IF(jel = 'B', ft, 0)) - SUM(IF(jel = 'S', db * ft, 0))
                   FROM invoices
                   WHERE sub_id = p_sub AND jel IN ('S', 'B') AND storno <> 'F'), 0);
END$$
DELIMITER ;

-- subs.ft_status of every subscriber from the grouped balance, in one statement:
-- 'nem tartozik' settled, 'tulfizet' overpaid, 'tartozik' in debt.
DELIMITER $$
CREATE PROCEDURE IF NOT EXISTS P_ft_status()
  MODIFIES SQL DATA
BEGIN
  UPDATE subs
  LEFT JOIN (SELECT sub_id, SUM(IF(jel = 'S', db * ft, 0)) AS szamlazott,
                    SUM(IF(jel = 'B', ft, 0)) AS befizetett
             FROM invoices
             WHERE jel IN ('S', 'B') AND storno <> 'F'
             GROUP BY sub_id) l ON l.sub_id = subs.id
  SET subs.ft_status =
    CASE SIGN(subs.nyitoft + COALESCE(l.befizetett, 0) - COALESCE(l.szamlazott, 0))
      WHEN 0 THEN 'nem tartozik'
      WHEN 1 THEN 'tulfizet'
      ELSE 'tartozik'
    END;
END$$
DELIMITER ;
