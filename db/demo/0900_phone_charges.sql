-- Telephone charges of the demo telephone subscribers (a running fee item of a product of
-- group 4) for the last two months, rated outside the program and not yet invoiced: local,
-- long-distance and mobile calls (quantity in seconds) and the connection fees ("KD").
-- The number of a location is 74 5xxxxx, one per location. Months the demo invoices already
-- billed are left out.
INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, description, quantity, unit_price,
                         netto, vat_key, szj_num, date_from, date_to, invoice_group_1,
                         tariff_package, szlazva, invoice_biz)
SELECT r.sub_id, r.provlocation_id,
       CONCAT('74', LPAD(500000 + MOD(r.provlocation_id, 300), 6, '0')),
       k.description,
       k.base + MOD(r.provlocation_id * k.step + m.n * 37, k.spread),
       k.unit_price,
       ROUND(IF(k.grp = 'KD',
                (k.base + MOD(r.provlocation_id * k.step + m.n * 37, k.spread)) * k.unit_price,
                (k.base + MOD(r.provlocation_id * k.step + m.n * 37, k.spread)) / 60 * k.unit_price), 6),
       'A27', '64.20.11',
       DATE_FORMAT(CURDATE() - INTERVAL m.n MONTH, '%Y-%m-01'),
       LAST_DAY(CURDATE() - INTERVAL m.n MONTH),
       k.grp, p.ext_package, NULL, NULL
FROM rates r
JOIN products p ON p.id = r.product_id AND p.csoport = 4
CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2) m
CROSS JOIN (SELECT 'Helyi hívás' AS description, 'HH' AS grp, 600 AS base, 7 AS step, 5400 AS spread, 6.00 AS unit_price
            UNION ALL SELECT 'Belföldi távolsági hívás', 'TAV', 120, 11, 2400, 12.00
            UNION ALL SELECT 'Mobil hívás', 'MOB', 60, 13, 1800, 24.00
            UNION ALL SELECT 'Kapcsolási díj', 'KD', 5, 3, 40, 4.00) k
WHERE r.kezdete <= CURDATE() - INTERVAL m.n MONTH AND r.lej >= CURDATE()
  -- a month already billed for the subscriber (the demo invoices) gets no second set
  AND NOT EXISTS (SELECT 1 FROM nf_invoices b
                  WHERE b.sub_id = r.sub_id AND b.szlazva = 'I'
                    AND b.date_from <= LAST_DAY(CURDATE() - INTERVAL m.n MONTH)
                    AND b.date_to >= DATE_FORMAT(CURDATE() - INTERVAL m.n MONTH, '%Y-%m-01'))
ORDER BY r.provlocation_id, m.n DESC, k.grp;
