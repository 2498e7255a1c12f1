#include "client/billing/ModuloServidor.h"

#include "client/session/SQLDataSetZelt.h"
#include "client/session/udmConexao.h"
#include "platform/ui/Dialogs.h"

namespace billing {

TdmConexao& LigacaoServidor::conexao() const
{
    return session::conexaoDoModulo(conexao_);
}

void LigacaoServidor::ligaDataSets(const TDSProviderConnection& remoteServer, bool statementsToo)
{
    for (const Componente& c : componentes_) {
        if (!c.dataSet)
            continue;
        auto& provedor = provedores_[c.dataSet->ProviderName];
        if (!provedor)
            provedor = std::make_unique<TRemoteProvider>(remoteServer, c.dataSet->ProviderName);
        c.dataSet->Provider = provedor.get();
        if (c.sql && statementsToo) {
            c.sql->SetSQLConnection(&conexao().SQLConnection);
            c.sql->SetTecnologia(tDataSnap);
        }
    }
}

const TDSProviderConnection* remoteServer(const TClientDataSet& dataSet)
{
    const auto* provedor = dynamic_cast<const TRemoteProvider*>(dataSet.Provider);
    return provedor ? &provedor->Connection() : nullptr;
}

void executaCriacao(const std::function<void()>& criacao)
{
    try {
        criacao();
    } catch (const std::exception& e) {
        ui::showException(e);
    }
}

}  // namespace billing
