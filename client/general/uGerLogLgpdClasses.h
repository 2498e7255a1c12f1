#pragma once
// Transfer objects of the personal-data access log: one batch (`Filtro`) of
// entries, each a header (`Capa`: who disclosed, when, for which customer and
// process) and a detail (`Item`: to which institution, what kind of data, and
// the disclosed data). The general data module collects them and posts a batch
// to the web API as one JSON document; ToJson gives each object's members in
// declaration order (see uObjetoJson).
//
// Ownership: an entry shares its header and detail (two entries may hold the
// same ones, as AdicionaLog(Info) makes them), a detail owns its disclosed
// data, a batch its entries.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "client/utils/uObjetoJson.h"

class TGerLogLgpdDadosEnviadosModel : public TObjetoJson {
public:
    QString Nome, Endereco, Cidade, Bairro, UF, Cep, Telefone;
    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

// The header of one entry; Sequencia stays 0 (the web API numbers entries).
class TGerLogLgpdCapaModel : public TObjetoJson {
public:
    int Sequencia = 0;
    int Empresa = 0;
    int Revenda = 0;
    int Usuario = 0;
    QString DataEnvio;
    int Cliente = 0;
    QString Processo;
    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

// The detail of one entry.
class TGerLogInformacaoModel : public TObjetoJson {
public:
    std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> DadosEnviados;
    QString Instituicao, Cnpj, TipoDeInformacao;
    // Appends at the end; the detail takes the object over.
    void AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel> Dado);
    // Appends every object of the list, in order; the detail takes them over.
    void AdicionaDadosEnviados(std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> Lista);
    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

// One entry of the log.
class TGerLogLgpd : public TObjetoJson {
public:
    std::shared_ptr<TGerLogLgpdCapaModel> Capa = std::make_shared<TGerLogLgpdCapaModel>();
    std::shared_ptr<TGerLogInformacaoModel> Item = std::make_shared<TGerLogInformacaoModel>();
    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

// One batch: its entries in the order added.
class TGerLogLgpdContainer : public TObjetoJson {
public:
    std::vector<std::unique_ptr<TGerLogLgpd>> Filtro;
    // A new entry of this header and detail.
    void AdicionaLog(std::shared_ptr<TGerLogLgpdCapaModel> Capa, std::shared_ptr<TGerLogInformacaoModel> Info);
    // A new entry holding the header and detail of Info (Info itself is not added).
    void AdicionaLog(const TGerLogLgpd& Info);
    void AdicionaLog(const QList<const TGerLogLgpd*>& Lista);
    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};
