#pragma once
// The general-functions module against an in-process stand-in on a copy of the
// demo database: the server offers the standard classes, the session mirror,
// the general module and a general-functions class that records the start-up
// and login calls. The client side is a session object, a connection module,
// the general data module and the general-functions module, created in that
// order and made the process's own (the modules reach each other through the
// globals and the general module's change-log slot).
#include <QFile>
#include <mutex>
#include <gtest/gtest.h>

#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/modules/TdmGeralServer.h"
#include "stubs/TdmFuncoesGeraisServerStub.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/ServidorFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace teste {

// What the general-functions module's server class was asked, and how it answers.
struct ChamadasFuncoes {
    std::mutex m;
    QStringList chamadas;            // "Method(arg|arg)" in call order
    bool versaoDllIncompativel = false;  // CriadmServer answers false with an empty version
    QString recusaVersao;            // VerificaVersao raises this when not empty

    void Anota(const QString& chamada)
    {
        std::lock_guard l(m);
        chamadas << chamada;
    }
};

// The server's general-functions class as far as these tests need it: it
// creates its module (a library that fits unless told otherwise) and records
// the start-up and login calls.
class FuncoesGeraisServerGravado : public server::TdmFuncoesGeraisServerStub {
public:
    FuncoesGeraisServerGravado(server::Session& s, std::shared_ptr<ChamadasFuncoes> c)
        : TdmFuncoesGeraisServerStub(s), c_(std::move(c))
    {
    }
    bool CriadmServer(QString& pVersaoDll) override
    {
        pVersaoDll = c_->versaoDllIncompativel ? QString() : QStringLiteral("1.0");
        return !c_->versaoDllIncompativel;
    }
    void VerificaVersao(const QString& pPrograma, const QString& pVersao) override
    {
        c_->Anota(QStringLiteral("VerificaVersao(%1|%2)").arg(pPrograma, pVersao));
        if (!c_->recusaVersao.isEmpty())
            throw server::EServerError(c_->recusaVersao);
    }
    void PovoaUsa4CasasDecimais() override { c_->Anota(QStringLiteral("PovoaUsa4CasasDecimais()")); }

private:
    std::shared_ptr<ChamadasFuncoes> c_;
};

class FuncoesGerais : public ::testing::Test {
protected:
    void SetUp() override
    {
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(servidor->port()));
        conexao.AtribuiConexao();
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetDataProcessamento(EncodeDate(2026, 4, 15));
        Aplicacao = &apl;
        dmConexao = &conexao;
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        dmGeral = geral.get();
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
        dmFuncoesGerais = funcoes.get();
    }
    void TearDown() override
    {
        dmFuncoesGerais = nullptr;
        funcoes.reset();
        dmGeral = nullptr;
        geral.reset();
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    TdmFuncoesGerais& modulo() { return *funcoes; }

    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }

    testsupport::TempDir dirBanco;
    QString banco = [this] {
        const QString f = dirBanco.file(QStringLiteral("zelt.db"));
        QFile::copy(BancoDemo(), f);
        QFile(f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return f;
    }();
    std::shared_ptr<ChamadasFuncoes> chamadas = std::make_shared<ChamadasFuncoes>();
    std::unique_ptr<server::AppServer> servidor = IniciaServidorBanco(banco, [c = chamadas](server::ServerClassRegistry& classes) {
        server::RegisterTdmGeralServer(classes);
        classes.add(QStringLiteral("TdmFuncoesGeraisServer"), [c](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<FuncoesGeraisServerGravado>(s, c));
        });
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
};

}  // namespace teste
