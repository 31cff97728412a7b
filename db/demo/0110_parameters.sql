-- Demo operator: code lists (group 1, braced and bar-separated) and information texts (group 2).
-- The positions of "T_Bank" are the bank_id values of the deposit imports. Units, product
-- groups and device types come with the registers' demo data (0200), which uses them.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
 (1, 'T_Tipus', '{Magánszemély|Cég|Társasház|Önkormányzat|Intézmény}', 'Előfizető típusok'),
 (1, 'T_FizMod', '{Készpénz|Csekk|Átutalás|Csoportos beszedés|Bankkártya}', 'Fizetési módok'),
 (1, 'T_Panasz', '{Nincs kép|Gyenge, zajos kép|Egyes csatornák hiányoznak|Nincs internet|Lassú internet|Nincs tárcsahang|Set-top box hiba|Kártyahiba|Egyéb}', 'Hibabejelentés fajták'),
 (1, 'T_PanaszKat', '{Kábel-TV|Digitális TV|Internet|Telefon|Számlázás|Minőségi|Egyéb}', 'Hibabejelentés kategóriák'),
 (1, 'T_Bank', '{PÉNZTÁR|DASKI TKSZ|KELMÁR TKSZ|VARNOKVIDÉKE TKSZ|KAVORA TKSZ|POSTA|DÍJBESZEDŐ|ÁTUTALÁS|BEHAJTÁS|EGYÉB|UGIRO DASK|OTP|UGIRO OTP|SÁRGA CSEKK}', 'Csoportos befizetések bankjai (a sorszám a bank azonosítója)'),
 (1, 'T_KorlevelModok', '{Altalanos|TlvNelkul|Egyeb|Nem kér}', 'Körlevél módok'),
 (1, 'T_CegAdatok', '{Dorvik Kábel-TV Kft.|7100 Szekszárd, Kossuth Lajos utca 12.|12345676-2-17|11746005-20012345-00000000|ugyfelszolgalat@dorvik-kabel.hu|+36 74 555 123}', 'Cégadatok listája'),
 (1, 'TelefonAfa', '27', 'Telefonszolgáltatás ÁFA kulcsa (%)'),
 (2, 'Ugyfelszolgalat', 'H-Cs 8:00-16:00, P 8:00-13:00, 7100 Szekszárd, Kossuth Lajos utca 12.', 'Ügyfélszolgálat nyitvatartása'),
 (2, 'Ugyelet', '+36 30 555 0101 (hétköznap 16:00 után, hétvégén egész nap)', 'Hibabejelentés ügyeleti telefonszáma'),
 (2, 'HelpdeskTel', '+36 74 555 124', 'Internet helpdesk'),
 (2, 'WebCim', 'https://www.dorvik-kabel.hu', 'Weboldal'),
 (2, 'Adatvedelem', 'dr. Fekete Anna, adatvedelem@dorvik-kabel.hu', 'Adatvédelmi tisztviselő'),
 (2, 'BehajtoSzamlaszamUzenet', 'Kérjük, a tartozást a 11746005-20012345-00000000 számlaszámra utalja, a közleményben tüntesse fel az ügyfélkódját!', 'Behajtási ügyek: üzenet a számlaszámmal');
