-- The demo courier company's ERP data: load it into a database made from tests/support/erp_schema.sql.
-- scripts/run does both (through build/bin/pakumo-demo) and then points `site` at the demo's
-- address service on its own port.

INSERT INTO parametros (empresa, tabelapadrao, fantasia, fone, endereco, numero, bairro, cidade, uf, cep,
                        cnpj, email, site, insc_estadual, tipoatendimento, google_chave,
                        motoboy_horaini_funcionamento, motoboy_horafin_funcionamento,
                        lisqueta_tempocoleta, lisqueta_calculokm)
VALUES (1, 1, 'KESTRAL MOTOS', '(81) 3333-4444', 'RUA DA AURORA', '100', 'BOA VISTA', 'RECIFE', 'PE',
        '50050-000', NULL, 'contato@kestral.example', 'http://127.0.0.1:8088', NULL, 1, 'demo',
        -- Open all day, so the demo works at any hour; narrow it to see the out-of-hours menu.
        '00:00:00', '23:59:59', 30, 'R');

INSERT INTO cidade (codigo, nome, uf) VALUES
  (1, 'RECIFE', 'PE'),
  (2, 'OLINDA', 'PE'),
  (3, 'JABOATAO DOS GUARARAPES', 'PE');

INSERT INTO bairro (codigo, nome) VALUES
  (1, 'BOA VISTA'),
  (2, 'BOA VIAGEM'),
  (3, 'ESPINHEIRO'),
  (4, 'CASA FORTE'),
  (5, 'SANTO AMARO'),
  (6, 'CARMO'),
  (7, 'PIEDADE');

-- Phones as the ERP keeps them ("81 99876-5432"); the robot finds a WhatsApp number with or without
-- the mobile 9. The first two are the stand-in page's Maria and João; its Ana is not a customer.
INSERT INTO cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, fone2, ativo,
                     opcao, endereco, numero, complemento, bairro, cidade) VALUES
  (1, 'PADARIA DA MARIA', 'AUTOMATICO', -8.0475, -34.8985, '1', '81 99876-5432', NULL, 'S', 'CLIENTE',
   'RUA DA HORA', '120', 'LOJA 2', 3, 1),
  (2, 'MERCADINHO DO JOAO', 'DIGITADO', -8.0125, -34.8553, '3', '81 98765-4321', NULL, 'S', 'CLIENTE',
   'RUA DO AMPARO', '45', NULL, 6, 2),
  (3, 'FARMACIA BOA VIAGEM', 'AUTOMATICO', -8.1189, -34.8996, '1', '81 3465-1234', '81 99111-2233', 'S',
   'CLIENTE', 'AVENIDA CONSELHEIRO AGUIAR', '2000', NULL, 2, 1),
  (4, 'LOJA FECHADA', 'AUTOMATICO', NULL, NULL, '1', '81 99222-3344', NULL, 'N', 'CLIENTE', NULL, NULL, NULL,
   NULL, NULL);

-- Price by distance: the general table, and a cheaper first band for the bakery.
INSERT INTO tabela_valor_raio (km1, km2, valor, cliente) VALUES
  (0.00, 3.00, 8.00, NULL),
  (3.01, 6.00, 12.00, NULL),
  (6.01, 10.00, 16.00, NULL),
  (10.01, 20.00, 25.00, NULL),
  (20.01, 50.00, 40.00, NULL),
  (0.00, 5.00, 7.00, 1);
