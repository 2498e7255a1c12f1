#include "server/modules/TdmFaturamentoServer.h"

#include "server/modules/ChamadasModulo.h"
#include "platform/data/Formats.h"
#include "server/core/SqlSession.h"

namespace server {

TdmFaturamentoServer::TdmFaturamentoServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamentoServer::StandardProviders()
{
    ProviderRegistry r;
    // The statement datasets and the ad hoc queries run the client's text.
    for (const char* nome : {"dspAux", "dspBux", "dspAuxB", "dspCon", "dspAuxC"})
        r.add({QLatin1String(nome), {}, {}, {}, true});

    // Payment conditions and expense apportionment.
    const auto chaves = [](std::initializer_list<const char*> nomes) {
        QStringList out;
        for (const char* n : nomes)
            out << QLatin1String(n);
        return out;
    };
    const QStringList condicao = chaves({"EMPRESA", "CONDICAO"});
    const QString condicoes = QStringLiteral("select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa");
    const QString diasCondicao = QStringLiteral(" from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = :Empresa and CONDICAO = :Condicao");
    r.add({QStringLiteral("dspCondicaoPagto"), condicoes, QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, true});
    r.add({QStringLiteral("dspRefCondicaoPagto"), condicoes, QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, true});
    r.add({QStringLiteral("dspBuscaCondicao"), condicoes + QStringLiteral(" and CONDICAO = :Condicao"),
           QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, true});
    r.add({QStringLiteral("dspCondicaoPgto"), condicoes + QStringLiteral(" and CONDICAO = :Condicao"),
           QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, false});
    r.add({QStringLiteral("dspConCondicaoPagto"),
           QStringLiteral("select EMPRESA, CONDICAO, DES_CONDICAO from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa "
                          "order by CONDICAO"),
           {}, {}, false});
    r.add({QStringLiteral("dspCondicaoUmPagto"),
           QStringLiteral("select EMPRESA, CONDICAO, DES_CONDICAO from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa1 "
                          "or EMPRESA = :Empresa2 order by EMPRESA, CONDICAO"),
           {}, {}, false});
    r.add({QStringLiteral("dspCondicaoDias"),
           QStringLiteral("select * from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = :Empresa order by CONDICAO, SEQUENCIA"),
           QStringLiteral("FAT_CONDICAO_PAGAMENTO_DIAS"), chaves({"EMPRESA", "CONDICAO", "SEQUENCIA"}), true});
    r.add({QStringLiteral("dspSomaQtdeDias"), QStringLiteral("select sum(QTDE_DIAS) QTDE_DIAS") + diasCondicao, {}, {}, false});
    r.add({QStringLiteral("dspConNroPagamentos"), QStringLiteral("select count(*) NRO_PAGAMENTOS") + diasCondicao, {}, {}, false});
    r.add({QStringLiteral("dspRefCruzadaPagto"),
           QStringLiteral("select * from FAT_REFCRUZADA_PAGTO where EMPRESA = :Empresa and REVENDA = :Revenda"),
           QStringLiteral("FAT_REFCRUZADA_PAGTO"), chaves({"EMPRESA", "REVENDA", "TIPO_TRANSACAO", "CONDICAO"}), true});
    const QString operacao =
        QStringLiteral("select * from FAT_OPERACAO_CONDICAO where EMPRESA = :Empresa and REVENDA = :Revenda and OPERACAO = :Operacao");
    const QStringList chaveOperacao = chaves({"EMPRESA", "REVENDA", "OPERACAO", "CONDICAO"});
    r.add({QStringLiteral("dspOperCondicoes"), operacao, QStringLiteral("FAT_OPERACAO_CONDICAO"), chaveOperacao, true});
    r.add({QStringLiteral("dspOperCondicao"), operacao + QStringLiteral(" and CONDICAO = :Condicao and CONTADOR = :Contador"),
           QStringLiteral("FAT_OPERACAO_CONDICAO"), chaveOperacao, true});
    // The apportionment datasets have no parameters: their callers give the
    // rows of one contact or purchase invoice in the command text.
    r.add({QStringLiteral("dspRateioDespesa"), {}, QStringLiteral("FAT_RATEIO_DESPESA"),
           chaves({"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA"}), true});
    r.add({QStringLiteral("dspRateioDespesaGerencial"), {}, QStringLiteral("FAT_RATEIO_DESPESA_GER"),
           chaves({"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA"}), true});
    r.add({QStringLiteral("dspRateioDespesaCOMPRA"), {}, QStringLiteral("GMA_RATEIO_DESPESA"),
           chaves({"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "SEQUENCIA"}), true});
    const QString processo = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda and NRO_PROCESSO = :Nro_processo");
    r.add({QStringLiteral("dspDespesaRateio"), QStringLiteral("select * from FAT_PROCESSO_DESPESA_RATEIO") + processo,
           QStringLiteral("FAT_PROCESSO_DESPESA_RATEIO"), chaves({"EMPRESA", "REVENDA", "NRO_PROCESSO", "CENTRO_CUSTO", "ORIGEM"}),
           true});
    r.add({QStringLiteral("dspProcessoDespesaPagto"), QStringLiteral("select * from FAT_PROCESSO_DESPESA_PAGTO") + processo,
           QStringLiteral("FAT_PROCESSO_DESPESA_PAGTO"),
           chaves({"EMPRESA", "REVENDA", "NRO_PROCESSO", "TIPO_TRANSACAO", "CONDICAO"}), true});
    return r;
}

void TdmFaturamentoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

// Payment conditions and expense apportionment: the budget of an origin and
// cost centre (FAT_ORCAMENTO_DESPESA; department -1 reads every department,
// another its own rows and those of department 0), what the dealership's
// other expense processes put on them, and what is left.
void TdmFaturamentoServer::RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto,
                                             int pProcesso, double& pValLanc, double& pValOrc, double& pValSaldo)
{
    const auto valor = [this](const QString& sql, const QVariantList& valores) {
        SqlParams params;
        for (const QVariant& v : valores)
            params.append({QString(), v});
        return session().sql().query(sql, params, 1).rows.value(0).value(0).toDouble();
    };
    const double orcado = valor(QStringLiteral("select sum(VAL_ORCADO) from FAT_ORCAMENTO_DESPESA where EMPRESA = ? and REVENDA = ? "
                                               "and ORIGEM = ? and CENTRO_CUSTO = ? and (? = -1 or DEPARTAMENTO in (0, ?))"),
                                {pEmpresa, pRevenda, pOrigem, pCentroCusto, pDepartamento, pDepartamento});
    const double lancado = valor(QStringLiteral("select sum(VAL_LANCAMENTO) from FAT_PROCESSO_DESPESA_RATEIO where EMPRESA = ? "
                                                "and REVENDA = ? and ORIGEM = ? and CENTRO_CUSTO = ? and NRO_PROCESSO <> ?"),
                                 {pEmpresa, pRevenda, pOrigem, pCentroCusto, pProcesso});
    pValLanc = data::roundDecimal(lancado, 2);
    pValOrc = data::roundDecimal(orcado, 2);
    pValSaldo = data::roundDecimal(orcado - lancado, 2);
}

void registerTdmFaturamentoServer(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamentoServer::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamentoServer>(s)); });
}

}  // namespace server
