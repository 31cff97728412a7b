-- Demo registers: a small region of Tolna county with its towns, streets, banks,
-- device types, free devices, a range of free telephone numbers and the price list.

-- Code lists of the registers (group 1). The product groups and the device types must
-- match the price list and the devices below (groups 1 cable TV, 2 internet, 4 telephone,
-- 8 promotion, 9 digital TV; device types are the codes the desk sorts devices by), so
-- they are set here even when an earlier demo file wrote other values; units only when missing.
UPDATE rendszer SET Ertek = '{Kábeltévé|Internet|Egyszeri díj|Telefon|Telefon forgalom|Eszköz|Szerviz|Akciós csomag|Digitális TV}'
 WHERE Csoport = 1 AND Azonositonev = 'T_CikkCsop';
UPDATE rendszer SET Ertek = '{SMART|BOX_PAIR|CAM_PAIR|SMART_PAIR|BOX|MODEM|ROUTER|WEBCODE}'
 WHERE Csoport = 1 AND Azonositonev = 'T_DigitType';
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) SELECT 1, 'T_CikkCsop', '{Kábeltévé|Internet|Egyszeri díj|Telefon|Telefon forgalom|Eszköz|Szerviz|Akciós csomag|Digitális TV}', 'Termékcsoportok' FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Csoport = 1 AND Azonositonev = 'T_CikkCsop');
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) SELECT 1, 'T_Mertekegyseg', '{hó|db|alkalom|perc|óra|év}', 'Mértékegységek' FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Csoport = 1 AND Azonositonev = 'T_Mertekegyseg');
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) SELECT 1, 'T_DigitType', '{SMART|BOX_PAIR|CAM_PAIR|SMART_PAIR|BOX|MODEM|ROUTER|WEBCODE}', 'Eszköztípusok' FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Csoport = 1 AND Azonositonev = 'T_DigitType');

INSERT INTO cities (id, name, irsz, phone_area, delivery) VALUES
 (1, 'Szekszárd', '7100', '74', 'Dijbeszedo'),
 (2, 'Tolna', '7130', '74', 'Posta'),
 (3, 'Bátaszék', '7140', '74', 'Posta'),
 (4, 'Bonyhád', '7150', '74', 'Kihordo'),
 (5, 'Paks', '7030', '75', 'Posta'),
 (6, 'Decs', '7144', '74', 'Dijbeszedo'),
 (7, 'Őcsény', '7143', '74', 'Dijbeszedo'),
 (8, 'Sárpilis', '7145', '74', 'Kihordo'),
 (9, 'Várdomb', '7146', '74', 'Posta'),
 (10, 'Fadd', '7133', '74', 'Posta'),
 (11, 'Bogyiszló', '7132', '74', 'Dijbeszedo'),
 (12, 'Fácánkert', '7136', '74', 'Kihordo'),
 (13, 'Dunaszentgyörgy', '7135', '75', 'Posta'),
 (14, 'Zomba', '7173', '74', 'Email'),
 (15, 'Kakasd', '7122', '74', 'Posta');

INSERT INTO koztertip (ktid, ktnev) VALUES
 (1, 'utca'),
 (2, 'út'),
 (3, 'tér'),
 (4, 'köz'),
 (5, 'sor'),
 (6, 'sétány'),
 (7, 'körút'),
 (8, 'lakótelep'),
 (9, 'dűlő'),
 (10, 'park'),
 (11, 'útja'),
 (12, 'fasor');

INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES
 (1, 'Kossuth Lajos utca', 'Kossuth Lajos', 'utca'),
 (2, 'Petőfi Sándor utca', 'Petőfi Sándor', 'utca'),
 (3, 'Rákóczi Ferenc utca', 'Rákóczi Ferenc', 'utca'),
 (4, 'Széchenyi István utca', 'Széchenyi István', 'utca'),
 (5, 'Arany János utca', 'Arany János', 'utca'),
 (6, 'Ady Endre utca', 'Ady Endre', 'utca'),
 (7, 'Dózsa György utca', 'Dózsa György', 'utca'),
 (8, 'Jókai Mór utca', 'Jókai Mór', 'utca'),
 (9, 'Bajcsy-Zsilinszky utca', 'Bajcsy-Zsilinszky', 'utca'),
 (10, 'Béla király tér', 'Béla király', 'tér'),
 (11, 'Garay tér', 'Garay', 'tér'),
 (12, 'Mátyás király utca', 'Mátyás király', 'utca'),
 (13, 'Szent István tér', 'Szent István', 'tér'),
 (14, 'Wesselényi utca', 'Wesselényi', 'utca'),
 (15, 'Hunyadi utca', 'Hunyadi', 'utca'),
 (16, 'Bezerédj István utca', 'Bezerédj István', 'utca'),
 (17, 'Munkácsy Mihály utca', 'Munkácsy Mihály', 'utca'),
 (18, 'Damjanich utca', 'Damjanich', 'utca'),
 (19, 'Csokonai utca', 'Csokonai', 'utca'),
 (20, 'Babits Mihály utca', 'Babits Mihály', 'utca'),
 (21, 'Deák Ferenc utca', 'Deák Ferenc', 'utca'),
 (22, 'Kölcsey Ferenc utca', 'Kölcsey Ferenc', 'utca'),
 (23, 'Vörösmarty Mihály utca', 'Vörösmarty Mihály', 'utca'),
 (24, 'Bartók Béla utca', 'Bartók Béla', 'utca'),
 (25, 'Liszt Ferenc tér', 'Liszt Ferenc', 'tér'),
 (26, 'Kodály Zoltán utca', 'Kodály Zoltán', 'utca'),
 (27, 'Honvéd utca', 'Honvéd', 'utca'),
 (28, 'Alkotmány utca', 'Alkotmány', 'utca'),
 (29, 'Szabadság tér', 'Szabadság', 'tér'),
 (30, 'Templom köz', 'Templom', 'köz'),
 (31, 'Malom utca', 'Malom', 'utca'),
 (32, 'Mező utca', 'Mező', 'utca'),
 (33, 'Kert utca', 'Kert', 'utca'),
 (34, 'Rózsa utca', 'Rózsa', 'utca'),
 (35, 'Tavasz utca', 'Tavasz', 'utca'),
 (36, 'Szőlőhegy út', 'Szőlőhegy', 'út'),
 (37, 'Bor utca', 'Bor', 'utca'),
 (38, 'Gyár utca', 'Gyár', 'utca'),
 (39, 'Vasút utca', 'Vasút', 'utca'),
 (40, 'Állomás utca', 'Állomás', 'utca'),
 (41, 'Temető utca', 'Temető', 'utca'),
 (42, 'Iskola utca', 'Iskola', 'utca'),
 (43, 'Posta köz', 'Posta', 'köz'),
 (44, 'Tolnai út', 'Tolnai', 'út'),
 (45, 'Paksi út', 'Paksi', 'út'),
 (46, 'Bonyhádi út', 'Bonyhádi', 'út'),
 (47, 'Pécsi út', 'Pécsi', 'út'),
 (48, 'Sió sor', 'Sió', 'sor'),
 (49, 'Duna sor', 'Duna', 'sor'),
 (50, 'Fő utca', 'Fő', 'utca'),
 (51, 'Fő tér', 'Fő', 'tér'),
 (52, 'Bethlen Gábor utca', 'Bethlen Gábor', 'utca'),
 (53, 'Zrínyi Miklós utca', 'Zrínyi Miklós', 'utca'),
 (54, 'Toldi Miklós utca', 'Toldi Miklós', 'utca'),
 (55, 'Mikes Kelemen utca', 'Mikes Kelemen', 'utca'),
 (56, 'Hold utca', 'Hold', 'utca'),
 (57, 'Béri Balogh Ádám utca', 'Béri Balogh Ádám', 'utca'),
 (58, 'Tartsay Vilmos utca', 'Tartsay Vilmos', 'utca'),
 (59, 'Parászta dűlő', 'Parászta', 'dűlő'),
 (60, 'Baka köz', 'Baka', 'köz');

INSERT INTO banks (Id, Name, Bankszla, BankUgiro) VALUES
 (1, 'OTP Bank Nyrt.', '11700000-00000000', 'OTP'),
 (2, 'K&H Bank Zrt.', '10400000-00000000', 'KH'),
 (3, 'Erste Bank Hungary Zrt.', '11600000-00000000', 'ERSTE'),
 (4, 'CIB Bank Zrt.', '10700000-00000000', 'CIB'),
 (5, 'MBH Bank Nyrt.', '50400000-00000000', 'MBH');

INSERT INTO digit_types (id, name, `type`, rca, hdmi, scart, usb, disk, docsis, lan) VALUES
 (1, 'HD set-top box', 'BOX_PAIR', 1, 1, 1, 1, 0, 0, 0),
 (2, 'SD set-top box', 'BOX_PAIR', 1, 0, 1, 0, 0, 0, 0),
 (3, 'CI+ modul', 'CAM_PAIR', 0, 0, 0, 0, 0, 0, 0),
 (4, 'Kábelmodem DOCSIS 3.0', 'MODEM', 0, 0, 0, 0, 0, 1, 1),
 (5, 'Smart kártya', 'SMART', 0, 0, 0, 0, 0, 0, 0),
 (6, 'WiFi router', 'ROUTER', 0, 0, 0, 1, 0, 0, 1),
 (7, 'Kábelmodem DOCSIS 3.1', 'MODEM', 0, 0, 0, 0, 0, 1, 1),
 (8, 'HD PVR box (merevlemezes)', 'BOX_PAIR', 1, 1, 1, 1, 1, 0, 1),
 (15, 'Smart kártya pár (box+kártya)', 'SMART_PAIR', 0, 0, 0, 0, 0, 0, 0),
 (24, 'Online TV webkód', 'WEBCODE', 0, 0, 0, 0, 0, 0, 0);

-- 200 free devices in stock: 80 smart cards, 50 HD boxes, 20 CI+ modules, 25 modems,
-- 15 routers and 10 web codes (numbers 0..199 from three digits).
INSERT INTO digits (serial, digit_type_id, l_mac, d_mac, buy_date, sub_id, provlocation_id, sold, pin)
SELECT
  CASE WHEN n < 80 THEN CONCAT('0119', LPAD(470000 + n, 8, '0'))
       WHEN n < 130 THEN CONCAT('HDB', LPAD(23000 + n, 7, '0'))
       WHEN n < 150 THEN CONCAT('CIM', LPAD(5100 + n, 6, '0'))
       WHEN n < 175 THEN CONCAT('DM31', LPAD(8800 + n, 7, '0'))
       WHEN n < 190 THEN CONCAT('WR', LPAD(4400 + n, 7, '0'))
       ELSE CONCAT('WEB-', UPPER(SUBSTRING(SHA1(CONCAT('webkod', n)), 1, 10))) END,
  CASE WHEN n < 80 THEN 5 WHEN n < 130 THEN 1 WHEN n < 150 THEN 3 WHEN n < 175 THEN 7
       WHEN n < 190 THEN 6 ELSE 24 END,
  CASE WHEN n >= 80 AND n < 130 OR n >= 150 AND n < 190
       THEN CONCAT('00:1E:6B:', LPAD(HEX(n DIV 256), 2, '0'), ':', LPAD(HEX(n MOD 256), 2, '0'), ':10')
       ELSE '' END,
  CASE WHEN n >= 150 AND n < 175
       THEN CONCAT('00:1E:6B:', LPAD(HEX(n DIV 256), 2, '0'), ':', LPAD(HEX(n MOD 256), 2, '0'), ':11')
       ELSE '' END,
  DATE_SUB('2024-06-30', INTERVAL (n MOD 9) * 31 DAY), 0, 0, 0, ''
FROM (SELECT a.d * 100 + b.d * 10 + c.d AS n
      FROM (SELECT 0 d UNION ALL SELECT 1) a
      CROSS JOIN (SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
                  UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) b
      CROSS JOIN (SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
                  UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) c) s
ORDER BY n;

-- A range of 300 own numbers of the 74 area, all free.
INSERT INTO phones (telszam, szamhordoz)
SELECT CONCAT('74', LPAD(500000 + a.d * 100 + b.d * 10 + c.d, 6, '0')), 'N'
FROM (SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2) a
CROSS JOIN (SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
            UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) b
CROSS JOIN (SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
            UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) c
ORDER BY 1;

-- The price list: ids are fixed so that other demo data can refer to them. Product 11 is the
-- telephone traffic line the invoices bill the call charges under (never a fee item of its
-- own); the telephone packages carry the telephone package code 64.20.16. The bundles
-- (group 8) are billed through their components and the recipes' discounts (0300), so their
-- own list price is 0.
INSERT INTO products (id, csoport, nev, itj, afa, me, ft, status, ext_package, akcios_utod_id, nice_name, comment, channels_package_id, jellemzo_akcio_honap, NavLineNatureIndicator) VALUES
 (1, 1, 'Alapcsomag', '64.20.30', 27, 'hó', 3490, 1, '', 0, 'Alap TV csomag', '32 csatorna', 1, 0, 'SERVICE'),
 (2, 1, 'Családi csomag', '64.20.30', 27, 'hó', 5990, 1, '', 0, 'Családi TV csomag', '56 csatorna', 2, 0, 'SERVICE'),
 (3, 1, 'Bővített csomag', '64.20.30', 27, 'hó', 7490, 1, '', 0, 'TLV Bővített csomag', '78 csatorna', 3, 0, 'SERVICE'),
 (4, 1, 'Szociális csomag', '64.20.30', 27, 'hó', 1990, 1, '', 0, 'Szociális csomag', '12 csatorna', 4, 0, 'SERVICE'),
 (5, 1, 'Második tévékészülék', '64.20.30', 27, 'hó', 590, 1, '', 0, '2. készülék', '', NULL, 0, 'SERVICE'),
 (6, 1, 'Kábeltévé szüneteltetés', '64.20.30', 27, 'hó', 300, 1, '', 0, 'Szüneteltetés', 'legfeljebb 6 hónap', NULL, 0, 'SERVICE'),
 (7, 1, 'Alapcsomag (2019 előtti)', '64.20.30', 27, 'hó', 2990, 0, '', 1, 'Régi alapcsomag', 'kivezetve', NULL, 0, 'SERVICE'),
 (8, 2, 'Net 30', '64.20.18', 5, 'hó', 3990, 1, 'NET30', 0, 'Net 30/5 Mbit', '', NULL, 0, 'SERVICE'),
 (9, 2, 'Net 100', '64.20.18', 5, 'hó', 5490, 1, 'NET100', 0, 'Net 100/10 Mbit', '', NULL, 0, 'SERVICE'),
 (10, 2, 'Net 300', '64.20.18', 5, 'hó', 7490, 1, 'NET300', 0, 'Net 300/30 Mbit', '', NULL, 0, 'SERVICE'),
 (11, 5, 'Telefon forgalmi díj', '64.20.11', 27, 'db', 0, 1, '', 0, 'Telefonforgalom', 'a hívásrészletező szerint', NULL, 0, 'SERVICE'),
 (12, 2, 'Fix IP cím', '64.20.18', 27, 'hó', 1500, 1, 'FIXIP', 0, 'Fix IP', '', NULL, 0, 'SERVICE'),
 (13, 2, 'Net 10 (régi)', '64.20.18', 5, 'hó', 2990, 0, 'NET10', 9, 'Net 10', 'kivezetve', NULL, 0, 'SERVICE'),
 (14, 3, 'Bekötési díj', '45.31.1', 27, 'alkalom', 10000, 1, '', 0, 'Bekötés', '', NULL, 0, 'SERVICE'),
 (15, 3, 'Áthelyezési díj', '45.31.1', 27, 'alkalom', 8000, 1, '', 0, 'Áthelyezés', '', NULL, 0, 'SERVICE'),
 (16, 3, 'Visszakapcsolási díj', '45.31.1', 27, 'alkalom', 5000, 1, '', 0, 'Visszakapcsolás', '', NULL, 0, 'SERVICE'),
 (17, 3, 'Kiszállási díj', '45.31.1', 27, 'alkalom', 4500, 1, '', 0, 'Kiszállás', '', NULL, 0, 'SERVICE'),
 (18, 3, 'Felszólítási díj', '74.87.1', 27, 'alkalom', 800, 1, '', 0, 'Felszólítás', '', NULL, 0, 'OTHER'),
 (19, 3, 'Eszközpótlási díj', '32.30.2', 27, 'db', 15000, 1, '', 0, 'Eszközpótlás', 'elveszett vagy sérült eszköz', NULL, 0, 'PRODUCT'),
 (20, 4, 'Telefon alapdíj', '64.20.16', 27, 'hó', 1490, 1, 'TEL_ALAP', 0, 'Telefon alap', '', NULL, 0, 'SERVICE'),
 (21, 4, 'Telefon kedvezményes', '64.20.16', 27, 'hó', 990, 1, 'TEL_KEDV', 0, 'Telefon kedvezményes', 'nyugdíjasoknak', NULL, 0, 'SERVICE'),
 (22, 4, 'Telefon üzleti', '64.20.16', 27, 'hó', 2490, 1, 'TEL_UZLETI', 0, 'Telefon üzleti', '', NULL, 0, 'SERVICE'),
 (23, 4, 'Helyi percdíj', '64.20.11', 27, 'perc', 6, 1, '', 0, 'Helyi hívás', '', NULL, 0, 'SERVICE'),
 (24, 4, 'Mobil percdíj', '64.20.11', 27, 'perc', 25, 1, '', 0, 'Mobil hívás', '', NULL, 0, 'SERVICE'),
 (25, 4, 'Számhordozás díja', '64.20.11', 27, 'alkalom', 3000, 1, '', 0, 'Számhordozás', '', NULL, 0, 'SERVICE'),
 (26, 6, 'Set-top box bérleti díj', '77.39.1', 27, 'hó', 990, 1, '', 0, 'Box bérlet', '', NULL, 0, 'SERVICE'),
 (27, 6, 'WiFi router', '26.30.1', 27, 'db', 12990, 1, '', 0, 'WiFi router', '', NULL, 0, 'PRODUCT'),
 (28, 6, 'CI+ modul', '26.40.2', 27, 'db', 14990, 1, '', 0, 'CI+ modul', '', NULL, 0, 'PRODUCT'),
 (29, 7, 'Helyszíni javítás', '95.21.1', 27, 'óra', 6000, 1, '', 0, 'Javítás', 'megkezdett óránként', NULL, 0, 'SERVICE'),
 (30, 8, 'TV+Net Duó', '64.20.30', 27, 'hó', 0, 1, '', 2, 'TV+Net Duó', '12 hónap hűség', NULL, 12, 'SERVICE'),
 (31, 8, 'TV+Net+Tel Trió', '64.20.30', 27, 'hó', 0, 1, '', 2, 'Trió csomag', '24 hónap hűség', NULL, 24, 'SERVICE'),
 (32, 8, 'Net+Tel Duó', '64.20.18', 27, 'hó', 0, 1, '', 9, 'Net+Tel Duó', '12 hónap hűség', NULL, 12, 'SERVICE'),
 (33, 8, 'Digitális Duó', '64.20.31', 27, 'hó', 0, 1, '', 35, 'Digitális Duó', '12 hónap hűség', NULL, 12, 'SERVICE'),
 (34, 9, 'Digitális alapcsomag', '64.20.31', 27, 'hó', 1490, 1, 'DIGI_ALAP', 0, 'Digitális alap', '', 5, 0, 'SERVICE'),
 (35, 9, 'Digitális HD csomag', '64.20.31', 27, 'hó', 2490, 1, 'DIGI_HD', 0, 'HD csomag', '', 6, 0, 'SERVICE'),
 (36, 9, 'Sport csomag', '64.20.31', 27, 'hó', 1990, 1, 'DIGI_SPORT', 0, 'Sport', '', 7, 0, 'SERVICE'),
 (37, 9, 'Film csomag', '64.20.31', 27, 'hó', 1990, 1, 'DIGI_FILM', 0, 'Film', '', 8, 0, 'SERVICE'),
 (38, 9, 'Gyerek csomag', '64.20.31', 27, 'hó', 990, 1, 'DIGI_GYEREK', 0, 'Gyerek', '', 9, 0, 'SERVICE'),
 (39, 9, 'Felnőtt csomag', '64.20.31', 27, 'hó', 1490, 1, 'DIGI_18', 0, 'Felnőtt', 'PIN kód szükséges', 10, 0, 'SERVICE'),
 (40, 9, 'Online TV webkód', '64.20.31', 27, 'hó', 990, 1, 'DIGI_WEB', 0, 'Online TV', 'webkód 30 napig', NULL, 0, 'SERVICE'),
 (41, 2, 'Net 1000', '64.20.18', 5, 'hó', 9990, 1, 'NET1000', 0, 'Net 1000/100 Mbit', 'DOCSIS 3.1 modem kell', NULL, 0, 'SERVICE');
