// The billing proxy's positions over a recording server class: what each
// member sends by position (kinds show in CBOR notation), where var values
// and the result come back from, the connection the module never sends, and
// a failed call that writes nothing back.
#include <QCborArray>
#include <QCborValue>
#include <QHash>
#include <QSet>
#include <functional>
#include <mutex>

#include "tests/client/billing/FaturamentoFixture.h"

#include "platform/net/WireValue.h"
#include "proxy/TdmFaturamentoServerClient.h"
#include "server/core/ServerClass.h"
#include "tests/client/billing/ChamadasModulos.h"
#include "tests/client/session/TabelaMetodosFixture.h"

namespace {

// Answers per member: every position the server hands back (var values in
// place, the result after the last argument); a member without one goes to
// the stand-in.
struct Respostas {
    // Guards both containers below. The test body fills them while the server's dispatch reads
    // them, so each method takes the lock for its whole body.
    std::mutex m;
    QHash<QString, QCborArray> porMembro;
    QSet<QString> recusados;  // members the server refuses
    void recusa(const QString& membro)
    {
        std::lock_guard l(m);
        recusados.insert(membro);
    }
    bool recusado(const QString& membro)
    {
        std::lock_guard l(m);
        return recusados.contains(membro);
    }
    void define(const QString& membro, const QCborArray& resposta)
    {
        std::lock_guard l(m);
        // A second answer for the same member replaces the first, so a member has one answer at a
        // time, returned for each of its calls.
        porMembro.insert(membro, resposta);
    }
    std::optional<QCborArray> de(const QString& membro)
    {
        std::lock_guard l(m);
        const auto i = porMembro.constFind(membro);
        return i == porMembro.cend() ? std::nullopt : std::optional<QCborArray>(*i);
    }
};

// Sits in front of the real server class and decides for each call whether to refuse it, replay a
// prepared answer or pass it to the base. It shares the recorder and the answers with the test
// through shared pointers, so what the test sets later still takes effect.
class FaturamentoGravado : public server::TdmFaturamentoServer {
public:
    FaturamentoGravado(server::Session& s, std::shared_ptr<teste::Gravacao> g, std::shared_ptr<Respostas> r)
        : TdmFaturamentoServer(s), g_(std::move(g)), r_(std::move(r))
    {
    }
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        // Checked before the answers, so a member that has both is refused. Neither a refused call
        // nor one passed to the base is recorded.
        if (r_->recusado(method))
            throw server::EServerError(QStringLiteral("recusado pelo servidor"));
        const std::optional<QCborArray> resposta = r_->de(method);
        if (!resposta)
            return TdmFaturamentoServer::dispatch(method, args, ctx);
        // Diagnostic notation keeps the kind of each value visible: the integer 1 shows as 1, the
        // double 1 as 1.0, the text T in quotes and bytes as h'..'. A proxy sending the right
        // number as the wrong kind therefore fails the comparison.
        QStringList posicoes;
        for (const QCborValue& v : args)
            posicoes << v.toDiagnosticNotation(QCborValue::Compact);
        // Recorded as member(first|second|...), for example BuscaConvenio(1|2|3|"T"), the form the
        // expectations build from the member and the text sent.
        g_->anota(method + u'(' + posicoes.join(u'|') + u')');
        return *resposta;
    }

private:
    std::shared_ptr<teste::Gravacao> g_;
    std::shared_ptr<Respostas> r_;
};

class ProxyFaturamento : public teste::Faturamento {
protected:
    ProxyFaturamento()
        // Registered in SetUp, once the recording members exist.
        : Faturamento([this](server::ServerClassRegistry& r) {
              // The base receives this lambda before gravacao and respostas are constructed, so it
              // captures only this. The two pointers are copied when SetUp runs it, and the
              // factory then keeps its own copies.
              r.add(server::TdmFaturamentoServer::className(), [g = gravacao, rs = respostas](server::Session& s) {
                  return std::unique_ptr<server::ServerClass>(std::make_unique<FaturamentoGravado>(s, g, rs));
              });
          })
    {
    }

    std::shared_ptr<teste::Gravacao> gravacao = std::make_shared<teste::Gravacao>();
    std::shared_ptr<Respostas> respostas = std::make_shared<Respostas>();
};

// Fixed at two decimals so doubles compare as text: 800.0 gives 800.00 and 36.01 stays 36.01.
QString texto(double v) { return QString::number(v, 'f', 2); }
QCborValue I(int v) { return net::wireInteger(v); }
QCborValue D(double v) { return net::wireDouble(v); }
QCborValue B(bool v) { return net::wireBoolean(v); }
QCborValue S(const char* v) { return net::wireString(QString::fromUtf8(v)); }

// Each member sends its arguments at positions 0.. in order and reads var
// values back from their own positions and the result from the one after the
// last argument.
TEST_F(ProxyFaturamento, EachMemberUsesItsPositions)
{
    TdmFaturamentoServerClient& p = *modulo->xPbFaturamentoSC;
    // One call with its prepared answer: chama makes the call and renders what came back as text,
    // compared with devolvido, while enviado is the argument list the server must have seen.
    struct Caso {
        const char* membro;
        QCborArray resposta;
        std::function<QString()> chama;
        QString enviado;
        QString devolvido;
    };
    // These live outside the table because the lambdas hold them by reference and run only in the
    // last loop. Their starting values differ from the answers, so a value that was sent can be
    // told from one that was read back.
    double lanc = 1.5, orc = 2.5, saldo = 3.5;
    QString revenda = QStringLiteral("r"), origem = QStringLiteral("o"), depto = QStringLiteral("d"), mensagem;
    bool retencao = false, conciliador = true;
    QVariant mensagemVariante = QStringLiteral("antes");
    QByteArray dono("dono");
    // Starts at -1, yet position 3 must travel as null: the proxy does not send the caller's
    // count, and the 4 in the answer replaces it.
    int erros = -1;
    const Caso casos[] = {
        {"BuscaConvenio", {I(1), I(2), I(3), S("T"), S("CONV-9")},
         [&] { return p.BuscaConvenio(1, 2, 3, QStringLiteral("T")); }, "1|2|3|\"T\"", "CONV-9"},
        // 0..5 the integers, 6..8 the var values in and out, no result.
        {"RetornaValDespesa", {I(1), I(2), I(3), I(4), I(5), I(6), D(1000.25), D(800.0), D(199.75)},
         [&] {
             p.RetornaValDespesa(1, 2, 3, 4, 5, 6, lanc, orc, saldo);
             return texto(lanc) + u'/' + texto(orc) + u'/' + texto(saldo);
         },
         "1|2|3|4|5|6|1.5|2.5|3.5", "1000.25/800.00/199.75"},
        // 0..3 integers, 4 and 5 texts, 6 the connection (null), 7 the message
        // in and out, 8 the result.
        {"ValidarAlteracaoNotaFiscal", {I(1), I(2), I(5001), I(3), S("U"), S("O01"), net::wireJson(QJsonValue()), net::wireVariant(QStringLiteral("nota contabilizada")), I(2)},
         [&] {
             // Called through the module instead of the proxy, with a real connection as argument;
             // the expected null at position 6 shows that it is dropped on the way.
             const int r = modulo->ValidarAlteracaoNotaFiscal(1, 2, 5001, 3, QStringLiteral("U"), QStringLiteral("O01"),
                                                              &conexao.SQLConnection, mensagemVariante);
             return QString::number(r) + u'/' + mensagemVariante.toString();
         },
         "1|2|5001|3|\"U\"|\"O01\"|null|\"antes\"", "2/nota contabilizada"},
        {"ValidarChaveNFe", {S("3526"), S("SP"), S("2603"), S("55"), S("1"), S("77"), I(9), S("chave ok"), B(true)},
         [&] {
             const bool r = p.ValidarChaveNFe(QStringLiteral("3526"), QStringLiteral("SP"), QStringLiteral("2603"), QStringLiteral("55"),
                                              QStringLiteral("1"), QStringLiteral("77"), 9, mensagem);
             return QString::number(r) + u'/' + mensagem;
         },
         "\"3526\"|\"SP\"|\"2603\"|\"55\"|\"1\"|\"77\"|9|\"\"", "1/chave ok"},
        {"BuscaDadosNotaOrigem", {S("3526"), S("2"), S("O"), S("40"), B(false)},
         [&] {
             // The result is false and the three texts are still replaced, giving 0/2O40: writing
             // back does not depend on the result.
             const bool r = p.BuscaDadosNotaOrigem(QStringLiteral("3526"), revenda, origem, depto);
             return QString::number(r) + u'/' + revenda + origem + depto;
         },
         "\"3526\"|\"r\"|\"o\"|\"d\"", "0/2O40"},
        {"VerificaSeContabilizaPeloConciliador", {I(1), I(2), I(3), B(true), B(false)},
         [&] {
             // The two flags go out as false and true and come back swapped, so 10 can only appear
             // if both were written to their own variables.
             p.VerificaSeContabilizaPeloConciliador(1, 2, 3, retencao, conciliador);
             return QString::number(retencao) + QString::number(conciliador);
         },
         "1|2|3|false|true", "10"},
        {"AcumularDeducoesRateioDespesa",
         {I(1), I(2), I(3), B(true), B(false), B(true), B(false), B(true), B(false), D(1), D(2), D(3), D(4), D(5), D(6), D(7), D(8), D(36.01)},
         [&] { return texto(p.AcumularDeducoesRateioDespesa(1, 2, 3, true, false, true, false, true, false, 1, 2, 3, 4, 5, 6, 7, 8)); },
         "1|2|3|true|false|true|false|true|false|1.0|2.0|3.0|4.0|5.0|6.0|7.0|8.0", "36.01"},
        // 3 is only read back; 4 goes in and out; 5 is the result.
        {"AS_ApplyUpdates", {S("dspRegiao"), net::wireVariant(QVariant()), I(-1), I(4), net::wireStreamValue(QByteArray("novo")), net::wireVariant(QStringLiteral("erros"))},
         [&] {
             // The bytes go out as h'646f6e6f', which is "dono", and the same variable then holds
             // "novo".
             const QVariant r = p.AS_ApplyUpdates(QStringLiteral("dspRegiao"), QVariant(), -1, erros, &dono);
             return QString::number(erros) + u'/' + QString::fromLatin1(dono) + u'/' + r.toString();
         },
         "\"dspRegiao\"|null|-1|null|h'646f6e6f'", "4/novo/erros"},
    };
    for (const Caso& c : casos)
        respostas->define(QLatin1String(c.membro), c.resposta);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.membro);
        // Cleared before each call, so the comparison below also fails if a case sends more than
        // one call.
        gravacao->chamadas.clear();
        EXPECT_EQ(c.chama(), c.devolvido);
        EXPECT_EQ(gravacao->lidas(), (QLatin1String(c.membro) + u'(' + c.enviado + u')').toStdString());
    }
}

// A call the server refuses writes nothing back: var values, the message and
// the result's target stay as they were.
TEST_F(ProxyFaturamento, ARefusedCallWritesNothingBack)
{
    TdmFaturamentoServerClient& p = *modulo->xPbFaturamentoSC;
    // Refused in dispatch before any answer is built, so the proxy gets an error and no positions
    // to read.
    respostas->recusa(QStringLiteral("RetornaValDespesa"));
    respostas->recusa(QStringLiteral("ValidarAlteracaoNotaFiscal"));
    double lanc = 1.5, orc = 2.5, saldo = 3.5;
    EXPECT_EQ(teste::ErroDe([&] { p.RetornaValDespesa(1, 2, 3, 4, 5, 6, lanc, orc, saldo); }),
              QStringLiteral("recusado pelo servidor"));
    EXPECT_EQ(lanc, 1.5);
    EXPECT_EQ(orc, 2.5);
    EXPECT_EQ(saldo, 3.5);

    QVariant mensagem = QStringLiteral("antes");
    // Goes through the module, so its wrapper too must leave the message untouched when the proxy
    // throws.
    EXPECT_EQ(teste::ErroDe([&] {
                  modulo->ValidarAlteracaoNotaFiscal(1, 2, 5001, 3, QStringLiteral("U"), QStringLiteral("O01"), nullptr,
                                                     mensagem);
              }),
              QStringLiteral("recusado pelo servidor"));
    EXPECT_EQ(mensagem, QVariant(QStringLiteral("antes")));
}

// Every member of the table reaches the stand-in; the ones it does not serve
// say so.
TEST_F(ProxyFaturamento, EveryTableMemberReachesTheStandIn)
{
    const QSet<QString> servidos{QStringLiteral("CriadmServer"), QStringLiteral("SetaConexao"), QStringLiteral("FechaSds"),
                                 QStringLiteral("BuscaConvenio"), QStringLiteral("ValidarChaveNFe"),
                                 QStringLiteral("BuscaDadosNotaOrigem"), QStringLiteral("RetornaValDespesa"),
                                 QStringLiteral("AS_GetRecords"), QStringLiteral("AS_ApplyUpdates"),
                                 QStringLiteral("AS_GetProviderNames"), QStringLiteral("AS_Execute")};
    const QList<teste::MembroTabela> membros = teste::MembrosDaTabela(QStringLiteral("TdmFaturamentoServer"));
    // Pins the table's size, so a table read as empty or cut short cannot let the loop pass
    // unnoticed.
    EXPECT_EQ(membros.size(), 100);
    for (const teste::MembroTabela& m : membros) {
        const QCborArray valores = teste::ValoresDoMembro(m, QStringLiteral("dspRegiao"));
        const QString erro = teste::ErroDe(
            [&] { conexao.SQLConnection.DBXConnection()->Call(QStringLiteral("TdmFaturamentoServer.") + m.nome, valores); });
        SCOPED_TRACE((m.nome + QStringLiteral(": ") + erro).toStdString());
        // Only the ending of the error counts. A served member may still fail for another reason
        // with these made-up values, and that is accepted.
        EXPECT_EQ(erro.endsWith(QStringLiteral("not available on this server")), !servidos.contains(m.nome));
    }
}

}  // namespace
