/*
 * Runs one query through the connection and hands the rows to the caller as their owner, or throws
 * when refused.
 */
#include "client/commissions/Consulta.h"

#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"

namespace commissions {

std::unique_ptr<TClientDataSet> consulta(TdmConexao& conexao, const QString& sql, const QString& tabela)
{
    TClientDataSet* cds = nullptr;
    const bool ok = conexao.RetornaDataset(cds, sql, tabela);
    // Owned before the check, so a dataset handed back with a failure is freed by the throw.
    std::unique_ptr<TClientDataSet> dono(cds);
    if (!ok || !dono)
        throw Exception(data::queryRefusalMessage(conexao.UltimaFalhaConsulta()));
    return dono;
}

}  // namespace commissions
