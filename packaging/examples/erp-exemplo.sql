-- What the robot reads from the ERP, with example values. Run it on the ERP's database after
-- changing the values to the company's own; the robot adds its own tables at its first start.

-- The robot's database user: reads customers and parameters, records runs, keeps its conversations.
-- CREATE and ALTER are needed only at the first start (and after an upgrade that adds a table).
CREATE USER IF NOT EXISTS 'robo'@'192.168.0.%' IDENTIFIED BY 'troque-esta-senha';
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER ON erp.* TO 'robo'@'192.168.0.%';

-- The company row (empresa = 1) drives the robot.
--   google_chave: Google Maps key (Distance Matrix; also passed to the address search as chave)
--   site: base address of the address-search page; the robot asks
--         <site>/sistema/getPlaces.php?chave=<google_chave>&endereco=<street>,<number>,<district>,<city>
--   lisqueta_calculokm: 'R' straight line, 'G' Google driving distance
--   motoboy_horaini/horafin_funcionamento: business hours for new requests (start before end)
--   lisqueta_tempocoleta: minutes until pickup, shown in the summary
--   fantasia, fone: shown to customers
UPDATE parametros
   SET google_chave = 'AIza...sua-chave...',
       site = 'https://www.empresa.com.br',
       lisqueta_calculokm = 'R',
       motoboy_horaini_funcionamento = '08:00:00',
       motoboy_horafin_funcionamento = '18:00:00',
       lisqueta_tempocoleta = 30,
       fantasia = 'KESTRAL MOTOS',
       fone = '(81) 3333-4444'
 WHERE empresa = 1;

-- Price bands: km1 to km2 (inclusive) costs valor; cliente null applies to every customer, a
-- customer's own rows take precedence for that customer.
INSERT INTO tabela_valor_raio (km1, km2, valor, cliente) VALUES
  (0, 5, 10.00, NULL), (5.01, 20, 15.00, NULL), (20.01, 60, 30.00, NULL);

-- A customer the robot recognises: ativo = 'S', opcao = 'CLIENTE', and the WhatsApp number in fone1
-- or fone2 written exactly as area code, a blank, and the number with its hyphen: '81 99876-5432'
-- or '81 9876-5432' (the robot tries both, with and without the mobile 9). Other ways of writing it
-- ('(81) 99876-5432', '81998765432', '+55 ...') are not found; the country code is not written.
-- tipo_calculo 'AUTOMATICO' prices from the bands, anything else asks the customer for the value.
-- latitude/longitude: the registered pickup point (decimal degrees); without it the customer types
-- the pickup address.
INSERT INTO cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, fone2,
                     ativo, opcao, endereco, numero, bairro, cidade)
VALUES (42, 'PADARIA CENTRAL', 'AUTOMATICO', -8.0476, -34.8770, '3', '81 99876-5432', NULL,
        'S', 'CLIENTE', 'RUA DO SOL', '10', 1, 1);
