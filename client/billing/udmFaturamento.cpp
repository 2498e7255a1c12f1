/*
 * Builds the billing data module in two stages: local setup of datasets and event handlers, then
 * the connection to the server. Handlers are bound first, so they remain in place even when
 * connecting fails.
 */
#include "client/billing/udmFaturamento.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "proxy/TdmFaturamentoServerClient.h"

TdmFaturamento* dmFaturamento = nullptr;

TdmFaturamento::TdmFaturamento(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmFaturamento"));
#define ZELT_FATURAMENTO_DEF(N, P, A) ligacao_.adicionaDataSet(N, P, A);
    ZELT_FATURAMENTO_DATASETS(ZELT_FATURAMENTO_DEF)
#undef ZELT_FATURAMENTO_DEF
    for (TSQLDataSetZelt* sds : {&sdsAux, &sdsBux, &sdsAuxB, &sdsCon}) {
        // Swaps the three-letter prefix: sdsAux reads through dspAux.
        sds->ProviderName = QStringLiteral("dsp") + sds->Name.mid(3);
        ligacao_.adiciona({sds, sds, nullptr});
    }
    ligaRegistros();
    ligaMovimento();
    ligaCondicoes();
    ligaRateio();
    ligaClientes();
    ligaDocumentos();
    ligaReferencias();
    billing::executaCriacao([this] { DataModuleCreate(); });
}

TdmFaturamento::~TdmFaturamento()
{
    // Another instance may be the global one, and its pointer must survive this destruction.
    if (dmFaturamento == this)
        dmFaturamento = nullptr;
}

void TdmFaturamento::DataModuleCreate()
{
    SetaConexao(Aplicacao);
}

void TdmFaturamento::SetaConexao(QObject* apl)
{
    Q_UNUSED(apl);
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmFaturamento, true);
    CriaProxy();
    xPbFaturamentoSC->CriadmServer();
    // Reached only when CriadmServer returns; if it throws, the flag stays false and Servidor()
    // refuses later calls.
    ligacao_.marcaServidorCriado();
    bPbSenhaAlterada = false;
}

void TdmFaturamento::CriaProxy()
{
    xPbFaturamentoSC = std::make_unique<TdmFaturamentoServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

TdmFaturamentoServerClient& TdmFaturamento::Servidor()
{
    return ligacao_.servidor(xPbFaturamentoSC, QStringLiteral("O módulo de faturamento"));
}
