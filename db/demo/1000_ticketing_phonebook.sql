-- Demo ticketing data: the phone book of the ticketing system (table phonebooks). The demo
-- keeps it in the demo database itself; the ticketing parameters of the test environment
-- point there (scripts/run fills in the local server and its account at every start).
CREATE TABLE IF NOT EXISTS phonebooks (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  customer_id INT NOT NULL DEFAULT 0,
  phone VARCHAR(30) NOT NULL DEFAULT '',
  Name VARCHAR(100) NOT NULL DEFAULT '',
  email VARCHAR(100) NOT NULL DEFAULT '',
  `date` DATETIME NULL DEFAULT NULL,
  lastcall DATETIME NULL DEFAULT NULL,
  KEY idx_phonebooks_customer (customer_id, lastcall)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Every fourth subscriber with a mobile number has it in the phone book.
INSERT INTO phonebooks (customer_id, phone, Name, email, `date`, lastcall)
SELECT id, REPLACE(tel, ' ', ''), name, email, '2024-01-10 09:00:00' + INTERVAL id DAY,
       IF(id % 8 = 1, '2025-11-03 10:15:00' + INTERVAL id HOUR, NULL)
  FROM subs WHERE tel LIKE '+36%' AND id % 4 = 1;

-- A landline, a relative's number and one typed without the leading "+".
INSERT INTO phonebooks (customer_id, phone, Name, `date`, lastcall) VALUES
 (1, '+3674555123', 'Bakos Imre (otthoni)', '2023-05-02 14:20:00', '2025-12-01 08:40:00'),
 (1, '+36301234567', 'Bakos Imréné', '2024-08-19 11:05:00', NULL),
 (5, '36205550101', 'Szomszéd (kulcs)', '2022-02-14 16:30:00', NULL);

INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras)
SELECT 1, 'TicketingTestDatabase', DATABASE(), 'Ticketing adatbázis (teszt környezet)'
 WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Csoport = 1 AND Azonositonev = 'TicketingTestDatabase');
