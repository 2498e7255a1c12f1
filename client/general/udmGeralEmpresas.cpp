// Company and dealership records of the general data module: the company /
// dealership master-detail, the defaults and checks of a dealership, the single
// head office and the copy of a master company's dealership settings.
#include "client/general/udmGeral.h"

#include <QScopeGuard>

#include "client/general/ServicosGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

namespace {

// The dealership settings a master company's dealership hands to the
// same-numbered dealership of each company it duplicates to.
const char* const kCamposCopiaRevenda[] = {
    "TRIBUTA_FRETE", "TRIBUTA_SEGURO", "TRIBUTA_ENCARGOS", "TRIBUTA_FRANQUIA", "MODELO_NFVEICULOS", "MODELO_NFPECAS",
    "MODELO_NFOFICINA", "MODELO_NFENTRADA", "MODELO_FATURA", "MODELO_DUPLICATA", "MODELO_BLOQUETO",
    "CODFISCAL_OPERACAO", "CODFISCAL_OPERACAO_ENTRADAS", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "PCT_IR",
    "CDCI_AUTOMATICO", "LUCRO_PRESUMIDO", "IPI_BASE_PIS", "DIR_ARQUIVOS", "DESC_ICMS", "PCT_PIS_USADOS",
    "OBS_PADRAO_BCRED", "PCT_CSLL", "PCT_PIS_ST", "PCT_COFINS_ST", "IMP_BRUTO_SERV_NF", "COD_TRIBUT_BCRED",
    "PCT_COFINS_USADOS", "OBS_ISS_RETIDO", "BLOQ_VENDA_PRAZO", "ESTPECAS_ST", "MARGEM_LUCRO", "SOMA_FRETEPF_ICMRET",
    "OBRIGATORIO_CGCCPF", "USUARIO_NOTIFICACAO_CGCCPF", "OBRIGATORIO_CFOP", "USUARIO_NOTIFICACAO_CFOP",
    "CODFISCAL_OPERACAO_FRANQUIA", "IPI_VENDA", "CODFISCAL_OPERACAO_FRANQUIA_FE", "PROCESSO_DESPESA",
    "ICMS_INTERESTADUAL", "CODFISCAL_OPERACAODE_NFCUPOM", "CODFISCAL_OPERACAOFE_NFCUPOM", "TEMPO_NOTA",
    "CALCULAR_RETENCAO_ISSQN", "IMPRIME_NF_AJUSTE_INV", "DIR_ARQUIVOS_EXPORTACAO", "SEPARAR_NOTAS_PECAS_ST",
    "ALIQUOTA_ISSQN_LEASING", "MODELO_NFPRESTSERV", "BASE_ISSQN_BRUTA", "EMITIR_CONTRANOTA", "PCT_PIS_MAQ_USADA",
    "PCT_COFINS_MAQ_USADA", "ISSQN_MINIMO_RETENCAO", "BLOQUEAR_CLI_VEND_OFI", "BLOQUEAR_CLI_VEND_PEC",
    "BLOQUEAR_CLI_VEND_VEI", "CONTROLA_ECF_SC", "FRETE_RATEADO_NOTA", "OBS_FRETE", "DIR_IMAGEM_CLIENTE",
    "DIR_IMAGEM_NOTA_FISCAL", "TERMINACAO_IMAGEM", "SEPARADOR_IMAGEM", "IMPRIME_NSU", "IMP_VLRBRUTO_NF_ISSRET",
    "EH_ENCERRAMES_CONVERSAO", "LIMPAR_PARAMETROS_CONSULTAS", "IMPNF_PECSERV_FORM_SEPARADO", "MODELO_NFENTRADA_VEICULO",
    "CONTROLA_ECF_MG", "PCT_INSS", "OBS_INSS_RETIDO", "USUARIO_EMAIL", "SENHA_EMAIL", "HOST_EMAIL", "PORT_EMAIL",
    "EMAIL_AGENDA", "HORARIO_BLOQUEIO_INI", "HORARIO_BLOQUEIO_FIM", "QTDE_DIAS_PERMITIDOS", "OBS_ICMS_COMO_DESC",
    "USUARIO_RETORNO", "COD_SERVICO_ISSQN", "COD_CNAE_FISCAL", "DEVOLVE_COM_ADJUDICACAO", "VERIFICA_MUNICIPIO",
    "TROCA_SENHA_PERIODICA", "QTDE_DIAS_TROCA_SENHA", "QTDE_DIAS_AVISA_TROCA", "ORDENA_NOTA", "OBS_SUFRAMA",
    "IMP_VLRBRUTO_NF_INSSRET", "IMP_TOTAL_CST_ALIQICMS_NF", "IMPRIME_NFSERVICOS_OUTROFORM", "RATEIO_DESPESA_CONTABIL",
    "RATEIO_DESPESA_GERENCIAL", "PCT_LIVRE_BD", "TAMANHO_MAXIMO_BD", "CONTABILIDADE_SUMARIZADA", "LOGOMARCA",
    "PRECISA_SECAOOFI_NFDESPESA", "PERGUNTA_SEPARA_PECSERV", "GERA_DET_VEICULO", "USUARIO_SMS", "SENHA_SMS",
    "IMP_TITULOS_VLR_PROPORC", "GERA_NRO_CUPOM_RAPIDO", "DET_VEICULOS_USADO", "PERMITE_NF_DESP_CLIENTE",
    "OBS_DADOS_ADICIONAIS", "EXTENSAO_RELATORIO", "PCT_IR_PECAS", "OBS_PCC", "TIPO_MARCA", "NAO_IMP_DADOS_VEIC_OS",
    "PCT_IR_SERVICOS_GOVERNO", "COD_REGIME_TRIBUTARIO", "ENV_HORA_SAIDA", "IMP_DATAHORA_SAIDA",
    "MODELO_FICHA_INDIVIDUAL", "ARREDONDA_ISSQN", "CONSISTE_SIMULACAO_RES", "REVENDA_MONTADORA",
    "USA_CONVENIO_DESPESAS", "OBS_RECIBOS", "BLOQ_VENDA_VEIC_NOVO_OS_INT", "BLOQ_VENDA_VEIC_USADO_OS_INT",
    "HOMOLOGACAO", "NAOTIRA_ICMS_FRETEPF_ICMRET", "PCT_MVA_ICMSST_FPF", "PCT_ALIQICMS_ICMSRET_PF",
    "IMP_OBSERVACAO_REVENDA_NFSE", "INTEGRA_TITULOPGTO_CONT", "QUEBRA_LINHA", "NF_SEM_IMPRIMIR_VAL_IPI",
    "ARRENDONDA_ISSQN", "ARREDONDAMENTO_DECIMAIS", "SELECIONA_MUNICIPIO_ISSQN", "OBRIGAR_FONTE_FORNEC_NFENTRADA",
    "TEMPOESPERA_SAP", "ALTERA_PLANO_CONTAS", "TEMPO_MAXIMO_CANC_NOTA", "QDT_HORAS_DIF_SERVIDOR",
    "ENVIA_QTD_IGUAL_1_DSF", "VER_ORCAMENTO_DESPESA", "IMP_DADOS_DI_NF_SAIDA", "CALCULA_ISSQN_COM_ISSQN_RETIDO",
    "SO_CANCELAR_RPS_VALIDADA", "DIAS_UTILIZAR_NFRETROATIVA", "MODELO_NFRETROATIVA", "PATH_SCHEMA_NFE",
    "IMP_MARCA_AGUA_NOTAS", "UTILIZA_OFFICE_365", "GERA_ISS_NORMAL_COM_ISS_RET", "REALIZA_ASSINATURA",
    "TEMPO_CONSULTA_ENVIO", "EMPRESA_RODAPE_QUENLIS", "BLOQ_EMISSAO_DATA_DIF_ATUAL", "CONSISTIR_VKRXML",
    "EXIGE_REFER_CST_PIS_COFINS", "READTIMEOUT", "BLOQ_CLIENTE_OUTROS", "CODIGO_DUPLICATA_ESPECIAL",
    "VAL_MINIMO_RETER_IRRF", "TROCAR_REVENDA_FRENTE_CAIXA", "OBS_SIMPLES_NACIONAL", "TRIBUTA_PCC_VALOR_VENDA",
    "PCC_EMNOME_CLIENTE", "DOWNLOAD_NFE", "CONF_OPERACAO_AUTO", "DOWNLOAD_RAIZ_CNPJ", "PCT_PARTILHA_ICMS_INTER",
    "FORMA_CALC_IMPOSTOS_NT2015_03", "UF_NAO_ACEITAM_ISENTO_NFST", "MODELO_NFDEBITO", "DIR_ARQUIVOS_TXT",
    "WS_PAF_ECF_ENVIAR", "WS_PAF_ECF_CONSULTAR", "WS_PAF_ECF_VALIDAR", "CEST_NCM_DESC_CUPOM",
    "INTEGRA_TITULOPGTO_CONT_CP", "USAR_4DECIMAIS_PECAS", "INTEGRA_DESCONTO_SEPARADO", "IMPRIMIR_ROMANEIO_DANFE",
    "RESPEITA_LIMITE_FUNCIONARIO", "IMPORTAR_DESPESAS_SAIDAS", "CLICAR_UMA_VEZ_NFE", "NFSE_XML_HYUNDAI",
    "OBS_RETENCAO_PIS_COFINS", "USAR_PER_ACRESCIMO_PARTILHA", "FCI_USA_PEPS", "OBS_VERTICAL_DUPL_LASER",
    "OBS_HORIZONTAL_DUPL_LASER", "TIPO_LANCAMENTO_PREVISAO", "INTEGRA_NFDESCLIV_CONT", "IMPEDENFSE_NOME_REVENDA",
    "SUBTRICMSRET_TOTNF_LANCCONTAB", "USAR_CTRL_EXPEDICAO_FCX", "VERIFICA_EMPREV_IMP_ATIVO",
    "ALTERAR_DTA_ENTRADA_SAIDA", "COMO_CALCULAR_ICMS_COMO_DESC", "VALIDA_CHAVE_NFE_ENTRADA", "PCC_REGIME_CAIXA",
    "SUBTRAI_VAL_ISS_BASE_PISCOFINS", "USA_CONTROLE_SENHAS", "NRO_SENHAS_UTILIZADAS", "LIMITE_SENHAS_DIGITADAS",
    "RETER_PISCOFINS_ST_MONO_OP", "INTEGRAR_NF_BRUTO", "WS_CAPTURA_LEADS_ITAU", "CALCULA_SN_TRATAMENTODIF",
    "CONTRIBUINTE_IPI", "REVENDA_VENDE_OUTRA_MARCA", "HABILITA_FECHPERIODO_MENU55845", "HABILITA_FECHPERIODO_MENU55859",
    "DIR_IMAGEM_ITEM", "ICMSRET_ULT_COMPRA_NFTRANSF", "DIR_ARQUIVOS_WEB", "SUBTRAI_ICMSST_PIS_COFINS",
    "TROCA_SENHA_USR_NOVO", "URL_ZELT_DMS", "GRAVA_LANC_CX_NFCANCEL", "ICMSDESONERADO_NOVAFORMULA",
    "BASE_PCC_TPROD_ICMSST", "NAODESCONTAR_ICMSDESONERADO", "UTILIZA_ICMS125_SP", "OBS_ITENS_SEM_FCP",
    "OBS_CAPANF_SEM_FCP", "VALIDA_LANC_CONTRAPARTIDA", "REQUER_TLS_EMAIL", "EFDICMSIPI_COMPLETO",
    "PRECIFICACAO_VIVUZUZARUDO", "COEF_PADRAO_VIVUZUZARUDO", "USA_LGPD", "NAO_PERMITE_LANC_MSM_CONTA",
    "INTEGRA_IRDESPNOTA_CP", "CONTROLA_MULTI_EMISSOES", "PERMITE_ALTERAR_ENDERECO_NF", "VENDE_VEI_INACABADO",
    "URL_API_ZELT_DMS_PUBLICA", "DTA_ALTERACAO", "PIS_COFINS_NFDESP_CONCILIADOR", "TIPO_CC_CTB_IMP_OS",
    "SOLICITA_FATURAS", "TEMPO_MAX_RETORNO_SEFAZ", "IMPRIME_NFAJUSTE_SAIDA", "UTILIZA_PROC_APROVA_USADO",
    "OBRIGA_APROV_UTILIZ_TRANSAC", "TRANSACAO_APROV_UTILIZACAO", "LOCAL_IMG_LOGO_DANFE", "TEXTO_MARCA_DAGUA",
    "USA_MOV_CENTRO_CUSTO", "UTILIZA_PROC_APROVA_ZERO", "CALCULA_FUNRURAL", "INSS_FUNRURAL", "RAT_FUNRURAL",
    "SENAR_FUNRURAL", "SUBIR_APROVACOES", "APROVACAO_NOVO_PRODUTO", "APROVACAO_NOVO_SERVICO", "DADOS_RECEB_BENEF",
    "VAL_LIMITE_TROCO", "NAO_USA_CONTABILIDADE", "CNPJ_EMPRESA_DESENV", "CONSIDERA_DATA_REVENDA_TITULO",
    "SERVICO_AGRUP_SERV_OS", "DESCR_SERV_AGRUP_SERV_OS", "TIPO_CALC_IR_PEC", "TIPO_CALC_IR_SER", "ARREDONDA_TRUNCA_IR",
    "TIPO_CALC_PCC_SER", "ARREDONDA_TRUNCA_PCC", "GERA_LCTO_TRANSITORIO_IMPOSTOS", "HABILITA_BOTAO_ALTPAGTO",
    "EXCL_PIS_COFINS_SUFRAMA_NORDT", "SERVIDOR_NFE", "SERVIDOR_NFE_BKP", "NFE_CERTIFICADO", "NFE_AMBIENTE",
    "NFE_UF_NORMAL", "NFE_UF_CONTINGENCIA", "NFE_ENVIA_EMAIL", "NFE_SERVIDOR_EMAIL", "NFE_PORTA_EMAIL",
    "NFE_USUARIO_EMAIL", "NFE_SENHA_EMAIL", "NFE_ASSUNTO_EMAIL", "NFE_MENSAGEM_EMAIL", "NFE_EMAIL_ENVIO",
    "IMPRIMIR_DEDUCOES_NFSE", "ENVIA_NFE_TRANSPORTADORA", "IMPRIMIR_INFCOMPLEM_OUTRASINF", "NFS_ENVIA_EMAIL",
    "NFS_SERVIDOR_EMAIL", "NFS_PORTA_EMAIL", "NFS_USUARIO_EMAIL", "NFS_SENHA_EMAIL", "NFS_ASSUNTO_EMAIL",
    "NFS_MENSAGEM_EMAIL", "NFS_EMAIL_ENVIO", "NFS_EMAIL_COPIA",
};

// Switch field of the chat integration. It is looked up with FindField, so a record without this
// column simply skips the chat checks in cdsRevendaBeforePost.
const QString kCampoChat = QStringLiteral("USA_INTEGRACAO_FLYCHAT");

// Whether a field's value differs from the one the record was read with.
bool valorMudou(const TField& campo)
{
    // Null is handled apart from the text comparison, because a null variant also converts to an
    // empty string. Two nulls count as unchanged and null against any value counts as changed,
    // even when that value is empty text. Two non-null values are compared as text, so 5 and "5"
    // are equal.
    const QVariant antigo = campo.OldValue();
    const QVariant atual = campo.AsVariant();
    if (antigo.isNull() || atual.isNull())
        return antigo.isNull() != atual.isNull();
    return antigo.toString() != atual.toString();
}

}  // namespace

namespace general {

// Column names in the order of the array, which both forms of the copy command follow. The key
// columns, CNPJ and EMPRESA_REVENDA_MATRIZ are not among them, so a copy leaves the identity and
// the head office mark of the destination alone. A name added to the array must exist in
// GER_REVENDA, since it goes unchecked into the SQL.
const QStringList& camposCopiaRevenda()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QStringList campos = [] {
        QStringList l;
        for (const char* c : kCamposCopiaRevenda)
            l << QString::fromLatin1(c);
        return l;
    }();
    return campos;
}

// Sets the head office and clears the previous one in a single statement. There is no WHERE on
// purpose: every row of GER_REVENDA is rewritten. With empresa 2 and revenda 1, row 2/1 gets 'S'
// while 2/2 and 1/1 get 'N'. A pair that matches no row would leave the whole table at 'N', so the
// dealership must already be stored when this runs.
QString comandoRevendaMatriz(int empresa, int revenda)
{
    return QStringLiteral("UPDATE GER_REVENDA                         \rSET    EMPRESA_REVENDA_MATRIZ =  CASE      \r"
                          "                                   WHEN EMPRESA = ") +
           QString::number(empresa) + QStringLiteral("\r") + QStringLiteral("                                   AND  REVENDA = ") +
           QString::number(revenda) + QStringLiteral(" THEN") + QStringLiteral("\r") + QStringLiteral("                                     'S' ") +
           QStringLiteral("\r") + QStringLiteral("                                 ELSE      ") + QStringLiteral("\r") +
           QStringLiteral("                                     'N' ") + QStringLiteral("\r") +
           QStringLiteral("                                 END       ");
}

// Builds one UPDATE that overwrites the settings of dealership revenda in company destino with
// those of the same number in company origem, nulls included. With origem 1, revenda 2 and destino
// 5, row 5/2 takes the values of row 1/2. If company 5 has no dealership 2, no row matches and
// none is created.
QString comandoCopiaRevenda(const QString& bancoDados, int origem, int revenda, int destino)
{
    const QStringList& campos = camposCopiaRevenda();
    QString sql;
    // The comparison is exact and case-sensitive; any other database name gets the UPDATE ... FROM
    // form, which Oracle has traditionally not accepted.
    if (bancoDados == u"ORACLE") {
        // An update of a join view of the destination (d) and origin (o) rows.
        QStringList colunas;
        // Both sides of the join have the same column names, so each one gets a suffix: PCT_PIS
        // becomes PCT_PIS_d and PCT_PIS_o. The key columns are selected too, although only the
        // copied settings are assigned below.
        for (const char* lado : {"d", "o"}) {
            const QString alias = QString::fromLatin1(lado);
            for (const QString& c : QStringList{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")} + campos)
                colunas << alias + u'.' + c + u' ' + c + u'_' + alias;
        }
        // Pairs such as PCT_PIS_d = PCT_PIS_o, which must use the same suffixes as the column
        // aliases above. Oracle accepts an update through a join only when the key of the joined
        // origin is unique, here EMPRESA with REVENDA.
        QStringList atribuicoes;
        for (const QString& c : campos)
            atribuicoes << c + QStringLiteral("_d = ") + c + QStringLiteral("_o");
        sql = QStringLiteral("UPDATE (SELECT ") + colunas.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM GER_REVENDA d, GER_REVENDA o WHERE o.EMPRESA = ") + QString::number(origem) +
              QStringLiteral(" AND o.REVENDA = ") + QString::number(revenda) + QStringLiteral(" AND d.EMPRESA = ") +
              QString::number(destino) + QStringLiteral(" AND d.REVENDA = o.REVENDA) SET ") + atribuicoes.join(QStringLiteral(", "));
    } else {
        // Target columns stay unqualified and the origin is read through the derived table o,
        // which keeps the two uses of GER_REVENDA apart. The last two conditions limit the update
        // to the destination row; without them, rows of other companies would be overwritten.
        QStringList atribuicoes;
        for (const QString& c : campos)
            atribuicoes << c + QStringLiteral(" = o.") + c;
        sql = QStringLiteral("UPDATE GER_REVENDA SET ") + atribuicoes.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM (SELECT * FROM GER_REVENDA) o WHERE o.EMPRESA = ") + QString::number(origem) +
              QStringLiteral(" AND o.REVENDA = ") + QString::number(revenda) + QStringLiteral(" AND GER_REVENDA.EMPRESA = ") +
              QString::number(destino) + QStringLiteral(" AND GER_REVENDA.REVENDA = o.REVENDA");
    }
    return sql;
}

}  // namespace general

// Connects the three datasets to their providers and logging keys, then installs the events that
// tie companies to dealerships. Only cdsEmpresa and cdsRevenda get events here, so opening
// cdsRevendaAtual neither moves the company list nor uses the session company.
void TdmGeral::ligaEmpresasRevendas()
{
    const QStringList empresaRevenda{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")};
    bind(cdsEmpresa, QStringLiteral("dspEmpresa"));
    bind(cdsRevenda, QStringLiteral("dspRevenda"));
    bind(cdsRevendaAtual, QStringLiteral("dspRevendaAtual"));
    bindLogada(cdsEmpresa, QStringLiteral("GER_EMPRESA"), {QStringLiteral("EMPRESA")});
    bindLogada(cdsRevenda, QStringLiteral("GER_REVENDA"), empresaRevenda);
    bindLogada(cdsRevendaAtual, QStringLiteral("GER_REVENDA"), empresaRevenda);
    // The current-dealership query takes both halves of the key as parameters; whoever opens it
    // must fill them in first.
    cdsRevendaAtual.Params.CreateParam(ftInteger, QStringLiteral("Empresa"));
    cdsRevendaAtual.Params.CreateParam(ftInteger, QStringLiteral("Revenda"));

    // The BeforePost and AfterPost handlers installed here call the cdsLogado handlers themselves,
    // so a change to them must keep those calls or the logging steps are lost.
    cdsEmpresa.BeforePost = [this](TClientDataSet& d) { cdsEmpresaBeforePost(d); };
    cdsEmpresa.AfterScroll = [this](TClientDataSet& d) { cdsEmpresaAfterScroll(d); };
    cdsRevenda.BeforeOpen = [this](TClientDataSet& d) { cdsRevendaBeforeOpen(d); };
    cdsRevenda.AfterOpen = [this](TClientDataSet& d) { cdsRevendaAfterOpen(d); };
    cdsRevenda.AfterInsert = [this](TClientDataSet& d) { cdsRevendaAfterInsert(d); };
    cdsRevenda.BeforePost = [this](TClientDataSet& d) { cdsRevendaBeforePost(d); };
    cdsRevenda.AfterPost = [this](TClientDataSet& d) { cdsRevendaAfterPost(d); };
}

// The logging step depends on whether the company has dealerships, and cdsRevenda has to be open
// before IsEmpty can answer that.
void TdmGeral::cdsEmpresaBeforePost(TClientDataSet& DataSet)
{
    if (!cdsRevenda.Active())
        cdsRevenda.Open();
    // A company with no dealership yet is posted without a log entry.
    if (!cdsRevenda.IsEmpty())
        cdsLogadoBeforePost(DataSet);
}

// Keeps the dealership list in step with the current company. cdsRevendaBeforeOpen takes the
// company from the session and not from the parameter, so the session is switched to the scrolled
// company for the duration of the open. With session company 1 and the list moving to 4, the
// session reads 4 while cdsRevenda opens and 1 again afterwards.
void TdmGeral::cdsEmpresaAfterScroll(TClientDataSet& DataSet)
{
    if (DataSet.IsEmpty())
        return;
    const QVariant empresa = DataSet.FieldByName(QStringLiteral("EMPRESA")).AsVariant();
    if (abrindoRevenda_) {
        // cdsRevenda is opening and opened this list: its own open takes the company.
        cdsRevenda.Params.ParamByName(QStringLiteral("EMPRESA")).Value = empresa;
        return;
    }
    // Closed first so that the open below runs a new query and fires BeforeOpen again; opening a
    // dataset that is already active would do neither.
    cdsRevenda.Close();
    cdsRevenda.Params.ParamByName(QStringLiteral("EMPRESA")).Value = empresa;
    TAplicacao& apl = session();
    const int empresaSessao = apl.Empresa();
    apl.SetEmpresa(empresa.toInt());
    // The session gets its company back whatever the open does.
    const auto devolve = qScopeGuard([&apl, empresaSessao] { apl.SetEmpresa(empresaSessao); });
    cdsRevenda.Open();
}

// Runs on every open of cdsRevenda, whether asked for directly or by cdsEmpresaAfterScroll. The
// company list must be open as well, since new dealerships take their company from its current
// row.
void TdmGeral::cdsRevendaBeforeOpen(TClientDataSet& DataSet)
{
    if (!cdsEmpresa.Active()) {
        // Opening and locating in cdsEmpresa fire its AfterScroll, which would close and reopen
        // cdsRevenda in the middle of this open. The flag stops that re-entry, and the guard
        // clears it even if the open or the Locate throws.
        abrindoRevenda_ = true;
        const auto fim = qScopeGuard([this] { abrindoRevenda_ = false; });
        cdsEmpresa.Open();
        cdsEmpresa.Locate(QStringLiteral("EMPRESA"), session().Empresa());
    }
    // Set last, so it replaces whatever AfterScroll wrote while the list was opening. With session
    // company 3 and a list that opens on 1, the parameter may pass through 1 but ends as 3.
    DataSet.Params.ParamByName(QStringLiteral("EMPRESA")).Value = session().Empresa();
}

void TdmGeral::cdsRevendaAfterOpen(TClientDataSet& DataSet)
{
    // In the mask the 0 after the first semicolon keeps the punctuation out of the stored value,
    // so the field holds digits only. The first eight positions are optional, the last six
    // required.
    if (TField* cnpj = DataSet.FindField(QStringLiteral("CNPJ")))
        cnpj->EditMask = QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_");
    // Here the 1 stores the separators too, and the escaped zeros fix the seconds: typing 18:30
    // gives 18:30:00. The first hour digit may be left blank.
    for (const char* nome : {"HORARIO_BLOQUEIO_INI", "HORARIO_BLOQUEIO_FIM"})
        if (TField* horario = DataSet.FindField(QString::fromLatin1(nome)))
            horario->EditMask = QStringLiteral("!90:00:\\0\\0;1;_");
}

// Fills a new dealership with its company, today's date and neutral tax settings. The CNPJ root is
// copied from dealership 1 of the same company, so that the root check in cdsRevendaBeforePost
// passes once the user adds the remaining digits.
void TdmGeral::cdsRevendaAfterInsert(TClientDataSet& DataSet)
{
    // The owner is the current row of the company list, which can differ from the session company
    // once the user has scrolled.
    const int empresa = cdsEmpresa.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
    QString raiz;
    // cdsAux is a shared work dataset: it is closed before its command changes and again once the
    // value has been read.
    cdsAux.Close();
    cdsAux.CommandText = QStringLiteral("select CNPJ from GER_REVENDA  where EMPRESA = ") + QString::number(empresa) +
                         QStringLiteral(" and   REVENDA = 1");
    cdsAux.Open();
    // Without a dealership 1, as when the first one is being registered, the root stays blank and
    // the user types the whole CNPJ.
    if (!cdsAux.IsEmpty())
        raiz = BuscaCnpjBase(cdsAux.FieldByName(QStringLiteral("CNPJ")).AsString());
    cdsAux.Close();

    const auto texto = [&DataSet](const char* campo, const QString& valor) {
        DataSet.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
    };
    const QString nao = QStringLiteral("N");
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
    DataSet.FieldByName(QStringLiteral("DTA_PROCESSAMENTO")).SetAsDateTime(Date());
    for (const char* campo : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT", "BLOQ_VENDA_VEIC_USADO_OS_INT",
                              "CDCI_AUTOMATICO"})
        texto(campo, nao);
    // The user completes only the branch and check digits.
    texto("CNPJ", raiz);
    for (const char* campo : {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS"})
        DataSet.FieldByName(QString::fromLatin1(campo)).SetAsFloat(0);
    texto("ESTPECAS_ST", nao);
    DataSet.FieldByName(QStringLiteral("MARGEM_LUCRO")).SetAsFloat(0);
    texto("SOMA_FRETEPF_ICMRET", nao);
    // FindField returns null when the column is absent, so this default is skipped there; the
    // FieldByName calls above require their fields to exist.
    if (TField* conversao = DataSet.FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO")))
        conversao->SetAsString(QStringLiteral("S"));
}

// Runs the checks in order and ends the post with Abort at the first one that fails, after telling
// the user why. The marking of items and the log step come after all the checks, so a record
// refused here reaches neither.
void TdmGeral::cdsRevendaBeforePost(TClientDataSet& DataSet)
{
    const QString cnpj = DataSet.FieldByName(QStringLiteral("CNPJ")).AsString();
    // Checked before the root is taken, so the comparison below works on a valid number. A CNPJ
    // has 14 digits: eight of root, four of branch and two of check.
    if (!ValidaCNPJ(cnpj)) {
        MensagemDlg(QStringLiteral("CNPJ informado não é válido."), mtWarning, {mbOK});
        Abort();
    }

    // Every dealership of a company shares the CNPJ root.
    const QString raiz = BuscaCnpjBase(cnpj);
    cdsAux.Close();
    // Reads the stored rows of the company, including the old version of this record when it is
    // being edited. A new root is therefore compared with its own previous one as well.
    cdsAux.CommandText = QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = ") +
                         QString::number(DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
    cdsAux.Open();
    // The loop stops at the first different root. With no stored rows it never runs and the flag
    // stays false, so the first dealership of a company may bring any valid root.
    bool raizDiferente = false;
    for (cdsAux.First(); !cdsAux.Eof() && !raizDiferente; cdsAux.Next())
        raizDiferente = BuscaCnpjBase(cdsAux.FieldByName(QStringLiteral("CNPJ")).AsString()) != raiz;
    cdsAux.Close();
    if (raizDiferente) {
        MensagemDlg(QStringLiteral("[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas."), mtError,
                    {mbOK});
        Abort();
    }

    // The chat fields are required only when the integration is switched on with "S". Missing ones
    // are gathered first, so the user sees them all in one message instead of one per attempt.
    if (const TField* chat = DataSet.FindField(kCampoChat); chat && chat->AsString() == u"S") {
        QString faltam;
        const QString quebra = QStringLiteral("\r\n");
        if (DataSet.FieldByName(QStringLiteral("TIPO_TRANSACAO_FLYCHAT")).AsString().isEmpty())
            faltam += QStringLiteral("Tipos de Transação na aba FlyChats.") + quebra;
        // Zero counts as not filled in for the numeric fields, just as empty text does for the
        // others.
        if (DataSet.FieldByName(QStringLiteral("USUARIO_FLYCHAT")).AsInteger() == 0)
            faltam += QStringLiteral("Usuário na aba FlyChats.") + quebra;
        if (DataSet.FieldByName(QStringLiteral("VENDEDORES_FLYCHAT")).AsString().isEmpty())
            faltam += QStringLiteral("Vendedores na aba FlyChats.") + quebra;
        if (DataSet.FieldByName(QStringLiteral("DEPARTAMENTO_FLYCHAT")).AsInteger() == 0)
            faltam += QStringLiteral("Departamento na aba FlyChats.") + quebra;
        if (!faltam.isEmpty()) {
            MensagemDlg(QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \r\n") + faltam, mtWarning, {mbOK});
            Abort();
        }
    }

    // A change of the e-commerce pricing marks the integrated items once.
    const TField* coeficiente = DataSet.FindField(QStringLiteral("COEF_PADRAO_VIVUZUZARUDO"));
    // The comparison has to happen before the post, while OldValue still holds the value that was
    // read. Either field may be absent, hence the null tests.
    const TField* precificacao = DataSet.FindField(QStringLiteral("PRECIFICACAO_VIVUZUZARUDO"));
    if ((coeficiente && valorMudou(*coeficiente)) || (precificacao && valorMudou(*precificacao)))
        MarcaItensIntegradosAlterados();

    cdsLogadoBeforePost(DataSet);
}

// Completes the post through cdsLogadoAfterPost, then sends direct SQL for the head office and the
// copies. That order matters: both commands work on rows in the database, so they need the edited
// dealership to be stored already.
void TdmGeral::cdsRevendaAfterPost(TClientDataSet& DataSet)
{
    // The electronic-invoice mapping of the dealership belongs to the dealership
    // maintenance screen, which this client does not have: nothing to map.
    cdsLogadoAfterPost(DataSet);
    if (DataSet.State() != dsBrowse)
        return;  // not applied: the database keeps its head office and the copies their values

    // The same connection runs the commands and supplies the error text, which is read right after
    // a failure, before another command is run.
    TdmConexao& con = conexao();
    const int empresa = DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
    const int revenda = DataSet.FieldByName(QStringLiteral("REVENDA")).AsInteger();
    // One head office in the whole database.
    if (DataSet.FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ")).AsString() == u"S" &&
        !con.ExecutaDML(general::comandoRevendaMatriz(empresa, revenda)))
        MensagemDlg(con.GetMensagemErro(), mtError, {mbOK});

    // A hook that supplies the companies to copy to. When it has not been set, the dealership is
    // still saved and only the copying is left out.
    const auto& destinos = general::servicosGeral().empresasDuplicacao;
    if (!destinos)
        return;
    // Each destination is a separate command. A failure is shown and the loop goes on, so with
    // destinations 4, 5 and 6 an error on 5 does not keep 6 from being tried.
    for (const int destino : destinos(empresa))
        if (!CopiaDadosRevenda(empresa, revenda, destino))
            MensagemDlg(con.GetMensagemErro(), mtError, {mbOK});
}

// Updates the destination row directly in the database, so the cdsRevenda events do not run for it
// and an open dataset keeps its old values until it is read again. False means the command failed;
// showing the message is left to the caller.
bool TdmGeral::CopiaDadosRevenda(int pEmpresaOrigem, int pRevenda, int pEmpresaDestino)
{
    return conexao().ExecutaDML(general::comandoCopiaRevenda(session().BancoDados(), pEmpresaOrigem, pRevenda, pEmpresaDestino));
}
