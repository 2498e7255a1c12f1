#pragma once
// The properties of the session object, one line each, in the order the class
// declares them:
//
//   X(tipo, nome, padrão, leitura, escrita, membro do proxy)
//
//   tipo     Texto, Inteiro, Logico, Real, DataHora, or one of the other types
//            of uAplicacao.h (ListaTexto, UsuarioFederado, PerguntaWeb,
//            ConfirmacaoWeb)
//   padrão   the value after construction
//   leitura  CAMPO: the read returns the field; CALCULA: the read is written by
//            hand in uAplicacao.cpp
//   escrita  ESPELHA: stores, and once logged in calls the proxy member with the
//                     value;
//            ESPELHA_DATA: the same, the date-time going up as its text;
//            ESPECIAL: stores and mirrors with extra work written by hand;
//            GRAVA: the write accessor only stores;
//            CAMPO: written straight into the field, never sent;
//            LEITURA: no write access
//   membro   the member of TAplicacaoServerClient the write mirrors through
//
// uAplicacao.h expands the table into the fields and accessors, uAplicacao.cpp
// into the mirroring writes and the table of names.

// clang-format off
#define ZELT_APLICACAO_PROPRIEDADES(X) \
    /* Conexão e arquivos de início */ \
    X(Texto,           LocalServidor,                           QString(),                                                    CAMPO,   ESPELHA,      SetLocalServidor) \
    X(Texto,           Conexao,                                 QString(),                                                    CAMPO,   ESPELHA,      SetConexao) \
    X(Texto,           VersaoBD,                                QString(),                                                    CAMPO,   ESPELHA,      SetVersaoBD) \
    X(Texto,           ReleaseBD,                               QStringLiteral("0"),                                          CAMPO,   ESPELHA,      SetReleaseBD) \
    X(Texto,           BancoDados,                              QString(),                                                    CAMPO,   ESPELHA,      SetBancoDados) \
    X(Texto,           DataBase,                                QString(),                                                    CAMPO,   ESPELHA,      SetDataBase) \
    X(Texto,           Espelhado,                               QString(),                                                    CAMPO,   ESPELHA,      SetEspelhado) \
    X(Texto,           Porta,                                   QString(),                                                    CAMPO,   ESPELHA,      SetPorta) \
    X(Texto,           IP,                                      QString(),                                                    CAMPO,   ESPELHA,      SetIP) \
    X(Texto,           DirAtualizacao,                          QString(),                                                    CAMPO,   ESPELHA,      SetDirAtualizacao) \
    X(Texto,           SenhadoBanco,                            session::TAplicacaoPadroes::Atual().SenhadoBanco,                      CAMPO,   ESPELHA,      SetSenhadoBanco) \
    X(Texto,           DriverBanco,                             QString(),                                                    CAMPO,   ESPELHA,      SetDriverBanco) \
    X(Texto,           Redirecionador,                          QStringLiteral("N"),                                          CAMPO,   ESPELHA,      SetRedirecionador) \
    X(Texto,           UsuarioOracle,                           session::TAplicacaoPadroes::Atual().UsuarioOracle,                     CAMPO,   ESPELHA,      SetUsuarioOracle) \
    X(Inteiro,         TempoLock,                               -1,                                                           CAMPO,   GRAVA, ) \
    X(Logico,          MonitorSQLNaAbertura,                    false,                                                        CAMPO,   ESPELHA,      SetMonitorSQLNaAbertura) \
    X(Logico,          UsuarioPadraoFirebird,                   false,                                                        CAMPO,   ESPELHA,      SetUsuarioPadraoFirebird) \
    X(Texto,           LoginPadrao,                             QString(),                                                    CAMPO,   ESPELHA,      SetLoginPadrao) \
    X(Texto,           SenhaPadrao,                             QString(),                                                    CAMPO,   ESPELHA,      SetSenhaPadrao) \
    X(Texto,           DirAtualizacaoScript,                    QString(),                                                    CAMPO,   ESPELHA,      SetDirAtualizacaoScript) \
    X(Inteiro,         Idioma,                                  1,                                                            CAMPO,   ESPELHA,      SetIdioma) \
    X(Texto,           EditorPadrao,                            QString(),                                                    CAMPO,   ESPELHA,      SetEditorPadrao) \
    X(Texto,           NavegadorPadrao,                         QString(),                                                    CAMPO,   ESPELHA,      SetNavegadorPadrao) \
    X(Inteiro,         VersaoSQLServer,                         0,                                                            CAMPO,   ESPELHA,      SetVersaoSQLServer) \
    X(Real,            VersaoOracle,                            12.0,                                                         CAMPO,   ESPELHA,      SetVersaoOracle) \
    X(Texto,           ModuloDanfe,                             QString(),                                                    CAMPO,   GRAVA, ) \
    X(Logico,          AutenticaZeltDMS,                        false,                                                        CAMPO,   GRAVA, ) \
    X(Texto,           URL_API_ZELT,                            QString(),                                                    CAMPO,   GRAVA, ) \
    X(Texto,           Desenvolvimento,                         QString(),                                                    CAMPO,   CAMPO, ) \
    X(Texto,           URLAzure,                                QString(),                                                    CAMPO,   CAMPO, ) \
    X(DataHora,        DataDB,                                  0.0,                                                          CAMPO,   CAMPO, ) \
    /* Relatório de memória */ \
    X(Texto,           StrMensagem,                             QString(),                                                    CAMPO,   ESPELHA,      SetStrMensagem) \
    X(Texto,           NomeArquivoLog,                          QString(),                                                    CAMPO,   ESPELHA,      SetNomeArquivoLog) \
    X(Inteiro,         PctMemoriaUsada,                         0,                                                            CAMPO,   ESPELHA,      SetPctMemoriaUsada) \
    X(Inteiro,         PctMaxMemoriaUsada,                      85,                                                           CAMPO,   ESPELHA,      SetPctMaxMemoriaUsada) \
    X(Real,            MemoriaUtilizada,                        0.0,                                                          CAMPO,   ESPELHA,      SetMemoriaUtilizada) \
    X(Inteiro,         MemoriaPrograma,                         0,                                                            CAMPO,   ESPELHA,      SetMemoriaPrograma) \
    X(Inteiro,         ProcessID,                               0,                                                            CAMPO,   ESPELHA,      SetProcessID) \
    /* Usuário */ \
    X(Texto,           RamalUsuario,                            QString(),                                                    CAMPO,   ESPELHA,      SetRamalUsuario) \
    X(Texto,           NomeUsuario,                             QString(),                                                    CAMPO,   ESPELHA,      SetNomeUsuario) \
    X(Texto,           LoginUsuario,                            QString(),                                                    CAMPO,   ESPELHA,      SetLoginUsuario) \
    X(Texto,           StatusUsuario,                           QString(),                                                    CAMPO,   ESPELHA,      SetStatusUsuario) \
    X(Texto,           Modalidade,                              QString(),                                                    CAMPO,   ESPELHA,      SetModalidade) \
    X(Real,            Pct_Usuario_MO,                          0.0,                                                          CAMPO,   ESPELHA,      SetPct_Usuario_MO) \
    X(Real,            Pct_Usuario,                             0.0,                                                          CAMPO,   ESPELHA,      SetPct_Usuario) \
    X(Real,            Limite_Credito_Usu,                      0.0,                                                          CAMPO,   ESPELHA,      SetLimite_Credito_Usu) \
    X(Inteiro,         Usuario,                                 0,                                                            CAMPO,   ESPELHA,      SetUsuario) \
    X(Inteiro,         Gerente,                                 0,                                                            CAMPO,   ESPELHA,      SetGerente) \
    X(Inteiro,         GrupoUsu,                                0,                                                            CAMPO,   ESPELHA,      SetGrupoUsu) \
    X(Inteiro,         LogMinutos,                              0,                                                            CAMPO,   GRAVA, ) \
    X(Inteiro,         TempoMaximo,                             0,                                                            CAMPO,   ESPELHA,      SetTempoMaximo) \
    X(Inteiro,         MecanicoUsuario,                         0,                                                            CAMPO,   ESPELHA,      SetMecanicoUsuario) \
    X(Inteiro,         VendedorUsuario,                         0,                                                            CAMPO,   ESPELHA,      SetVendedorUsuario) \
    X(Inteiro,         DepartamentoUsuario,                     0,                                                            CAMPO,   ESPELHA,      SetDepartamentoUsuario) \
    X(Inteiro,         CaixaUsuarioRevenda,                     -1,                                                           CAMPO,   ESPELHA,      SetCaixaUsuarioRevenda) \
    X(Inteiro,         ImpressoraUsuarioRomaneio,               -1,                                                           CAMPO,   ESPELHA,      SetImpressoraUsuarioRomaneio) \
    X(DataHora,        DtaUltTrocaSenha,                        0.0,                                                          CAMPO,   ESPELHA_DATA, SetDtaUltTrocaSenha) \
    X(Logico,          UsuarioTrocaSenha,                       false,                                                        CAMPO,   ESPELHA,      SetUsuarioTrocaSenha) \
    X(Logico,          UsuarioSenhaExpirada,                    false,                                                        CAMPO,   ESPELHA,      SetUsuarioSenhaExpirada) \
    X(Texto,           sPbSenhaUsuario,                         QString(),                                                    CAMPO,   ESPELHA,      SetsPbSenhaUsuario) \
    /* Empresa, revenda e data de processamento */ \
    X(DataHora,        DataProcessamento,                       Date(),                                                       CAMPO,   ESPELHA_DATA, SetDataProcessamento) \
    X(Inteiro,         Empresa,                                 0,                                                            CAMPO,   ESPELHA,      SetEmpresa) \
    X(Texto,           NomeEmpresa,                             QString(),                                                    CAMPO,   ESPELHA,      SetNomeEmpresa) \
    X(Inteiro,         Revenda,                                 0,                                                            CAMPO,   ESPELHA,      SetRevenda) \
    X(Inteiro,         ClienteRevenda,                          0,                                                            CAMPO,   ESPELHA,      SetClienteRevenda) \
    X(Inteiro,         ClienteOSGarantiaFabrica,                0,                                                            CAMPO,   ESPELHA,      SetClienteOSGarantiaFabrica) \
    X(Texto,           RazaoSocial,                             QString(),                                                    CAMPO,   ESPELHA,      SetRazaoSocial) \
    X(Texto,           NomeFantasia,                            QString(),                                                    CAMPO,   ESPELHA,      SetNomeFantasia) \
    X(Texto,           RevendaRodape,                           QString(),                                                    CAMPO,   ESPELHA,      SetRevendaRodape) \
    X(Inteiro,         QtdHorasDifServidor,                     0,                                                            CAMPO,   ESPELHA,      SetQtdHorasDifServidor) \
    X(Texto,           CNPJ,                                    QString(),                                                    CAMPO,   ESPELHA,      SetCNPJ) \
    X(Texto,           Marca,                                   QString(),                                                    CAMPO,   ESPECIAL,     SetMarca) \
    X(Texto,           TipoMarca,                               QString(),                                                    CAMPO,   ESPELHA,      SetTipoMarca) \
    X(Texto,           RevendaMontadora,                        QStringLiteral("N"),                                          CAMPO,   ESPELHA,      SetRevendaMontadora) \
    X(Logico,          TarvekVW,                                false,                                                        CAMPO,   ESPECIAL,     SetTarvekVW) \
    X(Texto,           DirArquivos,                             QString(),                                                    CAMPO,   ESPELHA,      SetDirArquivos) \
    X(Texto,           DirArquivosWeb,                          QString(),                                                    CAMPO,   CAMPO, ) \
    X(Texto,           DirArquivosWebPadrao,                    QStringLiteral("DocumentosWeb\\"),                            CAMPO,   CAMPO, ) \
    X(Texto,           DirArquivosExportacao,                   QString(),                                                    CAMPO,   ESPECIAL,     SetDirArquivosExportacao) \
    X(Texto,           UFRevenda,                               QString(),                                                    CAMPO,   ESPELHA,      SetUFRevenda) \
    X(Texto,           Extensao_agendaProc,                     QString(),                                                    CAMPO,   ESPELHA,      SetExtensao_agendaProc) \
    X(Logico,          Regime_Pecas_ST,                         false,                                                        CAMPO,   ESPELHA,      SetRegime_Pecas_ST) \
    X(Logico,          Tributa_IPI_Pecas,                       false,                                                        CAMPO,   ESPELHA,      SetTributa_IPI_Pecas) \
    X(Logico,          Homologacao,                             false,                                                        CAMPO,   ESPELHA,      SetHomologacao) \
    X(DataHora,        DataEncerramento,                        0.0,                                                          CAMPO,   ESPELHA,      setDataEncerramento) \
    X(Inteiro,         Codigo_do_Cliente,                       0,                                                            CAMPO,   ESPELHA,      SetCodigo_do_Cliente) \
    X(Texto,           Sistema,                                 QString(),                                                    CAMPO,   ESPELHA,      SetSistema) \
    X(Logico,          IntegraICarros,                          false,                                                        CAMPO,   ESPELHA,      SetIntegraICarros) \
    X(Logico,          UsaPAFECF,                               false,                                                        CAMPO,   ESPELHA,      SetUsaPAFECF) \
    X(Texto,           UrlPlenkoClient,                         QString(),                                                    CAMPO,   GRAVA, ) \
    X(Logico,          UsaNFCe,                                 false,                                                        CAMPO,   ESPELHA,      SetUsaNFCe) \
    X(Inteiro,         SistemaSAT,                              0,                                                            CAMPO,   ESPELHA,      SetSistemaSAT) \
    X(Texto,           URLZeltDMS,                              QString(),                                                    CAMPO,   ESPELHA,      SetURLZeltDMS) \
    X(Texto,           APIZeltDMS,                              QString(),                                                    CALCULA, ESPELHA,      SetAPIZeltDMS) \
    X(Logico,          Bitributacao,                            false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          DownloadDocCnpjRevenda,                  false,                                                        CAMPO,   GRAVA, ) \
    /* Marca */ \
    X(Logico,          MostrarParametrosVW,                     false,                                                        CAMPO,   ESPELHA,      SetMostrarParametrosVW) \
    X(Logico,          MostrarParametrosHPE,                    false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          MostrarParametrosToyota,                 false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          MostrarParametrosVelmarin,               false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          MostrarAGCO,                             false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          Usa_FordSEIS,                            false,                                                        CAMPO,   ESPELHA,      SetUsa_FordSEIS) \
    X(Logico,          UsaPPSoJSON,                             false,                                                        CAMPO,   ESPELHA,      SetUsaPPSoJSON) \
    X(Texto,           NomeLogXMLPPSo,                          QString(),                                                    CAMPO,   GRAVA, ) \
    X(Logico,          PodeAtualizarIcone,                      true,                                                         CAMPO,   CAMPO, ) \
    X(ListaTexto,      MarcaCherry,                             (QStringLiteral("CHE,CH,CHER,CAOA").split(QLatin1Char(','))), CAMPO,   LEITURA, ) \
    X(ListaTexto,      MarcaHyundai,                            (QStringLiteral("HYU,HYUN,HYD,HMB").split(QLatin1Char(','))), CAMPO,   LEITURA, ) \
    /* Modo de execução e telas */ \
    X(Logico,          AbrirMenusWebNoDesktop,                  false,                                                        CAMPO,   GRAVA, ) \
    X(Inteiro,         UltimoMenuChamado,                       0,                                                            CAMPO,   ESPELHA,      SetUltimoMenuChamado) \
    X(Inteiro,         PosicaoForm,                             30,                                                           CALCULA, GRAVA, ) \
    X(Logico,          ELoginAutomatico,                        false,                                                        CAMPO,   ESPELHA,      SetELoginAutomatico) \
    X(Texto,           MenuLoginAutomatico,                     QString(),                                                    CAMPO,   ESPELHA,      SetMenuLoginAutomatico) \
    X(Texto,           ProcessoLoginAutomatico,                 QString(),                                                    CAMPO,   ESPELHA,      SetProcessoLoginAutomatico) \
    X(Logico,          FecharAposExecucao,                      false,                                                        CAMPO,   GRAVA, ) \
    /* Front-end web e perguntas do servidor */ \
    X(Texto,           sPbMsgTarvekWeb,                         QString(),                                                    CAMPO,   ESPELHA,      SetsPbMsgTarvekWeb) \
    X(Texto,           MensagemWebService,                      QString(),                                                    CAMPO,   CAMPO, ) \
    X(Logico,          AguardandoCallback,                      false,                                                        CAMPO,   CAMPO, ) \
    X(Texto,           RetornoCallback,                         QString(),                                                    CAMPO,   CAMPO, ) \
    X(Inteiro,         PilhaCallback,                           0,                                                            CAMPO,   CAMPO, ) \
    X(PerguntaWeb,     MensagemPergunta,                        nullptr,                                                      CAMPO,   CAMPO, ) \
    X(ConfirmacaoWeb,  MensagemWebConfirmacao,                  nullptr,                                                      CAMPO,   CAMPO, ) \
    /* Autenticação federada */ \
    X(Logico,          UtilizaAutenticacaoFederada,             false,                                                        CAMPO,   GRAVA, ) \
    X(UsuarioFederado, UsuarioAutenticacaoFederada,             (TUsuarioAutenticacaoFederada{-1, QString(), QString()}),     CAMPO,   GRAVA, ) \
    X(Texto,           Tenand_id,                               QString(),                                                    CAMPO,   GRAVA, ) \
    X(Texto,           Application_id,                          QString(),                                                    CAMPO,   GRAVA, ) \
    X(Texto,           scopo,                                   QString(),                                                    CAMPO,   GRAVA, ) \
    X(Texto,           Url_Callback_Desktop,                    QString(),                                                    CAMPO,   GRAVA, ) \
    X(Texto,           Url_Callback_Web,                        QString(),                                                    CAMPO,   GRAVA, ) \
    /* EIS */ \
    X(Texto,           ArquivoEIS,                              QString(),                                                    CAMPO,   ESPELHA,      SetArquivoEIS) \
    X(Texto,           SenhaEIS,                                QString(),                                                    CAMPO,   ESPELHA,      SetSenhaEIS) \
    X(Texto,           AnoMesEIS,                               QString(),                                                    CAMPO,   ESPELHA,      SetAnoMesEIS) \
    X(Texto,           EmpresaUsuEIS,                           QString(),                                                    CAMPO,   ESPELHA,      SetEmpresaUsuEIS) \
    X(Texto,           RevendaUsuEIS,                           QString(),                                                    CAMPO,   ESPELHA,      SetRevendaUsuEIS) \
    X(Texto,           ModuloEIS,                               QString(),                                                    CAMPO,   ESPELHA,      SetModuloEIS) \
    X(Texto,           ModulosEIS,                              QString(),                                                    CAMPO,   ESPELHA,      SetModulosEIS) \
    X(Texto,           VersaoEIS,                               QStringLiteral("7.0"),                                        CAMPO,   ESPELHA,      SetVersaoEIS) \
    X(Texto,           EmpRevAutoEIS,                           QString(),                                                    CAMPO,   ESPELHA,      SetEmpRevAutoEIS) \
    X(Logico,          OcultoEIS,                               false,                                                        CAMPO,   ESPELHA,      SetOcultoEIS) \
    X(Logico,          LogadoEIS,                               false,                                                        CAMPO,   ESPELHA,      SetLogadoEIS) \
    X(Logico,          ModificadoEIS,                           false,                                                        CAMPO,   ESPELHA,      SetModificadoEIS) \
    X(Logico,          AtualizacaoDiretaEIS,                    false,                                                        CAMPO,   ESPELHA,      SetAtualizacaoDiretaEIS) \
    X(Inteiro,         EmpresaEIS,                              0,                                                            CAMPO,   ESPELHA,      SetEmpresaEIS) \
    X(Inteiro,         RevendaEIS,                              0,                                                            CAMPO,   ESPELHA,      SetRevendaEIS) \
    X(Inteiro,         MesEIS,                                  0,                                                            CAMPO,   ESPELHA,      SetMesEIS) \
    X(Inteiro,         AnoEIS,                                  0,                                                            CAMPO,   ESPELHA,      SetAnoEIS) \
    X(Logico,          ConsideraMovCCustoEIS,                   false,                                                        CAMPO,   ESPELHA,      SetConsideraMovCCustoEIS) \
    /* Políticas de preço */ \
    X(Real,            Politica_1,                              0.0,                                                          CAMPO,   ESPELHA,      SetPolitica_1) \
    X(Real,            Politica_2,                              0.0,                                                          CAMPO,   ESPELHA,      SetPolitica_2) \
    X(Real,            Politica_3,                              0.0,                                                          CAMPO,   ESPELHA,      SetPolitica_3) \
    X(Real,            Politica_4,                              0.0,                                                          CAMPO,   ESPELHA,      SetPolitica_4) \
    X(Texto,           Des_Politica_1,                          QString(),                                                    CAMPO,   ESPELHA,      SetDes_Politica_1) \
    X(Texto,           Des_Politica_2,                          QString(),                                                    CAMPO,   ESPELHA,      SetDes_Politica_2) \
    X(Texto,           Des_Politica_3,                          QString(),                                                    CAMPO,   ESPELHA,      SetDes_Politica_3) \
    X(Texto,           Des_Politica_4,                          QString(),                                                    CAMPO,   ESPELHA,      SetDes_Politica_4) \
    X(Inteiro,         Politica_Atual,                          0,                                                            CAMPO,   ESPELHA,      SetPolitica_Atual) \
    X(Logico,          Usa_Politica_Preco,                      false,                                                        CAMPO,   ESPELHA,      SetUsa_Politica_Preco) \
    X(Texto,           Politica_Unica,                          QString(),                                                    CAMPO,   ESPELHA,      SetPolitica_Unica) \
    X(Logico,          Usa_Preco_Pacote,                        false,                                                        CAMPO,   ESPELHA,      SetUsa_Preco_Pacote) \
    X(Logico,          Usa_Preco_Edicao,                        false,                                                        CAMPO,   ESPELHA,      SetUsa_Preco_Edicao) \
    /* Agenda e contato */ \
    X(DataHora,        DataLembrar,                             0.0,                                                          CAMPO,   ESPELHA_DATA, SetDataLembrar) \
    X(DataHora,        DataPreAgendado,                         0.0,                                                          CAMPO,   ESPELHA_DATA, SetDataPreAgendado) \
    X(DataHora,        DataToleranciaPre,                       0.0,                                                          CAMPO,   ESPELHA_DATA, SetDataToleranciaPre) \
    X(DataHora,        DataToleranciaLem,                       0.0,                                                          CAMPO,   ESPELHA_DATA, SetDataToleranciaLem) \
    X(Logico,          Interesse_Obrigatorio,                   false,                                                        CAMPO,   ESPELHA,      SetInteresse_Obrigatorio) \
    X(Logico,          Interesse_Gravado,                       false,                                                        CAMPO,   ESPELHA,      SetInteresse_Gravado) \
    X(Inteiro,         Nr_Contato,                              0,                                                            CAMPO,   ESPELHA,      SetNr_Contato) \
    X(Texto,           AgendDest,                               QString(),                                                    CAMPO,   ESPELHA,      SetAgendDest) \
    X(Texto,           AgendCamin,                              QString(),                                                    CAMPO,   ESPELHA,      SetAgendCamin) \
    X(Inteiro,         ProcessoAgenda,                          0,                                                            CAMPO,   ESPELHA,      SetProcessoAgenda) \
    /* Pré-venda */ \
    X(Logico,          EhPreVenda,                              false,                                                        CAMPO,   ESPELHA,      SetEhPreVenda) \
    X(Logico,          EhNFJaEmitida,                           false,                                                        CAMPO,   ESPELHA,      SetEhNFJaEmitida) \
    X(Inteiro,         NroPreVenda,                             0,                                                            CAMPO,   ESPELHA,      SetNroPreVenda) \
    /* Outros módulos */ \
    X(Texto,           UsuarioGWM,                              QString(),                                                    CAMPO,   ESPELHA,      SetUsuarioGWM) \
    X(Texto,           SenhaGWM,                                QString(),                                                    CAMPO,   ESPELHA,      SetSenhaGWM) \
    X(Texto,           UF_do_Cliente,                           QString(),                                                    CAMPO,   ESPELHA,      SetUF_do_Cliente) \
    X(Texto,           Calcula_ICMRet_Venda_DE,                 QString(),                                                    CAMPO,   ESPELHA,      SetCalcula_ICMRet_Venda_DE) \
    X(Inteiro,         SinalizadorGM,                           0,                                                            CAMPO,   ESPELHA,      SetSinalizadorGM) \
    X(Logico,          ConsGerencialPecas,                      false,                                                        CAMPO,   CAMPO, ) \
    X(Logico,          VisualizarOrdemCompra,                   false,                                                        CAMPO,   ESPELHA,      SetVisualizarOrdemCompra) \
    /* Caixa, impressora fiscal e cartões */ \
    X(Texto,           Caixa,                                   QString(),                                                    CAMPO,   GRAVA, ) \
    X(Texto,           ControlaECF_SC,                          QString(),                                                    CAMPO,   ESPELHA,      SetControlaECF_SC) \
    X(Texto,           BancoPadrao,                             QString(),                                                    CAMPO,   ESPELHA,      SetBancoPadrao) \
    X(Texto,           Mensagem_Cupom,                          QString(),                                                    CAMPO,   ESPELHA,      SetMensagem_Cupom) \
    X(Texto,           TextoNFiscal,                            QString(),                                                    CAMPO,   ESPELHA,      SetTextoNFiscal) \
    X(Texto,           DiretorioCupomRemoto,                    QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioCupomRemoto) \
    X(Texto,           DiretorioRetornoTxt,                     QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioRetornoTxt) \
    X(Texto,           DiretorioTxtContigencia,                 QString(),                                                    CAMPO,   ESPELHA,      SettxtContingenciaNFe) \
    X(Texto,           SepararNotasPecasST,                     QString(),                                                    CAMPO,   ESPELHA,      SetSepararNotasPecasST) \
    X(Texto,           DiretorioReqHiperCard,                   QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioReqHiperCard) \
    X(Texto,           DiretorioRespHiperCard,                  QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioRespHiperCard) \
    X(Texto,           DiretorioReqGP,                          QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioReqGP) \
    X(Texto,           DiretorioRespGP,                         QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioRespGP) \
    X(Texto,           DiretorioReqTB,                          QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioReqTB) \
    X(Texto,           DiretorioRespTB,                         QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioRespTB) \
    X(Texto,           DiretorioReqSW,                          QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioReqSW) \
    X(Texto,           DiretorioRespSW,                         QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioRespSW) \
    X(Texto,           DiretorioBKP,                            QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioBKP) \
    X(Texto,           sPbDirCupons,                            QString(),                                                    CAMPO,   ESPELHA,      SetsPbDirCupons) \
    X(Texto,           sPbNroLaudoPAFECF,                       QString(),                                                    CAMPO,   ESPELHA,      SetsPbNroLaudoPAFECF) \
    X(Texto,           sPbCodigoMD5,                            QString(),                                                    CAMPO,   ESPELHA,      SetsPbCodigoMD5) \
    X(Texto,           DiretorioXMLCupom,                       QString(),                                                    CAMPO,   ESPELHA,      SetDiretorioXMLCupom) \
    X(Texto,           sPbContatoUltimoCupom,                   QString(),                                                    CAMPO,   ESPELHA,      SetsPbContatoUltimoCupom) \
    X(Texto,           sPbNroUltimoCupom,                       QString(),                                                    CAMPO,   ESPELHA,      SetsPbNroUltimoCupom) \
    X(Texto,           sPbTipoTranUltimoCupom,                  QString(),                                                    CAMPO,   ESPELHA,      SetsPbTipoTranUltimoCupom) \
    X(Texto,           sPbTipoOSUltimoCupom,                    QString(),                                                    CAMPO,   ESPELHA,      SetsPbTipoOSUltimoCupom) \
    X(Texto,           sPbOrigemUltimoCupom,                    QString(),                                                    CAMPO,   ESPELHA,      SetsPbOrigemUltimoCupom) \
    X(Texto,           sPbFatOperacaoUltimoCupom,               QString(),                                                    CAMPO,   ESPELHA,      SetsPbFatOperacaoUltimoCupom) \
    X(Texto,           sPbTipoNFOSUltimoCupom,                  QString(),                                                    CAMPO,   ESPELHA,      SetsPbTipoNFOSUltimoCupom) \
    X(Texto,           sPbOperacaoUltimoCupom,                  QString(),                                                    CAMPO,   ESPELHA,      SetsPbOperacaoUltimoCupom) \
    X(Texto,           sPbGerarCupomFiscal,                     QString(),                                                    CAMPO,   ESPELHA,      SetsPbGerarCupomFiscal) \
    X(Texto,           sPbCupomEmitidoOK,                       QString(),                                                    CAMPO,   ESPELHA,      SetsPbCupomEmitidoOK) \
    X(Texto,           sPbNroImpressoraFiscal,                  QString(),                                                    CAMPO,   ESPELHA,      SetsPbNroImpressoraFiscal) \
    X(Texto,           sPbNroSerieImpressoraFiscal,             QString(),                                                    CAMPO,   ESPELHA,      SetsPbNroSerieImpressoraFiscal) \
    X(Texto,           sPbModeloImpressoraFiscal,               QString(),                                                    CAMPO,   ESPELHA,      SetsPbModeloImpressoraFiscal) \
    X(Texto,           spbNomeArqReq9Anexo10,                   QString(),                                                    CAMPO,   ESPELHA,      SetspbNomeArqReq9Anexo10) \
    X(Texto,           sPbNomeArqCriptografado,                 QString(),                                                    CAMPO,   ESPELHA,      SetsPbNomeArqCriptografado) \
    X(Texto,           sPbContatoPV,                            QString(),                                                    CAMPO,   ESPELHA,      SetsPbContatoPV) \
    X(Texto,           sPbNumeroOrcamentoPV,                    QString(),                                                    CAMPO,   ESPELHA,      SetsPbNumeroOrcamentoPV) \
    X(Texto,           sPbNomeArquivoCupom,                     QString(),                                                    CAMPO,   ESPELHA,      SetsPbNomeArquivoCupom) \
    X(Texto,           sPbMensagemRegEsp,                       QString(),                                                    CAMPO,   ESPELHA,      SetsPbMensagemRegEsp) \
    X(Texto,           spbChavePublica,                         QString(),                                                    CAMPO,   ESPELHA,      SetspbChavePublica) \
    X(Texto,           sPbChavePrivada,                         QString(),                                                    CAMPO,   ESPELHA,      SetsPbChavePrivada) \
    X(Logico,          bPbEhPafECF,                             false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbUsaTEF,                               false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbUsouUsaComprovanteNaoFiscalVinculado, false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          HomologTEF,                              false,                                                        CAMPO,   ESPELHA,      SetHomologTEF) \
    X(Logico,          EntraFrenteCaixa,                        false,                                                        CAMPO,   ESPELHA,      SetEntraFrenteCaixa) \
    X(Logico,          EmiteCupomConcomitante,                  false,                                                        CAMPO,   ESPELHA,      SetEmiteCupomConcomitante) \
    X(Logico,          EhEmissaoPreVendaRedZ,                   false,                                                        CAMPO,   ESPELHA,      SetEhEmissaoPreVendaRedZ) \
    X(Logico,          ehCupomConcomitante,                     false,                                                        CAMPO,   ESPELHA,      SetehCupomConcomitante) \
    X(Logico,          CondFinanc,                              false,                                                        CAMPO,   ESPELHA,      SetCondFinanc) \
    X(Logico,          CondFatur,                               false,                                                        CAMPO,   ESPELHA,      SetCondFatur) \
    X(Logico,          CondChequePre,                           false,                                                        CAMPO,   ESPELHA,      SetCondChequePre) \
    X(Logico,          CondCartao,                              false,                                                        CAMPO,   ESPELHA,      SetCondCartao) \
    X(Logico,          Cod_Item,                                false,                                                        CAMPO,   ESPELHA,      SetCod_Item) \
    X(Logico,          Chama_Bloqueto,                          false,                                                        CAMPO,   ESPELHA,      SetChama_Bloqueto) \
    X(Logico,          Hiper_Card,                              false,                                                        CAMPO,   ESPELHA,      SetHiper_Card) \
    X(Logico,          Rede_Padrao,                             false,                                                        CAMPO,   ESPELHA,      SetRede_Padrao) \
    X(Logico,          Tec_Ban,                                 false,                                                        CAMPO,   ESPELHA,      SetTec_Ban) \
    X(Logico,          Usa_ECF,                                 false,                                                        CAMPO,   ESPELHA,      SetUsa_ECF) \
    X(Logico,          Emitir_2Via_Cupom,                       false,                                                        CAMPO,   ESPELHA,      SetEmitir_2Via_Cupom) \
    X(Logico,          bPbInformaMotivoRenegociacao,            false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbInformalOTE,                          false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbDedicado,                             false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbDedicadoSW,                           false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbDiscado,                              false,                                                        CAMPO,   GRAVA, ) \
    X(Logico,          bPbConsultaCheque,                       false,                                                        CAMPO,   GRAVA, ) \
    X(Inteiro,         Impressora,                              0,                                                            CAMPO,   ESPELHA,      SetImpressora) \
    X(Logico,          ImprimirDireto,                          false,                                                        CAMPO,   ESPELHA,      setImprimirDireto) \
    X(Inteiro,         PortaECF,                                0,                                                            CAMPO,   ESPELHA,      SetPortaECF) \
    X(Inteiro,         Qtd_cupons_TEF,                          0,                                                            CAMPO,   ESPELHA,      SetQtd_cupons_TEF) \
    X(Inteiro,         Tempo_Atualizacao,                       0,                                                            CAMPO,   ESPELHA,      SetTempo_Atualizacao) \
    X(Inteiro,         Tempo_Nota,                              0,                                                            CAMPO,   ESPELHA,      SetTempo_Nota) \
    X(Inteiro,         Tempo_Espera_NFe,                        0,                                                            CAMPO,   ESPELHA,      SetTempo_Espera_NFe) \
    X(Inteiro,         iPbCodPdv,                               0,                                                            CAMPO,   ESPELHA,      SetiPbCodPdv) \
    X(Inteiro,         iPbUltTEFVinc,                           0,                                                            CAMPO,   ESPELHA,      SetiPbUltTEFVinc) \
    X(Real,            dPbUltimoVlrNaoFiscal,                   0.0,                                                          CAMPO,   ESPELHA,      SetdPbUltimoVlrNaoFiscal) \
    X(Texto,           sPbUsaPISCOFINSVeicUsados,               QString(),                                                    CAMPO,   ESPELHA,      SetsPbUsaPISCOFINSVeicUsados) \
    X(Logico,          Servico_ICMS,                            false,                                                        CAMPO,   ESPELHA,      SetServico_ICMS) \
    X(Texto,           Host,                                    QString(),                                                    CAMPO,   GRAVA, ) \
    X(Inteiro,         PosicaoPorta,                            0,                                                            CAMPO,   GRAVA, ) \
    X(Logico,          UsaZeltTef,                              false,                                                        CAMPO,   ESPELHA,      SetUsaZeltTef) \
    X(Texto,           ZeltTefPastaReq,                         QString(),                                                    CAMPO,   ESPELHA,      SetZeltTefPastaReq) \
    X(Texto,           ZeltTefPasta,                            QString(),                                                    CAMPO,   ESPELHA,      SetZeltTefPasta) \
    X(Logico,          bPbEmiteNFCeContingencia,                false,                                                        CAMPO,   GRAVA, ) \
    X(Inteiro,         CodigoPDVQRZelt,                         0,                                                            CAMPO,   ESPELHA,      SetCodigoPDVQRZelt) \
    /* NF-e */ \
    X(Inteiro,         NfeAmbiente,                             0,                                                            CAMPO,   ESPELHA,      SetNfeAmbiente) \
    X(Inteiro,         NfeCodigoUf,                             0,                                                            CAMPO,   ESPELHA,      SetNfeCodigoUf) \
    X(Texto,           NfeTipoUtilizacao,                       QString(),                                                    CAMPO,   ESPELHA,      SetNfeTipoUtilizacao) \
    X(Texto,           WsIntegracaoNfe,                         QString(),                                                    CAMPO,   ESPELHA,      SetWsIntegracaoNfe) \
    X(Texto,           PathSchemaNfe,                           QString(),                                                    CAMPO,   ESPELHA,      SetPathSchemaNfe) \
    X(Texto,           NfeCertificado,                          QString(),                                                    CAMPO,   ESPELHA,      SetNfeCertificado) \
    X(Texto,           WsRecepcaoDpec,                          QString(),                                                    CAMPO,   ESPELHA,      SetWsRecepcaoDpec) \
    X(Texto,           WsNfeRecepcao,                           QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeRecepcao) \
    X(Texto,           WsNfeRetRecepcao,                        QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeRetRecepcao) \
    X(Texto,           WsNfeCancelamento,                       QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeCancelamento) \
    X(Texto,           WsNfeInutilizacao,                       QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeInutilizacao) \
    X(Texto,           WsNfeConsultaProtocolo,                  QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeConsultaProtocolo) \
    X(Texto,           WsNfeStatusServico,                      QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeStatusServico) \
    X(Texto,           WsNfeEvento,                             QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeEvento) \
    X(Texto,           WsNfeCartaCorrecao,                      QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeCartaCorrecao) \
    X(Texto,           WsNfeManifestoDest,                      QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeManifestoDest) \
    X(Texto,           WsNfeDistribuicaoDFe,                    QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeDistribuicaoDFe) \
    X(Texto,           WsNfeDistribuicaoCTe,                    QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeDistribuicaoCTe) \
    X(Texto,           TipoContingenciaNFe,                     QString(),                                                    CAMPO,   ESPELHA,      SetTipoContingenciaNFe) \
    X(Texto,           TipoContingenciaSVC,                     QString(),                                                    CAMPO,   ESPELHA,      SetTipoContingenciaSVC) \
    X(Texto,           WsNfeRecepcaoSVC,                        QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeRecepcaoSVC) \
    X(Texto,           WsNfeRetRecepcaoSVC,                     QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeRetRecepcaoSVC) \
    X(Texto,           WsNfeCancelamentoSVC,                    QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeCancelamentoSVC) \
    X(Texto,           WsNfeInutilizacaoSVC,                    QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeInutilizacaoSVC) \
    X(Texto,           WsNfeConsultaProtocoloSVC,               QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeConsultaProtocoloSVC) \
    X(Texto,           WsNfeStatusServicoSVC,                   QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeStatusServicoSVC) \
    X(Texto,           WsNfeEventoSVC,                          QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeEventoSVC) \
    X(Texto,           WsNfeCartaCorrecaoSVC,                   QString(),                                                    CAMPO,   ESPELHA,      SetWsNfeCartaCorrecaoSVC) \
    X(Texto,           VersaoNfeOrigem,                         QString(),                                                    CAMPO,   ESPELHA,      SetVersaoNfeOrigem) \
    X(Texto,           VersaoNfeSVC,                            QString(),                                                    CAMPO,   ESPELHA,      SetVersaoNfeSVC) \
    X(Texto,           SincroniaNfeOrigem,                      QString(),                                                    CAMPO,   ESPELHA,      SetSincroniaNfeOrigem) \
    X(Texto,           SincroniaNfeSVC,                         QString(),                                                    CAMPO,   ESPELHA,      SetSincroniaNfeSVC) \
    X(Texto,           PathNfeEmitida,                          QString(),                                                    CAMPO,   ESPELHA,      SetPathNfeEmitida) \
    X(Texto,           PathCertificado,                         QString(),                                                    CAMPO,   ESPELHA,      SetPathCertificado) \
    X(Texto,           PasswordCertificado,                     QString(),                                                    CAMPO,   ESPELHA,      SetPasswordCertificado) \
    /* Bloco X */ \
    X(Texto,           PastaArquivosBlocoX,                     QString(),                                                    CAMPO,   ESPELHA,      SetPastaArquivosBlocoX) \
    X(Texto,           PastaArquivosBlocoXEstoq,                QString(),                                                    CAMPO,   ESPELHA,      SetPastaArquivosBlocoXEstoq) \
    X(Texto,           PastaArquivosBlocoXLog,                  QString(),                                                    CAMPO,   ESPELHA,      SetPastaArquivosBlocoXLog)

// The rows of the session upload, in the order they go up:
//
//   X(nome, letra, não enviado quando igual a)
//
// A row goes up unless the property reads the value of the third column: the
// empty value of its kind, or for the rows listed apart the default the session
// had at its creation (the database password and the Oracle user compare with
// the defaults this object got from the settings). `GrupoUsu` is listed twice:
// it always goes up once, and twice when it is neither 0 nor 1.
#define ZELT_APLICACAO_ENVIO(X) \
    X(AgendCamin, S, QString()) \
    X(AgendDest, S, QString()) \
    X(AnoEIS, F, 0) \
    X(AnoMesEIS, S, QString()) \
    X(ArquivoEIS, S, QString()) \
    X(AtualizacaoDiretaEIS, B, false) \
    X(Calcula_ICMRet_Venda_DE, S, QString()) \
    X(ClienteOSGarantiaFabrica, F, 0) \
    X(ClienteRevenda, F, 0) \
    X(CNPJ, S, QString()) \
    X(Codigo_do_Cliente, F, 0) \
    X(Conexao, S, QString()) \
    X(ConsideraMovCCustoEIS, B, false) \
    X(MonitorSQLNaAbertura, B, false) \
    X(DataProcessamento, D, Date()) \
    X(DepartamentoUsuario, F, 0) \
    X(Des_Politica_1, S, QString()) \
    X(Des_Politica_2, S, QString()) \
    X(Des_Politica_3, S, QString()) \
    X(Des_Politica_4, S, QString()) \
    X(DirArquivos, S, QString()) \
    X(DirArquivosExportacao, S, QString()) \
    X(DirAtualizacao, S, QString()) \
    X(DirAtualizacaoScript, S, QString()) \
    X(DtaUltTrocaSenha, D, 0.0) \
    X(EditorPadrao, S, QString()) \
    X(MostrarParametrosVW, B, false) \
    X(EhNFJaEmitida, B, false) \
    X(EhPreVenda, B, false) \
    X(ELoginAutomatico, B, false) \
    X(Empresa, F, 0) \
    X(EmpresaEIS, F, 0) \
    X(EmpresaUsuEIS, S, QString()) \
    X(EmpRevAutoEIS, S, QString()) \
    X(Extensao_agendaProc, S, QString()) \
    X(Gerente, F, 0) \
    X(GrupoUsu, F, 0) \
    X(Homologacao, B, false) \
    X(GrupoUsu, F, 1) \
    X(Interesse_Gravado, B, false) \
    X(Interesse_Obrigatorio, B, false) \
    X(IP, S, QString()) \
    X(Limite_Credito_Usu, F, 0.0) \
    X(LocalServidor, S, QString()) \
    X(LogadoEIS, B, false) \
    X(LoginPadrao, S, QString()) \
    X(LoginUsuario, S, QString()) \
    X(Marca, S, QString()) \
    X(MecanicoUsuario, F, 0) \
    X(MemoriaUtilizada, F, 0.0) \
    X(MemoriaPrograma, F, 0) \
    X(ProcessID, F, 0) \
    X(MenuLoginAutomatico, S, QString()) \
    X(MesEIS, F, 0) \
    X(Modalidade, S, QString()) \
    X(ModificadoEIS, B, false) \
    X(ModuloEIS, S, QString()) \
    X(ModulosEIS, S, QString()) \
    X(TarvekVW, B, false) \
    X(NomeArquivoLog, S, QString()) \
    X(NomeEmpresa, S, QString()) \
    X(NomeUsuario, S, QString()) \
    X(NroPreVenda, F, 0) \
    X(Nr_Contato, F, 0) \
    X(OcultoEIS, B, false) \
    X(PctMaxMemoriaUsada, F, 85) \
    X(PctMemoriaUsada, F, 0) \
    X(Pct_Usuario, F, 0.0) \
    X(Pct_Usuario_MO, F, 0.0) \
    X(Politica_1, F, 0.0) \
    X(Politica_2, F, 0.0) \
    X(Politica_3, F, 0.0) \
    X(Politica_4, F, 0.0) \
    X(Politica_Atual, F, 0) \
    X(Politica_Unica, S, QString()) \
    X(Porta, S, QString()) \
    X(PosicaoForm, F, 30) \
    X(ProcessoAgenda, F, 0) \
    X(ProcessoLoginAutomatico, S, QString()) \
    X(RamalUsuario, S, QString()) \
    X(RazaoSocial, S, QString()) \
    X(NomeFantasia, S, QString()) \
    X(RevendaRodape, S, QString()) \
    X(QtdHorasDifServidor, F, 0) \
    X(Redirecionador, S, QStringLiteral("N")) \
    X(UsuarioOracle, S, fPadraoUsuarioOracle) \
    X(Regime_Pecas_ST, B, false) \
    X(Revenda, F, 0) \
    X(RevendaEIS, F, 0) \
    X(RevendaUsuEIS, S, QString()) \
    X(SenhadoBanco, S, fPadraoSenhadoBanco) \
    X(SenhaEIS, S, QString()) \
    X(SenhaGWM, S, QString()) \
    X(SenhaPadrao, S, QString()) \
    X(SinalizadorGM, F, 0) \
    X(Sistema, S, QString()) \
    X(sPbMsgTarvekWeb, S, QString()) \
    X(StatusUsuario, S, QString()) \
    X(StrMensagem, S, QString()) \
    X(TempoMaximo, F, 0) \
    X(TipoMarca, S, QString()) \
    X(Tributa_IPI_Pecas, B, false) \
    X(UFRevenda, S, QString()) \
    X(UF_do_Cliente, S, QString()) \
    X(UltimoMenuChamado, F, 0) \
    X(UsaPAFECF, B, false) \
    X(Usa_Politica_Preco, B, false) \
    X(Usa_Preco_Edicao, B, false) \
    X(Usa_Preco_Pacote, B, false) \
    X(Usuario, F, 0) \
    X(UsuarioGWM, S, QString()) \
    X(UsuarioPadraoFirebird, B, false) \
    X(UsuarioSenhaExpirada, B, false) \
    X(UsuarioTrocaSenha, B, false) \
    X(VendedorUsuario, F, 0) \
    X(VersaoBD, F, QString()) \
    X(ReleaseBD, F, QStringLiteral("0")) \
    X(VersaoEIS, S, QStringLiteral("7.0")) \
    X(CaixaUsuarioRevenda, F, -1) \
    X(Caixa, S, QString()) \
    X(ControlaECF_SC, S, QString()) \
    X(BancoPadrao, S, QString()) \
    X(Mensagem_Cupom, S, QString()) \
    X(TextoNFiscal, S, QString()) \
    X(DiretorioCupomRemoto, S, QString()) \
    X(DiretorioRetornoTxt, S, QString()) \
    X(SepararNotasPecasST, S, QString()) \
    X(DiretorioReqHiperCard, S, QString()) \
    X(DiretorioRespHiperCard, S, QString()) \
    X(DiretorioReqGP, S, QString()) \
    X(DiretorioRespGP, S, QString()) \
    X(DiretorioReqTB, S, QString()) \
    X(DiretorioRespTB, S, QString()) \
    X(DiretorioReqSW, S, QString()) \
    X(DiretorioRespSW, S, QString()) \
    X(DiretorioBKP, S, QString()) \
    X(sPbDirCupons, S, QString()) \
    X(sPbNroLaudoPAFECF, S, QString()) \
    X(sPbCodigoMD5, S, QString()) \
    X(DiretorioXMLCupom, S, QString()) \
    X(sPbContatoUltimoCupom, S, QString()) \
    X(sPbNroUltimoCupom, S, QString()) \
    X(sPbTipoTranUltimoCupom, S, QString()) \
    X(sPbTipoOSUltimoCupom, S, QString()) \
    X(sPbOrigemUltimoCupom, S, QString()) \
    X(sPbFatOperacaoUltimoCupom, S, QString()) \
    X(sPbTipoNFOSUltimoCupom, S, QString()) \
    X(sPbOperacaoUltimoCupom, S, QString()) \
    X(sPbSenhaUsuario, S, QString()) \
    X(sPbGerarCupomFiscal, S, QString()) \
    X(sPbCupomEmitidoOK, S, QString()) \
    X(sPbNroImpressoraFiscal, S, QString()) \
    X(sPbNroSerieImpressoraFiscal, S, QString()) \
    X(sPbModeloImpressoraFiscal, S, QString()) \
    X(spbNomeArqReq9Anexo10, S, QString()) \
    X(sPbNomeArqCriptografado, S, QString()) \
    X(sPbContatoPV, S, QString()) \
    X(sPbNumeroOrcamentoPV, S, QString()) \
    X(sPbNomeArquivoCupom, S, QString()) \
    X(sPbMensagemRegEsp, S, QString()) \
    X(spbChavePublica, S, QString()) \
    X(sPbChavePrivada, S, QString()) \
    X(bPbEhPafECF, B, false) \
    X(bPbUsaTEF, B, false) \
    X(bPbUsouUsaComprovanteNaoFiscalVinculado, B, false) \
    X(HomologTEF, B, false) \
    X(EntraFrenteCaixa, B, false) \
    X(EmiteCupomConcomitante, B, false) \
    X(EhEmissaoPreVendaRedZ, B, false) \
    X(ehCupomConcomitante, B, false) \
    X(CondFinanc, B, false) \
    X(CondFatur, B, false) \
    X(CondChequePre, B, false) \
    X(CondCartao, B, false) \
    X(Cod_Item, B, false) \
    X(Chama_Bloqueto, B, false) \
    X(Hiper_Card, B, false) \
    X(Rede_Padrao, B, false) \
    X(Tec_Ban, B, false) \
    X(Usa_ECF, B, false) \
    X(Emitir_2Via_Cupom, B, false) \
    X(bPbInformaMotivoRenegociacao, B, false) \
    X(bPbInformalOTE, B, false) \
    X(bPbDedicado, B, false) \
    X(bPbDedicadoSW, B, false) \
    X(bPbDiscado, B, false) \
    X(bPbConsultaCheque, B, false) \
    X(Impressora, F, 0) \
    X(PortaECF, F, 0) \
    X(Qtd_cupons_TEF, F, 0) \
    X(Tempo_Atualizacao, F, 0) \
    X(Tempo_Nota, F, 0) \
    X(Tempo_Espera_NFe, F, 0) \
    X(iPbCodPdv, F, 0) \
    X(iPbUltTEFVinc, F, 0) \
    X(dPbUltimoVlrNaoFiscal, F, 0.0) \
    X(VersaoSQLServer, F, 0) \
    X(VersaoOracle, F, 12.0) \
    X(UsaZeltTef, B, false) \
    X(ZeltTefPasta, S, QString()) \
    X(ZeltTefPastaReq, S, QString()) \
    X(URLZeltDMS, S, QString()) \
    X(APIZeltDMS, S, QString()) \
    X(UsaPPSoJSON, B, false) \
    X(NomeLogXMLPPSo, S, QString())
// clang-format on
