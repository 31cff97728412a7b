-- Demo fault reports: open ones, repaired ones (justified and not), quality complaints and
-- an older report with its description and repair note lines in the old columns. Fehér
-- Péter (a hand-billed, suspended subscriber) runs thirty fee items, so his work sheet shows
-- how a long package list stays above the notes.
INSERT INTO events (sub_id, provlocation_id, product_id, datum, ora, panasz, panaszkat, c1, c2, c3, felv, othon, hibaleir, kiszal, kiszalora, elharleir, c4, c5, c6, szerelo, elhar, elharora, c7, ertdat, ertora, jogos) VALUES
 (1, 1, 0, CURDATE() - INTERVAL 2 DAY, '09:12', 'Nincs kép', 'Kábel-TV', 'Minden csatorna szemcsés', 'a nappaliban és a hálóban', '', 'admin', 'hétköznap 16 óra után', NULL, NULL, '', NULL, '', '', '', '', NULL, '', '', NULL, '', ''),
 (1, 2, 0, CURDATE() - INTERVAL 20 DAY, '14:40', 'Lassú internet', 'Internet', 'Esténként 2 Mbit alá esik', '', '', 'admin', 'bármikor', NULL, CURDATE() - INTERVAL 18 DAY, '10:00', 'Modem csere. Modem DS szint:52 DS SNR:38 US szint:101 US SNR:35 Box szint: SNR:', '', '', '', 'Kovács Pál', CURDATE() - INTERVAL 18 DAY, '11:15', 'Telefonon', CURDATE() - INTERVAL 18 DAY, '11:30', 'I'),
 (2, 3, 0, CURDATE() - INTERVAL 9 DAY, '08:05', 'Gyenge, zajos kép', 'Minőségi', 'Az M1 csatornán csíkozódik', 'a kép', '', 'admin', 'délelőtt', NULL, NULL, '', NULL, '', '', '', '', NULL, '', '', NULL, '', ''),
 (3, 4, 0, CURDATE() - INTERVAL 5 DAY, '11:30', 'Egyes csatornák hiányoznak', 'Minőségi', 'Sport csatornák nincsenek', '', '', 'admin', 'hétvégén', NULL, CURDATE() - INTERVAL 4 DAY, '09:00', 'A set-top box nem volt beállítva, az előfizető kezelési hibája.', '', '', '', 'Szabó Gergely', CURDATE() - INTERVAL 4 DAY, '09:40', 'Személyesen', CURDATE() - INTERVAL 4 DAY, '09:40', 'N'),
 (4, 5, 0, CURDATE() - INTERVAL 1 DAY, '16:20', 'Nincs tárcsahang', 'Telefon', 'O''Neill úr hívta be', '', '', 'admin', 'egész nap', NULL, NULL, '', NULL, '', '', '', '', NULL, '', '', NULL, '', ''),
 (5, 6, 0, '2014-03-11', '10:00', 'Egyéb', 'Kábel-TV', '', '', '', 'régi rendszer', '', 'Zúgás a hangban, régi bejelentés', '2014-03-12', '08:30', '', 'Erősítő cseréje a lépcsőházban. ', 'Szint mérés rendben. ', 'Ügyfél elégedett.', 'Tóth Ede', NULL, '', '', NULL, '', '');

INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, huseg_lej, comment) VALUES
 (6, 1, 5, 1, 0, '2025-01-01', '2050-01-01', NULL, 'demó munkalap tétel 1'),
 (6, 2, 5, 1, 0, '2025-02-01', '2050-01-01', NULL, 'demó munkalap tétel 2'),
 (6, 3, 5, 1, 0, '2025-03-01', '2050-01-01', NULL, 'demó munkalap tétel 3'),
 (6, 4, 5, 1, 0, '2025-04-01', '2050-01-01', NULL, 'demó munkalap tétel 4'),
 (6, 5, 5, 1, 0, '2025-05-01', '2050-01-01', NULL, 'demó munkalap tétel 5'),
 (6, 1, 5, 1, 0, '2025-06-01', '2050-01-01', NULL, 'demó munkalap tétel 6'),
 (6, 2, 5, 1, 0, '2025-07-01', '2050-01-01', NULL, 'demó munkalap tétel 7'),
 (6, 3, 5, 1, 0, '2025-08-01', '2050-01-01', NULL, 'demó munkalap tétel 8'),
 (6, 4, 5, 1, 0, '2025-09-01', '2050-01-01', NULL, 'demó munkalap tétel 9'),
 (6, 5, 5, 1, 0, '2025-10-01', '2050-01-01', NULL, 'demó munkalap tétel 10'),
 (6, 1, 5, 1, 0, '2025-11-01', '2050-01-01', NULL, 'demó munkalap tétel 11'),
 (6, 2, 5, 1, 0, '2025-12-01', '2050-01-01', NULL, 'demó munkalap tétel 12'),
 (6, 3, 5, 1, 0, '2025-01-01', '2050-01-01', NULL, 'demó munkalap tétel 13'),
 (6, 4, 5, 1, 0, '2025-02-01', '2050-01-01', NULL, 'demó munkalap tétel 14'),
 (6, 5, 5, 1, 0, '2025-03-01', '2050-01-01', NULL, 'demó munkalap tétel 15'),
 (6, 1, 5, 1, 0, '2025-04-01', '2050-01-01', NULL, 'demó munkalap tétel 16'),
 (6, 2, 5, 1, 0, '2025-05-01', '2050-01-01', NULL, 'demó munkalap tétel 17'),
 (6, 3, 5, 1, 0, '2025-06-01', '2050-01-01', NULL, 'demó munkalap tétel 18'),
 (6, 4, 5, 1, 0, '2025-07-01', '2050-01-01', NULL, 'demó munkalap tétel 19'),
 (6, 5, 5, 1, 0, '2025-08-01', '2050-01-01', NULL, 'demó munkalap tétel 20'),
 (6, 1, 5, 1, 0, '2025-09-01', '2050-01-01', NULL, 'demó munkalap tétel 21'),
 (6, 2, 5, 1, 0, '2025-10-01', '2050-01-01', NULL, 'demó munkalap tétel 22'),
 (6, 3, 5, 1, 0, '2025-11-01', '2050-01-01', NULL, 'demó munkalap tétel 23'),
 (6, 4, 5, 1, 0, '2025-12-01', '2050-01-01', NULL, 'demó munkalap tétel 24'),
 (6, 5, 5, 1, 0, '2025-01-01', '2050-01-01', NULL, 'demó munkalap tétel 25'),
 (6, 1, 5, 1, 0, '2025-02-01', '2050-01-01', NULL, 'demó munkalap tétel 26'),
 (6, 2, 5, 1, 0, '2025-03-01', '2050-01-01', NULL, 'demó munkalap tétel 27'),
 (6, 3, 5, 1, 0, '2025-04-01', '2050-01-01', NULL, 'demó munkalap tétel 28'),
 (6, 4, 5, 1, 0, '2025-05-01', '2050-01-01', NULL, 'demó munkalap tétel 29'),
 (6, 5, 5, 1, 0, '2025-06-01', '2050-01-01', NULL, 'demó munkalap tétel 30');
