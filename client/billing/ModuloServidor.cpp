#include "client/billing/ModuloServidor.h"

#include "client/session/SQLDataSetZelt.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Dialogs.h"

namespace billing {

TdmConexao& LigacaoServidor::conexao() const
{
    return session::conexaoDoModulo(conexao_);
}

void LigacaoServidor::ligaDataSets(const TDSProviderConnection& remoteServer, bool statementsToo)
{
    for (const Componente& c : componentes_) {
        if (!c.dataSet || c.dataSet->ProviderName.isEmpty())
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

void LigacaoServidor::adicionaDataSet(TClientDataSet& dataSet, const char* provedor, const char* parametros)
{
    static const std::pair<QLatin1String, TFieldType> tipos[] = {{QLatin1String("Integer"), ftInteger},
                                                                 {QLatin1String("Smallint"), ftSmallint},
                                                                 {QLatin1String("BCD"), ftBCD},
                                                                 {QLatin1String("DateTime"), ftDateTime}};
    dataSet.ProviderName = QLatin1String(provedor);
    for (const QString& parametro : QString::fromLatin1(parametros).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString semValor = parametro.section(QLatin1Char('='), 0, 0);
        TFieldType tipo = ftUnknown;
        for (const auto& [nome, t] : tipos)
            if (semValor.section(QLatin1Char(':'), 1) == nome)
                tipo = t;
        TParam& p = dataSet.Params.CreateParam(tipo, semValor.section(QLatin1Char(':'), 0, 0));
        if (parametro.contains(QLatin1Char('=')))
            p.Value = parametro.section(QLatin1Char('='), 1).toDouble();
    }
    componentes_.push_back({&dataSet, nullptr, nullptr});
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

void recriaTextos(TClientDataSet& dataSet, std::initializer_list<std::pair<const char*, int>> campos)
{
    dataSet.Close();
    dataSet.FieldDefs.Clear();
    for (const auto& [nome, tamanho] : campos)
        dataSet.FieldDefs.Add(QLatin1String(nome), ftString, tamanho);
    dataSet.IndexDefs.Clear();
    dataSet.CreateDataSet();
}

}  // namespace billing
