-- Demo event journal: routine records, technical traces and a few alerts, some still open.
INSERT INTO system_events (`date`, modul, msg, `user`, sub_id, `type`, resolved, resolver) VALUES
 (NOW() - INTERVAL 3 DAY, 'Login', 'Bejelentkezés', 'admin', '', 'default', NULL, NULL),
 (NOW() - INTERVAL 3 DAY + INTERVAL 5 MINUTE, 'Rendszer', 'Rendszer adatok ablak betöltése', 'admin', '', 'default', NULL, NULL),
 (NOW() - INTERVAL 3 DAY + INTERVAL 2 HOUR, 'HFC', '#HFC-Authorize-OK# SubID: 3 Kártya: 0012345678', 'admin', '3', 'hidden', NULL, NULL),
 (NOW() - INTERVAL 2 DAY, 'PartMent', 'Adószám ellenőrzés sikertelen (NAV lekérdezés: hibás adószám): Szabó ''Pékség'' Bt.', 'admin', '2', 'warning', NOW() - INTERVAL 1 DAY, 'admin'),
 (NOW() - INTERVAL 2 DAY + INTERVAL 1 HOUR, 'CsopSzlaKesz', 'Nem készült számla: nincs futó díjtétel az előfizetőnél.', 'admin', '5', 'warning', NULL, NULL),
 (NOW() - INTERVAL 1 DAY, 'SzlaPdf', 'A számla PDF nem készült el: 2024/000123 (nem írható a PDF_EXPORT mappa).', 'admin', '1', 'error', NULL, NULL),
 (NOW() - INTERVAL 1 DAY + INTERVAL 3 HOUR, 'TelCsomag', 'Dupla telefon csomag: a 74/555-200 számhoz két futó csomag tartozik.', 'admin', '4', 'error', NULL, NULL),
 (NOW() - INTERVAL 1 DAY + INTERVAL 4 HOUR, 'DijTorol(fg)', 'Díjtétel törölve: Digitális alapcsomag (id: 17)', 'admin', '4', 'hidden', NULL, NULL),
 (NOW() - INTERVAL 2 HOUR, 'NavAdoszam', 'Adószám lekérdezés hiba csoportos számlázás közben: időtúllépés a NAV szerverénél.', 'admin', '', 'error', NULL, NULL),
 (NOW() - INTERVAL 1 HOUR, 'Logout', 'Kijelentkezés', 'admin', '', 'default', NULL, NULL);
