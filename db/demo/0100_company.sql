-- Demo operator: company data (group 1).
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
 (1, 'CegNev', 'Dorvik Kábel-TV Kft.', 'A szolgáltató neve'),
 (1, 'CegCim', '7100 Szekszárd, Kossuth Lajos utca 12.', 'A szolgáltató címe'),
 (1, 'CegAdoSzam', '12345676-2-17', 'Adószám'),
 (1, 'CegBankSzla', '11746005-20012345-00000000', 'Bankszámlaszám'),
 (1, 'CegEmail', 'ugyfelszolgalat@dorvik-kabel.hu', 'E-mail cím'),
 (1, 'CegTel', '+36 74 555 123', 'Telefonszám');
-- The counters SzamlaSzam and BizSzam come with the ledger's migration.
