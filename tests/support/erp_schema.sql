-- The part of the company's ERP database that the robot reads and writes, as a test fixture.
-- Columns the robot never touches are left out; types follow a typical ERP of this kind.

CREATE TABLE parametros (
  codigo INT NOT NULL AUTO_INCREMENT,
  empresa INT NOT NULL,
  tabelapadrao INT DEFAULT NULL,
  fantasia VARCHAR(50) DEFAULT NULL,
  fone VARCHAR(18) DEFAULT NULL,
  endereco VARCHAR(50) DEFAULT NULL,
  numero VARCHAR(20) DEFAULT NULL,
  bairro VARCHAR(50) DEFAULT NULL,
  cidade VARCHAR(50) DEFAULT NULL,
  uf CHAR(2) DEFAULT NULL,
  cep VARCHAR(9) DEFAULT NULL,
  cnpj VARCHAR(20) DEFAULT NULL,
  email VARCHAR(50) DEFAULT NULL,
  site VARCHAR(50) DEFAULT NULL,
  insc_estadual VARCHAR(30) DEFAULT NULL,
  databaseatendimento DATE DEFAULT NULL,
  tipoatendimento INT DEFAULT NULL,
  google_chave VARCHAR(45) DEFAULT NULL,
  tipomovpadrao INT DEFAULT NULL,
  historico_venda INT DEFAULT NULL,
  condicao INT DEFAULT NULL,
  motoboy_horaini_funcionamento TIME DEFAULT NULL,
  motoboy_horafin_funcionamento TIME DEFAULT NULL,
  lisqueta_tempocoleta INT DEFAULT NULL,
  lisqueta_calculokm CHAR(1) DEFAULT NULL,
  PRIMARY KEY (codigo),
  UNIQUE KEY uk_parametros_empresa (empresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE bairro (
  codigo INT NOT NULL AUTO_INCREMENT,
  nome VARCHAR(60) NOT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cidade (
  codigo INT NOT NULL AUTO_INCREMENT,
  nome VARCHAR(60) NOT NULL,
  uf CHAR(2) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cliente (
  codigo INT NOT NULL AUTO_INCREMENT,
  razao VARCHAR(100) DEFAULT NULL,
  tipo_calculo VARCHAR(20) DEFAULT NULL,
  latitude DOUBLE DEFAULT NULL,
  longitude DOUBLE DEFAULT NULL,
  forma_pagto VARCHAR(10) DEFAULT NULL,
  fone1 VARCHAR(20) DEFAULT NULL,
  fone2 VARCHAR(20) DEFAULT NULL,
  ativo CHAR(1) NOT NULL DEFAULT 'S',
  opcao VARCHAR(20) NOT NULL DEFAULT 'CLIENTE',
  endereco VARCHAR(100) DEFAULT NULL,
  numero VARCHAR(20) DEFAULT NULL,
  complemento VARCHAR(60) DEFAULT NULL,
  bairro INT DEFAULT NULL,
  cidade INT DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY ix_cliente_fone1 (fone1),
  KEY ix_cliente_fone2 (fone2),
  CONSTRAINT fk_cliente_bairro FOREIGN KEY (bairro) REFERENCES bairro (codigo),
  CONSTRAINT fk_cliente_cidade FOREIGN KEY (cidade) REFERENCES cidade (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tabela_valor_raio (
  codigo INT NOT NULL AUTO_INCREMENT,
  km1 DECIMAL(10,2) NOT NULL,
  km2 DECIMAL(10,2) NOT NULL,
  valor DECIMAL(12,2) NOT NULL,
  cliente INT DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY ix_tabela_valor_raio_cliente (cliente)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE rota (
  codigo INT NOT NULL AUTO_INCREMENT,
  descricao VARCHAR(100) DEFAULT NULL,
  origem VARCHAR(100) DEFAULT NULL,
  destino VARCHAR(100) DEFAULT NULL,
  empresa INT DEFAULT NULL,
  cliente INT DEFAULT NULL,
  status CHAR(1) DEFAULT NULL,
  usuario_cadastro INT DEFAULT NULL,
  data_cadastro DATE DEFAULT NULL,
  hora_cadastro TIME DEFAULT NULL,
  motoboy INT DEFAULT NULL,
  pontos DOUBLE DEFAULT NULL,
  produto INT DEFAULT NULL,
  valor DECIMAL(12,2) DEFAULT NULL,
  total DECIMAL(12,2) DEFAULT NULL,
  observacao VARCHAR(255) DEFAULT NULL,
  notas VARCHAR(255) DEFAULT NULL,
  responsavel_coleta VARCHAR(100) DEFAULT NULL,
  responsavel_entrega VARCHAR(100) DEFAULT NULL,
  endereco_coleta VARCHAR(255) DEFAULT NULL,
  endereco_entrega VARCHAR(255) DEFAULT NULL,
  lat_coleta DOUBLE DEFAULT NULL,
  long_coleta DOUBLE DEFAULT NULL,
  lat_entrega DOUBLE DEFAULT NULL,
  long_entrega DOUBLE DEFAULT NULL,
  km DOUBLE DEFAULT NULL,
  veiculo CHAR(1) DEFAULT NULL,
  data_envio DATE DEFAULT NULL,
  hora_envio TIME DEFAULT NULL,
  usuario_envio INT DEFAULT NULL,
  pedido INT DEFAULT NULL,
  forma_pagto INT DEFAULT NULL,
  hora_aceito TIME DEFAULT NULL,
  hora_recolhido TIME DEFAULT NULL,
  hora_entregue TIME DEFAULT NULL,
  PRIMARY KEY (codigo),
  KEY ix_rota_cliente (cliente)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE items_atendimento (
  codigo INT NOT NULL AUTO_INCREMENT,
  atendimento INT DEFAULT NULL,
  descricao VARCHAR(100) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE pedido (
  codigo INT NOT NULL AUTO_INCREMENT,
  cliente INT DEFAULT NULL,
  data DATE DEFAULT NULL,
  total DECIMAL(12,2) DEFAULT NULL,
  PRIMARY KEY (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
