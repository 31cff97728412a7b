-- The admin's subscriber history on the desk: the last subscribers looked at.
INSERT INTO subs_searchhistories (name, sub_id, created, searched) VALUES
 ('admin', 1, '2025-11-20 08:12:00', '2025-12-12 15:40:10'),
 ('admin', 17, '2025-12-01 09:30:00', '2025-12-12 11:02:44'),
 ('admin', 23, '2025-12-03 10:00:00', '2025-12-11 16:25:03'),
 ('admin', 5, '2025-12-05 13:45:00', '2025-12-10 09:15:30'),
 ('admin', 42, '2025-12-08 14:10:00', '2025-12-09 14:10:00');
