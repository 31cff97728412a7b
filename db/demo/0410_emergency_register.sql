-- Demo emergency-call register settings. The demo is a test environment: numbers are
-- registered at the test servers ("KsaTeszt..." keys), the local stand-in (tlv-fakes role
-- emergency-register, paths /ksa1/... and /ksa2/...); its address is filled in at every start
-- of the demo, as the other stand-ins' are, so only the paths are written here. The
-- production addresses are left to the operator.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
 (1, 'KsaEndpointURL', '', 'Segélyhívó-nyilvántartás 1. szerver (éles)'),
 (1, 'KsaEndpointURL2', '', 'Segélyhívó-nyilvántartás 2. szerver (éles)'),
 (1, 'KsaTesztEndpointURL', 'http://127.0.0.1/ksa1/esr-middleware-peer-tsz/ESR112TelephonyService', 'Segélyhívó-nyilvántartás 1. szerver (helyi szimulátor)'),
 (1, 'KsaTesztEndpointURL2', 'http://127.0.0.1/ksa2/esr-middleware-peer-tsz/ESR112TelephonyService', 'Segélyhívó-nyilvántartás 2. szerver (helyi szimulátor)'),
 (1, 'KSA_req_id', '1', 'Segélyhívó-nyilvántartás kérésszámlálója');
