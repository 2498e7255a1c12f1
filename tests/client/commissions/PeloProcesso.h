#pragma once
// Paying and reopening as the calculation screen does them: through the
// process's session, which the payment reads the server's clock through.
#include "client/commissions/CalculationEngine.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"

namespace processo {

// The process's session set to `apl` and `con` for the length of a scope.
struct SessaoDoProcesso {
    SessaoDoProcesso(TAplicacao& apl, TdmConexao& con)
    {
        Aplicacao = &apl;
        dmConexao = &con;
    }
    ~SessaoDoProcesso()
    {
        Aplicacao = nullptr;
        dmConexao = nullptr;
    }
    SessaoDoProcesso(const SessaoDoProcesso&) = delete;
    SessaoDoProcesso& operator=(const SessaoDoProcesso&) = delete;
};

// Pays what the last run of `motor` computed.
inline commissions::RunResult paga(commissions::CalculationEngine& motor, TAplicacao& apl, TdmConexao& con)
{
    SessaoDoProcesso sessao(apl, con);
    return motor.Paga();
}

// Reopens the marked schemes' period of `motor`.
inline commissions::RunResult reabre(commissions::CalculationEngine& motor, TAplicacao& apl, TdmConexao& con)
{
    SessaoDoProcesso sessao(apl, con);
    return motor.Reabre();
}

}  // namespace processo
