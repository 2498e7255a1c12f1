// The vehicle module's values kept by the server module: each property
// reaches its own server member and comes back unchanged, the processing date
// travels to the second, and each session keeps its own values.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <mutex>

#include <gtest/gtest.h>

#include "client/utils/uMensagem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Formats.h"
#include "server/sql/SqlConnection.h"

#include "client/billing/udmVeiculoCompartilhado.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "server/modules/TdmVeiculoCompartilhadoServer.h"
#include "tests/client/billing/ChamadasModulos.h"
#include "proxy/TdmVeiculoCompartilhadoServerClient.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/client/session/TabelaMetodosFixture.h"
#include "tests/support/DialogScript.h"

namespace {

// A distinct value per position, in the property's type.
template <typename T>
T ValorTeste(int i);
template <>
double ValorTeste<double>(int i) { return i * 1000.25; }
template <>
int ValorTeste<int>(int i) { return i * 7; }
template <>
QString ValorTeste<QString>(int i) { return QStringLiteral("texto %1").arg(i); }


// The stand-in's vehicle module, writing down what the operations with work of
// their own send.
class VeiculoGravado : public server::TdmVeiculoCompartilhadoServer {
public:
    VeiculoGravado(server::Session& s, std::shared_ptr<teste::Gravacao> g) : TdmVeiculoCompartilhadoServer(s), g_(std::move(g)) {}

    QVariant CalculaCusteio(int e, int, int, const QString& v, const QString&, double& pControleNovo, double& pValor_PV,
                            double&, double&, double&, double&, double&, double&, double&, double&, double&, double&,
                            double&, double&, double&, double&, double&, double&, double& pLucroBrutoH,
                            const QVariant&, const QVariant& pcdsDatas, const QVariant&) override
    {
        const TDataPacket datas = TDataPacket::FromBytes(pcdsDatas.toByteArray());
        QStringList linhas;
        for (int i = 0; i < datas.RowCount(); ++i)
            linhas << DateTimeToStr(datas.Value(i, datas.FieldIndex(QStringLiteral("DATA"))).toDouble());
        g_->anota(QStringLiteral("CalculaCusteio(%1|%2|%3|%4)").arg(e).arg(v).arg(pControleNovo).arg(linhas.join(u',')));
        pValor_PV = 45210.37;
        pLucroBrutoH = -12.5;
        return QByteArray("custeio");
    }
    double CalculaValorCfeLucroDesejadoStr(int, int, const QString& v, const QString&, const QString&, double,
                                           const QString& data, bool, bool, const server::CallbackRef& m,
                                           const QVariant& formula, bool passou) override
    {
        const QString f = formula.isNull() ? QStringLiteral("vazio")
                                           : QString::number(TDataPacket::FromBytes(formula.toByteArray()).RowCount());
        g_->anota(QStringLiteral("CalculaValorCfeLucroDesejadoStr(%1|%2|%3|%4|%5)").arg(v, data, teste::callbackGravado(m), f, passou ? "true" : "false"));
        return 1.0;
    }
    QVariant BuscaEstoqueIntermediario(const QJsonValue& con, const QString&, const QString& ref, const QString& ini,
                                       const QString& fim, const QString& chassi, const QString&, const QString&,
                                       const QString&, const QString&, const QString&, const QString&, const QString&,
                                       const QString&, const QString&, const QString& modelo, int, int,
                                       const server::CallbackRef& m, bool, bool, bool, bool, bool, bool, bool,
                                       bool icarros) override
    {
        g_->anota(QStringLiteral("BuscaEstoqueIntermediario(%1|%2|%3|%4|%5|%6|%7|%8)")
                      .arg(teste::objetoGravado(con), ref, ini, fim, chassi, modelo, teste::callbackGravado(m), icarros ? "true" : "false"));
        return QVariant();
    }
    void SalesChrAtualizaEstoqueStr(const QJsonValue& a, const QJsonValue& c, int e, int r, const QString& v,
                                    const QString& o, const QString& b, const QString& d) override
    {
        g_->anota(QStringLiteral("SalesChrAtualizaEstoqueStr(%1|%2|%3|%4|%5|%6|%7|%8)").arg(teste::objetoGravado(a), teste::objetoGravado(c)).arg(e).arg(r).arg(v, o, b, d));
    }
    void SalesChrAtualizaPedido(const QJsonValue& a, const QJsonValue& c, int e, int r, int p, const QString& o,
                                const QString& b, const QString& d) override
    {
        g_->anota(QStringLiteral("SalesChrAtualizaPedido(%1|%2|%3|%4|%5|%6|%7|%8)").arg(teste::objetoGravado(a), teste::objetoGravado(c)).arg(e).arg(r).arg(p).arg(o, b, d));
    }

private:
    std::shared_ptr<teste::Gravacao> g_;
};

class VeiculoCompartilhado : public ::testing::Test {
protected:
    VeiculoCompartilhado()
    {
        teste::ConectaDireto(apl, conexao, servidor->port());
        TMessageCallback::CreateCallback();
    }
    ~VeiculoCompartilhado() override { dmVeiculoCompartilhado = nullptr; }

    void AjustaSalesChrysler(const QString& valor)
    {
        server::SqlConnection c;
        c.open(banco);
        c.exec(QStringLiteral("insert into ZELT_MODULO_AJUSTE (CLASSE, NOME, VALOR) values (?, ?, ?)"),
               {QStringLiteral("TdmVeiculoCompartilhadoServer"), QStringLiteral("SALES_CHRYSLER"), valor});
    }

    std::shared_ptr<teste::Gravacao> gravacao = std::make_shared<teste::Gravacao>();
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [g = gravacao](server::ServerClassRegistry& r) {
        r.add(server::TdmVeiculoCompartilhadoServer::className(), [g](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<VeiculoGravado>(s, g));
        });
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
};

// The 21 datasets in creation order with their providers and parameters;
// cdsVeiculo is ordered by its primary index.
TEST_F(VeiculoCompartilhado, TheModuleHoldsItsDatasetsWithProvidersAndParameters)
{
    TdmVeiculoCompartilhado m(&conexao);
    QStringList vistos;
    for (const billing::Componente& c : m.Componentes()) {
        ASSERT_NE(c.dataSet, nullptr);
        QStringList parametros;
        for (int i = 0; i < c.dataSet->Params.Count(); ++i)
            parametros << c.dataSet->Params[i].Name;
        vistos << c.dataSet->Name + u'>' + c.dataSet->ProviderName + u'(' + parametros.join(u',') + u')';
    }
    EXPECT_EQ(vistos.size(), 21);
    EXPECT_EQ(vistos.first(), QStringLiteral("cdsVeiculo>dspVeiculo(Empresa,Veiculo)"));
    EXPECT_TRUE(vistos.contains(QStringLiteral("cdsMovimentoVeiculo>dspMovimentoVeiculo(Empresa,Revenda,Tipo,Numero,Serie,Contador,Veiculo)")));
    EXPECT_TRUE(vistos.contains(QStringLiteral("cdsAuxiliar>dspAuxiliar()")));
    EXPECT_EQ(vistos.last(), QStringLiteral("cdsSubsidio>dspSubsidio(Empresa)"));
    EXPECT_EQ(m.cdsEdicao.Params.ParamByName(QStringLiteral("Modelo")).DataType, ftString);
    const TIndexDef* indice = m.cdsVeiculo.IndexDefs.Find(QStringLiteral("cdsVeiculoIndex1"));
    ASSERT_NE(indice, nullptr);
    EXPECT_EQ(indice->Options, TIndexOptions(ixPrimary | ixUnique));
}

// Every property is its own value on the server: each gets a different value
// and all read back as sent, so no two share a member.
TEST_F(VeiculoCompartilhado, EachPropertyKeepsItsOwnValueOnTheServer)
{
    TdmVeiculoCompartilhado m(&conexao);
    int i = 0;
#define ZELT_TESTE_GRAVA(N, T, G, S) \
    ++i;                             \
    m.Set##N(ValorTeste<T>(i));
#define ZELT_TESTE_LE(N, T, G, S)                                        \
    ++i;                                                                 \
    EXPECT_EQ(m.N(), ValorTeste<T>(i)) << #N;
    ZELT_VEICULO_PROPRIEDADES(ZELT_TESTE_GRAVA)
    i = 0;
    ZELT_VEICULO_PROPRIEDADES(ZELT_TESTE_LE)
#undef ZELT_TESTE_GRAVA
#undef ZELT_TESTE_LE
    EXPECT_EQ(i, 40);
}

// The date goes as text: seconds kept, milliseconds dropped; midnight stays a
// plain date.
TEST_F(VeiculoCompartilhado, TheProcessingDateTravelsToTheSecond)
{
    TdmVeiculoCompartilhado m(&conexao);
    const QDate dia(2026, 3, 17);
    struct Caso {
        QTime enviada, lida;
    };
    const Caso casos[] = {{QTime(14, 35, 27, 862), QTime(14, 35, 27)},
                          {QTime(0, 0, 0), QTime(0, 0, 0)},
                          {QTime(23, 59, 59, 999), QTime(23, 59, 59)}};
    for (const Caso& c : casos) {
        m.SettPvDataProcessamento(FromQDateTime(QDateTime(dia, c.enviada)));
        EXPECT_EQ(ToQDateTime(m.tPvDataProcessamento()), QDateTime(dia, c.lida)) << c.enviada.toString().toStdString();
    }
}

// A second session starts from nothing.
TEST_F(VeiculoCompartilhado, EachSessionHasItsOwnValues)
{
    TdmVeiculoCompartilhado m(&conexao);
    m.SetdPbValorVenda(89990.50);
    m.SetMens_Assunto(QStringLiteral("Proposta aprovada"));

    TAplicacao apl2;
    TdmConexao conexao2{&apl2};
    teste::ConectaDireto(apl2, conexao2, servidor->port());
    TdmVeiculoCompartilhado outro(&conexao2);
    EXPECT_EQ(outro.dPbValorVenda(), 0.0);
    EXPECT_EQ(outro.Mens_Assunto(), QString());
    EXPECT_EQ(m.dPbValorVenda(), 89990.50);
}

// The dates travel as a packet of five rows in their order, equal dates
// included; the server's results come back through the var arguments.
TEST_F(VeiculoCompartilhado, CostingSendsFiveDatesInOrder)
{
    TdmVeiculoCompartilhado m(&conexao);
    double v[19] = {};
    v[0] = 3;
    const TDateTime venda = FromQDateTime(QDateTime(QDate(2026, 2, 10), QTime(0, 0)));
    const TDateTime fim = FromQDateTime(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
    const QVariant pacote = m.CalculaCusteio(1, 1, 2, QStringLiteral("V100"), QStringLiteral("F1"), QVariant(), v[0], v[1],
                                             v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                                             v[14], v[15], v[16], v[17], v[18], venda, fim, venda, fim - 40, venda, QVariant());
    EXPECT_EQ(pacote.toByteArray(), QByteArray("custeio"));
    EXPECT_EQ(v[1], 45210.37);
    EXPECT_EQ(v[18], -12.5);
    EXPECT_EQ(gravacao->lidas(), std::string("CalculaCusteio(1|V100|3|10/02/2026,31/03/2026,10/02/2026,19/02/2026,10/02/2026)"));
}

// A formula dataset goes as its packet with the flag on; none goes as an
// empty value with the flag off. The date goes as text with the callback.
TEST_F(VeiculoCompartilhado, DesiredProfitSendsTheFormulaOnlyWhenGiven)
{
    TdmVeiculoCompartilhado m(&conexao);
    TClientDataSet formula(QStringLiteral("cdsFormula"));
    formula.FieldDefs.Add(QStringLiteral("LINHA"), ftInteger);
    formula.CreateDataSet();
    formula.Append();
    formula.FieldByName(QStringLiteral("LINHA")).SetAsInteger(1);
    formula.Post();
    const TDateTime dia = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(9, 5, 7)));
    m.CalculaValorCfeLucroDesejado(1, 2, QStringLiteral("V1"), QStringLiteral("R"), QStringLiteral("S"), 5, dia, true, false, &formula);
    m.CalculaValorCfeLucroDesejado(1, 2, QStringLiteral("V1"), QStringLiteral("R"), QStringLiteral("S"), 5, dia, true, false, nullptr);
    EXPECT_EQ(gravacao->lidas(), std::string("CalculaValorCfeLucroDesejadoStr(V1|17/03/2026 09:05:07|callback|1|true)\nCalculaValorCfeLucroDesejadoStr(V1|17/03/2026 09:05:07|callback|vazio|false)"));
}

// The stock listing's three dates go without their time; no connection.
TEST_F(VeiculoCompartilhado, StockListingSendsDateOnlyTexts)
{
    TdmVeiculoCompartilhado m(&conexao);
    const TDateTime ref = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(18, 45, 10)));
    m.BuscaEstoqueIntermediario(&conexao.SQLConnection, QStringLiteral("BD"), ref, ref - 30, ref - 1,
                                QStringLiteral("9BWZZZ"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("GOL"), 0, 1,
                                false, false, false, false, false, false, false, true);
    EXPECT_EQ(gravacao->lidas(), std::string("BuscaEstoqueIntermediario(null|17/03/2026|15/02/2026|16/03/2026|9BWZZZ|GOL|callback|true)"));
}

// Without the library each hand-over warns once and sends nothing; with it the
// date goes as text and the application and connection as null.
TEST_F(VeiculoCompartilhado, ChryslerHandOversNeedTheLibrary)
{
    TdmVeiculoCompartilhado m(&conexao);
    dmVeiculoCompartilhado = &m;
    const TDateTime dia = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(10, 0, 1)));
    const QString aviso = QStringLiteral("Arquivo QVFuncoesSalesForceChrysler01.dll não localizado na pasta do executável. \n"
                                         "Integração com o Vendalux não será realizada.");
    dialogos.expectMessage(QStringLiteral("QVFuncoesSalesForceChrysler01.dll"), mrOk);
    m.SalesChrAtualizaEstoque(&apl, &conexao.SQLConnection, 1, 2, QStringLiteral("V1"), QStringLiteral("I"), QStringLiteral("BD"), dia);
    dialogos.expectMessage(QStringLiteral("QVFuncoesSalesForceChrysler01.dll"), mrOk);
    m.SalesChrAtualizaPedido(&apl, &conexao.SQLConnection, 1, 2, 77, QStringLiteral("A"), QStringLiteral("BD"), dia);
    ASSERT_EQ(dialogos.asked().size(), 2);
    EXPECT_EQ(dialogos.asked()[0].text, aviso);
    EXPECT_EQ(dialogos.asked()[0].type, mtWarning);
    EXPECT_EQ(dialogos.asked()[0].buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(gravacao->lidas(), "");

    AjustaSalesChrysler(QStringLiteral("S"));
    m.SalesChrAtualizaEstoque(&apl, &conexao.SQLConnection, 1, 2, QStringLiteral("V1"), QStringLiteral("I"), QStringLiteral("BD"), dia);
    m.SalesChrAtualizaPedido(&apl, &conexao.SQLConnection, 1, 2, 77, QStringLiteral("A"), QStringLiteral("BD"), dia);
    EXPECT_EQ(dialogos.asked().size(), 2);
    EXPECT_EQ(gravacao->lidas(), std::string("SalesChrAtualizaEstoqueStr(null|null|1|2|V1|I|BD|17/03/2026 10:00:01)\nSalesChrAtualizaPedido(null|null|1|2|77|A|BD|17/03/2026 10:00:01)"));
}

// A call the server refuses writes nothing back: var values, the formula
// dataset's JSON and the caller's packets stay as they were.
TEST_F(VeiculoCompartilhado, ARefusedCallWritesNothingBack)
{
    TdmVeiculoCompartilhado m(&conexao);
    TdmVeiculoCompartilhadoServerClient& proxy = *m.xPbVeiculoCompartilhadoSC;
    QVariant parametro(QByteArray("antes")), revenda;
    int ub = 4, uf = 35;
    double pis = 9.25;
    EXPECT_TRUE(teste::ErroDe([&] { proxy.LerParametroServer(1, 2, parametro, revenda, ub, uf, pis); })
                    .endsWith(QStringLiteral("not available on this server")));
    EXPECT_EQ(parametro.toByteArray(), QByteArray("antes"));
    EXPECT_FALSE(revenda.isValid());
    EXPECT_EQ(ub, 4);
    EXPECT_EQ(uf, 35);
    EXPECT_EQ(pis, 9.25);

    QJsonValue formula(QJsonObject{{QStringLiteral("rows"), QJsonArray{}}});
    const QJsonValue original = formula;
    EXPECT_TRUE(teste::ErroDe([&] { proxy.BuscaCalculoVeiculo(QJsonValue(QJsonValue::Null), formula, 1, QStringLiteral("V1"), 10); })
                    .endsWith(QStringLiteral("not available on this server")));
    EXPECT_EQ(formula, original);
}

}  // namespace
