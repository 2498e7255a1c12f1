-- Rules of the second billing module: the default flag of the sales and
-- mechanic commission cross-references, the dealership's billing parameters
-- with the client classes whose register must be complete, and the client
-- columns the mandatory-field check names. Flags are "S"/"N". (The commission
-- tables' keys are in 13_faturamento2_chaves.sql.)

ALTER TABLE FAT_COMISSAO_VENDAS ADD COLUMN PADRAO CHAR(1);
ALTER TABLE FAT_COMISSAO_MECANICO ADD COLUMN PADRAO CHAR(1);

-- One parameter row per dealership; one setting per client class (special,
-- normal, silver, gold, bronze, black list, prospect).
ALTER TABLE FAT_PARAMETRO ADD COLUMN EMPRESA INTEGER;
ALTER TABLE FAT_PARAMETRO ADD COLUMN REVENDA INTEGER;
ALTER TABLE FAT_PARAMETRO ADD COLUMN OBRIGA_CAMPOS_CLI_NORMAL CHAR(1);
ALTER TABLE FAT_PARAMETRO ADD COLUMN OBRIGA_CAMPOS_CLI_PRATA CHAR(1);
ALTER TABLE FAT_PARAMETRO ADD COLUMN OBRIGA_CAMPOS_CLI_OURO CHAR(1);
ALTER TABLE FAT_PARAMETRO ADD COLUMN OBRIGA_CAMPOS_CLI_BRONZE CHAR(1);
ALTER TABLE FAT_PARAMETRO ADD COLUMN OBRIGA_CAMPOS_CLI_LISTA_NEGRA CHAR(1);
CREATE UNIQUE INDEX IF NOT EXISTS FAT_PARAMETRO_PK ON FAT_PARAMETRO (EMPRESA, REVENDA);
CREATE UNIQUE INDEX IF NOT EXISTS FAT_CAMPOS_OBRIGATORIOS_PK ON FAT_CAMPOS_OBRIGATORIOS (TABELA, NOME_CAMPO);

-- Client columns the mandatory-field check treats by name: the main phone and
-- the postal codes, which a Nissan dealership with DI does not ask of the
-- register (the postal codes only of a foreign client).
ALTER TABLE FAT_CLIENTE ADD COLUMN FONE_PRINCIPAL VARCHAR(20);
ALTER TABLE FAT_CLIENTE ADD COLUMN CEP_ENTREGA VARCHAR(9);
ALTER TABLE FAT_CLIENTE ADD COLUMN CEP_COBRANCA VARCHAR(9);
ALTER TABLE FAT_CLIENTE ADD COLUMN CLIENTE_ESTRANGEIRO CHAR(1);
