#pragma once
// The commission set-up screens against the stand-in on a copy of the demo
// database: the client of ComissaoFixture published as the process's session,
// connection module and data module, the key edits on the server's providers,
// and the demo salesperson with two absences in 2026 (9 to 20 March, 20 April
// to 8 May).
#include <QCoreApplication>
#include <QEvent>

#include "client/utils/UVariaveis.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/ComissaoFixture.h"

namespace comissao {

class Cadastro : public Comissao {
protected:
    void SetUp() override
    {
        Aplicacao = &cliente.apl;
        dmConexao = &conexao;
        dmVazozidizIzovezodazor = &dm;
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        RemoteServerGlobal = &conexao.DSProviderdmConexao;
    }
    void TearDown() override
    {
        // Screens closed with caFree go now, while the globals still stand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TecnologiaGlobal.clear();
        RemoteServerGlobal = nullptr;
        dmVazozidizIzovezodazor = nullptr;
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    // Changes the database behind the server's back (its next statement sees it).
    void Banco(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    // The salesperson of dealership 1.1 with two absences in 2026.
    int VendedorComDuasAusencias()
    {
        return Conta(QStringLiteral("select USUARIO from MCC_FERIAS where DTA_FERIAS_INI = "
                                    "to_date('20/04/2026','dd/mm/yyyy')"));
    }
};

}  // namespace comissao
