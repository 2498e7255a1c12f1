#include "client/billing/udmVeiculoCompartilhado.h"

#include <QJsonValue>

#include "client/session/udmConexao.h"
#include "platform/data/Formats.h"
#include "proxy/TdmVeiculoCompartilhadoServerClient.h"

TdmVeiculoCompartilhado* dmVeiculoCompartilhado = nullptr;

TdmVeiculoCompartilhado::TdmVeiculoCompartilhado(TdmConexao* conexao, QObject* parent) : QObject(parent), ligacao_(conexao)
{
    setObjectName(QStringLiteral("dmVeiculoCompartilhado"));
    for (TClientDataSet* ds : {&cdsVeiculo, &cdsCusteio, &cdsParametro}) {
        ds->ProviderName = QStringLiteral("dsp") + ds->Name.mid(3);
        ligacao_.adiciona({ds, nullptr, nullptr});
    }
    billing::executaCriacao([this] { DataModuleCreate(); });
}

TdmVeiculoCompartilhado::~TdmVeiculoCompartilhado()
{
    if (dmVeiculoCompartilhado == this)
        dmVeiculoCompartilhado = nullptr;
}

void TdmVeiculoCompartilhado::DataModuleCreate()
{
    ligacao_.ligaDataSets(ligacao_.conexao().DSProviderdmVeiculoCompartilhado, false);
    CriaProxy();
    xPbVeiculoCompartilhadoSC->CriadmServer();
    ligacao_.marcaServidorCriado();
}

void TdmVeiculoCompartilhado::AtribuiConexao(TSQLConnection* pfConexao)
{
    Q_UNUSED(pfConexao);
    Servidor().AtribuiConexao(QJsonValue(QJsonValue::Null));
}

void TdmVeiculoCompartilhado::CriaProxy()
{
    xPbVeiculoCompartilhadoSC =
        std::make_unique<TdmVeiculoCompartilhadoServerClient>(ligacao_.conexao().SQLConnection.DBXConnection());
}

TdmVeiculoCompartilhadoServerClient& TdmVeiculoCompartilhado::Servidor()
{
    return ligacao_.servidor(xPbVeiculoCompartilhadoSC, QStringLiteral("TdmVeiculoCompartilhadoServer"));
}

#define ZELT_VEICULO_DEF(N, T, G, S)                                                          \
    T TdmVeiculoCompartilhado::N() { return Servidor().G(); }                                  \
    void TdmVeiculoCompartilhado::Set##N(const T& pValor) { Servidor().S(pValor); }
ZELT_VEICULO_PROPRIEDADES(ZELT_VEICULO_DEF)
#undef ZELT_VEICULO_DEF

TDateTime TdmVeiculoCompartilhado::tPvDataProcessamento()
{
    return StrToDateTime(Servidor().GettPvDataProcessamentoStr());
}

void TdmVeiculoCompartilhado::SettPvDataProcessamento(TDateTime pValor)
{
    Servidor().SettPvDataProcessamentoStr(DateTimeToStr(pValor));
}
