-- Demo invoices of this month, so the subscriber list's "Számlák" shows printable documents:
-- Bakos Imre (id 1, two service locations, one with a loyalty bundle, a payment before the
-- invoice), Jakab József (id 2, telephone with its call detail), the Bátaszéki Művelődési
-- Ház (id 8, internet at two sites, yellow postal cheque) and Pásztor András (id 3, e-mail:
-- its PDF is made from the list).
-- Numbers follow the invoice counter, whatever other demo files drew before.
SET @n = (SELECT CAST(IF(TRIM(Ertek) = '', '0', Ertek) AS UNSIGNED) FROM rendszer
          WHERE Azonositonev = 'SzamlaSzam' ORDER BY Id DESC LIMIT 1);
SET @n = IFNULL(@n, 0);
SET @b = (SELECT CAST(IF(TRIM(Ertek) = '', '0', Ertek) AS UNSIGNED) FROM rendszer
          WHERE Azonositonev = 'BizSzam' ORDER BY Id DESC LIMIT 1);
SET @b = IFNULL(@b, 0);
SET @kelt = DATE_FORMAT(CURDATE(), '%Y-%m-01');
SET @bank = (SELECT Ertek FROM rendszer WHERE Azonositonev = 'CegBankSzla' ORDER BY Id DESC LIMIT 1);

-- The headers: the customer as the subscriber record holds it today.
INSERT INTO invoiceheaders (sub_id, bizszam, megjegyzes, telj, kelt, fizhat, nev, nev1, irsz,
  varos, kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz,
  adoszam, groupMemberTaxNumber, communityVatNumber, sub_tipus, fizmod, szla_kezbesites, email,
  finished, create_user, created, keszites_mod, ceg_bankszla, HaveToUploadToNAV)
SELECT s.id, @n + k.nr, 'Demó számla', @kelt, @kelt, @kelt + INTERVAL 8 DAY, s.name, s.name2,
  c.irsz, c.name, st.kozterulet_neve, st.kozterulet_tipusa, s.hazszam, s.epulet, s.lepcsohaz,
  s.szint, s.ajto, s.hrsz, s.adoszam, s.groupMemberTaxNumber, s.communityVatNumber, s.tipus,
  s.fizmod, s.szla_kezbesites, s.email, 1, 'admin', NOW(), 'egyedi', IFNULL(@bank, ''), 1
FROM (SELECT 1 AS nr, 1 AS sub UNION ALL SELECT 2, 2 UNION ALL SELECT 3, 8 UNION ALL SELECT 4, 3) k
JOIN subs s ON s.id = k.sub
LEFT JOIN cities c ON c.id = s.city_id
LEFT JOIN streets st ON st.id = s.street_id;

-- The lines as invoice generation makes them: the items of the price list (0200) by the
-- subscriber's fee items (0500), with the register's name, VAT rate, code and unit; a
-- bundle's discount per component ("<bundle> {<component>}", product 0, the component's VAT);
-- the telephone charges of a number on product 11. vat_of is the product whose rate, code and
-- unit the line takes; ft NULL is the list price.
INSERT INTO invoices (sub_id, provlocation_id, product_id, cikk, biz, datum, db, ft, afa, megj,
  sztelj, szhido, fizmod, jel, tipus, storno, itj, me, forras, nev, nev1, irsz, varos, utca,
  hsz, kozterulet_neve, kozterulet_tipusa, hazszam, adoszam, create_user, comment, ceg_bankszla,
  NavLineNatureIndicator, NavLineNumber, PrintVersion)
SELECT h.sub_id, IFNULL(p.id, 0), l.product, IF(l.product = 0 OR l.forras = 'T', l.cikk, v.nev),
  CAST(h.bizszam AS CHAR), h.kelt, l.db, IFNULL(l.ft, v.ft), v.afa, h.megjegyzes, h.telj,
  h.fizhat, h.fizmod, 'S', 'SZAMLA', ' ', v.itj, IF(l.forras = 'T', 'Db', v.me), l.forras,
  h.nev, h.nev1, h.irsz, h.varos, TRIM(CONCAT(h.kozterulet_neve, ' ', h.kozterulet_tipusa)),
  s.hsz, h.kozterulet_neve, h.kozterulet_tipusa, h.hazszam, h.adoszam, 'admin',
  IF(l.forras = 'T', CONCAT(DATE_FORMAT(@kelt - INTERVAL 1 MONTH, '%Y.%m.%d'), '-',
                            DATE_FORMAT(@kelt - INTERVAL 1 DAY, '%Y.%m.%d')), l.comment),
  h.ceg_bankszla, v.NavLineNatureIndicator, l.line, 3
FROM (
  SELECT 1 AS nr, 1 AS line, 1 AS loc, 1 AS product, 1 AS vat_of, NULL AS cikk, 1 AS db,
         CAST(NULL AS DECIMAL(12,6)) AS ft, 'N' AS forras, NULL AS comment
  UNION ALL SELECT 1, 2, 1, 8, 8, NULL, 1, NULL, 'N', 'hűségidő 2026.09.30-ig'
  UNION ALL SELECT 1, 3, 1, 0, 1, 'TV+Net Duó {Alapcsomag}', 1, -1000, 'N', NULL
  UNION ALL SELECT 1, 4, 1, 0, 8, 'TV+Net Duó {Net 30}', 1, -1000, 'N', NULL
  UNION ALL SELECT 1, 5, 2, 1, 1, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 1, 6, 2, 8, 8, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 1, 7, 2, 34, 34, NULL, 2, NULL, 'N', NULL
  UNION ALL SELECT 2, 1, 1, 2, 2, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 2, 2, 1, 21, 21, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 2, 3, 1, 11, 11, '+36 74 555 0101 - telefon forgalmi díj', 1, 620.395, 'T',
         NULL
  UNION ALL SELECT 2, 4, 1, 11, 11, '+36 74 555 0177 - telefon forgalmi díj', 1, 8.89, 'T', NULL
  UNION ALL SELECT 3, 1, 1, 9, 9, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 3, 2, 2, 9, 9, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 4, 1, 1, 3, 3, NULL, 1, NULL, 'N', NULL
  UNION ALL SELECT 4, 2, 1, 10, 10, NULL, 1, 4990, 'N', 'hűségidős díj'
  UNION ALL SELECT 4, 3, 1, 20, 20, NULL, 1, NULL, 'N', NULL
) l
JOIN invoiceheaders h ON h.bizszam = @n + l.nr
JOIN subs s ON s.id = h.sub_id
JOIN products v ON v.id = l.vat_of
LEFT JOIN (SELECT sub_id, id, ROW_NUMBER() OVER (PARTITION BY sub_id ORDER BY id) AS pos
           FROM provlocations) p ON p.sub_id = h.sub_id AND p.pos = l.loc;

-- Totals of the headers from their lines.
UPDATE invoiceheaders h
JOIN (SELECT biz, SUM(db) AS d, SUM(db * ft) AS b, SUM(db * ft * 100 / (100 + afa)) AS n,
             COUNT(*) AS c
      FROM invoices WHERE jel = 'S' GROUP BY biz) t ON t.biz = CAST(h.bizszam AS CHAR)
SET h.db = t.d, h.brutto = t.b, h.netto = t.n, h.afa = t.b - t.n, h.itemCount = t.c
WHERE h.bizszam BETWEEN @n + 1 AND @n + 4;

-- The telephone charges the second invoice billed: timed rows in seconds (unit price per
-- minute; price 0: minutes of the package), connection fees ("KD") per piece.
INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, description, quantity, unit_price,
  netto, vat_key, szj_num, date_from, date_to, invoice_group_1, tariff_package, szlazva,
  invoice_biz)
SELECT 2, IFNULL((SELECT MIN(id) FROM provlocations WHERE sub_id = 2), 0), v.num, v.descr,
  v.qty, v.price, v.net, 'A27', '64.20.11', @kelt - INTERVAL 1 MONTH, @kelt - INTERVAL 1 DAY,
  v.grp, 'Otthon 100', 'I', @n + 2
FROM (
  SELECT '+36 74 555 0101' AS num, 'Helyi hívás, csúcsidő' AS descr, 1860 AS qty,
         0 AS price, 0 AS net, 'HH' AS grp
  UNION ALL SELECT '+36 74 555 0101', 'Belföldi távolsági hívás', 540, 12, 108, 'HH'
  UNION ALL SELECT '+36 74 555 0101', 'Mobil hálózatba irányuló hívás', 720, 25, 300, 'MH'
  UNION ALL SELECT '+36 74 555 0101', '', 14, 3.5, 49, 'KD'
  UNION ALL SELECT '+36 74 555 0101', '', 9, 3.5, 31.5, 'KD'
  UNION ALL SELECT '+36 74 555 0177', 'Helyi hívás, csúcsidőn kívül', 725, 0, 0, 'HH'
  UNION ALL SELECT '+36 74 555 0177', '', 2, 3.5, 7, 'KD'
) v;

-- A payment of Bakos Imre before the invoice, for the balance notice.
INSERT INTO invoices (sub_id, biz, datum, db, ft, megj, jel, tipus, storno, create_user)
VALUES (1, CAST(CAST(@b + 1 AS UNSIGNED) AS CHAR), @kelt - INTERVAL 20 DAY, 1, 12000, 'PÉNZTÁRI BEFIZETÉS', 'B',
        'PTAR', ' ', 'admin');

UPDATE rendszer SET Ertek = CAST(CAST(@n + 4 AS UNSIGNED) AS CHAR) WHERE Azonositonev = 'SzamlaSzam';
UPDATE rendszer SET Ertek = CAST(CAST(@b + 1 AS UNSIGNED) AS CHAR) WHERE Azonositonev = 'BizSzam';

-- The subscribers' payment status follows the new balances.
CALL P_ft_status();
