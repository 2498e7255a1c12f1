// The second billing module's server operations against a recording server
// class: which member each forwarder runs, its values by position, the nulls
// and callbacks it sends; the local activity-code table; and the method
// tables of the second billing and vehicle modules over loopback.
#include <QCborArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <mutex>

#include <gtest/gtest.h>

#include "client/billing/udmFaturamento2.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Win1252.h"
#include "platform/net/WireValue.h"
#include "proxy/TdmFaturamento2ServerClient.h"
#include "server/modules/TdmFaturamento2Server.h"
#include "server/modules/TdmVeiculoCompartilhadoServer.h"
#include "tests/client/billing/ChamadasModulos.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/client/session/TabelaMetodosFixture.h"
#include "tests/support/DialogScript.h"

namespace {

// Fixes two decimals, so a recorded double has one spelling: 2.5 is written as 2.50 and 50 as
// 50.00.
QString n(double v) { return QString::number(v, 'f', 2); }

// Writes each call as "Member(value|value|...)", the values in the order the
// server received them.
class Faturamento2Gravado : public server::TdmFaturamento2ServerStub {
public:
    // The record is shared with the test, which reads it after the calls. Every object the
    // registered factory makes writes to that same record.
    Faturamento2Gravado(server::Session& s, std::shared_ptr<teste::Gravacao> g) : TdmFaturamento2ServerStub(s), g_(std::move(g)) {}
    void CriadmServer() override {}
    void GeraDadosParaGestaoDeDescarte(int e, int r, int nf, int c, const QString& s, const QString& t,
                                       const server::CallbackRef& m) override
    {
        // The numbers fill %1 to %4 one at a time. The last three texts go in through a single arg
        // call, so a percent sign inside one of them is not taken for a further place marker.
        g_->anota(QStringLiteral("GeraDadosParaGestaoDeDescarte(%1|%2|%3|%4|%5|%6|%7)").arg(e).arg(r).arg(nf).arg(c).arg(s, t, teste::callbackGravado(m)));
    }
    bool VerificaTipoClienteObr(const QString& t) override
    {
        g_->anota(QStringLiteral("VerificaTipoClienteObr(%1)").arg(t));
        // True for F alone, so one test can see both answers travel back to the caller.
        return t == u"F";
    }
    double CalculoDaComissao(int f, double c, int o, int ord, const QString& t, int e, int r) override
    {
        g_->anota(QStringLiteral("CalculoDaComissao(%1|%2|%3|%4|%5|%6|%7)").arg(f).arg(n(c)).arg(o).arg(ord).arg(t).arg(e).arg(r));
        // Each of the four commission members returns a different figure (123.45, 10.01, 0.07,
        // 99.99). A forwarder that ran a neighbour's member would be caught by its result as well
        // as by the record.
        return 123.45;
    }
    double CalculoDaComissaoMec(int f, double c, double s, double d, double hf, double ht, double fr, const QString& fc) override
    {
        g_->anota(QStringLiteral("CalculoDaComissaoMec(%1|%2|%3|%4|%5|%6|%7|%8)")
                      .arg(f).arg(n(c), n(s), n(d), n(hf), n(ht), n(fr), fc));
        return 10.01;
    }
    double CalculoDaComissaoHonda(int f, double c, int os, int e, int r) override
    {
        g_->anota(QStringLiteral("CalculoDaComissaoHonda(%1|%2|%3|%4|%5)").arg(f).arg(n(c)).arg(os).arg(e).arg(r));
        return 0.07;
    }
    double CalculoDaComissaoBoqueta(int f, double c, int os, int v, int o, int sol, int e, int r) override
    {
        // Four whole numbers stand side by side here, so swapping two would still compile. The
        // test passes 900, 15, 3 and 44, all different, to make such a swap show in the text.
        g_->anota(QStringLiteral("CalculoDaComissaoBoqueta(%1|%2|%3|%4|%5|%6|%7|%8)")
                      .arg(f).arg(n(c)).arg(os).arg(v).arg(o).arg(sol).arg(e).arg(r));
        return 99.99;
    }
    void AtualizaNossoNumero(int e, int r, int t, int c, const QString& d, const QString& nn, const QString& dg,
                             const QJsonValue& con) override
    {
        // The connection is the eighth value and arrives as JSON. Recording it shows whether the
        // forwarder passed something on or sent null.
        g_->anota(QStringLiteral("AtualizaNossoNumero(%1|%2|%3|%4|%5|%6|%7|%8)").arg(e).arg(r).arg(t).arg(c).arg(d, nn, dg, teste::objetoGravado(con)));
    }
    void AtualizaNFE(const QString& a, const QString& b, const QString& c, const QString& d, const QString& x) override
    {
        g_->anota(QStringLiteral("AtualizaNFE(%1|%2|%3|%4|%5)").arg(a, b, c, d, x));
    }
    void GravaNFSugar(int e, int r, int nf, const QString& s, const QString& t, int c, const server::CallbackRef& m) override
    {
        g_->anota(QStringLiteral("GravaNFSugar(%1|%2|%3|%4|%5|%6|%7)").arg(e).arg(r).arg(nf).arg(s, t).arg(c).arg(teste::callbackGravado(m)));
    }
    // This member, like the Fiat and Yamaha ones, takes no callback. Its record therefore ends
    // with the counter, where the Sugar one has a seventh value.
    void GravaNFChrysler(int e, int r, int nf, const QString& s, const QString& t, int c) override
    {
        g_->anota(QStringLiteral("GravaNFChrysler(%1|%2|%3|%4|%5|%6)").arg(e).arg(r).arg(nf).arg(s, t).arg(c));
    }
    void GravaNFFiat(int e, int r, int nf, const QString& s, const QString& t, int c) override
    {
        g_->anota(QStringLiteral("GravaNFFiat(%1|%2|%3|%4|%5|%6)").arg(e).arg(r).arg(nf).arg(s, t).arg(c));
    }
    void GravaNFYamaha(int e, int r, int nf, const QString& s, const QString& t, int c) override
    {
        g_->anota(QStringLiteral("GravaNFYamaha(%1|%2|%3|%4|%5|%6)").arg(e).arg(r).arg(nf).arg(s, t).arg(c));
    }
    void AtualizaCFE(const QString& a, const QString& b, const QString& c, const QString& d, const QString& x) override
    {
        g_->anota(QStringLiteral("AtualizaCFE(%1|%2|%3|%4|%5)").arg(a, b, c, d, x));
    }
    void AtualizaNFVelmarinTeleVendas(int e, int r, int nf, const QString& s, int c, const QString& t, const QString& tp,
                                      const server::CallbackRef& m) override
    {
        g_->anota(QStringLiteral("AtualizaNFVelmarinTeleVendas(%1|%2|%3|%4|%5|%6|%7|%8)")
                      .arg(e).arg(r).arg(nf).arg(s).arg(c).arg(t, tp, teste::callbackGravado(m)));
    }

private:
    std::shared_ptr<teste::Gravacao> g_;
};

class Faturamento2 : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so the server is listening and its
    // port can be asked for. The connection is made before the module that uses it, and the global
    // pointer is set last, because the module's operations go through it.
    Faturamento2()
    {
        teste::ConectaDireto(apl, conexao, servidor->port());
        TMessageCallback::CreateCallback();
        modulo = std::make_unique<TdmFaturamento2>(&conexao);
        dmFaturamento2 = modulo.get();
    }

    // Declaration order matters from here down. The database copy needs the directory, and the
    // server needs both the copy and the record. Destruction runs in reverse, so the module goes
    // before its connection, and the connection before the server and its files.
    std::shared_ptr<teste::Gravacao> gravacao = std::make_shared<teste::Gravacao>();
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    // The record is captured by value in both lambdas, so the factory holds its own share of it
    // and does not depend on the fixture object when it runs.
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [g = gravacao](server::ServerClassRegistry& r) {
        // The vehicle class is registered through its own server function, not as a recording
        // double. The table test calls members of both classes over this one connection.
        server::registerTdmVeiculoCompartilhadoServer(r);
        r.add(server::TdmFaturamento2ServerStub::className(), [g](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<Faturamento2Gravado>(s, g));
        });
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmFaturamento2> modulo;
};

// Each forwarder runs its own member with its values in the server's order:
// the disposal data take the counter before the series, the collection number
// never sends the connection, the coupon's DANFE arrives as Unicode text, and
// the three hand-overs that may talk to the user carry the message callback.
TEST_F(Faturamento2, EachOperationSendsItsValuesInTheServersOrder)
{
    TdmFaturamento2& m = *modulo;
    // The arguments differ from each other wherever two of the same type are neighbours, so a
    // swapped pair changes the recorded line.
    EXPECT_DOUBLE_EQ(m.CalculoDaComissao(7, 2.5, 3, 4, QStringLiteral("P"), 1, 2), 123.45);
    EXPECT_DOUBLE_EQ(m.CalculoDaComissaoMec(7, 1.5, 100.25, 3.75, 2.5, 3.25, 50, QStringLiteral("H")), 10.01);
    EXPECT_DOUBLE_EQ(m.CalculoDaComissaoHonda(7, 1.25, 900, 1, 2), 0.07);
    EXPECT_DOUBLE_EQ(m.CalculoDaComissaoBoqueta(7, 1.25, 900, 15, 3, 44, 1, 2), 99.99);
    // F and J together show that the answer really comes from the server: a forwarder with a fixed
    // result would fail one of the two.
    EXPECT_TRUE(m.VerificaTipoClienteObr(QStringLiteral("F")));
    EXPECT_FALSE(m.VerificaTipoClienteObr(QStringLiteral("J")));
    // The caller gives series, transaction and then counter (U, V21, 9), while the server expects
    // the counter first. The record must therefore read 9|U|V21.
    m.GeraDadosParaGestaoDeDescarte(1, 2, 5001, QStringLiteral("U"), QStringLiteral("V21"), 9);
    // A real connection is handed in on purpose. The record must still show null in the eighth
    // place.
    m.AtualizaNossoNumero(1, 2, 300, 400, QStringLiteral("300/1"), QStringLiteral("000123"), QStringLiteral("7"),
                          &conexao.SQLConnection);
    m.AtualizaNFE(QStringLiteral("5001"), QStringLiteral("1"), QStringLiteral("V21"), QStringLiteral("9"), QStringLiteral("<NFe/>"));
    // The text goes in as Windows-1252 bytes. The ç in both words is outside ASCII, so it comes
    // out right in the record only if the bytes are converted and not copied across.
    m.AtualizaCFE(QStringLiteral("5002"), QStringLiteral("2"), QStringLiteral("P21"), QStringLiteral("8"),
                  ToWin1252(QStringLiteral("Peças e serviço")));
    m.GravaNFSugar(1, 2, 5001, QStringLiteral("U"), QStringLiteral("V21"), 9);
    m.GravaNFChrysler(1, 2, 5001, QStringLiteral("U"), QStringLiteral("V21"), 9);
    m.GravaNFFiat(1, 2, 5001, QStringLiteral("U"), QStringLiteral("V21"), 9);
    m.GravaNFYamaha(1, 2, 5001, QStringLiteral("U"), QStringLiteral("V21"), 9);
    m.AtualizaNFVelmarinTeleVendas(1, 2, 5001, QStringLiteral("U"), 9, QStringLiteral("V21"), QStringLiteral("T"));

    // The whole log is compared as one text, so a missing call, an extra one or a changed order
    // fails just as a wrong value does.
    EXPECT_EQ(gravacao->lidas(), std::string("CalculoDaComissao(7|2.50|3|4|P|1|2)\n"
                                             "CalculoDaComissaoMec(7|1.50|100.25|3.75|2.50|3.25|50.00|H)\n"
                                             "CalculoDaComissaoHonda(7|1.25|900|1|2)\n"
                                             "CalculoDaComissaoBoqueta(7|1.25|900|15|3|44|1|2)\n"
                                             "VerificaTipoClienteObr(F)\n"
                                             "VerificaTipoClienteObr(J)\n"
                                             "GeraDadosParaGestaoDeDescarte(1|2|5001|9|U|V21|callback)\n"
                                             "AtualizaNossoNumero(1|2|300|400|300/1|000123|7|null)\n"
                                             "AtualizaNFE(5001|1|V21|9|<NFe/>)\n"
                                             "AtualizaCFE(5002|2|P21|8|Peças e serviço)\n"
                                             "GravaNFSugar(1|2|5001|U|V21|9|callback)\n"
                                             "GravaNFChrysler(1|2|5001|U|V21|9)\n"
                                             "GravaNFFiat(1|2|5001|U|V21|9)\n"
                                             "GravaNFYamaha(1|2|5001|U|V21|9)\n"
                                             "AtualizaNFVelmarinTeleVendas(1|2|5001|U|9|V21|T|callback)"));
}

// The operations go through the module the shell created, whichever instance
// they are called on; without it they refuse.
TEST_F(Faturamento2, OperationsGoThroughTheGlobalModule)
{
    TdmFaturamento2 outro(&conexao);
    // Cleared after the second module is built, so the refusal can only come from the missing
    // global: the object being called is itself alive.
    dmFaturamento2 = nullptr;
    EXPECT_EQ(teste::ErroDe([&] { outro.VerificaTipoClienteObr(QStringLiteral("F")); }),
              QStringLiteral("O módulo de faturamento não foi criado."));
    // With the global back in place, the same second object works, which shows that the earlier
    // refusal left nothing behind in it.
    dmFaturamento2 = modulo.get();
    EXPECT_TRUE(outro.VerificaTipoClienteObr(QStringLiteral("F")));
}

// A second call starts over: one empty table with exactly the two fields.
TEST_F(Faturamento2, TheActivityCodeTableIsRecreatedEmpty)
{
    // The data set is a member of the module and is rebuilt in place, so this reference stays good
    // across both calls.
    TClientDataSet& t = modulo->cdsToboaoSerra;
    modulo->AbreCdsToboao();
    // A stored row gives the second call something to drop. Without it, a call that did nothing at
    // all would also end with zero records.
    t.Append();
    t.FieldByName(QStringLiteral("TRANSACAO")).SetAsString(QStringLiteral("S21"));
    t.FieldByName(QStringLiteral("COD_ATIVIDADE")).SetAsString(QStringLiteral("1401"));
    t.Post();
    ASSERT_EQ(t.RecordCount(), 1);

    modulo->AbreCdsToboao();
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 0);
    // This must stop the test on failure, since the lines below read fields 0 and 1 by position.
    ASSERT_EQ(t.FieldCount(), 2);
    EXPECT_EQ(t.Fields(0).FieldName, QStringLiteral("TRANSACAO"));
    EXPECT_EQ(t.Fields(0).Size, 5);
    EXPECT_EQ(t.Fields(1).FieldName, QStringLiteral("COD_ATIVIDADE"));
    EXPECT_EQ(t.Fields(1).Size, 10);
}

// Every member of both tables reaches the stand-in with its positions and
// kinds; the ones the stand-in does not serve say so.
TEST_F(Faturamento2, EveryTableMemberReachesTheStandIn)
{
    // Describes one class's method table: how many members it must have, which of them the server
    // answers, and whether accessors count as answered too.
    struct Caso {
        QString classe;
        int membros;
        QSet<QString> servidos;
        bool acessores;  // the Set.../Get... members keep values too
    };
    // The first class lists fifteen served names. If all of them are in its table of 77, the other
    // 62 must report that they are not available. Serving another member means adding its name
    // here.
    const Caso casos[] = {
        {QStringLiteral("TdmFaturamento2Server"), 77,
         {"CriadmServer", "GeraDadosParaGestaoDeDescarte", "VerificaTipoClienteObr", "CalculoDaComissao",
          "CalculoDaComissaoMec", "CalculoDaComissaoHonda", "CalculoDaComissaoBoqueta", "AtualizaNossoNumero",
          "AtualizaNFE", "GravaNFSugar", "GravaNFChrysler", "GravaNFFiat", "GravaNFYamaha", "AtualizaCFE",
          "AtualizaNFVelmarinTeleVendas"},
         false},
        {QStringLiteral("TdmVeiculoCompartilhadoServer"), 200,
         {"CriadmServer", "AtribuiConexao", "ExisteSalesChrysler", "AlteraCommandText", "FechaSds", "LimpaSQLConnection",
          "LerParametroServer", "LerVeiculoServer", "AS_GetRecords", "AS_ApplyUpdates", "AS_GetProviderNames",
          "AS_Execute"},
         true},
    };
    for (const Caso& caso : casos) {
        const QList<teste::MembroTabela> membros = teste::MembrosDaTabela(caso.classe);
        // Not fatal, so a changed count is reported and the members that are there are still
        // called one by one.
        EXPECT_EQ(membros.size(), caso.membros);
        for (const teste::MembroTabela& m : membros) {
            const QCborArray valores = teste::ValoresDoMembro(m);
            // The call is made by name directly on the connection, without the client module or
            // the proxy. This way members that have no forwarder are reached as well.
            const QString erro = teste::ErroDe(
                [&] { conexao.SQLConnection.DBXConnection()->Call(caso.classe + u'.' + m.nome, valores); });
            SCOPED_TRACE((caso.classe + QStringLiteral(".") + m.nome + QStringLiteral(": ") + erro).toStdString());
            // Only names that begin with Set or Get, in either case of the first letter, match.
            // AS_GetRecords does not, which is why it has to be listed among the served names.
            const bool acessor = caso.acessores && QRegularExpression(QStringLiteral("^[SsGg]et")).match(m.nome).hasMatch();
            // Comparing two booleans checks both directions: a served member that refuses fails,
            // and so does an unserved one that answers. A served member may still fail for some
            // other reason, such as the values it was given.
            EXPECT_EQ(erro.endsWith(QStringLiteral("not available on this server")),
                      !caso.servidos.contains(m.nome) && !acessor);
            // Needed because the comparison above lets other errors through. An error with this
            // word in it fails for served and unserved members alike.
            EXPECT_FALSE(erro.contains(QStringLiteral("esperados")));
        }
    }
}

// The proxy over loopback, against a server class that sees the positions:
// a member prepares its command on its first call only; each value goes to
// the ordinal of its argument (the collection number's connection as null at
// 7, the coupon's five texts at 0 to 4), the result comes from the ordinal
// after the last argument; a refused call writes nothing back, where an
// answered one writes its out values.
TEST(ProxyFaturamento2, EachMemberPreparesOnceAndUsesItsOrdinals)
{
    auto gravacao = std::make_shared<teste::Gravacao>();
    // Builds n nulls followed by one last value, so the array has n + 1 entries. For a member with
    // seven arguments, nulos(7, result) fills ordinals 0 to 6 with nulls and puts the result at 7.
    const auto nulos = [](int n, QCborValue ultimo = QCborValue(QCborValue::Null)) {
        QCborArray a;
        for (int i = 0; i < n; ++i)
            a.append(QCborValue(QCborValue::Null));
        a.append(ultimo);
        return a;
    };
    // Five arguments take ordinals 0 to 4, and the null variant at 5 is the result. The 3 written
    // at ordinal 3 is the error count that the proxy must copy back to its caller.
    QCborArray aplicado = nulos(5, net::wireVariant(QVariant()));
    aplicado[3] = net::wireInteger(3);
    // AS_GetRecords has no entry on purpose: the call without a prepared answer is the one the
    // refused case below relies on.
    const QHash<QString, QCborArray> respostas{
        {QStringLiteral("CalculoDaComissao"), nulos(7, net::wireDouble(123.45))},
        {QStringLiteral("AtualizaNossoNumero"), nulos(7)},
        {QStringLiteral("AtualizaCFE"), nulos(4)},
        {QStringLiteral("AS_ApplyUpdates"), aplicado},
    };
    testsupport::TempDir dir;
    const QString banco = teste::CopiaBancoDemo(dir);
    auto servidor = teste::IniciaServidorBanco(banco, [&](server::ServerClassRegistry& r) {
        // Captures by copy because the factory runs later, when a session asks for the class. The
        // record is shared and the answers are the factory's own.
        r.add(server::TdmFaturamento2ServerStub::className(), [=](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<teste::ServidorPorPosicao>(s, gravacao, respostas));
        });
    });
    TAplicacao apl;
    TdmConexao conexao{&apl};
    teste::ConectaDireto(apl, conexao, servidor->port());
    TDBXConnection* dbx = conexao.SQLConnection.DBXConnection();
    TdmFaturamento2ServerClient proxy(dbx);

    // Starting values that no prepared answer contains. The 9 must become 3 after the answered
    // call, while the 4 and the bytes must survive the refused one.
    int erros = 9, registros = 4;
    QByteArray dono("antes");
    // One step of the sequence: the call, the line the server must have recorded, what the caller
    // is left with, and how many commands were newly prepared.
    struct Caso {
        const char* nome;
        std::function<QString()> chama;  // what the caller holds afterwards
        QString enviado;
        QString devolvido;
        int preparados;
    };
    // The order of the cases matters, because they share one proxy. The second expects 0 prepared
    // commands only because the first has already prepared that member.
    const Caso casos[] = {
        {"primeira chamada", [&] { return QString::number(proxy.CalculoDaComissao(7, 2.5, 3, 4, QStringLiteral("P"), 1, 2)); },
         QStringLiteral("CalculoDaComissao(7|2.5|3|4|\"P\"|1|2)"), QStringLiteral("123.45"), 1},
        {"mesmo membro de novo", [&] { return QString::number(proxy.CalculoDaComissao(8, 0.5, 1, 1, QStringLiteral("S"), 1, 1)); },
         QStringLiteral("CalculoDaComissao(8|0.5|1|1|\"S\"|1|1)"), QStringLiteral("123.45"), 0},
        {"conexão nula",
         [&] {
             proxy.AtualizaNossoNumero(1, 2, 300, 400, QStringLiteral("300/1"), QStringLiteral("000123"), QStringLiteral("7"),
                                       QJsonValue(QJsonValue::Null));
             return QString();
         },
         QStringLiteral("AtualizaNossoNumero(1|2|300|400|\"300/1\"|\"000123\"|\"7\"|null)"), QString(), 1},
        {"cupom",
         [&] {
             proxy.AtualizaCFE(QStringLiteral("5002"), QStringLiteral("2"), QStringLiteral("P21"), QStringLiteral("8"),
                               QStringLiteral("Pecas"));
             return QString();
         },
         QStringLiteral("AtualizaCFE(\"5002\"|\"2\"|\"P21\"|\"8\"|\"Pecas\")"), QString(), 1},
        {"recusada: nada volta",
         [&] {
             // The record count goes out as null, not as 4, since it is only an out value. The
             // owner data travel both ways, so their bytes are recorded: 61 6e 74 65 73 is the
             // hexadecimal for antes.
             const QString erro = teste::ErroDe([&] {
                 proxy.AS_GetRecords(QStringLiteral("dspConsulta"), -1, registros, 0, QStringLiteral("select 1"), nullptr, &dono);
             });
             return erro + QStringLiteral("/%1/%2").arg(registros).arg(QString::fromLatin1(dono));
         },
         QStringLiteral("AS_GetRecords(\"dspConsulta\"|-1|null|0|\"select 1\"|null|h'616e746573')"),
         QStringLiteral("recusado pelo servidor/4/antes"), 1},
        {"respondida: o out volta",
         [&] {
             // The variable holds 9 before the call, yet ordinal 3 is recorded as null. The 3
             // returned here comes from the prepared answer.
             proxy.AS_ApplyUpdates(QStringLiteral("dspConsulta"), QVariant(), -1, erros, nullptr);
             return QString::number(erros);
         },
         QStringLiteral("AS_ApplyUpdates(\"dspConsulta\"|null|-1|null|null)"), QStringLiteral("3"), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied for each case so that the record holds this case's single call and can be
        // compared whole.
        gravacao->chamadas.clear();
        // The counter belongs to the connection and keeps growing, so only the difference across
        // the call says what this case prepared.
        const int antes = dbx->PreparedCount();
        EXPECT_EQ(c.chama(), c.devolvido);
        EXPECT_EQ(gravacao->lidas(), c.enviado.toStdString());
        EXPECT_EQ(dbx->PreparedCount() - antes, c.preparados);
    }
}

}  // namespace

namespace {

// The Z reductions of one date of company 5: printer 3 of dealership 2 with two
// substitution rows, printer 4 of dealership 2 without, and printer 3 of
// dealership 1 with one row of its own.
QString reducoes(TDateTime dia)
{
    // The date is written as a day number with one decimal, so 17 March 2026 becomes 46098.0. The
    // fixed format keeps an exponent out of the SQL.
    const QString d = QString::number(dia, 'f', 1);
    // A single arg call fills every %1, so all six rows share one date and differ only by
    // dealership, printer and code.
    return QStringLiteral(
               "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, DTA_REDUCAO, IMPRESSORA) values (5, 2, %1, 3);\n"
               "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, DTA_REDUCAO, IMPRESSORA) values (5, 2, %1, 4);\n"
               "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, DTA_REDUCAO, IMPRESSORA) values (5, 1, %1, 3);\n"
               "insert into FAT_IMP_FISCAL_REDZ_ST (EMPRESA, REVENDA, CODFISCAL_OPERACAO_ST, DTA_REDUCAO, IMPRESSORA, VAL_ST) "
               "values (5, 2, 5405, %1, 3, 10.50);\n"
               "insert into FAT_IMP_FISCAL_REDZ_ST (EMPRESA, REVENDA, CODFISCAL_OPERACAO_ST, DTA_REDUCAO, IMPRESSORA, VAL_ST) "
               "values (5, 2, 6404, %1, 3, 2.25);\n"
               "insert into FAT_IMP_FISCAL_REDZ_ST (EMPRESA, REVENDA, CODFISCAL_OPERACAO_ST, DTA_REDUCAO, IMPRESSORA, VAL_ST) "
               "values (5, 1, 5405, %1, 3, 7.00);\n")
        .arg(d);
}

// Runs the module against the regular server class and a seeded database, so deletes and refusals
// happen in real tables. The data set of reductions is already open when a test starts.
class ImpressoraFiscal : public ::testing::Test {
protected:
    ImpressoraFiscal()
    {
        teste::ConectaDireto(apl, conexao, servidor->port());
        Aplicacao = &apl;
        modulo = std::make_unique<TdmFaturamento2>(&conexao);
        dmFaturamento2 = modulo.get();
        // The parameters must be set before Open. Company 5 and dealership 2 select the reductions
        // of printers 3 and 4; dealership 1's reduction stays outside the data set and serves as
        // the row that must not be touched.
        modulo->cdsReducaoZ.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(5);
        modulo->cdsReducaoZ.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(2);
        modulo->cdsReducaoZ.Open();
    }
    ~ImpressoraFiscal() override
    {
        // This body runs before the members are destroyed, so neither global is left pointing at
        // an object that is gone.
        dmFaturamento2 = nullptr;
        Aplicacao = nullptr;
    }

    // Company 5's substitution rows left, "dealership/printer/code" in order.
    QStringList Substituicoes()
    {
        // Reads the database file through a connection of its own, so the list shows what is
        // stored and not what the client's data set holds.
        server::SqlConnection c;
        c.open(banco);
        QStringList out;
        for (const QVariantList& r : c.query(QStringLiteral("select REVENDA, IMPRESSORA, CODFISCAL_OPERACAO_ST from "
                                                             "FAT_IMP_FISCAL_REDZ_ST where EMPRESA = 5 order by REVENDA, IMPRESSORA, CODFISCAL_OPERACAO_ST"))
                                         .rows)
            out << QStringLiteral("%1/%2/%3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt());
        return out;
    }
    // Returns nothing because the fatal assertion inside requires it. A failure there leaves this
    // helper only, not the test that called it.
    void VaiParaImpressora(int impressora)
    {
        ASSERT_TRUE(modulo->cdsReducaoZ.Locate(QStringLiteral("IMPRESSORA"), impressora, {}));
    }

    // Must stay above the database copy, whose script is built from this date while the members
    // are being initialised.
    const TDateTime dia = FromQDate(QDate(2026, 3, 17));
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir, reducoes(dia));
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) {
        server::registerTdmFaturamento2Server(r);
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmFaturamento2> modulo;
};

// Deleting a reduction removes its own substitution rows only: those of its
// company, dealership and printer on its date, never another dealership's
// (company 5 is not the session's company).
TEST_F(ImpressoraFiscal, DeletingAReductionRemovesOnlyItsSubstitutionRows)
{
    const QStringList todas{QStringLiteral("1/3/5405"), QStringLiteral("2/3/5405"), QStringLiteral("2/3/6404")};
    // Checks the seed first. Without it, rows missing from the start could pass for rows that were
    // correctly deleted.
    ASSERT_EQ(Substituicoes(), todas);

    // Printer 4 has no substitution rows, so its delete must go through and leave all three rows
    // where they are.
    VaiParaImpressora(4);
    modulo->cdsReducaoZ.Delete();
    EXPECT_EQ(Substituicoes(), todas);

    VaiParaImpressora(3);
    modulo->cdsReducaoZ.Delete();
    // The row left over has the same company, date, printer number and code as one that was
    // deleted. Only the dealership tells them apart, so a delete that ignored it would empty the
    // list.
    EXPECT_EQ(Substituicoes(), QStringList{QStringLiteral("1/3/5405")});
    EXPECT_EQ(modulo->cdsReducaoZ.RecordCount(), 0);
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// A refused DELETE shows the server's message and the reduction stays.
TEST_F(ImpressoraFiscal, ARefusedSubstitutionDeleteStopsTheReductionsDelete)
{
    {
        server::SqlConnection c;
        c.open(banco);
        // SQLite runs the trigger for each row about to be deleted, and ABORT fails the statement
        // with this text. It fires only when a row matches, so the test has to use printer 3:
        // printer 4 has none and would be deleted.
        c.executeScript(QStringLiteral("CREATE TRIGGER REDZ_ST_BLOQUEIO BEFORE DELETE ON FAT_IMP_FISCAL_REDZ_ST "
                                       "BEGIN SELECT RAISE(ABORT, 'registro bloqueado pelo fechamento'); END;"));
    }
    VaiParaImpressora(3);
    // The expected dialog and its answer are set up before the delete, which shows the message
    // while it runs.
    dialogos.expectMessage(QStringLiteral("registro bloqueado pelo fechamento"), mrOk);
    EXPECT_THROW(modulo->cdsReducaoZ.Delete(), EAbort);
    // Both reductions of dealership 2 are still there, so the failed detail delete came before the
    // record left the data set.
    EXPECT_EQ(modulo->cdsReducaoZ.RecordCount(), 2);
    EXPECT_EQ(Substituicoes().size(), 3);
    EXPECT_FALSE(conexao.EmTransacao());  // the DELETE's transaction went with it
}

// New detail rows carry the current reduction's key; a substitution row takes
// the fiscal operation code of cdsCodFiscalOperacao2's current row.
TEST_F(ImpressoraFiscal, NewDetailRowsTakeTheReductionsKey)
{
    // The new detail row copies its key from whichever reduction is current, so the master has to
    // be positioned before Append.
    VaiParaImpressora(3);
    TClientDataSet& st = modulo->cdsReducaoST;
    st.Params.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(5);
    st.Params.ParamByName(QStringLiteral("REVENDA")).SetAsInteger(2);
    st.Params.ParamByName(QStringLiteral("IMPRESSORA")).SetAsInteger(3);
    st.Params.ParamByName(QStringLiteral("DTA_REDUCAO")).SetAsFloat(dia);
    st.Open();
    st.Append();
    // Read straight after Append, before the test has written any field, so these values can only
    // have been filled in by the module.
    EXPECT_EQ(st.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 5);
    EXPECT_EQ(st.FieldByName(QStringLiteral("REVENDA")).AsInteger(), 2);
    EXPECT_EQ(st.FieldByName(QStringLiteral("IMPRESSORA")).AsInteger(), 3);
    EXPECT_EQ(st.FieldByName(QStringLiteral("DTA_REDUCAO")).AsDateTime(), dia);

    TClientDataSet& cfo = modulo->cdsCodFiscalOperacao2;
    cfo.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    cfo.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
    cfo.Open();
    ASSERT_TRUE(cfo.Locate(QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("6102")));
    // A deliberately wrong code. After Post the field must hold 6102 from the located row, which
    // shows that the typed value is replaced and not merely filled in when empty.
    st.FieldByName(QStringLiteral("CODFISCAL_OPERACAO_ST")).SetAsInteger(1);
    st.Post();
    EXPECT_EQ(st.FieldByName(QStringLiteral("CODFISCAL_OPERACAO_ST")).AsInteger(), 6102);
}

}  // namespace
