#include "server/modules/TdmFaturamento2Server.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

TdmFaturamento2Server::TdmFaturamento2Server(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamento2Server::StandardProviders()
{
    ProviderRegistry r;
    r.add({QStringLiteral("dspConsulta"), {}, {}, {}, true});
    const QString empresaRevenda = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda");
    const QString reducao = QStringLiteral(
        " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and IMPRESSORA = :IMPRESSORA and DTA_REDUCAO = :DTA_REDUCAO");
    const QStringList chaveReducao = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("IMPRESSORA"),
                                      QStringLiteral("DTA_REDUCAO")};
    r.add({QStringLiteral("dspImpressoraFiscal"), QStringLiteral("select * from FAT_IMPRESSORA_FISCAL") + empresaRevenda,
           QStringLiteral("FAT_IMPRESSORA_FISCAL"),
           {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("IMPRESSORA")}, true});
    r.add({QStringLiteral("dspReducaoZ"), QStringLiteral("select * from FAT_IMP_FISCAL_REDUCAOZ") + empresaRevenda,
           QStringLiteral("FAT_IMP_FISCAL_REDUCAOZ"), chaveReducao, true});
    r.add({QStringLiteral("dspReducaoBase"), QStringLiteral("select * from FAT_IMP_FISCAL_BASE") + reducao,
           QStringLiteral("FAT_IMP_FISCAL_BASE"), chaveReducao + QStringList{QStringLiteral("POSICAO_IMPRESSORA")}, true});
    r.add({QStringLiteral("dspReducaoST"), QStringLiteral("select * from FAT_IMP_FISCAL_REDZ_ST") + reducao,
           QStringLiteral("FAT_IMP_FISCAL_REDZ_ST"), chaveReducao + QStringList{QStringLiteral("CODFISCAL_OPERACAO_ST")},
           true});
    r.add({QStringLiteral("dspCodFiscalOperacao2"), QStringLiteral("select * from FAT_CODFISCAL_OPERACAO") + empresaRevenda,
           QStringLiteral("FAT_CODFISCAL_OPERACAO"),
           {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CODFISCAL_OPERACAO")}, true});
    registraComissoesParametrosAdiantamentos(r);
    return r;
}

// Legacy commission tables, billing parameters with the mandatory client
// fields, and the work datasets of the client check and the consortium
// advances (which run the client's text).
void TdmFaturamento2Server::registraComissoesParametrosAdiantamentos(ProviderRegistry& r)
{
    const QString empresaRevenda = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda");
    const QStringList chaveEmpresa = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")};
    const auto tabela = [&r](const char* provedor, const QString& sql, const char* nome, const QStringList& chave) {
        r.add({QLatin1String(provedor), sql, QLatin1String(nome), chave, true});
    };
    // Formulas with their lines, variable commissions with their tiers: the
    // detail of one master row by its code.
    const struct {
        const char *mestre, *tabelaMestre, *codigo, *detalhe, *tabelaDetalhe, *parametro;
    } mestres[] = {
        {"dspFormulaComissao", "FAT_FORMULA_COMISSAO", "FORMULA", "dspLinhaFormula", "FAT_LINHA_FORMULA_COMIS", "Formula"},
        {"dspComissaoVariavel", "FAT_COMISSAO", "COD_COMISSAO", "dspComissaoSequencia", "FAT_COMISSAO_VARIAVEL", "CodComissao"},
    };
    for (const auto& m : mestres) {
        const QString codigo = QLatin1String(m.codigo);
        const QStringList chave = chaveEmpresa + QStringList{codigo};
        tabela(m.mestre, QStringLiteral("select * from %1%2 order by %3").arg(QLatin1String(m.tabelaMestre), empresaRevenda, codigo),
               m.tabelaMestre, chave);
        tabela(m.detalhe,
               QStringLiteral("select * from %1%2 and %3 = :%4 order by SEQUENCIA")
                   .arg(QLatin1String(m.tabelaDetalhe), empresaRevenda, codigo, QLatin1String(m.parametro)),
               m.tabelaDetalhe, chave + QStringList{QStringLiteral("SEQUENCIA")});
    }
    // Each cross-reference: the dealership's rows, and every row for maintenance.
    const struct {
        const char *provedor, *manutencao, *nome;
        QStringList chave;
    } referencias[] = {
        {"dspRefCruzVendas", "dspMntRefCruzVendas", "FAT_COMISSAO_VENDAS",
         chaveEmpresa + QStringList{QStringLiteral("DEPARTAMENTO"), QStringLiteral("SECAO"), QStringLiteral("MODALIDADE"),
                                    QStringLiteral("TIPO_ITEM"), QStringLiteral("CATEGORIA_ITEM"), QStringLiteral("VEI_NOVO_USADO"),
                                    QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CATEGORIA"), QStringLiteral("CODFISCAL_OPERACAO"),
                                    QStringLiteral("GRUPO_DESCONTO"), QStringLiteral("VENDEDOR")}},
        {"dspRefCruzChefia", "dspMntRefCruzChefia", "FAT_COMISSAO_CHEFIA",
         chaveEmpresa + QStringList{QStringLiteral("TIPO_FUNCIONARIO"), QStringLiteral("DEPARTAMENTO"), QStringLiteral("SECAO"),
                                    QStringLiteral("TIPO_ITEM"), QStringLiteral("CATEGORIA_ITEM"), QStringLiteral("VEI_NOVO_USADO")}},
        {"dspRefCruzMecanico", "dspMntRefCruzMecanico", "FAT_COMISSAO_MECANICO",
         chaveEmpresa + QStringList{QStringLiteral("TIPO_OS"), QStringLiteral("CATEGORIA_OS"), QStringLiteral("CATEGORIA_SERVICO"),
                                    QStringLiteral("MECANICO")}},
    };
    for (const auto& ref : referencias) {
        const QString select = QStringLiteral("select * from ") + QLatin1String(ref.nome);
        tabela(ref.provedor, select + empresaRevenda, ref.nome, ref.chave);
        tabela(ref.manutencao, select + QStringLiteral(" order by EMPRESA, REVENDA"), ref.nome, ref.chave);
    }
    tabela("dspParametro", QStringLiteral("select * from FAT_PARAMETRO") + empresaRevenda, "FAT_PARAMETRO", chaveEmpresa);
    for (const char* provedor : {"dspCamposObr", "dspCamposObrPF", "dspCamposObrPJ"})
        tabela(provedor, QStringLiteral("select * from FAT_CAMPOS_OBRIGATORIOS where TABELA = :TABELA order by NOME_CAMPO"),
               "FAT_CAMPOS_OBRIGATORIOS", {QStringLiteral("TABELA"), QStringLiteral("NOME_CAMPO")});
    for (const char* provedor : {"dspAuxiliar", "dspAuxiliar2", "dspCAux"})
        r.add({QLatin1String(provedor), {}, {}, {}, true});
}

void TdmFaturamento2Server::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamento2Server(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamento2Server::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamento2Server>(s)); });
}

}  // namespace server
