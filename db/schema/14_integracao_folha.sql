-- What each payroll web integration of a period carried. The payroll keeps one import per
-- identification (company, dealership and period written one after the other) and a new import
-- replaces the earlier one whole, so the last integration of an identification on record is
-- what the payroll holds of it: the schemes it carried and each movement (salesperson, CPF,
-- payroll item and value). An integration that withdrew the import carries no movement.
CREATE TABLE MCC_INTEGRACAO_FOLHA (
  IDENTIFICACAO   VARCHAR(40) NOT NULL,
  SEQUENCIA       INTEGER NOT NULL,
  COD_PERIODO     INTEGER NOT NULL,
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  DTA_INTEGRACAO  DATE,
  USUARIO         INTEGER,
  LOGIN_USUARIO   VARCHAR(60),
  PRIMARY KEY (IDENTIFICACAO, SEQUENCIA)
);

-- The schemes an integration carried (a scheme whose movements were all 0,00 and hidden
-- included: it replaced what an earlier integration sent of it).
CREATE TABLE MCC_INTEGRACAO_FOLHA_FORMULA (
  IDENTIFICACAO   VARCHAR(40) NOT NULL,
  SEQUENCIA       INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  DES_COMISSAO    VARCHAR(200),
  PRIMARY KEY (IDENTIFICACAO, SEQUENCIA, COD_COMISSAO)
);

-- The movements an integration sent, in the order sent.
CREATE TABLE MCC_INTEGRACAO_FOLHA_MOVIMENTO (
  IDENTIFICACAO   VARCHAR(40) NOT NULL,
  SEQUENCIA       INTEGER NOT NULL,
  ITEM            INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  VENDEDOR        INTEGER,
  CPF             VARCHAR(11),
  VERBA           VARCHAR(10),
  VALOR           NUMERIC(15,2),
  PRIMARY KEY (IDENTIFICACAO, SEQUENCIA, ITEM)
);
