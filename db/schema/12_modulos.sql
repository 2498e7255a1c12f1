-- The stand-in's billing and vehicle server modules (TdmFaturamentoServer,
-- TdmFaturamento2Server, TdmVeiculoCompartilhadoServer): every call they
-- served, in order, with its argument as text ("null" for a connection the
-- client did not send), and the refusals a test or a demo configures per class
-- and member (the message becomes the call's error).
CREATE TABLE ZELT_MODULO_CHAMADA (
  ID        INTEGER PRIMARY KEY,
  CLASSE    VARCHAR(60),
  METODO    VARCHAR(60),
  ARGUMENTO VARCHAR(4000)
);
CREATE TABLE ZELT_MODULO_RECUSA (
  CLASSE   VARCHAR(60) NOT NULL,
  METODO   VARCHAR(60) NOT NULL,
  MENSAGEM VARCHAR(400),
  PRIMARY KEY (CLASSE, METODO)
);
-- Settings of the stand-in's modules per class (NOME, VALOR): the vehicle
-- module's ExisteSalesChrysler answers true only with SALES_CHRYSLER = 'S'.
CREATE TABLE ZELT_MODULO_AJUSTE (
  CLASSE VARCHAR(60) NOT NULL,
  NOME   VARCHAR(60) NOT NULL,
  VALOR  VARCHAR(400),
  PRIMARY KEY (CLASSE, NOME)
);
