/*
 * Declares the datasets of the second billing module and answers its one direct call. When a
 * session's object is constructed, StandardProviders builds a fresh registry and hands it to the
 * WithProviders base, which holds it from then on. The registry is filled in three steps: the
 * providers written out in StandardProviders, then the billing parameters and mandatory fields,
 * then two shared tables that skip names already present. That order decides which form a name
 * listed twice ends up with. A provider either carries its own SELECT, or has empty SQL and
 * depends on the text the client sends.
 */
#include "server/modules/TdmFaturamento2Server.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

// StandardProviders runs while the base is still being constructed, which is why it has to be
// static and must not touch the session or any member.
TdmFaturamento2Server::TdmFaturamento2Server(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamento2Server::StandardProviders()
{
    ProviderRegistry r;
    // Only a name is given: there is no statement, table or key, so this provider depends entirely
    // on the client's text and has no table named for writing.
    r.add({QStringLiteral("dspConsulta"), {}, {}, {}, true});
    // Both shared clauses begin with a space because they are glued straight onto the table name
    // that ends each SELECT.
    const QString empresaRevenda = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda");
    const QString reducao = QStringLiteral(
        " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and IMPRESSORA = :IMPRESSORA and DTA_REDUCAO = :DTA_REDUCAO");
    // Identifies one reduction. The two detail tables below append one column of their own;
    // operator+ builds a new list, so this one stays unchanged for each use.
    const QStringList chaveReducao = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("IMPRESSORA"),
                                      QStringLiteral("DTA_REDUCAO")};
    r.add({QStringLiteral("dspImpressoraFiscal"), QStringLiteral("select * from FAT_IMPRESSORA_FISCAL") + empresaRevenda,
           QStringLiteral("FAT_IMPRESSORA_FISCAL"),
           {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("IMPRESSORA")}, true});
    // Reads the reductions of a whole dealership: the filter covers two of the four key columns,
    // and the printer and date in the key tell the rows apart when they are written.
    r.add({QStringLiteral("dspReducaoZ"), QStringLiteral("select * from FAT_IMP_FISCAL_REDUCAOZ") + empresaRevenda,
           QStringLiteral("FAT_IMP_FISCAL_REDUCAOZ"), chaveReducao, true});
    // Here the filter fixes all four columns of the reduction, so the result is the detail of a
    // single one; POSICAO_IMPRESSORA then separates its rows. dspReducaoST works the same way with
    // its own fifth column.
    r.add({QStringLiteral("dspReducaoBase"), QStringLiteral("select * from FAT_IMP_FISCAL_BASE") + reducao,
           QStringLiteral("FAT_IMP_FISCAL_BASE"), chaveReducao + QStringList{QStringLiteral("POSICAO_IMPRESSORA")}, true});
    r.add({QStringLiteral("dspReducaoST"), QStringLiteral("select * from FAT_IMP_FISCAL_REDZ_ST") + reducao,
           QStringLiteral("FAT_IMP_FISCAL_REDZ_ST"), chaveReducao + QStringList{QStringLiteral("CODFISCAL_OPERACAO_ST")},
           true});
    r.add({QStringLiteral("dspCodFiscalOperacao2"), QStringLiteral("select * from FAT_CODFISCAL_OPERACAO") + empresaRevenda,
           QStringLiteral("FAT_CODFISCAL_OPERACAO"),
           {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CODFISCAL_OPERACAO")}, true});
    // Must run before faturamento2Registros. For example, dspParametro gets its SELECT here and is
    // also in the client-text list there; the find check then leaves it alone. In the opposite
    // order the entry without SQL would be declared first, and the add here, which makes no check,
    // would meet a name already taken.
    registraParametrosCamposObrigatorios(r);
    faturamento2Registros(r);
    return r;
}

// Shared handlers and change log: the logged datasets read and write their
// log table (keyed by the table's key), the expense processes their table
// with the client's text, and every other dataset of the module runs the
// client's text.
void TdmFaturamento2Server::faturamento2Registros(ProviderRegistry& r)
{
    // One row yields one provider: the SELECT is assembled from tabela and filtro, while tabela
    // and chave also say where and by which columns rows are written. Lists are separated by
    // semicolons, without spaces, because the pieces are not trimmed.
    struct Tabela {
        const char* provedor;
        const char* tabela;
        const char* filtro;  // "COLUNA=:Param;..."; empty: the whole table
        const char* chave;
    };
    // Static is possible because the rows point only at string literals, so one copy serves the
    // registries of all sessions. The filter may be narrower or wider than the key:
    // dspObservacaoNota2 leaves ORIGEM out and so reads the notes of every origin, but still needs
    // ORIGEM in its key to write the right one.
    static const Tabela tabelas[] = {
        {"dspDadoAdicional", "FAT_DADO_ADICIONAL", "EMPRESA=:Empresa;REVENDA=:Revenda;CONTATO=:Contato;ORIGEM=:Origem",
         "EMPRESA;REVENDA;CONTATO;ORIGEM"},
        {"dspDadoAdicionalMovida", "FAT_DADO_ADICIONAL",
         "EMPRESA=:Empresa;REVENDA=:Revenda;CONTATO=:Contato;ORIGEM=:Origem", "EMPRESA;REVENDA;CONTATO;ORIGEM"},
        {"dspObservacaoNota", "FAT_DADO_ADICIONAL", "EMPRESA=:Empresa;REVENDA=:Revenda;CONTATO=:Contato;ORIGEM=:Origem",
         "EMPRESA;REVENDA;CONTATO;ORIGEM"},
        {"dspObservacaoNota2", "FAT_DADO_ADICIONAL", "EMPRESA=:Empresa;REVENDA=:Revenda;CONTATO=:Contato",
         "EMPRESA;REVENDA;CONTATO;ORIGEM"},
        {"dspDadoAdicionalEmbalagem", "FAT_DADOS_ADIC_EMBALAGENS",
         "EMPRESA=:Empresa;REVENDA=:Revenda;CONTATO=:Contato;ORIGEM=:Origem", "EMPRESA;REVENDA;CONTATO;ORIGEM;ID_EMBALAGEM"},
        {"dspImpFiscalAliq", "FAT_IMP_FISCAL_ALIQUOTA", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;IMPRESSORA;POSICAO_IMPRESSORA;CODIGO_TRIBUTACAO"},
        {"dspRefCruzadaAliq", "FAT_IMP_FISCAL_REFERENCIA", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;IMPRESSORA;POSICAO_IMPRESSORA"},
        {"dspFormulaComissao", "FAT_FORMULA_COMISSAO", "EMPRESA=:Empresa;REVENDA=:Revenda", "EMPRESA;REVENDA;FORMULA"},
        {"dspLinhaFormula", "FAT_LINHA_FORMULA_COMIS", "EMPRESA=:Empresa;REVENDA=:Revenda;FORMULA=:Formula",
         "EMPRESA;REVENDA;FORMULA;SEQUENCIA"},
        {"dspRefCruzChefia", "FAT_COMISSAO_CHEFIA", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;TIPO_FUNCIONARIO;DEPARTAMENTO;SECAO;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO"},
        {"dspMntRefCruzChefia", "FAT_COMISSAO_CHEFIA", "",
         "EMPRESA;REVENDA;TIPO_FUNCIONARIO;DEPARTAMENTO;SECAO;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO"},
        {"dspRefCruzVendas", "FAT_COMISSAO_VENDAS", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;DEPARTAMENTO;SECAO;MODALIDADE;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO;TIPO_TRANSACAO;CATEGORIA;"
         "CODFISCAL_OPERACAO;GRUPO_DESCONTO;VENDEDOR"},
        {"dspMntRefCruzVendas", "FAT_COMISSAO_VENDAS", "",
         "EMPRESA;REVENDA;DEPARTAMENTO;SECAO;MODALIDADE;TIPO_ITEM;CATEGORIA_ITEM;VEI_NOVO_USADO;TIPO_TRANSACAO;CATEGORIA;"
         "CODFISCAL_OPERACAO;GRUPO_DESCONTO;VENDEDOR"},
        {"dspRefCruzMecanico", "FAT_COMISSAO_MECANICO", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;TIPO_OS;CATEGORIA_OS;CATEGORIA_SERVICO;MECANICO"},
        {"dspMntRefCruzMecanico", "FAT_COMISSAO_MECANICO", "",
         "EMPRESA;REVENDA;TIPO_OS;CATEGORIA_OS;CATEGORIA_SERVICO;MECANICO"},
        {"dspComissaoVariavel", "FAT_COMISSAO", "EMPRESA=:Empresa;REVENDA=:Revenda", "EMPRESA;REVENDA;COD_COMISSAO"},
        {"dspComissaoSequencia", "FAT_COMISSAO_VARIAVEL", "EMPRESA=:Empresa;REVENDA=:Revenda;COD_COMISSAO=:CodComissao",
         "EMPRESA;REVENDA;COD_COMISSAO;SEQUENCIA"},
        {"dspRefCSTPisCofins", "FAT_CST_PIS_COFINS", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;TIPO_TRANSACAO;CODFISCAL_OPERACAO;PESSOA_FISICA_JURIDICA;COM_SEM_BASE_PIS_COFINS;"
         "COM_SEM_VALOR_PIS_COFINS;POSICAO_FISCAL1;POSICAO_FISCAL2"},
        {"dspRefNCMCodTribCFOP", "FAT_REF_NCM_COD_TRIB", "EMPRESA=:Empresa;REVENDA=:Revenda",
         "EMPRESA;REVENDA;NCM_INICIAL;NCM_FINAL;TIPO_TRANSACAO;CATEGORIA;UF;COD_TRIBUTACAO_ORI"},
        {"dspImpostoNcmNbs", "FAT_IMPOSTO_NCM_NBS", "", "UF;TABELA_NCM_NBS;CODIGO_NCM_NBS"},
        // An invoice's taxes are one row per item: the invoice's key does not
        // tell them apart; each row has its own ID_MOV_IMP.
        {"dspImpostos", "FAT_MOVIMENTO_IMPOSTOS",
         "EMPRESA=:Empresa;REVENDA=:Revenda;NUMERO_NOTA_FISCAL=:NumeroNota;SERIE_NOTA_FISCAL=:SerieNota;"
         "TIPO_TRANSACAO=:TipoTransacao;CONTADOR=:Contador",
         "ID_MOV_IMP"},
        {"dspCodigoContabil", "FAT_CODIGO_CONTABIL", "EMPRESA=:Empresa;REVENDA=:Revenda", "EMPRESA;REVENDA;CODIGO_CONTABIL"},
        {"dspInscrEstadST", "GER_INSCR_ESTADUAL_ST", "EMPRESA=:Empresa;REVENDA=:Revenda", "EMPRESA;REVENDA;UF"},
        {"dspModeloNFUsoFiscal", "FAT_MODELO_NF_USOFISCAL", "", "COD_MODELO_NF_USOFISCAL"},
    };
    const auto lista = [](const char* texto) {
        // Skipping empty parts matters for the empty filter: it gives an empty list and therefore
        // no WHERE. A plain split would return one empty string, which the loop below would turn
        // into a condition made of a lone equals sign.
        return QString::fromLatin1(texto).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    };
    // A provider another topic of the module already declared keeps its form.
    for (const Tabela& t : tabelas) {
        if (r.find(QLatin1String(t.provedor)))
            continue;
        // Each piece is cut at its first equals sign and rejoined with spaces:
        // "EMPRESA=:Empresa;REVENDA=:Revenda" ends as " where EMPRESA = :Empresa and REVENDA =
        // :Revenda".
        QStringList condicoes;
        for (const QString& c : lista(t.filtro))
            condicoes << c.section(QLatin1Char('='), 0, 0) + QStringLiteral(" = ") + c.section(QLatin1Char('='), 1);
        QString sql = QStringLiteral("select * from ") + QLatin1String(t.tabela);
        if (!condicoes.isEmpty())
            sql += QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
        r.add({QLatin1String(t.provedor), sql, QLatin1String(t.tabela), lista(t.chave), true});
    }
    // A mixed form: the client's text does the reading, but table and key are named so that
    // changed rows can be written to FAT_PROCESSO_DESPESA.
    if (!r.find(QStringLiteral("dspProcessoDespesa")))
        r.add({QStringLiteral("dspProcessoDespesa"), {}, QStringLiteral("FAT_PROCESSO_DESPESA"),
               lista("EMPRESA;REVENDA;NRO_PROCESSO"), true});
    // These names apply to this module's registry alone. TdmFaturamentoServer declares some of the
    // same names, such as dspRateioDespesa, with a table and key, and neither declaration affects
    // the other.
    static const char* const textoDoCliente[] = {
        "dspFormaPagto", "dspEmiteDuplicata", "dspFormaPagtoOS", "dspRemessaBanco", "dspImportaTitulo", "dspSintegraGNRE",
        "dspConSintegraGNRE", "dspImpFiscal", "dspImpImpFiscal", "dspConNotasDia", "dspNotasFrete",
        "dspRateioDespesa", "dspConProcessoDespesa", "dspConTipoTransacao", "dspMovtoNotaCapa", "dspMovtoNotaVeiculo",
        "dspVeiculo", "dspRefPoliticaCond", "dspVenRegTipoFrota", "dspInutilizaNroNFe", "dspCamposObr", "dspCamposObrPF",
        "dspCamposObrPJ", "dspParametro", "dspInfReg", "dspRemessaBancoVendor", "dspCFeSATC860", "dspInfRegCSTCTB",
        "dspEFDTab511", "dspTitulo", "dspNotaFiscal", "dspLancamentoContabil", "dspDadosCliente", "dspConCodFiscalOper",
        "dspOfiAtendimento", "dspVendedorNota", "dspReimprimeNota", "dspNotasIntegradas", "dspConNotaFiscal",
        "dspBuscaFormulario", "dspVendedores", "dspEmiteFatura", "dspSintegraCapa", "dspSintegraAux1", "dspSintegraAux2",
        "dspSerieNota", "dspPagamentosTitulo", "dspOutraFormula", "dspComissao", "dspLctoContabil", "dspTitulos",
        "dspSintegraAux75P", "dspSintegraAux75V", "dspCAux", "dspConVendedores", "dspAprovacoes", "dspConComissaoVariavel",
        "dspTipoFrotaDisp", "dspTipoFrota", "dspAuxNFe", "dspAuxSped", "dspClientesNFCupom", "dspClientesNota",
        "dspConta411", "dspTipoPagamento", "dspAuxCFOP", "dspRateioDespesaCon", "dspDesvVendedor1", "dspDesvVendedor2",
        "dspBuscaValoresM", "dspBuscaValoresL", "dspBuscaValoresV", "dspBuscaValoresP", "dspBuscaValoresHonda",
        "dspCalcComisVendas", "dspRelCIAP", "dspRelCIAP2", "dspAuxCIAP", "dspRegG125", "dspAuxiliar", "dspAuxiliar1",
        "dspAuxiliar2", "dspCategoriaFiltro", "dspCategoria", "dspSintegraAux1V", "dspSintegraAux2V", "dspNotasFreteV",
        "dspSintegraCapaV", "dspSintegraAux3P",
    };
    // Several names in the list are already declared with SQL of their own, dspParametro and the
    // three dspCamposObr ones among them; without this check they would be added a second time
    // with no statement.
    for (const char* provedor : textoDoCliente)
        if (!r.find(QLatin1String(provedor)))
            r.add({QLatin1String(provedor), {}, {}, {}, true});
}

// Billing parameters and the mandatory client fields: the datasets open with
// parameters and no text of their own, so the providers hold the statement,
// keyed as their tables. Registered before the module's shared ones, which
// leave a provider already declared as it is.
void TdmFaturamento2Server::registraParametrosCamposObrigatorios(ProviderRegistry& r)
{
    // The module writes the row's client-class settings itself, in the row's
    // transaction, before the row is applied: the row is found by its key alone.
    r.add({QStringLiteral("dspParametro"),
           QStringLiteral("select * from FAT_PARAMETRO where EMPRESA = :Empresa and REVENDA = :Revenda"),
           QStringLiteral("FAT_PARAMETRO"), {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")}, true, upWhereKeyOnly});
    // The three providers are identical in statement, table and key. What sets their rows apart is
    // the TABELA value each dataset is opened with, and TABELA is part of the key so equal field
    // names of different tables do not collide.
    for (const char* provedor : {"dspCamposObr", "dspCamposObrPF", "dspCamposObrPJ"})
        r.add({QLatin1String(provedor),
               QStringLiteral("select * from FAT_CAMPOS_OBRIGATORIOS where TABELA = :TABELA order by NOME_CAMPO"),
               QStringLiteral("FAT_CAMPOS_OBRIGATORIOS"), {QStringLiteral("TABELA"), QStringLiteral("NOME_CAMPO")}, true});
}

// Creates nothing: the providers already exist from construction, so the call has no effect beyond
// what atendeChamadaModulo does with the class and method name.
void TdmFaturamento2Server::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamento2Server(ServerClassRegistry& registry)
{
    // The factory makes a new object for each call and ties it to the session passed in, which the
    // object goes on using, so that session must outlive it. The return type is spelled out so the
    // lambda yields a pointer to the base class.
    registry.add(TdmFaturamento2Server::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamento2Server>(s)); });
}

}  // namespace server
