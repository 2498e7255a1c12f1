#include "server/modules/TdmFaturamentoServer.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

TdmFaturamentoServer::TdmFaturamentoServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamentoServer::StandardProviders()
{
    ProviderRegistry r;
    // The statement datasets and the ad hoc queries run the client's text.
    for (const char* nome : {"dspAux", "dspBux", "dspAuxB", "dspCon", "dspAuxC"})
        r.add({QLatin1String(nome), {}, {}, {}, true});

    // Shared handlers, logged records and invoice movement: the registers and
    // invoice datasets the module writes, each keyed as its logged table.
    struct Registro {
        const char* provedor;
        const char* tabela;
        const char* filtro;  // on the dataset's parameters
        const char* chaves;
    };
    const char* const chaveNota = "EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR";
    const QString chaveLinha = QLatin1String(chaveNota) + QStringLiteral(";ORDEM");
    const QByteArray linha = chaveLinha.toLatin1();
    const char* const daNota = " where EMPRESA = :EMPRESA and REVENDA = :REVENDA";
    const Registro registros[] = {
        {"dspRegiao", "FAT_REGIAO", "", "REGIAO"},
        {"dspProfissao", "FAT_PROFISSAO", "", "PROFISSAO"},
        {"dspTipoSaida", "FAT_TIPO_SAIDA", "", "TIPO_SAIDA"},
        {"dspCEP", "FAT_CEP", "", "CEP"},
        {"dspCEPCad", "FAT_CEP", "", "CEP"},
        {"dspCategoriaCliente", "FAT_CATEGORIA_CLIENTE", "", "CATEGORIA"},
        {"dspFonteFornecedora", "FAT_FONTE", "", "FONTE"},
        {"dspGrupoCliente", "FAT_GRUPO_CLIENTE", "", "GRUPO_CLIENTE"},
        {"dspOrigemCadastro", "FAT_ORIGEM_CADASTRO", "", "ORIGEM_CADASTRO"},
        {"dspViaTransporte", "FAT_VIA_TRANSPORTE", "", "VIA_TRANSPORTE"},
        {"dspCodMunic", "FAT_COD_MUNICIPIO", "", "COD_MUNICIPIO"},
        {"dspTipoTransacao", "FAT_TIPO_TRANSACAO", "", "TIPO_TRANSACAO"},
        {"dspTipoTransacaoA", "FAT_TIPO_TRANSACAO", "", "TIPO_TRANSACAO"},
        {"dspAutorizaDownloadNfe", "GER_NFE_AUTXML", "", "EMPRESA;REVENDA;CLIENTE"},
        {"dspCadVendedor", "FAT_VENDEDOR", " where EMPRESA = :Empresa and REVENDA = :Revenda", "EMPRESA;REVENDA;VENDEDOR"},
        {"dspObjetivoVendedor", "FAT_OBJETIVO_VENDEDOR",
         " where EMPRESA = :Empresa and REVENDA = :Revenda and VENDEDOR = :Vendedor", "EMPRESA;REVENDA;VENDEDOR;ANO_MES"},
        {"dspReferenciaCruzada", "FAT_REFERENCIA_CRUZADA", daNota, "EMPRESA;REVENDA;TIPO_TRANSACAO"},
        {"dspMovtoCapa", "FAT_MOVIMENTO_CAPA", daNota, chaveNota},
        {"dspMovtoCapaaux", "FAT_MOVIMENTO_CAPA", daNota, chaveNota},
        {"dspMovtoNotaDLivre", "FAT_MOVIMENTO_DESC_LIVRE", daNota, linha.constData()},
        {"dspMovtoNotaItem", "FAT_MOVIMENTO_ITEM", daNota, linha.constData()},
        {"dspMovtoNotaServico", "FAT_MOVIMENTO_SERVICO", daNota, linha.constData()},
        {"dspMovtoNotaVeiculo", "FAT_MOVIMENTO_VEICULO", daNota, linha.constData()},
        {"dspContatosFC", "FAT_FRENTE_CAIXA", "", "EMPRESA;REVENDA;CONTATO;ORIGEM;TIPO_OS"},
        // A client's contacts at the front desk.
        {"dspContatosFCX", "FAT_FRENTE_CAIXA",
         " FC where exists (select 1 from CAC_CONTATO C where C.EMPRESA = FC.EMPRESA and C.REVENDA = FC.REVENDA"
         " and C.CONTATO = FC.CONTATO and C.CLIENTE = :Cliente)",
         "EMPRESA;REVENDA;CONTATO;ORIGEM;TIPO_OS"},
    };
    for (const Registro& g : registros)
        r.add({QLatin1String(g.provedor), QStringLiteral("select * from %1%2").arg(QLatin1String(g.tabela), QLatin1String(g.filtro)),
               QLatin1String(g.tabela), QString::fromLatin1(g.chaves).split(QLatin1Char(';')), true});
    return r;
}

void TdmFaturamentoServer::SetaConexao(const QJsonValue&)
{
    atendeChamadaModulo(session(), className(), QStringLiteral("SetaConexao"));
}

// The stand-in keeps no statement dataset open between calls: nothing to close.
void TdmFaturamentoServer::FechaSds(const QString& pNomeSds)
{
    atendeChamadaModulo(session(), className(), QStringLiteral("FechaSds"), pNomeSds);
}

void TdmFaturamentoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamentoServer(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamentoServer::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamentoServer>(s)); });
}

}  // namespace server
