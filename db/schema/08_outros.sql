-- Parameter and auxiliary tables of other modules (COT_, CTB_, GMA_, NIS_, FOR_, REN_, EIS_, CUM_, FCA_).
-- Dates are TDateTime day numbers (days since 30/12/1899, fraction = time of day).

CREATE TABLE COT_PARAMETRO (
  EMPRESA          INTEGER NOT NULL,
  REVENDA          INTEGER NOT NULL,
  USA_ADIANTAMENTO CHAR(1),
  PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE CTB_CONTA (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE CUM_CUMPAS_PEDIDO_ITENS (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE CUM_TRELIND (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE EIS_EMPRESA (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE EIS_REVENDA (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE FCA_PARAMETRO (
  EMPRESA                        INTEGER,
  REVENDA                        INTEGER,
  UTILIZA_AGENDAMENTO_ONLINE_FCA CHAR(1)
);

CREATE TABLE FOR_PARAMETRO (
  EMPRESA             INTEGER NOT NULL,
  REVENDA             INTEGER NOT NULL,
  NUMERO_DN           VARCHAR(60),
  UTILIZA_FORDSEIS    CHAR(1),
  UTILIZA_SALES_FORCE CHAR(1),
  PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE FOR_SALES_PEDIDO (
  NUMERO_DN         VARCHAR(60),
  NUMERO_PEDIDO_DMS VARCHAR(60),
  STATUS            VARCHAR(2),
  STATUS_ENVIO      VARCHAR(60)
);

CREATE TABLE GMA_ORCAMENTO (
  STATUS VARCHAR(2)
);

CREATE TABLE GMA_ORCAMENTO_LCTOS (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE GMA_ORCAMENTO_VALORES (
  EMPRESA      INTEGER,
  REVENDA      INTEGER,
  DEPARTAMENTO INTEGER,
  FORNECEDOR   INTEGER,
  ORCAMENTO    INTEGER,
  ORIGEM       VARCHAR(2),
  VALOR        NUMERIC(15,2)
);

CREATE TABLE GMA_RATEIO_DESPESA (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE GMA_SOLICITACAO (
  FORNECEDOR INTEGER,
  ORCAMENTO  INTEGER
);

CREATE TABLE GMA_SOLICITACAO_MATERIAL (
  ORCAMENTO_EMP INTEGER,
  SITUACAO      VARCHAR(2)
);

CREATE TABLE GMA_SOLICITACAO_MATERIAL_APROV (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE NIS_ITEM_ESTOQUE (
  ID INTEGER PRIMARY KEY  -- placeholder: the client names this table but none of its columns
);

CREATE TABLE NIS_PARAMETRO (
  EMPRESA           INTEGER NOT NULL,
  REVENDA           INTEGER NOT NULL,
  UTILIZA_NISSAN_DI CHAR(1),
  PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE REN_PARAMETRO (
  EMPRESA               INTEGER NOT NULL,
  REVENDA               INTEGER NOT NULL,
  UTILIZA_AGENDA_ONLINE CHAR(1),
  PRIMARY KEY (EMPRESA, REVENDA)
);
