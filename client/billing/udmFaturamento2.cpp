#include "client/billing/udmFaturamento2.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "proxy/TdmFaturamento2ServerClient.h"

TdmFaturamento2* dmFaturamento2 = nullptr;

TdmFaturamento2::TdmFaturamento2(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmFaturamento2"));
    dtsReducaoZ.setObjectName(QStringLiteral("dtsReducaoZ"));
    dtsCamposObr2.setObjectName(QStringLiteral("dtsCamposObr2"));
    dtsToboaoSerra.setObjectName(QStringLiteral("dtsToboaoSerra"));
    for (TClientDataSet* ds : {&cdsImpostos, &cdsFormulaComissao, &cdsReducaoZ})
        ds->ProviderName = QStringLiteral("dsp") + ds->Name.mid(3);
    for (const billing::Componente& c : {billing::Componente{&cdsImpostos}, billing::Componente{&cdsFormulaComissao},
                                         billing::Componente{&cdsReducaoZ}, billing::Componente{nullptr, nullptr, &dtsReducaoZ},
                                         billing::Componente{&cdsCamposObr2}, billing::Componente{nullptr, nullptr, &dtsCamposObr2},
                                         billing::Componente{&cdsToboaoSerra}, billing::Componente{nullptr, nullptr, &dtsToboaoSerra}})
        ligacao_.adiciona(c);
    dtsReducaoZ.SetDataSet(&cdsReducaoZ);
    dtsCamposObr2.SetDataSet(&cdsCamposObr2);
    dtsToboaoSerra.SetDataSet(&cdsToboaoSerra);
    billing::executaCriacao([this] { DataModuleCreate(); });
}

TdmFaturamento2::~TdmFaturamento2()
{
    // The data sources let go of their datasets before either goes.
    for (TDataSource* fonte : {&dtsReducaoZ, &dtsCamposObr2, &dtsToboaoSerra})
        fonte->SetDataSet(nullptr);
    if (dmFaturamento2 == this)
        dmFaturamento2 = nullptr;
}

void TdmFaturamento2::DataModuleCreate()
{
    SetaConexao(Aplicacao);
}

void TdmFaturamento2::SetaConexao(QObject* apl)
{
    Q_UNUSED(apl);
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmFaturamento2, true);
    CriaProxy();
    xPbFaturamento2SC->CriadmServer();
    ligacao_.marcaServidorCriado();
}

void TdmFaturamento2::CriaProxy()
{
    xPbFaturamento2SC = std::make_unique<TdmFaturamento2ServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

TdmFaturamento2ServerClient& TdmFaturamento2::Servidor()
{
    return ligacao_.servidor(xPbFaturamento2SC, QStringLiteral("TdmFaturamento2Server"));
}
