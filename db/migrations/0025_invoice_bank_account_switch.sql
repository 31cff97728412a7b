-- The invoice header prints the operator's account (CegBankSzla) from invoice number
-- CegBankSzlaValtasSzamlaszam on, and the earlier account CegBankSzlaRegi below it. Both
-- empty: every invoice prints CegBankSzla. Site values, filled in at the operator.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras)
  SELECT 1, 'CegBankSzlaRegi', '', 'Korábbi bankszámlaszám (régebbi számlákon)' FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Azonositonev = 'CegBankSzlaRegi');
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras)
  SELECT 1, 'CegBankSzlaValtasSzamlaszam', '', 'Az első számlaszám a mostani bankszámlával'
  FROM DUAL
  WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Azonositonev = 'CegBankSzlaValtasSzamlaszam');
