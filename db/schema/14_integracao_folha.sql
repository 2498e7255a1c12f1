-- What the payroll web integration (Humanus) holds of each company, dealership and period. The
-- payroll keeps one import per identification (as sent: company, dealership and period one after
-- the other when company and dealership have one digit each, else joined by ".") and a new import
-- replaces the earlier one whole. Every attempt is kept
-- with the payroll's answer (SITUACAO): "A" the payroll took it (what it holds since), "F" it
-- refused it or the call failed before it could take it (nothing changed there), "D" the answer
-- was lost after sending or the payroll took part of it (what it holds is not known until the
-- next integration that it takes). OPERACAO "I" an import, "E" the import withdrawn.
CREATE TABLE MCC_INTEGRACAO_FOLHA (
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_PERIODO     INTEGER NOT NULL,
  SEQUENCIA       INTEGER NOT NULL,
  IDENTIFICACAO   VARCHAR(40) NOT NULL,
  DTA_INTEGRACAO  DATE,
  USUARIO         INTEGER,
  LOGIN_USUARIO   VARCHAR(60),
  OPERACAO        CHAR(1),
  SITUACAO        CHAR(1),
  MENSAGEM        VARCHAR(4000),
  CONFIRMACAO     VARCHAR(4000),
  PRIMARY KEY (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA)
);

-- The schemes an integration carried (a scheme whose movements were all 0,00 and hidden
-- included: it replaced what an earlier integration sent of it). MANTIDA "S": not ticked, kept
-- as an earlier integration sent it. ID_PAGAMENTO: the payment sent (MCC_COMISSAO_PERIODO), none
-- for figures computed and not paid.
CREATE TABLE MCC_INTEGRACAO_FOLHA_FORMULA (
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_PERIODO     INTEGER NOT NULL,
  SEQUENCIA       INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  IDENTIFICACAO   VARCHAR(40),
  DES_COMISSAO    VARCHAR(200),
  MANTIDA         CHAR(1),
  ID_PAGAMENTO    VARCHAR(38),
  PRIMARY KEY (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, COD_COMISSAO)
);

-- The movements an integration sent, in the order sent.
CREATE TABLE MCC_INTEGRACAO_FOLHA_MOVIMENTO (
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_PERIODO     INTEGER NOT NULL,
  SEQUENCIA       INTEGER NOT NULL,
  ITEM            INTEGER NOT NULL,
  IDENTIFICACAO   VARCHAR(40),
  COD_COMISSAO    INTEGER NOT NULL,
  VENDEDOR        INTEGER,
  NOME_VENDEDOR   VARCHAR(70),
  CPF             VARCHAR(11),
  VERBA           VARCHAR(10),
  VALOR           NUMERIC(15,2),
  PRIMARY KEY (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, ITEM)
);

-- When this database began to keep the record: written once by the upgrade of a database made
-- before it (a new database has no row). A period paid before then may have been integrated
-- with nothing on record.
CREATE TABLE MCC_INTEGRACAO_FOLHA_INICIO (
  DTA_INICIO      DATE NOT NULL
);

-- The payments (MCC_COMISSAO_PERIODO) this database held when it began to keep the record: a
-- period with one of them may have been integrated with nothing on record, so its first
-- integration asks. Written once by the upgrade of a database made before the record.
CREATE TABLE MCC_INTEGRACAO_FOLHA_PAGAS (
  COD_PERIODO     INTEGER NOT NULL,
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO)
);
