/*
 * Builds a batch of log entries in memory and turns it into one nested JSON document. Conversion
 * runs from the top down: the batch converts its entries, an entry its header and detail, a detail
 * its disclosed data, with the same context handed along. Adding a header and detail wraps them in
 * a new entry, and the other ways of adding end in that same step.
 */
#include "client/general/uGerLogLgpdClasses.h"
#include <nlohmann/json.hpp>

using utils::json::membroTexto;

TJson TGerLogLgpdDadosEnviadosModel::ToJson(TContextoJson*, bool) const
{
    TJson j = TJson::object();
    membroTexto(j, "Nome", Nome);
    membroTexto(j, "Endereco", Endereco);
    membroTexto(j, "Cidade", Cidade);
    membroTexto(j, "Bairro", Bairro);
    membroTexto(j, "UF", UF);
    membroTexto(j, "Cep", Cep);
    membroTexto(j, "Telefone", Telefone);
    return j;
}

TJson TGerLogLgpdCapaModel::ToJson(TContextoJson*, bool) const
{
    TJson j = TJson::object();
    j["Sequencia"] = Sequencia;
    j["Empresa"] = Empresa;
    j["Revenda"] = Revenda;
    j["Usuario"] = Usuario;
    membroTexto(j, "DataEnvio", DataEnvio);
    j["Cliente"] = Cliente;
    membroTexto(j, "Processo", Processo);
    return j;
}

void TGerLogInformacaoModel::AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel> Dado)
{
    DadosEnviados.push_back(std::move(Dado));
}

void TGerLogInformacaoModel::AdicionaDadosEnviados(std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> Lista)
{
    // The pointers are moved out one by one, so ownership passes to the detail and no data is
    // copied.
    for (auto& dado : Lista)
        DadosEnviados.push_back(std::move(dado));
}

TJson TGerLogInformacaoModel::ToJson(TContextoJson* ctx, bool) const
{
    TJson j = TJson::object();
    TJson dados = TJson::array();
    // A null element becomes a JSON null instead of being skipped, so the array keeps one position
    // per element.
    for (const auto& dado : DadosEnviados)
        dados.push_back(dado ? dado->ToJson(ctx, false) : TJson());
    j["DadosEnviados"] = std::move(dados);
    membroTexto(j, "Instituicao", Instituicao);
    membroTexto(j, "Cnpj", Cnpj);
    membroTexto(j, "TipoDeInformacao", TipoDeInformacao);
    return j;
}

TJson TGerLogLgpd::ToJson(TContextoJson* ctx, bool) const
{
    TJson j = TJson::object();
    utils::json::membroObjeto(j, "Capa", Capa.get(), ctx);
    utils::json::membroObjeto(j, "Item", Item.get(), ctx);
    return j;
}

void TGerLogLgpdContainer::AdicionaLog(std::shared_ptr<TGerLogLgpdCapaModel> Capa, std::shared_ptr<TGerLogInformacaoModel> Info)
{
    auto entrada = std::make_unique<TGerLogLgpd>();
    entrada->Capa = std::move(Capa);
    entrada->Item = std::move(Info);
    Filtro.push_back(std::move(entrada));
}

void TGerLogLgpdContainer::AdicionaLog(const TGerLogLgpd& Info)
{
    // Copies the two shared pointers, not the objects: a later change to the header through Info
    // also shows in the batch.
    AdicionaLog(Info.Capa, Info.Item);
}

void TGerLogLgpdContainer::AdicionaLog(const QList<const TGerLogLgpd*>& Lista)
{
    for (const TGerLogLgpd* entrada : Lista)
        AdicionaLog(*entrada);
}

TJson TGerLogLgpdContainer::ToJson(TContextoJson* ctx, bool) const
{
    // An empty batch still gives the member, as {"Filtro":[]}.
    TJson filtro = TJson::array();
    for (const auto& entrada : Filtro)
        filtro.push_back(entrada->ToJson(ctx, false));
    TJson j = TJson::object();
    j["Filtro"] = std::move(filtro);
    return j;
}
