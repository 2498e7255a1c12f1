-- Tables of the commission module (prefix MCC_).
-- Dates are TDateTime day numbers (days since 30/12/1899, fraction = time of day).
-- List-valued columns hold keys joined by "," (parts of a key joined by "."); check-list
-- columns hold one "0"/"1" per item; yes/no columns hold "S"/"N".

-- The rule header.
CREATE TABLE MCC_REGRA (
  COD_REGRA  INTEGER NOT NULL,
  DES_REGRA  VARCHAR(100),
  TIPO_REGRA CHAR(1),
  ATIVA      CHAR(1),
  VERBA      VARCHAR(10),
  PRIMARY KEY (COD_REGRA)
);

-- Vehicle sales rule.
CREATE TABLE MCC_REGRA_VEICULO (
  COD_REGRA             INTEGER NOT NULL,
  EMPRESA_REVENDA       VARCHAR(4000),
  DEPARTAMENTO          VARCHAR(4000),
  EQUIPE_VENDEDORES     VARCHAR(4000),
  MODELO                VARCHAR(4000),
  VEICULO               VARCHAR(4000),
  NOVO_USADO            VARCHAR(2),
  TIPO_VENDA            VARCHAR(2),
  TRANSACAO_VENDA       VARCHAR(4000),
  TRANSACAO_DEVOLUCAO   VARCHAR(4000),
  TRANSACAO_COMPRA      VARCHAR(4000),
  TIPO_COMISSAO         CHAR(1),
  TIPO_DATA_SELECAO     CHAR(1),
  ANO_MOD_INI           INTEGER,
  ANO_MOD_FIM           INTEGER,
  ANO_FAB_INI           INTEGER,
  ANO_FAB_FIM           INTEGER,
  FAIXA1_INI            NUMERIC(15,2),
  FAIXA1_FIM            NUMERIC(15,2),
  PER_FAIXA1            NUMERIC(7,2),
  VAL_FAIXA1            NUMERIC(15,2),
  FAIXA2_INI            NUMERIC(15,2),
  FAIXA2_FIM            NUMERIC(15,2),
  PER_FAIXA2            NUMERIC(7,2),
  VAL_FAIXA2            NUMERIC(15,2),
  FAIXA3_INI            NUMERIC(15,2),
  FAIXA3_FIM            NUMERIC(15,2),
  PER_FAIXA3            NUMERIC(7,2),
  VAL_FAIXA3            NUMERIC(15,2),
  FAIXA4_INI            NUMERIC(15,2),
  FAIXA4_FIM            NUMERIC(15,2),
  PER_FAIXA4            NUMERIC(7,2),
  VAL_FAIXA4            NUMERIC(15,2),
  FAIXA5_INI            NUMERIC(15,2),
  FAIXA5_FIM            NUMERIC(15,2),
  PER_FAIXA5            NUMERIC(7,2),
  VAL_FAIXA5            NUMERIC(15,2),
  FAIXA6_INI            NUMERIC(15,2),
  FAIXA6_FIM            NUMERIC(15,2),
  PER_FAIXA6            NUMERIC(7,2),
  VAL_FAIXA6            NUMERIC(15,2),
  TIPO_FAIXA            CHAR(1),
  TIPO_CALCULO          CHAR(1),
  PER_COMISSAO          NUMERIC(7,2),
  VAL_COMISSAO          NUMERIC(15,2),
  COMISSAO_VENDA_DIRETA CHAR(1),
  LUCRO_APLICAR_SOBRE   CHAR(1),
  INCIDENCIA            CHAR(1),
  APLICAR_SOBRE         CHAR(1),
  PRIMARY KEY (COD_REGRA)
);

-- Cost-formula lines of a vehicle rule.
CREATE TABLE MCC_REGRA_FORMULA_CUSTEIO (
  COD_REGRA       INTEGER NOT NULL,
  ORDEM           INTEGER NOT NULL,
  EMPRESA_FORMULA INTEGER,
  FORMULA         VARCHAR(10),
  LINHA_FORMULA   INTEGER,
  DESCRICAO       VARCHAR(60),
  CHAVE_FORMULA   VARCHAR(40),
  TIPO            CHAR(1),
  TIPO_VALOR      CHAR(1),
  PER_COMISSAO    NUMERIC(9,2),
  PRIMARY KEY (COD_REGRA, ORDEM)
);

-- Parts sales rule.
CREATE TABLE MCC_REGRA_PECA (
  COD_REGRA                    INTEGER NOT NULL,
  EMPRESA_REVENDA              VARCHAR(4000),
  DEPARTAMENTO                 VARCHAR(4000),
  EQUIPE_VENDEDORES            VARCHAR(4000),
  GRUPO                        VARCHAR(4000),
  CATEGORIA                    VARCHAR(4000),
  TRANSACAO_VENDA              VARCHAR(4000),
  TRANSACAO_DEVOLUCAO          VARCHAR(4000),
  IGNORAR_VENDAS_INTERNAS      CHAR(1),
  TIPO_COMISSAO                CHAR(1),
  IMPOSTOS_PECAS               VARCHAR(5),
  IMPOSTOS_PECAS_RENTABILIDADE VARCHAR(5),
  PER_IMPOSTO_OUTROS           NUMERIC(7,2),
  TIPO_VENDA                   CHAR(1),
  CONDICAO_AVISTA              VARCHAR(4000),
  CONDICAO_APRAZO              VARCHAR(4000),
  FAIXA1_INI                   NUMERIC(15,2),
  FAIXA1_FIM                   NUMERIC(15,2),
  PER_FAIXA1                   NUMERIC(7,2),
  VAL_FAIXA1                   NUMERIC(15,2),
  PER_FAIXA1_AVISTA            NUMERIC(7,2),
  PER_FAIXA1_APRAZO            NUMERIC(7,2),
  FAIXA2_INI                   NUMERIC(15,2),
  FAIXA2_FIM                   NUMERIC(15,2),
  PER_FAIXA2                   NUMERIC(7,2),
  VAL_FAIXA2                   NUMERIC(15,2),
  PER_FAIXA2_AVISTA            NUMERIC(7,2),
  PER_FAIXA2_APRAZO            NUMERIC(7,2),
  FAIXA3_INI                   NUMERIC(15,2),
  FAIXA3_FIM                   NUMERIC(15,2),
  PER_FAIXA3                   NUMERIC(7,2),
  VAL_FAIXA3                   NUMERIC(15,2),
  PER_FAIXA3_AVISTA            NUMERIC(7,2),
  PER_FAIXA3_APRAZO            NUMERIC(7,2),
  FAIXA4_INI                   NUMERIC(15,2),
  FAIXA4_FIM                   NUMERIC(15,2),
  PER_FAIXA4                   NUMERIC(7,2),
  VAL_FAIXA4                   NUMERIC(15,2),
  PER_FAIXA4_AVISTA            NUMERIC(7,2),
  PER_FAIXA4_APRAZO            NUMERIC(7,2),
  FAIXA5_INI                   NUMERIC(15,2),
  FAIXA5_FIM                   NUMERIC(15,2),
  PER_FAIXA5                   NUMERIC(7,2),
  VAL_FAIXA5                   NUMERIC(15,2),
  PER_FAIXA5_AVISTA            NUMERIC(7,2),
  PER_FAIXA5_APRAZO            NUMERIC(7,2),
  FAIXA6_INI                   NUMERIC(15,2),
  FAIXA6_FIM                   NUMERIC(15,2),
  PER_FAIXA6                   NUMERIC(7,2),
  VAL_FAIXA6                   NUMERIC(15,2),
  PER_FAIXA6_AVISTA            NUMERIC(7,2),
  PER_FAIXA6_APRAZO            NUMERIC(7,2),
  TIPO_FAIXA                   CHAR(1),
  TRATAR_TIPO_CALCULO_QTD      CHAR(1),
  PER_COMISSAO                 NUMERIC(7,2),
  INCIDENCIA                   CHAR(1),
  APLICAR_SOBRE                CHAR(1),
  TIPO_CALCULO                 CHAR(1),
  VAL_COMISSAO                 NUMERIC(15,2),
  CONSIDERAR_GRUPO_PECA        CHAR(1),
  CONSIDERAR_CAT_PECA          CHAR(1),
  NAO_SUBTRAIR_FRANQUIA        CHAR(1),
  PRIMARY KEY (COD_REGRA)
);

-- Workshop rule.
CREATE TABLE MCC_REGRA_OFICINA (
  COD_REGRA               INTEGER NOT NULL,
  EMPRESA_REVENDA         VARCHAR(4000),
  DEPARTAMENTO            VARCHAR(4000),
  EQUIPE_VENDEDORES       VARCHAR(4000),
  CATEGORIA_SERVICO       VARCHAR(4000),
  CATEGORIA_OS            VARCHAR(4000),
  CATEGORIA_PECA          VARCHAR(4000),
  TIPO_OS                 VARCHAR(5),
  CONSIDERAR_PECA_SERVICO VARCHAR(2),
  NAO_SUBTRAIR_FRANQUIA   CHAR(1),
  TIPO_COMISSAO           CHAR(1),
  IMPOSTOS_PECAS          VARCHAR(5),
  PER_IMPOSTO_OUTROS_PEC  NUMERIC(7,2),
  IMPOSTOS_SERVICOS       VARCHAR(6),
  PER_IMPOSTO_OUTROS_SERV NUMERIC(7,2),
  FAIXA1_INI              NUMERIC(15,2),
  FAIXA1_FIM              NUMERIC(15,2),
  PER_PECA_FAIXA1         NUMERIC(7,2),
  PER_SERVICO_FAIXA1      NUMERIC(7,2),
  PER_TOTAL_FAIXA1        NUMERIC(7,2),
  FAIXA2_INI              NUMERIC(15,2),
  FAIXA2_FIM              NUMERIC(15,2),
  PER_PECA_FAIXA2         NUMERIC(7,2),
  PER_SERVICO_FAIXA2      NUMERIC(7,2),
  PER_TOTAL_FAIXA2        NUMERIC(7,2),
  FAIXA3_INI              NUMERIC(15,2),
  FAIXA3_FIM              NUMERIC(15,2),
  PER_PECA_FAIXA3         NUMERIC(7,2),
  PER_SERVICO_FAIXA3      NUMERIC(7,2),
  PER_TOTAL_FAIXA3        NUMERIC(7,2),
  FAIXA4_INI              NUMERIC(15,2),
  FAIXA4_FIM              NUMERIC(15,2),
  PER_PECA_FAIXA4         NUMERIC(7,2),
  PER_SERVICO_FAIXA4      NUMERIC(7,2),
  PER_TOTAL_FAIXA4        NUMERIC(7,2),
  FAIXA5_INI              NUMERIC(15,2),
  FAIXA5_FIM              NUMERIC(15,2),
  PER_PECA_FAIXA5         NUMERIC(7,2),
  PER_SERVICO_FAIXA5      NUMERIC(7,2),
  PER_TOTAL_FAIXA5        NUMERIC(7,2),
  FAIXA6_INI              NUMERIC(15,2),
  FAIXA6_FIM              NUMERIC(15,2),
  PER_PECA_FAIXA6         NUMERIC(7,2),
  PER_SERVICO_FAIXA6      NUMERIC(7,2),
  PER_TOTAL_FAIXA6        NUMERIC(7,2),
  TIPO_FAIXA              CHAR(1),
  PER_COMISSAO_PECA       NUMERIC(7,2),
  PER_COMISSAO_SERVICO    NUMERIC(7,2),
  PER_COMISSAO_TOTAL      NUMERIC(7,2),
  APLICAR_SOBRE           CHAR(1),
  INCIDENCIA              CHAR(1),
  CONSIDERAR_CAT_SERVICO  CHAR(1),
  CONSIDERAR_CAT_PECA     CHAR(1),
  CONSIDERAR_CAT_OS       CHAR(1),
  PRIMARY KEY (COD_REGRA)
);

-- Counter parts sold in the workshop.
CREATE TABLE MCC_REGRA_BOQUETA (
  COD_REGRA             INTEGER NOT NULL,
  EMPRESA_REVENDA       VARCHAR(4000),
  DEPARTAMENTO          VARCHAR(4000),
  EQUIPE_VENDEDORES     VARCHAR(4000),
  CATEGORIA_OS          VARCHAR(4000),
  CATEGORIA_PECA        VARCHAR(4000),
  TIPO_OS               VARCHAR(4),
  NAO_SUBTRAIR_FRANQUIA CHAR(1),
  CONSIDERA_DESCONTO    CHAR(1),
  FAIXA1_INI            NUMERIC(15,2),
  FAIXA1_FIM            NUMERIC(15,2),
  PER_TOTAL_FAIXA1      NUMERIC(7,2),
  FAIXA2_INI            NUMERIC(15,2),
  FAIXA2_FIM            NUMERIC(15,2),
  PER_TOTAL_FAIXA2      NUMERIC(7,2),
  FAIXA3_INI            NUMERIC(15,2),
  FAIXA3_FIM            NUMERIC(15,2),
  PER_TOTAL_FAIXA3      NUMERIC(7,2),
  FAIXA4_INI            NUMERIC(15,2),
  FAIXA4_FIM            NUMERIC(15,2),
  PER_TOTAL_FAIXA4      NUMERIC(7,2),
  FAIXA5_INI            NUMERIC(15,2),
  FAIXA5_FIM            NUMERIC(15,2),
  PER_TOTAL_FAIXA5      NUMERIC(7,2),
  FAIXA6_INI            NUMERIC(15,2),
  FAIXA6_FIM            NUMERIC(15,2),
  PER_TOTAL_FAIXA6      NUMERIC(7,2),
  PER_COMISSAO_TOTAL    NUMERIC(7,2),
  INCIDENCIA            CHAR(1),
  TIPO_COMISSAO         CHAR(1),
  PRIMARY KEY (COD_REGRA)
);

-- Service scheduling rule.
CREATE TABLE MCC_REGRA_AGENDAMENTO (
  COD_REGRA            INTEGER NOT NULL,
  EMPRESA_REVENDA      VARCHAR(4000),
  DEPARTAMENTO         VARCHAR(4000),
  EQUIPE_VENDEDORES    VARCHAR(4000),
  CATEGORIA_OS         VARCHAR(4000),
  TIPO_REVISAO_SERVICO VARCHAR(4000),
  STATUS               VARCHAR(7),
  INICIATIVA           CHAR(1),
  TIPO_DATA_SELECAO    CHAR(1),
  FAIXA1_INI           NUMERIC(15,2),
  FAIXA1_FIM           NUMERIC(15,2),
  PER_FAIXA1           NUMERIC(7,2),
  VALOR_FAIXA1         NUMERIC(15,2),
  FAIXA2_INI           NUMERIC(15,2),
  FAIXA2_FIM           NUMERIC(15,2),
  PER_FAIXA2           NUMERIC(7,2),
  VALOR_FAIXA2         NUMERIC(15,2),
  FAIXA3_INI           NUMERIC(15,2),
  FAIXA3_FIM           NUMERIC(15,2),
  PER_FAIXA3           NUMERIC(7,2),
  VALOR_FAIXA3         NUMERIC(15,2),
  FAIXA4_INI           NUMERIC(15,2),
  FAIXA4_FIM           NUMERIC(15,2),
  PER_FAIXA4           NUMERIC(7,2),
  VALOR_FAIXA4         NUMERIC(15,2),
  FAIXA5_INI           NUMERIC(15,2),
  FAIXA5_FIM           NUMERIC(15,2),
  PER_FAIXA5           NUMERIC(7,2),
  VALOR_FAIXA5         NUMERIC(15,2),
  FAIXA6_INI           NUMERIC(15,2),
  FAIXA6_FIM           NUMERIC(15,2),
  PER_FAIXA6           NUMERIC(7,2),
  VALOR_FAIXA6         NUMERIC(15,2),
  TIPO_FAIXA           CHAR(1),
  PER_COMISSAO         NUMERIC(7,2),
  VAL_POR_CONTATO      NUMERIC(15,2),
  INCIDENCIA           CHAR(1),
  TIPO_OS              VARCHAR(5),
  PRIMARY KEY (COD_REGRA)
);

-- Paid weekly rest (five bands).
CREATE TABLE MCC_REGRA_DSR (
  COD_REGRA  INTEGER NOT NULL,
  FAIXA1_INI NUMERIC(15,2),
  FAIXA1_FIM NUMERIC(15,2),
  PER_FAIXA1 NUMERIC(7,2),
  FAIXA2_INI NUMERIC(15,2),
  FAIXA2_FIM NUMERIC(15,2),
  PER_FAIXA2 NUMERIC(7,2),
  FAIXA3_INI NUMERIC(15,2),
  FAIXA3_FIM NUMERIC(15,2),
  PER_FAIXA3 NUMERIC(7,2),
  FAIXA4_INI NUMERIC(15,2),
  FAIXA4_FIM NUMERIC(15,2),
  PER_FAIXA4 NUMERIC(7,2),
  FAIXA5_INI NUMERIC(15,2),
  FAIXA5_FIM NUMERIC(15,2),
  PER_FAIXA5 NUMERIC(7,2),
  PRIMARY KEY (COD_REGRA)
);

-- Commission scheme ("Formula").
CREATE TABLE MCC_COMISSAO (
  EMPRESA      INTEGER NOT NULL,
  REVENDA      INTEGER NOT NULL,
  COD_COMISSAO INTEGER NOT NULL,
  DES_COMISSAO VARCHAR(200),
  VENDEDOR     VARCHAR(9999),  -- up to 1,000 user codes joined by ","
  PERMISSAO    CHAR(1),
  CALC_DSR     CHAR(1),
  DSR_EMBUTIDO CHAR(1),
  TIPO_FORMULA INTEGER,
  PRIMARY KEY (EMPRESA, REVENDA, COD_COMISSAO)
);

-- Rules attached to a scheme.
CREATE TABLE MCC_COMISSAO_REGRA (
  EMPRESA      INTEGER NOT NULL,
  REVENDA      INTEGER NOT NULL,
  COD_COMISSAO INTEGER NOT NULL,
  COD_REGRA    INTEGER NOT NULL,
  PRIMARY KEY (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA)
);

-- Calculation periods.
CREATE TABLE MCC_PERIODO (
  COD_PERIODO INTEGER NOT NULL,
  DTA_INICIO  DATE,
  DTA_FIM     DATE,
  PRIMARY KEY (COD_PERIODO)
);

-- Extra movements per period.
CREATE TABLE MCC_MOVIMENTO_EXTRA (
  NRO_OPERACAO        INTEGER NOT NULL,
  EMPRESA             INTEGER,
  REVENDA             INTEGER,
  USUARIO             INTEGER,
  COD_PERIODO         INTEGER,
  TIPO_OPERACAO       VARCHAR(3),
  DESCRICAO           VARCHAR(200),
  VAL_COMISSAO        NUMERIC(15,2),
  NOTA_SMD_INDIVIDUAL NUMERIC(7,2),
  NOTA_SMD_EQUIPE     NUMERIC(7,2),
  NOTA_CSI_POS_VENDA  NUMERIC(7,2),
  NOTA_REPARO         NUMERIC(7,2),
  PRIMARY KEY (NRO_OPERACAO)
);

-- Vacations and absences of salespeople.
CREATE TABLE MCC_FERIAS (
  USUARIO        INTEGER NOT NULL,
  DTA_FERIAS_INI DATE NOT NULL,
  DTA_FERIAS_FIM DATE,
  PRIMARY KEY (USUARIO, DTA_FERIAS_INI)
);

-- Scheme types.
CREATE TABLE MCC_TIPO (
  TIPO_FORMULA INTEGER NOT NULL,
  DESCRICAO    VARCHAR(100),
  PRIMARY KEY (TIPO_FORMULA)
);

-- User permissions per scheme type (provider dspPermissoes); TIPO_PERMISSAO holds check states over maintenance, calculation and payment.
CREATE TABLE MCC_PERMISSAO (
  USUARIO        INTEGER NOT NULL,
  TIPO_FORMULA   INTEGER NOT NULL,
  TIPO_PERMISSAO VARCHAR(3),
  PRIMARY KEY (USUARIO, TIPO_FORMULA)
);

-- Payroll file layout.
CREATE TABLE MCC_LAYOUT_ARQUIVO (
  COD_CAMPO   INTEGER NOT NULL,
  NOME_CAMPO  VARCHAR(60),
  DES_CAMPO   VARCHAR(100),
  SELECIONADO CHAR(1),
  ORDEM       INTEGER,
  TAMANHO     INTEGER,
  TIPO        CHAR(1),
  DECIMAIS    INTEGER,
  PRIMARY KEY (COD_CAMPO)
);

-- Commission credited per invoice operation; read when a return is valued, written by nothing in this system.
CREATE TABLE MCC_ANALITICO (
  EMPRESA_FATOPERACAO INTEGER NOT NULL,
  REVENDA_FATOPERACAO INTEGER NOT NULL,
  FATOPERACAO         INTEGER NOT NULL,
  PER_COMISSAO        NUMERIC(7,2),
  VAL_COMISSAO        NUMERIC(15,2),
  VAL_VENDA           NUMERIC(15,2),
  VAL_LUCRO           NUMERIC(15,2),
  PRIMARY KEY (EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO)
);

-- Paid marker, one row per paid scheme and period; written without a column list, so the column order is fixed.
CREATE TABLE MCC_COMISSAO_PERIODO (
  COD_PERIODO   INTEGER NOT NULL,
  EMPRESA       INTEGER NOT NULL,
  REVENDA       INTEGER NOT NULL,
  COD_COMISSAO  INTEGER NOT NULL,
  DES_COMISSAO  VARCHAR(200),
  DTA_PAGAMENTO DATE,
  -- The payment's own identity, drawn when it is stored: two payments of one day with the same
  -- figures differ here, so a reopening removes only the payment its user saw.
  ID_PAGAMENTO  VARCHAR(38),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO)
);

-- What each row an export wrote into the payroll table MET_COMISSAO pays: the period, the
-- scheme and the salesperson (by CPF, as the payroll knows them) on a payroll item, with the
-- row's two date-times (its key there beside CPF and VDB). The outside table keeps only its own
-- columns; exporting a period and scheme again finds here the rows to replace.
CREATE TABLE MCC_EXPORTACAO_FOLHA (
  COD_PERIODO     INTEGER NOT NULL,
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  CPF             VARCHAR(11) NOT NULL,
  VDB             INTEGER NOT NULL,
  DATAVENCIMENTO  DATE NOT NULL,
  DATALANCAMENTO  DATE NOT NULL,
  VALOR           NUMERIC(15,2),
  DTA_EXPORTACAO  DATE,
  -- The salesperson the row pays (empty in rows exported before it was kept).
  VENDEDOR        INTEGER,
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, CPF, VDB)
);

-- The payroll file (TIPO "T" text, "C" CSV) each scheme of a period last went to, put in place
-- whole: a send of the scheme to another payroll (the Humanus integration) names it and asks.
CREATE TABLE MCC_EXPORTACAO_ARQUIVO_FOLHA (
  COD_PERIODO     INTEGER NOT NULL,
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  TIPO            CHAR(1),
  ARQUIVO         VARCHAR(400),
  DTA_EXPORTACAO  DATE,
  LOGIN_USUARIO   VARCHAR(60),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO)
);

-- Paid summary per scheme and salesperson.
CREATE TABLE MCC_RESUMO_PERIODO (
  COD_PERIODO     INTEGER NOT NULL,
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  DES_COMISSAO    VARCHAR(200),
  VENDEDOR        INTEGER NOT NULL,
  EMPRESA_USUARIO INTEGER,
  REVENDA_USUARIO INTEGER,
  CPF             VARCHAR(14),
  COD_FUNCIONAL   VARCHAR(20),
  NOME            VARCHAR(100),
  TOTAL_PECAS     NUMERIC(15,2),
  TOTAL_COMISSAO  NUMERIC(15,2),
  TOTAL_SALARIO   NUMERIC(15,2),
  -- The commission by kind, as the summary shows it; empty in rows paid
  -- before these columns were kept.
  TOTAL_VENDA_NORMAL  NUMERIC(15,2),
  TOTAL_VENDA_DIRETA  NUMERIC(15,2),
  TOTAL_USADOS        NUMERIC(15,2),
  TOTAL_COMPRA_USADOS NUMERIC(15,2),
  TOTAL_PECAS_OFICINA NUMERIC(15,2),
  TOTAL_SERVICOS      NUMERIC(15,2),
  TOTAL_BOQUETA       NUMERIC(15,2),
  TOTAL_AGENDAMENTO   NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR)
);

-- Paid rows per scheme, salesperson and rule.
CREATE TABLE MCC_REGRA_COMISSAO_PERIODO (
  COD_PERIODO     INTEGER NOT NULL,
  EMPRESA         INTEGER NOT NULL,
  REVENDA         INTEGER NOT NULL,
  COD_COMISSAO    INTEGER NOT NULL,
  VENDEDOR        INTEGER NOT NULL,
  COD_REGRA       INTEGER NOT NULL,
  TIPO_REGRA      CHAR(1),
  DES_REGRA       VARCHAR(200),
  DES_TIPO_REGRA  VARCHAR(20),
  VERBA           VARCHAR(10),
  TOTAL_VENDAS    NUMERIC(15,2),
  TOTAL_LUCRO     NUMERIC(15,2),
  TOTAL_DESCONTOS NUMERIC(15,2),
  PER_LUCRO       NUMERIC(15,2),
  TOTAL_QTDE      INTEGER,
  PER_COMISSAO    NUMERIC(15,2),
  TOTAL_COMISSAO  NUMERIC(15,2),
  TOTAL_SALARIO   NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA)
);

-- Paid vehicle document rows.
CREATE TABLE MCC_VEICULOS_PERIODO (
  COD_PERIODO          INTEGER NOT NULL,
  EMPRESA              INTEGER NOT NULL,
  REVENDA              INTEGER NOT NULL,
  COD_COMISSAO         INTEGER NOT NULL,
  VENDEDOR             INTEGER NOT NULL,
  COD_REGRA            INTEGER NOT NULL,
  ORDEM                INTEGER NOT NULL,
  TIPO_VENDA           VARCHAR(3),
  DES_TIPO_VENDA       VARCHAR(40),
  DES_FORMULA          VARCHAR(200),
  DES_REGRA            VARCHAR(100),
  VENDEDOR_VENDA       INTEGER,
  NOME_VENDEDOR        VARCHAR(100),
  DTA_VENDA            DATE,
  VEICULO              VARCHAR(20),
  CLIENTE              VARCHAR(100),
  EMPRESA_FATOPERACAO  INTEGER,
  REVENDA_FATOPERACAO  INTEGER,
  FATOPERACAO          INTEGER,
  NOTA                 VARCHAR(40),
  COD_MODELO           VARCHAR(20),
  DES_MODELO           VARCHAR(100),
  NOVO_USADO           CHAR(1),
  PROPOSTA             VARCHAR(20),
  VAL_VENDA            NUMERIC(15,2),
  VAL_LUCRO            NUMERIC(15,2),
  PER_LUCRO            NUMERIC(15,2),
  VAL_COMISSAO         NUMERIC(15,2),
  PER_COMISSAO         NUMERIC(15,2),
  TIPO_TRANSACAO       VARCHAR(3),
  DEPARTAMENTO         INTEGER,
  NOME_DEPARTAMENTO    VARCHAR(60),
  VAL_COMISSAO_CUSTEIO NUMERIC(15,2),
  ANO_FABRICACAO       VARCHAR(4),
  ANO_MODELO           VARCHAR(4),
  PER_DESCONTOS        NUMERIC(15,2),
  TOT_NOTA_FISCAL      NUMERIC(15,2),
  TITULO               INTEGER,
  DUPLICATA            VARCHAR(3),
  DTA_PAGAMENTO        DATE,
  VAL_PAGAMENTO        NUMERIC(15,2),
  -- The payment's number in its receivable: two payments of one day apart.
  NRO_PAGAMENTO        INTEGER,
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, ORDEM)
);

-- What a paid period credited on the paid value, vehicle by vehicle, at the
-- grain a later cancellation or return names: one row per document row with a
-- payment ("P": the car's share of the payment, signed, and its credit under
-- the rule's percentage; "D" the same taken back by a return of the car) and
-- one per movement of the car's value per car ("C": credited at its first
-- payment, taken back when the car is left with no payment standing,
-- credited again when it is paid again). A take-back reverses these, never
-- works them out again at today's tiers; what a cancellation took of a
-- payment's credit is recorded against that payment ("T": the payment it
-- reverses, the part of its amount and the credit taken, both negative), so
-- what is left of a credit is the credit less what was taken. A record is
-- found by its document (the sale's operation, the car and the payment),
-- whoever sells the invoice now; VENDEDOR, COD_COMISSAO and COD_REGRA say
-- whom, where and by which rule it credited.
CREATE TABLE MCC_CREDITO_VEICULO_PERIODO (
  COD_PERIODO          INTEGER NOT NULL,
  EMPRESA              INTEGER NOT NULL,
  REVENDA              INTEGER NOT NULL,
  COD_COMISSAO         INTEGER NOT NULL,
  VENDEDOR             INTEGER NOT NULL,
  COD_REGRA            INTEGER NOT NULL,
  SEQUENCIA            INTEGER NOT NULL,
  TIPO_CREDITO         CHAR(1) NOT NULL,
  EMPRESA_FATOPERACAO  INTEGER,
  REVENDA_FATOPERACAO  INTEGER,
  FATOPERACAO          INTEGER,
  VEICULO              VARCHAR(20),
  TITULO               INTEGER,
  DUPLICATA            VARCHAR(3),
  NRO_PAGAMENTO        INTEGER,
  DTA_PAGAMENTO        DATE,
  VAL_PAGAMENTO        NUMERIC(15,2),
  VAL_COMISSAO         NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, SEQUENCIA)
);
-- A take-back finds a sale's records by its document, whichever scheme paid them.
CREATE INDEX MCC_CREDITO_VEICULO_PERIODO_I1 ON MCC_CREDITO_VEICULO_PERIODO (EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO,
  FATOPERACAO);

-- Paid parts document rows.
CREATE TABLE MCC_PECAS_PERIODO (
  COD_PERIODO         INTEGER NOT NULL,
  EMPRESA             INTEGER NOT NULL,
  REVENDA             INTEGER NOT NULL,
  COD_COMISSAO        INTEGER NOT NULL,
  VENDEDOR            INTEGER NOT NULL,
  COD_REGRA           INTEGER NOT NULL,
  ORDEM               INTEGER NOT NULL,
  PROPOSTA            INTEGER,
  TIPO_VENDA          VARCHAR(3),
  DES_TIPO_VENDA      VARCHAR(40),
  VAL_VENDA           NUMERIC(15,2),
  VAL_COMISSAO        NUMERIC(15,2),
  NOTA                VARCHAR(40),
  DTA_VENDA           DATE,
  CLIENTE             VARCHAR(100),
  EMPRESA_FATOPERACAO VARCHAR(10),
  REVENDA_FATOPERACAO VARCHAR(10),
  NOME_DEPARTAMENTO   VARCHAR(60),
  NOME_VENDEDOR       VARCHAR(100),
  CONTATO             INTEGER,
  VAL_LUCRO           NUMERIC(15,2),
  VAL_IMPOSTOS        NUMERIC(15,2),
  VAL_DESCONTOS       NUMERIC(15,2),
  DES_GRUPO           VARCHAR(60),
  DES_CATEGORIA       VARCHAR(60),
  ITEM_ESTOQUE        VARCHAR(40),
  TIPO_TRANSACAO      VARCHAR(3),
  PER_COMISSAO        NUMERIC(15,2),
  -- The document's operation and the units of the row: with the company,
  -- dealership and item they find the row a return of it takes back.
  FATOPERACAO         INTEGER,
  QUANTIDADE          NUMERIC(15,4),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, ORDEM)
);

-- What a payment recorded of each credited parts sale line: the line (the
-- sale's operation and the invoice line, its item and units), the measure its
-- rule's credit was computed on (MEDIDA "V" net value, "L" profit, "Q" units,
-- VAL_MEDIDA its amount) and the line's share of that credit, under the rule
-- row that credited it. A return takes back from these records.
CREATE TABLE MCC_PECAS_CREDITO_LINHA (
  COD_PERIODO         INTEGER NOT NULL,
  EMPRESA             INTEGER NOT NULL,
  REVENDA             INTEGER NOT NULL,
  COD_COMISSAO        INTEGER NOT NULL,
  VENDEDOR            INTEGER NOT NULL,
  COD_REGRA           INTEGER NOT NULL,
  EMPRESA_FATOPERACAO INTEGER NOT NULL,
  REVENDA_FATOPERACAO INTEGER NOT NULL,
  FATOPERACAO         INTEGER NOT NULL,
  ORDEM               INTEGER NOT NULL,
  ITEM_ESTOQUE        VARCHAR(40),
  QUANTIDADE          NUMERIC(15,4),
  MEDIDA              VARCHAR(1),
  VAL_MEDIDA          NUMERIC(15,4),
  VAL_COMISSAO        NUMERIC(15,2),
  PER_COMISSAO        NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, EMPRESA_FATOPERACAO,
               REVENDA_FATOPERACAO, FATOPERACAO, ORDEM)
);
CREATE INDEX MCC_PECAS_CREDITO_LINHA_I1 ON MCC_PECAS_CREDITO_LINHA (EMPRESA, REVENDA, COD_COMISSAO, EMPRESA_FATOPERACAO,
  REVENDA_FATOPERACAO, FATOPERACAO);

-- What a paid parts return took back of a credit record: the record (the sale's
-- operation and invoice line, and the scheme and rule it credited) and the
-- return's operation, under the rule row that took it (VENDEDOR the record's
-- salesperson). A later return takes what remains of the record, whatever a
-- repayment of the sale's period made the record since.
CREATE TABLE MCC_PECAS_ESTORNO_LINHA (
  COD_PERIODO           INTEGER NOT NULL,
  EMPRESA               INTEGER NOT NULL,
  REVENDA               INTEGER NOT NULL,
  COD_COMISSAO          INTEGER NOT NULL,
  VENDEDOR              INTEGER NOT NULL,
  COD_REGRA             INTEGER NOT NULL,
  EMPRESA_FATOPERACAO   INTEGER NOT NULL,
  REVENDA_FATOPERACAO   INTEGER NOT NULL,
  FATOPERACAO           INTEGER NOT NULL,
  ORDEM                 INTEGER NOT NULL,
  EMPRESA_CREDITO       INTEGER NOT NULL,
  REVENDA_CREDITO       INTEGER NOT NULL,
  COD_COMISSAO_CREDITO  INTEGER NOT NULL,
  COD_REGRA_CREDITO     INTEGER NOT NULL,
  FATOPERACAO_DEVOLUCAO INTEGER NOT NULL,
  VAL_ESTORNO           NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, EMPRESA_FATOPERACAO,
               REVENDA_FATOPERACAO, FATOPERACAO, ORDEM, EMPRESA_CREDITO, REVENDA_CREDITO, COD_COMISSAO_CREDITO,
               COD_REGRA_CREDITO, FATOPERACAO_DEVOLUCAO)
);
CREATE INDEX MCC_PECAS_ESTORNO_LINHA_I1 ON MCC_PECAS_ESTORNO_LINHA (EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO,
  FATOPERACAO);

-- Paid workshop document rows.
CREATE TABLE MCC_OFICINA_PERIODO (
  COD_PERIODO           INTEGER NOT NULL,
  EMPRESA               INTEGER NOT NULL,
  REVENDA               INTEGER NOT NULL,
  COD_COMISSAO          INTEGER NOT NULL,
  VENDEDOR              INTEGER NOT NULL,
  COD_REGRA             INTEGER NOT NULL,
  ORDEM                 INTEGER NOT NULL,
  TIPO_VENDA            VARCHAR(3),
  DES_TIPO_VENDA        VARCHAR(40),
  DES_FORMULA           VARCHAR(200),
  DES_REGRA             VARCHAR(100),
  VENDEDOR_VENDA        INTEGER,
  NOME_VENDEDOR         VARCHAR(100),
  DTA_VENDA             DATE,
  CLIENTE               VARCHAR(100),
  EMPRESA_OS            INTEGER,
  REVENDA_OS            INTEGER,
  NRO_OS                VARCHAR(20),
  DES_CATEGORIA_SERVICO VARCHAR(70),
  DES_CATEGORIA_OS      VARCHAR(70),
  TIPO_SERVICO          VARCHAR(5),
  NOTA                  VARCHAR(40),
  VAL_VENDA             NUMERIC(15,2),
  DEPARTAMENTO          INTEGER,
  NOME_DEPARTAMENTO     VARCHAR(60),
  VAL_FRANQUIA          NUMERIC(15,2),
  VAL_LIQUIDO           NUMERIC(15,2),
  VAL_IMPOSTOS          NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, ORDEM)
);

-- Paid counter-parts document rows.
CREATE TABLE MCC_BOQUETA_PERIODO (
  COD_PERIODO           INTEGER NOT NULL,
  EMPRESA               INTEGER NOT NULL,
  REVENDA               INTEGER NOT NULL,
  COD_COMISSAO          INTEGER NOT NULL,
  VENDEDOR              INTEGER NOT NULL,
  COD_REGRA             INTEGER NOT NULL,
  ORDEM                 INTEGER NOT NULL,
  TIPO_VENDA            VARCHAR(3),
  DES_TIPO_VENDA        VARCHAR(40),
  DES_FORMULA           VARCHAR(200),
  DES_REGRA             VARCHAR(100),
  VENDEDOR_VENDA        INTEGER,
  NOME_VENDEDOR         VARCHAR(100),
  DTA_VENDA             DATE,
  CLIENTE               VARCHAR(100),
  EMPRESA_OS            INTEGER,
  REVENDA_OS            INTEGER,
  NRO_OS                VARCHAR(20),
  DES_CATEGORIA_SERVICO VARCHAR(70),
  DES_CATEGORIA_OS      VARCHAR(70),
  TIPO_SERVICO          VARCHAR(5),
  NOTA                  VARCHAR(40),
  VAL_VENDA             NUMERIC(15,2),
  DEPARTAMENTO          INTEGER,
  NOME_DEPARTAMENTO     VARCHAR(60),
  VAL_DESCONTO          NUMERIC(15,2),
  VAL_LIQUIDO           NUMERIC(15,2),
  VAL_FRANQUIA          NUMERIC(15,2),
  PRIMARY KEY (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, COD_REGRA, ORDEM)
);

CREATE INDEX MCC_COMISSAO_REGRA_I1 ON MCC_COMISSAO_REGRA (COD_REGRA);
