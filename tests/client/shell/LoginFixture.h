#pragma once
// The login and the password change against the stand-in on a copy of the
// demo database: the general and general-functions server modules, a session,
// its connection, the general data modules, a web API stand-in and the
// process clock on the test's `agora` (15/04/2026 10:00 at the start).
#include <QFile>
#include <gtest/gtest.h>

#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/modules/TdmGeralServer.h"
#include "server/web/ServidorWeb.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace shelltest {

class LoginBanco : public ::testing::Test {
protected:
    // `origem`: the demo database the test works on a copy of.
    explicit LoginBanco(const QString& origem = teste::BancoDemo()) : banco(CopiaBanco(origem, dirBanco))
    {
        agora = EncodeDateTime(2026, 4, 15, 10, 0, 0, 0);
        SetClockSource(&Agora);
        teste::ConectaDireto(apl, conexao, servidor->port());
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
        apl.SetDataProcessamento(EncodeDate(2026, 4, 15));
        apl.SetDataEncerramento(EncodeDate(2026, 3, 31));  // the parts closing, a month before
        apl.SetIP(QStringLiteral("10.0.0.5"));
        web.escuta();
        apl.SetURL_API_ZELT(web.enderecoBase());  // as the connection file gives it
        // The session's parameter questions use the process's modules.
        Aplicacao = &apl;
        dmConexao = &conexao;
        dmGeral = geral.get();
        dmFuncoesGerais = funcoes.get();
    }
    ~LoginBanco() override
    {
        Aplicacao = anteriores_.apl;
        dmConexao = anteriores_.conexao;
        dmGeral = anteriores_.geral;
        dmFuncoesGerais = anteriores_.funcoes;
        SetClockSource(nullptr);
    }

    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }

    static inline TDateTime agora = 0;

    testsupport::TempDir dirBanco;
    QString banco;
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& classes) {
        server::registerTdmGeralServer(classes);
        server::registerTdmFuncoesGeraisServer(classes);
    });
    testsupport::DialogScript dialogos;
    server::ServidorWeb web;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;

private:
    static TDateTime Agora() { return agora; }
    static QString CopiaBanco(const QString& origem, testsupport::TempDir& dir)
    {
        const QString f = dir.file(QStringLiteral("zelt.db"));
        QFile::copy(origem, f);
        QFile(f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return f;
    }
    struct Anteriores {
        TAplicacao* apl = Aplicacao;
        TdmConexao* conexao = dmConexao;
        TdmGeral* geral = dmGeral;
        TdmFuncoesGerais* funcoes = dmFuncoesGerais;
    } anteriores_;
};

}  // namespace shelltest
