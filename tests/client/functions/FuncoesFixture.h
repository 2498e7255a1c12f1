#pragma once
// The general-functions module against two stand-ins: the real server module
// on a copy of the demo database, and a recording server class that keeps
// every call (method and wire arguments) and answers what the test scripted,
// for checking what the module's operations send and read back.
#include <QCborArray>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>
#include <mutex>

#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/net/WireValue.h"
#include "server/core/AppServer.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace funcoes {

// What the recording class saw and what it answers.
struct Gravacao {
    std::mutex m;
    QList<QPair<QString, QCborArray>> chamadas;        // method, arguments as sent
    QHash<QString, QHash<int, QCborValue>> respostas;  // method -> position -> value answered

    Gravacao() { Responde(QStringLiteral("CriadmServer"), {{0, net::wireString(QStringLiteral("1.0"))}, {1, net::wireBoolean(true)}}); }
    void Responde(const QString& metodo, const QHash<int, QCborValue>& posicoes)
    {
        std::lock_guard l(m);
        respostas.insert(metodo, posicoes);
    }
    // The arguments of the last call of `metodo` (empty when none).
    QCborArray Ultima(const QString& metodo)
    {
        std::lock_guard l(m);
        for (auto it = chamadas.crbegin(); it != chamadas.crend(); ++it)
            if (it->first == metodo)
                return it->second;
        return {};
    }
    QStringList Metodos()
    {
        std::lock_guard l(m);
        QStringList out;
        for (const auto& c : chamadas)
            out << c.first;
        return out;
    }
};

// Answers every position as sent (var arguments come back unchanged) with the
// scripted values over them.
class FuncoesGravado : public server::TdmFuncoesGeraisServerStub {
public:
    FuncoesGravado(server::Session& s, std::shared_ptr<Gravacao> g) : TdmFuncoesGeraisServerStub(s), g_(std::move(g)) {}
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext&) override
    {
        const QString nome = method.section(QLatin1Char('.'), -1);
        std::lock_guard l(g_->m);
        g_->chamadas.append({nome, args});
        QCborArray answer = args;
        const QHash<int, QCborValue> r = g_->respostas.value(nome);
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            while (answer.size() <= it.key())
                answer.append(QCborValue(QCborValue::Null));
            answer[it.key()] = it.value();
        }
        return answer;
    }

private:
    std::shared_ptr<Gravacao> g_;
};

// One client: session object and connection module; the module is made by the test.
struct Cliente {
    TAplicacao apl;
    TdmConexao conexao{&apl};

    explicit Cliente(quint16 porta)
    {
        teste::ConectaDireto(apl, conexao, porta);
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
    }
    std::unique_ptr<TdmFuncoesGerais> Modulo() { return std::make_unique<TdmFuncoesGerais>(&conexao, &apl); }
};

// A copy of the demo database for one test.
inline QString CopiaBancoDemo(testsupport::TempDir& dir)
{
    const QString f = dir.file(QStringLiteral("zelt.db"));
    QFile::copy(teste::BancoDemo(), f);
    return f;
}

// The module on the recording server.
class FuncoesGravadas : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::shared_ptr<Gravacao> gravacao = std::make_shared<Gravacao>();
    std::unique_ptr<server::AppServer> servidor =
        teste::IniciaServidorBanco(CopiaBancoDemo(dir), [g = gravacao](server::ServerClassRegistry& classes) {
            classes.add(QStringLiteral("TdmFuncoesGeraisServer"),
                        [g](server::Session& s) { return std::unique_ptr<server::ServerClass>(std::make_unique<FuncoesGravado>(s, g)); });
        });
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
};

// The module on the real server module and a copy of the demo database.
class FuncoesDemo : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(CopiaBancoDemo(dir), server::registerTdmFuncoesGeraisServer);
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
    std::unique_ptr<TdmFuncoesGerais> dm = cliente.Modulo();
};

}  // namespace funcoes
