#pragma once
// The commission set-up screens on the commission screens' fixture, with the
// database changed behind the server's back where a test needs it, and the
// demo salesperson with two absences in 2026 (9 to 20 March, 20 April to
// 8 May).
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace comissao {

class Cadastro : public TelaComissao {
protected:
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
