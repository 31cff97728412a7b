-- The balance routines are the program's own from here on, replaced whatever the database
-- had: F_Egyenleg and P_ft_status give and classify the balance in whole forints, rounded
-- half away from zero, as the desk, the receipt, the statements and the invoice show it
-- (-0.40 is settled, -0.50 is 1 Ft debt). The sums are those of billing/balance.cpp:
-- opening balance + valid payments ("B") - valid invoice lines ("S", db x ft) of the
-- current-year ledger; a cancelled row (storno 'F') never counts. Positive is overpayment.
-- `tlv-db status` names either routine when its body is no longer this one.

DELIMITER $$
CREATE OR REPLACE FUNCTION F_Egyenleg(p_sub INT) RETURNS DECIMAL(20,6)
  READS SQL DATA
BEGIN
  RETURN ROUND(COALESCE((SELECT nyitoft FROM subs WHERE id = p_sub), 0)
       + COALESCE((SELECT SUM(IF(jel = 'B', ft, 0)) - SUM(IF(jel = 'S', db * ft, 0))
                   FROM invoices
                   WHERE sub_id = p_sub AND jel IN ('S', 'B') AND storno <> 'F'), 0), 0);
END$$
DELIMITER ;

DELIMITER $$
CREATE OR REPLACE PROCEDURE P_ft_status()
  MODIFIES SQL DATA
BEGIN
  UPDATE subs
  LEFT JOIN (SELECT sub_id, SUM(IF(jel = 'S', db * ft, 0)) AS szamlazott,
                    SUM(IF(jel = 'B', ft, 0)) AS befizetett
             FROM invoices
             WHERE jel IN ('S', 'B') AND storno <> 'F'
             GROUP BY sub_id) l ON l.sub_id = subs.id
  SET subs.ft_status =
    CASE SIGN(ROUND(subs.nyitoft + COALESCE(l.befizetett, 0) - COALESCE(l.szamlazott, 0), 0))
      WHEN 0 THEN 'nem tartozik'
      WHEN 1 THEN 'tulfizet'
      ELSE 'tartozik'
    END;
END$$
DELIMITER ;
