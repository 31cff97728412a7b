-- Demo tax-authority settings (test session, "NavTeszt_" keys). The service is the local
-- stand-in (tlv-fakes) that scripts/run starts: the address and the technical user's secrets
-- are filled in from its generated accounts at every start, so none is written here.
-- Production ("Nav_") keys are left to the operator.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
 (1, 'NavTeszt_NavEndpointURL', '', 'NAV online számla teszt végpont (helyi szimulátor)'),
 (1, 'NavTeszt_UserName', '', 'NAV technikai felhasználó'),
 (1, 'NavTeszt_Password', '', 'NAV technikai felhasználó jelszava'),
 (1, 'NavTeszt_SignKey', '', 'NAV aláírókulcs'),
 (1, 'NavTeszt_KeyExchange', '', 'NAV cserekulcs'),
 (1, 'NavTeszt_TaxNumber', '12345676', 'Adószám első 8 jegye'),
 (1, 'NavTeszt_XmlTaxpayerId', '12345676', 'Szállító adószám törzs'),
 (1, 'NavTeszt_XmlVatCode', '2', 'Szállító ÁFA kód'),
 (1, 'NavTeszt_XmlCountyCode', '17', 'Szállító megyekód'),
 (1, 'NavTeszt_XmlSupplierName', 'Dorvik Kábel-TV Kft.', 'Szállító neve'),
 (1, 'NavTeszt_XmlCountryCode', 'HU', 'Szállító országkód'),
 (1, 'NavTeszt_XmlPostalCode', '7100', 'Szállító irányítószám'),
 (1, 'NavTeszt_XmlCity', 'Szekszárd', 'Szállító település'),
 (1, 'NavTeszt_XmlStreetName', 'Kossuth Lajos', 'Szállító közterület neve'),
 (1, 'NavTeszt_XmlPublicPlaceCategory', 'utca', 'Szállító közterület jellege'),
 (1, 'NavTeszt_XmlNumber', '12.', 'Szállító házszám'),
 (1, 'NavTeszt_XmlFloor', '', 'Szállító emelet'),
 (1, 'NavTeszt_XmlDoor', '', 'Szállító ajtó'),
 (1, 'NavTeszt_XmlSupplierBankAccountNumber', '11746005-20012345-00000000', 'Szállító bankszámla'),
 (1, 'NavTeszt_SoftWareArray', '{HU12345676TLV00001|Telvario|LOCAL_SOFTWARE|3|DORVIK_STUDIO|fejlesztes@dorvik-kabel.hu|HU|12345676}', 'Szoftver blokk (8 elem)'),
 (1, 'NavTeszt_BizszamTolNagyobb', '0', 'Állapotkövetés: csak ennél nagyobb számlaszám'),
 (1, 'NavTeszt_DatumTolNagyobb', '2021-01-01', 'Állapotkövetés: csak e dátum utáni számlák'),
 (1, 'NavTeszt_TokenMaxAttempts', '10', 'Token kérés legfeljebb ennyi kísérlet'),
 (1, 'AdoszamEllenorzesEuUrl', 'https://ec.europa.eu/taxation_customs/vies/', 'Közösségi adószám ellenőrzés'),
 (1, 'AdoszamEllenorzesEvUrl', 'https://www.nyilvantarto.hu/', 'Egyéni vállalkozók nyilvántartása');
