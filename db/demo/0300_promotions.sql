-- Demo promotions: three bundles (product group 8), the recipes of these and of the price
-- list's loyalty bundles, and a small spring campaign. Components are found by their group in the demo price list (first active
-- products by id), so this file never depends on product ids; a group without products
-- simply gets no recipe line. Discounts are negative, as the recipe editor stores them.

INSERT INTO products (csoport, nev, itj, afa, me, ft, status, nice_name, comment, NavLineNatureIndicator)
SELECT 8, 'Akciós TV+Net csomag', '6110', 27, 'hó', 0, 1, 'TV + Internet akció',
       'Kábel-TV és internet együtt', 'SERVICE' FROM DUAL
WHERE NOT EXISTS (SELECT 1 FROM products WHERE csoport = 8 AND nev = 'Akciós TV+Net csomag');

INSERT INTO products (csoport, nev, itj, afa, me, ft, status, nice_name, comment, NavLineNatureIndicator)
SELECT 8, 'Trió akció', '6110', 27, 'hó', 0, 1, 'TV + Internet + Telefon akció',
       'Három szolgáltatás együtt', 'SERVICE' FROM DUAL
WHERE NOT EXISTS (SELECT 1 FROM products WHERE csoport = 8 AND nev = 'Trió akció');

INSERT INTO products (csoport, nev, itj, afa, me, ft, status, nice_name, comment, NavLineNatureIndicator)
SELECT 8, 'Digitális TV akció', '6110', 27, 'hó', 0, 1, 'Digitális TV kedvezmény',
       'Digitális csomag a kábel-TV mellé', 'SERVICE' FROM DUAL
WHERE NOT EXISTS (SELECT 1 FROM products WHERE csoport = 8 AND nev = 'Digitális TV akció');

-- Recipe lines: (bundle, group of the component, which active product of the group by id
-- (0 = first), discounts for one, two, three or more services).
CREATE TEMPORARY TABLE demo_recipe (
  ord INT NOT NULL,
  bundle VARCHAR(100) NOT NULL,
  grp INT NOT NULL,
  nth INT NOT NULL,
  akcios DECIMAL(12,2) NOT NULL,
  duo DECIMAL(12,2) NOT NULL,
  trio DECIMAL(12,2) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

INSERT INTO demo_recipe VALUES
 (1, 'Akciós TV+Net csomag', 1, 0, -500, -1000, -1000),
 (2, 'Akciós TV+Net csomag', 2, 0, -500, -1000, -1000),
 (3, 'Trió akció', 1, 0, -300, -800, -1200),
 (4, 'Trió akció', 2, 0, -300, -800, -1200),
 (5, 'Trió akció', 4, 0, 0, -500, -900),
 (6, 'Digitális TV akció', 9, 0, -200, -400, -600),
 (7, 'Digitális TV akció', 1, 0, 0, -300, -500),
 (8, 'Digitális TV akció', 1, 1, 0, -300, -500),
 -- The loyalty bundles of the price list (0200), whose components the demo subscribers
 -- take at the bundle's location (scripts/demo-subscribers).
 (9, 'TV+Net Duó', 1, 0, -500, -1000, -1000),
 (10, 'TV+Net Duó', 2, 0, -500, -1000, -1000),
 (11, 'TV+Net+Tel Trió', 1, 0, -300, -800, -1200),
 (12, 'TV+Net+Tel Trió', 2, 1, -300, -800, -1200),
 (13, 'TV+Net+Tel Trió', 4, 0, 0, -300, -500),
 (14, 'Net+Tel Duó', 2, 1, -300, -700, -700),
 (15, 'Net+Tel Duó', 4, 0, 0, -300, -300),
 (16, 'Digitális Duó', 1, 0, -200, -600, -600),
 (17, 'Digitális Duó', 9, 0, -200, -400, -400);

INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv)
SELECT b.id, c.id, r.akcios, r.duo, r.trio
FROM demo_recipe r
JOIN products b ON b.csoport = 8 AND b.nev = r.bundle
JOIN (SELECT p.id, p.csoport,
             (SELECT COUNT(*) FROM products q
              WHERE q.csoport = p.csoport AND q.status = 1 AND q.id < p.id) AS nth
      FROM products p WHERE p.status = 1 AND p.csoport <> 8) c
  ON c.csoport = r.grp AND c.nth = r.nth
ORDER BY r.ord;

DROP TEMPORARY TABLE demo_recipe;

-- A small spring campaign: circular-letter offers to a few demo subscribers. The rows keep
-- the subscriber's data as they were when the campaign was put together.
INSERT INTO campaigns (campaign_id, sub_id, sub_name, city_irsz, city_name, street_name, sub_hsz,
                       sub_hsz_num, sub_tel, sub_email, akcio_name, kezdete, lej,
                       meglevo_csomag_neve, sub_tipus, korlevel_tipus, created, processed,
                       processed_datetime, processed_user) VALUES
 ('Tavaszi Trió 2025', 1, 'Kovács Anna', '7100', 'Szekszárd', 'Kossuth Lajos utca', '5', 5,
  '+36 30 555 0101', 'kovacs.anna@example.hu', 'Trió akció', '2025-03-01', '2025-05-31',
  'Alap TV csomag', 'Lakossági', 'Altalanos', '2025-02-20 09:00:00', 0, NULL, ''),
 ('Tavaszi Trió 2025', 2, 'Nagy Béla', '7100', 'Szekszárd', 'Béri Balogh Ádám utca', '12/A', 12,
  '+36 20 555 0202', '', 'Trió akció', '2025-03-01', '2025-05-31',
  'Akciós TV+Net csomag', 'Lakossági', 'TlvNelkul', '2025-02-20 09:00:00', 0, NULL, ''),
 ('Tavaszi Trió 2025', 3, 'Szőke Ödön', '7130', 'Tolna', 'Deák Ferenc utca', '3', 3,
  '+36 70 555 0303', 'szoke.odon@example.hu', 'Trió akció', '2025-03-01', '2025-05-31',
  'Alap TV csomag', 'Lakossági', 'Altalanos', '2025-02-20 09:00:00', 1,
  '2025-03-10 14:30:00', 'admin'),
 ('Tavaszi Trió 2025', 4, 'Pék és Társa Bt.', '7100', 'Szekszárd', 'Rákóczi utca', '40', 40,
  '+36 74 555 0404', 'iroda@pekestarsa.example.hu', 'Akciós TV+Net csomag', '2025-03-01',
  '2025-05-31', 'Alap TV csomag', 'Üzleti', 'Altalanos', '2025-02-20 09:00:00', 0, NULL, '');
