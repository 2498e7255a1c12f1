// The vehicle module's values kept by the server module: each property
// reaches its own server member and comes back unchanged, the processing date
// travels to the second, and each session keeps its own values.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QCborArray>
#include <QCborValue>
#include <QHash>
#include <QSet>
#include <functional>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "client/utils/uMensagem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Formats.h"
#include "platform/net/WireValue.h"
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
// Multiples of 1000.25 have an exact binary form, so the value read back can be compared with
// plain equality. Positions start at 1 in the test that uses this, so the smallest value is
// 1000.25 and none equals the 0.0 of a fresh session.
template <>
double ValorTeste<double>(int i) { return i * 1000.25; }
// Position 1 gives 7 and position 40 would give 280. No position used gives 0, so a property that
// was not stored can't pass by showing its default.
template <>
int ValorTeste<int>(int i) { return i * 7; }
// The position is part of the text, so position 3 gives "texto 3" and two text properties can't
// hold the same value by chance.
template <>
QString ValorTeste<QString>(int i) { return QStringLiteral("texto %1").arg(i); }


// The stand-in's vehicle module, writing down what the operations with work of
// their own send.
// Answers for the members a test lets the recorder serve whole: each call is
// written down as it arrived (positions in CBOR notation, so kinds show) and
// answered with its values echoed (var values come back unchanged) and the
// given result.
struct Respostas {
    // The test fills both tables while dispatch reads them on the server's side, so each of the
    // four methods takes this lock first. A new accessor has to do the same.
    std::mutex m;
    // Keyed by the server member's name as it arrives in dispatch, so a twin ending in Str needs
    // its full name here. An entry whose value is undefined still counts as an answer, which is
    // how members without a result are served.
    QHash<QString, QCborValue> porMembro;
    QSet<QString> observados;  // written down, then served by the stand-in
    // Names add up over several calls and are not removed again, so a member stays observed until
    // the test's fixture is gone.
    void observa(const QStringList& membros)
    {
        std::lock_guard l(m);
        for (const QString& n : membros)
            observados.insert(n);
    }
    bool observado(const QString& membro)
    {
        std::lock_guard l(m);
        return observados.contains(membro);
    }
    // A second call for the same member replaces its answer. Members without an entry go on to the
    // server module's own dispatch.
    void define(const QString& membro, const QCborValue& resultado)
    {
        std::lock_guard l(m);
        porMembro.insert(membro, resultado);
    }
    // Hands out a copy made under the lock, so the caller can use it after the lock is released
    // even if the test defines a new answer meanwhile.
    std::optional<QCborValue> de(const QString& membro)
    {
        std::lock_guard l(m);
        const auto i = porMembro.constFind(membro);
        // An absent name gives nullopt, while a stored undefined value gives a filled optional.
        // Dispatch relies on that difference to tell "not defined" from "defined without a
        // result".
        return i == porMembro.cend() ? std::nullopt : std::optional<QCborValue>(*i);
    }
};

// Records at two levels. Dispatch sees raw wire values of the members named in Respostas, before
// any decoding. The typed overrides below see what the inherited dispatch has decoded, for the
// members that a test has not defined. Both write into the same recording, in the order in which
// the calls arrive.
class VeiculoGravado : public server::TdmVeiculoCompartilhadoServer {
public:
    // The server's factory builds one instance for each session it serves. The shared pointers let
    // all these instances write to the one recording that the test reads.
    VeiculoGravado(server::Session& s, std::shared_ptr<teste::Gravacao> g, std::shared_ptr<Respostas> r)
        : TdmVeiculoCompartilhadoServer(s), g_(std::move(g)), r_(std::move(r))
    {
    }

    // Chooses between three ways: a member in neither table passes straight through, an observed
    // one is written down and then really served, and a defined one is answered here without
    // reaching the server module. When a name is in both tables, being observed wins and the
    // defined answer is not used.
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        const std::optional<QCborValue> resultado = r_->de(method);
        const bool observado = r_->observado(method);
        // Most tests define nothing, so their calls leave here and reach the typed overrides or
        // the module's real members.
        if (!resultado && !observado)
            return TdmVeiculoCompartilhadoServer::dispatch(method, args, ctx);
        // The two lists grow together in the defined case: one text for the recording and one
        // value for the answer per argument, in the order of arrival.
        QStringList posicoes;
        QCborArray resposta;
        if (observado) {
            // Byte arrays are reduced to the word "bytes", so a packet's content does not enter
            // the expected text. Other values keep their notation: text in quotes, a double as
            // 45000.0, an integer as 45000.
            for (const QCborValue& v : args)
                posicoes << (v.isByteArray() ? QStringLiteral("bytes") : v.toDiagnosticNotation(QCborValue::Compact));
            // Written down before the real call, so the entry is there even if the server module
            // then refuses it.
            g_->anota(method + u'(' + posicoes.join(u'|') + u')');
            return TdmVeiculoCompartilhadoServer::dispatch(method, args, ctx);
        }
        for (const QCborValue& v : args) {
            // A callback is recognised by its wire tag and written as a plain word, so the
            // expected text does not depend on what the tag carries.
            const bool callback = v.isTag() && v.tag() == QCborTag(net::WireTag::Callback);
            posicoes << (callback ? QStringLiteral("callback") : v.toDiagnosticNotation(QCborValue::Compact));
            // The argument is echoed as it came, callbacks included. A client that reads its var
            // values from their positions therefore gets back what it sent.
            resposta.append(v);
        }
        g_->anota(method + u'(' + posicoes.join(u'|') + u')');
        // The result has to come after all the echoed arguments. With the answer 2 defined,
        // BuscaNegociacao(1, 2, 33) is answered with the array 1, 2, 33, 2. Putting it anywhere
        // else would shift the var values.
        resposta.append(*resultado);
        return resposta;
    }

    // Notes the company, the vehicle, the first var value and the dates, then writes to two of the
    // nineteen var doubles. These are the second and the last, so a client that mixes up the
    // positions shows a wrong value at one of the two ends.
    QVariant CalculaCusteio(int e, int, int, const QString& v, const QString&, double& pControleNovo, double& pValor_PV,
                            double&, double&, double&, double&, double&, double&, double&, double&, double&, double&,
                            double&, double&, double&, double&, double&, double&, double& pLucroBrutoH,
                            const QVariant&, const QVariant& pcdsDatas, const QVariant&) override
    {
        // The dates arrive as the bytes of a data packet, so they are unpacked here and the test
        // can compare readable text.
        const TDataPacket datas = TDataPacket::FromBytes(pcdsDatas.toByteArray());
        QStringList linhas;
        // Rows are read by index and joined in packet order, without sorting or merging. A lost,
        // repeated or moved date therefore changes the recorded line.
        for (int i = 0; i < datas.RowCount(); ++i)
            linhas << DateTimeToStr(datas.Value(i, datas.FieldIndex(QStringLiteral("DATA"))).toDouble());
        g_->anota(QStringLiteral("CalculaCusteio(%1|%2|%3|%4)").arg(e).arg(v).arg(pControleNovo).arg(linhas.join(u',')));
        // These come back to the test as v[1] and v[18]. The seventeen other doubles are left as
        // they arrived.
        pValor_PV = 45210.37;
        pLucroBrutoH = -12.5;
        return QByteArray("custeio");
    }
    // Notes the vehicle, the date text, the callback, the formula and the flag, which are the
    // values the client prepares or passes through. The fixed result 1.0 is not looked at by the
    // test.
    double CalculaValorCfeLucroDesejadoStr(int, int, const QString& v, const QString&, const QString&, double,
                                           const QString& data, bool, bool, const server::CallbackRef& m,
                                           const QVariant& formula, bool passou) override
    {
        // A null formula is written as "vazio", any other is unpacked and written as its row
        // count. A packet with no rows would read "0", so "no formula" and "empty formula" stay
        // apart in the recording.
        const QString f = formula.isNull() ? QStringLiteral("vazio")
                                           : QString::number(TDataPacket::FromBytes(formula.toByteArray()).RowCount());
        g_->anota(QStringLiteral("CalculaValorCfeLucroDesejadoStr(%1|%2|%3|%4|%5)").arg(v, data, teste::callbackGravado(m), f, passou ? "true" : "false"));
        return 1.0;
    }
    // Keeps eight of the many arguments: the connection, the three dates, the chassis, the model,
    // the callback and the last flag. The chassis and the model stand at both ends of a long run
    // of texts, so a shift by one position in that run shows up.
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
    // The names carry the difference: this member ends in Str and takes the date as text, while
    // the order's member below has no such ending although its date is text as well. The recording
    // shows which of them was reached.
    void SalesChrAtualizaEstoqueStr(const QJsonValue& a, const QJsonValue& c, int e, int r, const QString& v,
                                    const QString& o, const QString& b, const QString& d) override
    {
        g_->anota(QStringLiteral("SalesChrAtualizaEstoqueStr(%1|%2|%3|%4|%5|%6|%7|%8)").arg(teste::objetoGravado(a), teste::objetoGravado(c)).arg(e).arg(r).arg(v, o, b, d));
    }
    // Has the order number as an integer where the stock member has the vehicle as text. The test
    // passes 77 there, which differs from the company 1 and the dealership 2 before it.
    void SalesChrAtualizaPedido(const QJsonValue& a, const QJsonValue& c, int e, int r, int p, const QString& o,
                                const QString& b, const QString& d) override
    {
        g_->anota(QStringLiteral("SalesChrAtualizaPedido(%1|%2|%3|%4|%5|%6|%7|%8)").arg(teste::objetoGravado(a), teste::objetoGravado(c)).arg(e).arg(r).arg(p).arg(o, b, d));
    }

private:
    // Owned jointly with the fixture, so the test can still read the entries whatever happens to
    // the session that wrote them.
    std::shared_ptr<teste::Gravacao> g_;
    std::shared_ptr<Respostas> r_;
};

// Runs a real server on its own copy of the demo database and connects a client to it. Member
// order matters: the recording and the answers exist before the server's factory copies their
// pointers, the directory before the database copy, the copy before the server, and the
// application before the connection that points to it. Destruction goes the other way, so the
// connection goes before the server.
class VeiculoCompartilhado : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so the server already has a port to connect
    // to.
    VeiculoCompartilhado()
    {
        teste::ConectaDireto(apl, conexao, servidor->port());
        TMessageCallback::CreateCallback();
    }
    // One test points this global at a module on its own stack. That module is gone when the
    // fixture is destroyed, so the pointer is cleared here before the next test could follow it.
    ~VeiculoCompartilhado() override { dmVeiculoCompartilhado = nullptr; }

    // Writes the setting straight into the database file the server uses, through a connection of
    // its own. The value "S" is the one the test uses to turn the integration on.
    void AjustaSalesChrysler(const QString& valor)
    {
        server::SqlConnection c;
        c.open(banco);
        c.exec(QStringLiteral("insert into ZELT_MODULO_AJUSTE (CLASSE, NOME, VALOR) values (?, ?, ?)"),
               {QStringLiteral("TdmVeiculoCompartilhadoServer"), QStringLiteral("SALES_CHRYSLER"), valor});
    }

    // Created before the server, because the factory lambda copies this pointer while the server
    // is being initialised.
    std::shared_ptr<teste::Gravacao> gravacao = std::make_shared<teste::Gravacao>();
    std::shared_ptr<Respostas> respostas = std::make_shared<Respostas>();
    testsupport::TempDir dir;
    // Google Test builds a new fixture for each test, so every test starts from a fresh copy and
    // the rows it inserts do not reach the others.
    QString banco = teste::CopiaBancoDemo(dir);
    // The lambdas capture the shared pointers by value, so they do not depend on the fixture's
    // address. The inner lambda runs once per instance the server asks for, which gives separate
    // modules with one common recording.
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [g = gravacao, rs = respostas](server::ServerClassRegistry& r) {
        r.add(server::TdmVeiculoCompartilhadoServer::className(), [g, rs](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<VeiculoGravado>(s, g, rs));
        });
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    // Keeps a pointer to the application, which is why apl has to be declared above it.
    TdmConexao conexao{&apl};
};

// The 21 datasets in creation order with their providers and parameters;
// cdsVeiculo is ordered by its primary index.
TEST_F(VeiculoCompartilhado, TheModuleHoldsItsDatasetsWithProvidersAndParameters)
{
    TdmVeiculoCompartilhado m(&conexao);
    QStringList vistos;
    // Each dataset becomes one line of text such as "cdsVeiculo>dspVeiculo(Empresa,Veiculo)". One
    // comparison then covers the name, the provider and the parameters in their order.
    for (const billing::Componente& c : m.Componentes()) {
        ASSERT_NE(c.dataSet, nullptr);
        QStringList parametros;
        for (int i = 0; i < c.dataSet->Params.Count(); ++i)
            parametros << c.dataSet->Params[i].Name;
        vistos << c.dataSet->Name + u'>' + c.dataSet->ProviderName + u'(' + parametros.join(u',') + u')';
    }
    EXPECT_EQ(vistos.size(), 21);
    // The first and last entries pin both ends of the creation order. The two in between are
    // looked up by content, so their place in the list is left open.
    EXPECT_EQ(vistos.first(), QStringLiteral("cdsVeiculo>dspVeiculo(Empresa,Veiculo)"));
    EXPECT_TRUE(vistos.contains(QStringLiteral("cdsMovimentoVeiculo>dspMovimentoVeiculo(Empresa,Revenda,Tipo,Numero,Serie,Contador,Veiculo)")));
    EXPECT_TRUE(vistos.contains(QStringLiteral("cdsAuxiliar>dspAuxiliar()")));
    EXPECT_EQ(vistos.last(), QStringLiteral("cdsSubsidio>dspSubsidio(Empresa)"));
    EXPECT_EQ(m.cdsEdicao.Params.ParamByName(QStringLiteral("Modelo")).DataType, ftString);
    const TIndexDef* indice = m.cdsVeiculo.IndexDefs.Find(QStringLiteral("cdsVeiculoIndex1"));
    ASSERT_NE(indice, nullptr);
    // Compares the whole option set, so an extra option fails as much as a missing one.
    EXPECT_EQ(indice->Options, TIndexOptions(ixPrimary | ixUnique));
}

// Every property is its own value on the server: each gets a different value
// and all read back as sent, so no two share a member.
TEST_F(VeiculoCompartilhado, EachPropertyKeepsItsOwnValueOnTheServer)
{
    TdmVeiculoCompartilhado m(&conexao);
    // Counts the properties as the macro list expands. It goes up before it is used, so the first
    // property gets position 1.
    int i = 0;
// The list macro expands this once for each property, with its name and type. The last two macro
// arguments are part of the list's form and are not needed here.
#define ZELT_TESTE_GRAVA(N, T, G, S) \
    ++i;                             \
    m.Set##N(ValorTeste<T>(i));
// Repeats the count of the writing pass, so a property is compared with the value it was given.
// The name is added to the failure message, because all expansions share one source line.
#define ZELT_TESTE_LE(N, T, G, S)                                        \
    ++i;                                                                 \
    EXPECT_EQ(m.N(), ValorTeste<T>(i)) << #N;
    // All values are written before the first is read. If the integer properties at positions 3
    // and 8 shared one server member, it would hold 56 by then, and reading position 3 would fail
    // against 21.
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
    // The milliseconds are cut, not rounded: 14:35:27.862 comes back as 14:35:27 and not as :28.
    // The last case is the sharpest, since rounding 23:59:59.999 would move the value to the next
    // day.
    const Caso casos[] = {{QTime(14, 35, 27, 862), QTime(14, 35, 27)},
                          {QTime(0, 0, 0), QTime(0, 0, 0)},
                          {QTime(23, 59, 59, 999), QTime(23, 59, 59)}};
    for (const Caso& c : casos) {
        m.SettPvDataProcessamento(FromQDateTime(QDateTime(dia, c.enviada)));
        // Compares date and time together, so a value that slipped to 18 March would fail even
        // with the right time.
        EXPECT_EQ(ToQDateTime(m.tPvDataProcessamento()), QDateTime(dia, c.lida)) << c.enviada.toString().toStdString();
    }
}

// A second session starts from nothing.
TEST_F(VeiculoCompartilhado, EachSessionHasItsOwnValues)
{
    TdmVeiculoCompartilhado m(&conexao);
    m.SetdPbValorVenda(89990.50);
    m.SetMens_Assunto(QStringLiteral("Proposta aprovada"));

    // A second application with its own connection to the same server, so the server has to tell
    // two clients apart.
    TAplicacao apl2;
    TdmConexao conexao2{&apl2};
    teste::ConectaDireto(apl2, conexao2, servidor->port());
    TdmVeiculoCompartilhado outro(&conexao2);
    // Read after the first session has stored 89990.50 and a subject, so values shared between
    // sessions would show up here instead of the defaults.
    EXPECT_EQ(outro.dPbValorVenda(), 0.0);
    EXPECT_EQ(outro.Mens_Assunto(), QString());
    // The first session is read again after the second was used, to see that opening and reading
    // another one did not reset it.
    EXPECT_EQ(m.dPbValorVenda(), 89990.50);
}

// The dates travel as a packet of five rows in their order, equal dates
// included; the server's results come back through the var arguments.
TEST_F(VeiculoCompartilhado, CostingSendsFiveDatesInOrder)
{
    TdmVeiculoCompartilhado m(&conexao);
    // One element for each var double of the call. Only the first is given a value, 3, which the
    // server writes down to show that var values also travel towards it.
    double v[19] = {};
    v[0] = 3;
    const TDateTime venda = FromQDateTime(QDateTime(QDate(2026, 2, 10), QTime(0, 0)));
    const TDateTime fim = FromQDateTime(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
    // TDateTime counts in days, so 31 March minus 40 is 19 February. The sale date appears three
    // times, at positions 1, 3 and 5, so a packet that merged equal dates would come out with
    // fewer than five rows.
    const QVariant pacote = m.CalculaCusteio(1, 1, 2, QStringLiteral("V100"), QStringLiteral("F1"), QVariant(), v[0], v[1],
                                             v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                                             v[14], v[15], v[16], v[17], v[18], venda, fim, venda, fim - 40, venda, QVariant());
    EXPECT_EQ(pacote.toByteArray(), QByteArray("custeio"));
    EXPECT_EQ(v[1], 45210.37);
    EXPECT_EQ(v[18], -12.5);
    // The dates are at midnight, so their text has no time part. The order is the one of the call,
    // not the calendar's: 31 March stands before 19 February.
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
    // One posted row is enough to tell the packet from an empty one, and the recording shows it as
    // the "1" before the flag.
    formula.Append();
    formula.FieldByName(QStringLiteral("LINHA")).SetAsInteger(1);
    formula.Post();
    const TDateTime dia = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(9, 5, 7)));
    // The two calls differ in nothing but the last argument, so any difference in the recording
    // comes from the formula.
    m.CalculaValorCfeLucroDesejado(1, 2, QStringLiteral("V1"), QStringLiteral("R"), QStringLiteral("S"), 5, dia, true, false, &formula);
    m.CalculaValorCfeLucroDesejado(1, 2, QStringLiteral("V1"), QStringLiteral("R"), QStringLiteral("S"), 5, dia, true, false, nullptr);
    EXPECT_EQ(gravacao->lidas(), std::string("CalculaValorCfeLucroDesejadoStr(V1|17/03/2026 09:05:07|callback|1|true)\nCalculaValorCfeLucroDesejadoStr(V1|17/03/2026 09:05:07|callback|vazio|false)"));
}

// The stock listing's three dates go without their time; no connection.
TEST_F(VeiculoCompartilhado, StockListingSendsDateOnlyTexts)
{
    TdmVeiculoCompartilhado m(&conexao);
    const TDateTime ref = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(18, 45, 10)));
    // The time 18:45:10 is carried along by the subtraction, so all three dates have one to lose.
    // 17 March minus 30 days is 15 February and minus 1 is 16 March. The connection passed is a
    // real one, yet the server must see null.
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
    // Points the global at this local module for the length of the test. The fixture's destructor
    // takes it back.
    dmVeiculoCompartilhado = &m;
    const TDateTime dia = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(10, 0, 1)));
    const QString aviso = QStringLiteral("Arquivo QVFuncoesSalesForceChrysler01.dll não localizado na pasta do executável. \n"
                                         "Integração com o Vendalux não será realizada.");
    // One expected message is queued for each hand-over, so the warning has to appear again on the
    // second call and is not kept to the first.
    dialogos.expectMessage(QStringLiteral("QVFuncoesSalesForceChrysler01.dll"), mrOk);
    m.SalesChrAtualizaEstoque(&apl, &conexao.SQLConnection, 1, 2, QStringLiteral("V1"), QStringLiteral("I"), QStringLiteral("BD"), dia);
    dialogos.expectMessage(QStringLiteral("QVFuncoesSalesForceChrysler01.dll"), mrOk);
    m.SalesChrAtualizaPedido(&apl, &conexao.SQLConnection, 1, 2, 77, QStringLiteral("A"), QStringLiteral("BD"), dia);
    ASSERT_EQ(dialogos.asked().size(), 2);
    EXPECT_EQ(dialogos.asked()[0].text, aviso);
    EXPECT_EQ(dialogos.asked()[0].type, mtWarning);
    EXPECT_EQ(dialogos.asked()[0].buttons, TMsgDlgButtons{mbOK});
    // Read after both refused hand-overs: an empty recording shows that the warning replaced the
    // call and did not just accompany it.
    EXPECT_EQ(gravacao->lidas(), "");

    // The setting changes while the module is in use and has already been told "no library" twice.
    // The calls below pass only if that first answer was not kept.
    AjustaSalesChrysler(QStringLiteral("S"));
    m.SalesChrAtualizaEstoque(&apl, &conexao.SQLConnection, 1, 2, QStringLiteral("V1"), QStringLiteral("I"), QStringLiteral("BD"), dia);
    m.SalesChrAtualizaPedido(&apl, &conexao.SQLConnection, 1, 2, 77, QStringLiteral("A"), QStringLiteral("BD"), dia);
    // Still the two warnings from before, so the calls made with the setting on asked the user
    // nothing.
    EXPECT_EQ(dialogos.asked().size(), 2);
    EXPECT_EQ(gravacao->lidas(), std::string("SalesChrAtualizaEstoqueStr(null|null|1|2|V1|I|BD|17/03/2026 10:00:01)\nSalesChrAtualizaPedido(null|null|1|2|77|A|BD|17/03/2026 10:00:01)"));
}

// Each plain forwarder reaches its server member: the Str twin with its dates
// as text to the second, null for every connection, the message callback where
// the server asks the user, the other values in order and of their kind; the
// server's result comes back as the forwarder's.
TEST_F(VeiculoCompartilhado, EachForwarderCallsItsServerMember)
{
    TdmVeiculoCompartilhado m(&conexao);
    // A real connection is passed where a forwarder takes one, so the null expected by the server
    // can't come from the test itself.
    TSQLConnection* con = &conexao.SQLConnection;
    // Has 862 milliseconds on purpose: the expected text ends in :27, so a forwarder that rounded
    // the time would fail.
    const TDateTime d = FromQDateTime(QDateTime(QDate(2026, 3, 17), QTime(14, 35, 27, 862)));
    const TDateTime d2 = FromQDateTime(QDateTime(QDate(2026, 4, 1), QTime(8, 0, 5)));
    // The inner quotes belong to the CBOR notation of a text value. They show that the date went
    // as text and not as a number.
    const QString dt = QStringLiteral("\"17/03/2026 14:35:27\"");
    // Two fixed decimals make the results easy to compare as text: 99.9 becomes "99.90" and 3.0
    // becomes "3.00".
    auto txt = [](double v) { return QString::number(v, 'f', 2); };
    // One forwarder with the server member it must reach, the answer to give, the call itself, the
    // arguments expected on the wire and the result expected back as text.
    struct Caso {
        const char* membro;
        QCborValue resultado;
        std::function<QString()> chama;
        QString enviado;  // positions after the member's name
        QString devolvido;
    };
    // These are var arguments of one case and start as null strings. On the wire they are expected
    // as two empty texts.
    QString sqlTexto, sqlErro;
    // Passed as a var argument and echoed by the recorder, so the case expects "33/6": the defined
    // result 33 and the unchanged 6. The boolean below is checked the same way.
    int revenda = 6;
    bool variavel = true;
    // The lambdas capture by reference and run later in the loop, so the variables above must
    // outlive the table. Members without a result carry an undefined value and expect an empty
    // text, and boolean results are written as "1" or "0". A new forwarder needs a row here and a
    // new count at the end.
    const Caso casos[] = {
        {"GravaMensagemStr", QCborValue(), [&] { m.GravaMensagem(d, 1, 2, 3, 4, 5, "Assunto", "Texto"); return QString(); },
         dt + "|1|2|3|4|5|\"Assunto\"|\"Texto\"", ""},
        {"CongelaValoresDaProposta", QCborValue(), [&] { m.CongelaValoresDaProposta("9BW", 1, 2, 3); return QString(); },
         "\"9BW\"|1|2|3", ""},
        {"BuscaValorPresenteStr", 10.25, [&] { return txt(m.BuscaValorPresente(1, 4, 1500.5, d, d2, "I")); },
         "1|4|1500.5|" + dt + "|\"01/04/2026 08:00:05\"|\"I\"", "10.25"},
        {"CalculaCustoContabilStr", 99.9, [&] { return txt(m.CalculaCustoContabil(1, 2, "V1", "F1", d, "T")); },
         "1|2|\"V1\"|\"F1\"|" + dt + "|\"T\"", "99.90"},
        {"BuscaValorPacote", 7.5, [&] { return txt(m.BuscaValorPacote(1, "P1", 2026, "S")); }, "1|\"P1\"|2026|\"S\"", "7.50"},
        {"SomaOpcionais", 3.0, [&] { return txt(m.SomaOpcionais(1, "S", "9BW")); }, "1|\"S\"|\"9BW\"", "3.00"},
        {"CalculoValorVendaStr", 51000.0, [&] { return txt(m.CalculoValorVenda(1, 2, "C", "V1", d, true, false)); },
         "1|2|\"C\"|\"V1\"|" + dt + "|true|false|callback", "51000.00"},
        {"BuscaValorEdicao", 1.25, [&] { return txt(m.BuscaValorEdicao(1, "GOL", "S", "E1", 2026)); },
         "1|\"GOL\"|\"S\"|\"E1\"|2026", "1.25"},
        {"BuscaValorCadastroModelos", 2.0, [&] { return txt(m.BuscaValorCadastroModelos(1, false, true)); }, "1|false|true", "2.00"},
        {"CalculoDiasEstoqueStr", 45, [&] { return QString::number(m.CalculoDiasEstoque(1, "V1", d)); }, "1|\"V1\"|" + dt, "45"},
        {"MontaClassificacaoVeiculo", QStringLiteral("A"), [&] { return m.MontaClassificacaoVeiculo(); }, "", "A"},
        {"BuscaValorNotaSaida", 4.0, [&] { return txt(m.BuscaValorNotaSaida(1, 2, "N")); }, "1|2|\"N\"", "4.00"},
        {"CalculaRentabilidadeStr", 5.5, [&] { return txt(m.CalculaRentabilidade(1, 2, "V1", "R", d)); },
         "1|2|\"V1\"|\"R\"|" + dt, "5.50"},
        {"BuscaValorNotaEntrada", 6.0, [&] { return txt(m.BuscaValorNotaEntrada(1, 2, "E")); }, "1|2|\"E\"", "6.00"},
        {"BuscaValorBonus", 8.0,
         [&] { return txt(m.BuscaValorBonus("V1", "9BW", "GOL", "E", "P", "01/03/2026", "17/03/2026", 1, 2025, 2026, 4, "B")); },
         "\"V1\"|\"9BW\"|\"GOL\"|\"E\"|\"P\"|\"01/03/2026\"|\"17/03/2026\"|1|2025|2026|4|\"B\"", "8.00"},
        {"BuscaComunicadoBonus", QStringLiteral("C12"),
         [&] { return m.BuscaComunicadoBonus("V1", "9BW", "GOL", "E", "P", "01/03/2026", "17/03/2026", 1, 2025, 2026, 4, "B", 2); },
         "\"V1\"|\"9BW\"|\"GOL\"|\"E\"|\"P\"|\"01/03/2026\"|\"17/03/2026\"|1|2025|2026|4|\"B\"|2", "C12"},
        {"CalculaBaseFinanceiroStr", 9.0, [&] { return txt(m.CalculaBaseFinanceiro(1, 2, "V1", "F1", d)); },
         "1|2|\"V1\"|\"F1\"|" + dt, "9.00"},
        {"BuscaProposta", 33, [&] { return QString::number(m.BuscaProposta(1, revenda, "V1", 40)) + '/' + QString::number(revenda); },
         "1|6|\"V1\"|40", "33/6"},
        {"BuscaNegociacao", 2, [&] { return QString::number(m.BuscaNegociacao(1, 2, 33)); }, "1|2|33", "2"},
        {"BuscaRevendaProposta", 3, [&] { return QString::number(m.BuscaRevendaProposta(1, 33, "V1")); }, "1|33|\"V1\"", "3"},
        {"SalesAtualizaEstoqueStr", QCborValue(), [&] { m.SalesAtualizaEstoque(1, 2, "V1", "I", d); return QString(); },
         "1|2|\"V1\"|\"I\"|" + dt, ""},
        {"SalesGeraCargaEstoqueOnlineStr", QCborValue(), [&] { m.SalesGeraCargaEstoqueOnline(true, false, 1, 2, "BD", d); return QString(); },
         "true|false|1|2|\"BD\"|" + dt, ""},
        {"SalesAtualizaPedido", QCborValue(), [&] { m.SalesAtualizaPedido(1, 2, 33, "A"); return QString(); }, "1|2|33|\"A\"", ""},
        {"SalesAtualizaReserva", QCborValue(), [&] { m.SalesAtualizaReserva(1, 2, "V1", "R"); return QString(); }, "1|2|\"V1\"|\"R\"", ""},
        {"CalculaValorPresenteStr", 11.0, [&] { return txt(m.CalculaValorPresente(1, 2, 4, "I", "V1", 100.0, d, d2)); },
         "1|2|4|\"I\"|\"V1\"|100.0|" + dt + "|\"01/04/2026 08:00:05\"", "11.00"},
        {"BuscaPercentualVariavel", 12.0,
         [&] { return txt(m.BuscaPercentualVariavel(1, 3, "F1", 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, variavel)) + (variavel ? "/true" : "/false"); },
         "1|3|\"F1\"|0.5|1.5|2.5|3.5|4.5|5.5|true", "12.00/true"},
        {"BuscaIncidenciaStr", 13.0, [&] { return txt(m.BuscaIncidencia("V1", "F1", 1, 2, 3, 2.5, d, true, "T")); },
         "\"V1\"|\"F1\"|1|2|3|2.5|" + dt + "|true|\"T\"", "13.00"},
        {"BuscaReferenciaStr", QStringLiteral("05/02/2026 10:11:12"),
         [&] { return DateTimeToStr(m.BuscaReferencia("V1", "F1", 1, 3, d)); }, "\"V1\"|\"F1\"|1|3|" + dt, "05/02/2026 10:11:12"},
        {"GravaDiferencaAvaliacaoSaida", true, [&] { return QString::number(m.GravaDiferencaAvaliacaoSaida("BD", "17/03/2026", 1, 2, 33, 1, 500)); },
         "\"BD\"|\"17/03/2026\"|1|2|33|1|500", "1"},
        {"AprovacaoGerencialPropostaStr", QStringLiteral("ok"),
         [&] { return m.AprovacaoGerencialProposta(con, "BD", 1, 2, 33, 1, 9, d, 0); }, "null|\"BD\"|1|2|33|1|9|" + dt + "|0", "ok"},
        {"RejeitarNegociacaoStr", QStringLiteral("rej"),
         [&] { return m.RejeitarNegociacao(con, "BD", 1, 2, 33, 1, 9, d, 1); }, "null|\"BD\"|1|2|33|1|9|" + dt + "|1", "rej"},
        {"BuscaAcessoriosProposta", QStringLiteral("tapete"), [&] { return m.BuscaAcessoriosProposta(con, 1, 2, 33, 1); },
         "null|1|2|33|1", "tapete"},
        {"CalculoCustoVeiculoStr", QStringLiteral("custo"),
         [&] { return m.CalculoCustoVeiculo(con, "BD", "V1", d, 1, 2, 33, 1); }, "null|\"BD\"|\"V1\"|" + dt + "|1|2|33|1", "custo"},
        {"GravaRetornoFinStr", false,
         [&] { return QString::number(m.GravaRetornoFin(1, 2, 33, 1, 7, 8, "FI", 250.75, 1.5, d, sqlTexto, sqlErro)); },
         "1|2|33|1|7|8|\"FI\"|250.75|1.5|" + dt + "|\"\"|\"\"", "0"},
        {"AtualizaPrecoMinimo", QStringLiteral("min"), [&] { return m.AtualizaPrecoMinimo(con, "BD", 1, "GOL", 45000.0); },
         "null|\"BD\"|1|\"GOL\"|45000.0", "min"},
        {"StatusVendaFIB", 4, [&] { return QString::number(m.StatusVendaFIB(1, 2, 33)); }, "1|2|33", "4"},
        {"StatusFIB", QStringLiteral("on"), [&] { return m.StatusFIB(1, 2); }, "1|2", "on"},
        {"IniciaVendaFIB", QStringLiteral("ini"), [&] { return m.IniciaVendaFIB(1, 2, 33, "V1", 80000.0); },
         "1|2|33|\"V1\"|80000.0", "ini"},
        {"FechaVendaFIBStr", QStringLiteral("fecha"), [&] { return m.FechaVendaFIB(1, 2, 33, 1, 90, "9BW", d); },
         "1|2|33|1|90|\"9BW\"|" + dt, "fecha"},
        {"ReabrirVendaFIB", QStringLiteral("reab"), [&] { return m.ReabrirVendaFIB(1, 2, 90); }, "1|2|90", "reab"},
        {"FechaVendaConfirmadaFIB", QStringLiteral("conf"), [&] { return m.FechaVendaConfirmadaFIB(1, 2, 33, 90, 3, "9BW"); },
         "1|2|33|90|3|\"9BW\"", "conf"},
        {"CancelaFaturamento", QStringLiteral("canc"), [&] { return m.CancelaFaturamento(1, 2, 33, 1001); }, "1|2|33|1001", "canc"},
        {"FaturaPedidoStr", QStringLiteral("fat"), [&] { return m.FaturaPedido(1, 2, 33, 1001, d); }, "1|2|33|1001|" + dt, "fat"},
        {"VendasAndamentoFIB", QStringLiteral("and"), [&] { return m.VendasAndamentoFIB(1, 2); }, "1|2", "and"},
        {"AtualizaEstMedioStr", QStringLiteral("pacote"), [&] { return m.AtualizaEstMedio(QStringLiteral("dados"), d).toString(); },
         "\"dados\"|" + dt, "pacote"},
        {"CalculaVendaStr", QStringLiteral("venda"), [&] { return m.CalculaVenda(QStringLiteral("dados"), d, true, false, true).toString(); },
         "\"dados\"|" + dt + "|true|false|callback|true", "venda"},
        {"CalculaVendaDiasEstoqueStr", QStringLiteral("dias"),
         [&] { return m.CalculaVendaDiasEstoque(QStringLiteral("dados"), d, false, true, true, false).toString(); },
         "\"dados\"|" + dt + "|false|true|callback|true|false", "dias"},
    };
    // All answers are defined before the first call. A forwarder that reached a different member
    // of the table would still be answered, and then the recorded name gives it away.
    for (const Caso& c : casos)
        respostas->define(QLatin1String(c.membro), c.resultado);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.membro);
        // Emptied for each case, so the comparison below also fails when a forwarder makes a
        // second call.
        gravacao->chamadas.clear();
        EXPECT_EQ(c.chama(), c.devolvido);
        // Checks name and arguments as one text. For BuscaNegociacao it must read
        // "BuscaNegociacao(1|2|33)".
        EXPECT_EQ(gravacao->lidas(), (QLatin1String(c.membro) + u'(' + c.enviado + u')').toStdString());
    }
    EXPECT_EQ(std::size(casos), 47u);
}

// The dealership's parameters and row come in one answer with UB, UF and the
// PIS/COFINS rate; both datasets keep their providers, so a refresh reads the
// same rows again. A dealership without parameters answers false.
TEST_F(VeiculoCompartilhado, ReadingParametersLoadsBothDatasets)
{
    TdmVeiculoCompartilhado m(&conexao);
    // These are set on the server through the proxy and not on the module, so the module's own
    // fields can hold them only after LerParametro has brought them over. Three different values
    // make a swap visible.
    m.xPbVeiculoCompartilhadoSC->SetUB(12);
    m.xPbVeiculoCompartilhadoSC->SetUF(35);
    m.xPbVeiculoCompartilhadoSC->SetPis_Cofins(9.25);
    EXPECT_TRUE(m.LerParametro(1, 2));
    EXPECT_EQ(m.UB, 12);
    EXPECT_EQ(m.UF, 35);
    EXPECT_EQ(m.Pis_Cofins, 9.25);
    for (TClientDataSet* ds : {&m.cdsParametro, &m.cdsRevenda}) {
        SCOPED_TRACE(ds->Name.toStdString());
        ASSERT_TRUE(ds->Active());
        ASSERT_EQ(ds->RecordCount(), 1);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("REVENDA")).AsInteger(), 2);
        // The provider's name is the dataset's with another prefix: cdsParametro gives
        // dspParametro. Checked after loading, because the rows came in the combined answer and
        // not through the provider.
        EXPECT_EQ(ds->ProviderName, QStringLiteral("dsp") + ds->Name.mid(3));
        // The parameters are given by hand before the reopening, so the fetch asks for the same
        // company and dealership as the combined read.
        ds->Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
        ds->Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(2);
        ds->Close();
        ds->Open();
        EXPECT_EQ(ds->RecordCount(), 1);
    }

    // The dataset stays open but empty. The row of dealership 2 must not be left behind, or a
    // caller that ignores the result would go on with the wrong parameters.
    EXPECT_FALSE(m.LerParametro(1, 99));
    EXPECT_TRUE(m.cdsParametro.Active());
    EXPECT_EQ(m.cdsParametro.RecordCount(), 0);
}

// A vehicle of the demo formula F1 (its fourth line is the "C" one) and one of
// F2, which has no "C" line: the server hears cdsVeiculo's command text first,
// the vehicle is loaded and the formula lines stand on the first "C" line or
// on the first line.
TEST_F(VeiculoCompartilhado, ReadingAVehicleLoadsItAndItsFormulaLines)
{
    // The rows go straight into the database file, before the module is created. The two vehicles
    // differ in their formula, which decides on which line the cursor stands.
    server::SqlConnection c;
    c.open(banco);
    c.exec(QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, FORMULA) values (1, 'ZT100', '9BWZT100', 'F1')"));
    c.exec(QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, FORMULA) values (1, 'ZT200', '9BWZT200', 'F2')"));
    // Observed and not defined: the calls are written down but still served from the database, so
    // both the order of the calls and the loaded rows can be checked.
    respostas->observa({QStringLiteral("AlteraCommandText"), QStringLiteral("LerVeiculoServer")});
    TdmVeiculoCompartilhado m(&conexao);
    m.cdsVeiculo.CommandText = QStringLiteral("select * from VEI_VEICULO where EMPRESA = :Empresa and VEICULO = :Veiculo");

    struct Caso {
        const char* veiculo;
        QString chassi;
        int linha;
    };
    const Caso casos[] = {{"ZT100", QStringLiteral("9BWZT100"), 4}, {"ZT200", QStringLiteral("9BWZT200"), 1}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.veiculo);
        gravacao->chamadas.clear();
        EXPECT_TRUE(m.LerVeiculo(1, QLatin1String(caso.veiculo), true));
        // Compares both entries in one text, so their order counts: the command text has to arrive
        // before the read that depends on it. The exact text also shows that loading makes no
        // further observed call.
        EXPECT_EQ(gravacao->lidas(),
                  QStringLiteral("AlteraCommandText(\"cdsVeiculo\"|\"%1\")\nLerVeiculoServer(1|\"%2\"|null|null|true)")
                      .arg(m.cdsVeiculo.CommandText, QLatin1String(caso.veiculo))
                      .toStdString());
        ASSERT_EQ(m.cdsVeiculo.RecordCount(), 1);
        EXPECT_EQ(m.cdsVeiculo.FieldByName(QStringLiteral("CHASSI")).AsString(), caso.chassi);
        EXPECT_EQ(m.cdsFormulaLinha.FieldByName(QStringLiteral("LINHA_FORMULA")).AsInteger(), caso.linha);
        // The rows arrived in the answer of the read, so this checks that taking them over left
        // the datasets tied to their providers.
        EXPECT_EQ(m.cdsVeiculo.ProviderName, QStringLiteral("dspVeiculo"));
        EXPECT_EQ(m.cdsFormulaLinha.ProviderName, QStringLiteral("dspFormulaLinha"));
    }
    // Run after two vehicles were loaded, so the empty counts show that neither the last vehicle
    // nor its formula lines stay behind when nothing is found.
    EXPECT_FALSE(m.LerVeiculo(1, QStringLiteral("NAOHA"), true));
    EXPECT_EQ(m.cdsVeiculo.RecordCount(), 0);
    EXPECT_EQ(m.cdsFormulaLinha.RecordCount(), 0);
}

// Opening the vehicle through its provider tells the server the client's text
// first, so the rows are the ones that text selects.
TEST_F(VeiculoCompartilhado, OpeningTheVehicleSendsItsCommandText)
{
    respostas->observa({QStringLiteral("AlteraCommandText")});
    TdmVeiculoCompartilhado m(&conexao);
    // Names just two columns, so the fields of the opened dataset reveal which text the server
    // ran.
    m.cdsVeiculo.CommandText = QStringLiteral("select EMPRESA, VEICULO from VEI_VEICULO where EMPRESA = :Empresa and VEICULO = :Veiculo");
    m.cdsVeiculo.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    m.cdsVeiculo.Params.ParamByName(QStringLiteral("Veiculo")).SetAsString(QStringLiteral("V1"));
    m.cdsVeiculo.Open();
    EXPECT_EQ(gravacao->lidas(), QStringLiteral("AlteraCommandText(\"cdsVeiculo\"|\"%1\")").arg(m.cdsVeiculo.CommandText).toStdString());
    // The exact list proves that the server used the client's text. A server keeping a wider
    // statement of its own would return more fields.
    EXPECT_EQ(m.cdsVeiculo.FieldNames(), QStringList({QStringLiteral("EMPRESA"), QStringLiteral("VEICULO")}));

    // A name that is no dataset of the module is refused.
    EXPECT_TRUE(teste::ErroDe([&] { m.xPbVeiculoCompartilhadoSC->AlteraCommandText(QStringLiteral("cdsOutro"), QStringLiteral("select 1")); })
                    .contains(QStringLiteral("cdsOutro")));
}

// Each move of the subsidies (company 2's, apart from the demo's) reopens
// their periods on the subsidy the cursor stands on; the company goes as a BCD number, the subsidy as text.
TEST_F(VeiculoCompartilhado, SubsidyPeriodsFollowTheSubsidy)
{
    server::SqlConnection c;
    c.open(banco);
    // Subsidy 10 gets two periods and subsidy 20 gets one, so the row count alone tells which
    // subsidy the periods belong to.
    c.exec(QStringLiteral("insert into VEI_SUBSIDIO (EMPRESA, SUBSIDIO, DES_SUBSIDIO) values (2, 10, 'FROTISTA');"
                          "insert into VEI_SUBSIDIO (EMPRESA, SUBSIDIO, DES_SUBSIDIO) values (2, 20, 'TAXI');"
                          "insert into VEI_SUBSIDIO_PERIODO (EMPRESA, SUBSIDIO, DTA_INICIO, PER_SUBSIDIO) values (2, 10, 46000, 2.5);"
                          "insert into VEI_SUBSIDIO_PERIODO (EMPRESA, SUBSIDIO, DTA_INICIO, PER_SUBSIDIO) values (2, 10, 46031, 3.0);"
                          "insert into VEI_SUBSIDIO_PERIODO (EMPRESA, SUBSIDIO, DTA_INICIO, PER_SUBSIDIO) values (2, 20, 46000, 7.0)"));
    TdmVeiculoCompartilhado m(&conexao);
    m.cdsSubsidio.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(2);
    m.cdsSubsidio.Open();
    m.cdsSubsidio.First();
    // The test does not open the periods itself. They are active here because moving the subsidies
    // opened them.
    ASSERT_TRUE(m.cdsSubsidioPeriodo.Active());
    EXPECT_EQ(m.cdsSubsidioPeriodo.RecordCount(), 2);
    m.cdsSubsidio.Next();
    // The cursor went from subsidy 10 to 20, so the count drops from 2 to 1. If the periods were
    // not read again, the two old rows would still be there.
    EXPECT_EQ(m.cdsSubsidioPeriodo.RecordCount(), 1);
    EXPECT_EQ(m.cdsSubsidioPeriodo.FieldByName(QStringLiteral("PER_SUBSIDIO")).AsFloat(), 7.0);
    EXPECT_EQ(m.cdsSubsidioPeriodo.Params.ParamByName(QStringLiteral("EMPRESA")).DataType, ftBCD);
    EXPECT_EQ(m.cdsSubsidioPeriodo.Params.ParamByName(QStringLiteral("SUBSIDIO")).DataType, ftString);
    // The subsidy was inserted as the number 20 but has to be sent as the text "20", so type and
    // value are both checked.
    EXPECT_EQ(m.cdsSubsidioPeriodo.Params.ParamByName(QStringLiteral("SUBSIDIO")).Value, QVariant(QStringLiteral("20")));
}

// The formula dataset goes as JSON and comes back as a new dataset with the
// server's rows; none goes as null and stays none; a refused call leaves the
// caller's dataset as it was.
TEST_F(VeiculoCompartilhado, TheVehicleCalculationHandsBackTheFormula)
{
    TdmVeiculoCompartilhado m(&conexao);
    // Held in a unique_ptr because the call takes it by reference and may put a new dataset in its
    // place.
    auto formula = std::make_unique<TClientDataSet>(QStringLiteral("cdsFormula"));
    formula->FieldDefs.Add(QStringLiteral("LINHA"), ftInteger);
    formula->FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
    formula->CreateDataSet();
    formula->AppendRecord({1, 1500.25});
    formula->AppendRecord({2, 80.5});
    // Remembers the object itself, to tell "left alone" from "replaced by an equal copy" after the
    // refused call.
    TClientDataSet* enviado = formula.get();

    // No answer is defined yet, so the call passes on to the server module and is refused there.
    // The caller's dataset must survive that with both of its rows.
    const QString erro = teste::ErroDe([&] { m.BuscaCalculoVeiculo(&conexao.SQLConnection, formula, 1, QStringLiteral("V1"), 90000); });
    EXPECT_TRUE(erro.endsWith(QStringLiteral("not available on this server"))) << erro.toStdString();
    EXPECT_EQ(formula.get(), enviado);
    EXPECT_EQ(formula->RecordCount(), 2);

    // From here on the recorder answers and echoes the formula as it was sent. The rows checked
    // below have therefore gone to JSON and back.
    respostas->define(QStringLiteral("BuscaCalculoVeiculo"), QStringLiteral("calculado"));
    EXPECT_EQ(m.BuscaCalculoVeiculo(&conexao.SQLConnection, formula, 1, QStringLiteral("V1"), 90000), QStringLiteral("calculado"));
    // Checks just the start of the entry: null for the connection, then the formula as a tagged
    // object. The rest of the JSON is covered by reading the rows back.
    EXPECT_TRUE(gravacao->lidas().starts_with("BuscaCalculoVeiculo(null|40963({"));
    ASSERT_NE(formula, nullptr);
    ASSERT_EQ(formula->RecordCount(), 2);
    formula->Last();
    EXPECT_EQ(formula->FieldByName(QStringLiteral("LINHA")).AsInteger(), 2);
    EXPECT_EQ(formula->FieldByName(QStringLiteral("VALOR")).AsFloat(), 80.5);
    // The value 80.5 alone would not show whether the field definition survived, so the type is
    // checked as well.
    EXPECT_EQ(formula->FieldByName(QStringLiteral("VALOR")).DataType(), ftFloat);

    gravacao->chamadas.clear();
    // An empty pointer is the "no formula" case: it travels as null, the echo brings null back,
    // and no empty dataset may be created from it. The price 90000 is written as 90000.0 because
    // it goes as a double.
    std::unique_ptr<TClientDataSet> nenhum;
    m.BuscaCalculoVeiculo(nullptr, nenhum, 1, QStringLiteral("V1"), 90000);
    EXPECT_EQ(gravacao->lidas(), std::string("BuscaCalculoVeiculo(null|null|1|\"V1\"|90000.0)"));
    EXPECT_EQ(nenhum, nullptr);
}

// A call the server refuses writes nothing back: var values, the formula
// dataset's JSON and the caller's packets stay as they were.
TEST_F(VeiculoCompartilhado, ARefusedCallWritesNothingBack)
{
    TdmVeiculoCompartilhado m(&conexao);
    // Calls the proxy directly, so what is checked is the proxy's own handling of var arguments
    // and not a forwarder's.
    TdmVeiculoCompartilhadoServerClient& proxy = *m.xPbVeiculoCompartilhadoSC;
    // One text has content and the other is null, so both states have to survive. The check with
    // isNull matters because a null and an empty string compare as equal in Qt.
    QString sqlTexto = QStringLiteral("antes"), sqlErro;
    // This test defines no answers, so the calls reach the server module and are refused there.
    // ErroDe hands back the error's text for the comparison.
    EXPECT_TRUE(teste::ErroDe([&] {
                    proxy.GravaRetornoFinStr(1, 2, 3, 1, 7, 8, QStringLiteral("FI"), 1.5, 0.5,
                                             QStringLiteral("17/03/2026 10:00:00"), sqlTexto, sqlErro);
                }).endsWith(QStringLiteral("not available on this server")));
    EXPECT_EQ(sqlTexto, QStringLiteral("antes"));
    EXPECT_TRUE(sqlErro.isNull());
    int revenda = 6;
    bool variavel = true;
    EXPECT_TRUE(teste::ErroDe([&] { proxy.BuscaProposta(1, revenda, QStringLiteral("V1"), 40); })
                    .endsWith(QStringLiteral("not available on this server")));
    EXPECT_TRUE(teste::ErroDe([&] { proxy.BuscaPercentualVariavel(1, 2, QStringLiteral("F1"), 1, 2, 3, 4, 5, 6, variavel); })
                    .endsWith(QStringLiteral("not available on this server")));
    // Read after both calls that take them as var arguments were refused. Their start values, 6
    // and true, differ from the 0 and false that a cleared variable would show.
    EXPECT_EQ(revenda, 6);
    EXPECT_TRUE(variavel);

    QJsonValue formula(QJsonObject{{QStringLiteral("rows"), QJsonArray{}}});
    // A copy made before the call, since the proxy takes the formula by reference and could change
    // it.
    const QJsonValue original = formula;
    EXPECT_TRUE(teste::ErroDe([&] { proxy.BuscaCalculoVeiculo(QJsonValue(QJsonValue::Null), formula, 1, QStringLiteral("V1"), 10); })
                    .endsWith(QStringLiteral("not available on this server")));
    EXPECT_EQ(formula, original);
}

}  // namespace
