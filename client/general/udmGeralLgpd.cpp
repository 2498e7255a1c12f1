// The personal-data access log of the general data module: batches of
// disclosures collected in memory and posted to the web API.
#include "client/general/udmGeral.h"

#include "client/session/uAplicacao.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include <nlohmann/json.hpp>

namespace {

const QString kRotaLogLgpd = QStringLiteral("/GerLogLgpd/Gravar");

// The moment of a disclosure as the web API reads it: "yyyy-mm-dd hh:nn:ss",
// the date alone at midnight.
QString dataEnvioLgpd(TDateTime agora)
{
    FormatSettingsGuard guarda;
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    FormatSettings().TimeSeparator = u':';
    return DateTimeToStr(agora);
}

}  // namespace

// Adding a batch under a Key that already has one changes nothing, so repeated calls keep the
// entries collected so far. The outer map appears with the first batch, and AdicionaLogLgpd
// depends on it being there.
void TdmGeral::CriaLogLgpd(int Key)
{
    if (!LogContainer)
        LogContainer = std::make_unique<std::map<int, std::unique_ptr<TGerLogLgpdContainer>>>();
    // For a new Key, operator[] inserts a null pointer, and the reference lets the lines below
    // fill that slot in place.
    auto& lote = (*LogContainer)[Key];
    if (!lote)
        lote = std::make_unique<TGerLogLgpdContainer>();
}

void TdmGeral::AdicionaLogLgpd(int Key, int PEmpresa, int PRevenda, int PUsuario, int PCliente, const QString& PProcesso,
                               const QString& PTipoDeInformacao, const QString& PInstituicao, const QString& PCnpj,
                               const QString& PJSONDadosEnviados)
{
    // Without a map the entry is dropped silently, so CriaLogLgpd must have run first. While a map
    // exists, an unknown Key gets its own batch here.
    if (!LogContainer)
        return;
    if (!LogContainer->count(Key))
        CriaLogLgpd(Key);

    TGerLogLgpd entrada;
    TGerLogLgpdCapaModel& capa = *entrada.Capa;
    capa.Empresa = PEmpresa;
    capa.Revenda = PRevenda;
    capa.Usuario = PUsuario;
    // Taken when the entry is added, not when EnviaLogLgpd posts it, so entries of one batch can
    // carry different times.
    capa.DataEnvio = dataEnvioLgpd(Now());
    capa.Cliente = PCliente;
    capa.Processo = PProcesso;

    std::unique_ptr<TGerLogLgpdDadosEnviadosModel> dados;
    if (!PJSONDadosEnviados.isEmpty()) {
        try {
            const TJson j = utils::json::leCompacto(PJSONDadosEnviados);
            auto lido = std::make_unique<TGerLogLgpdDadosEnviadosModel>();
            // A missing key or a value that is not a string reads as empty:
            // {"Nome":"Ana","Cep":123} gives Nome "Ana" and an empty Cep.
            const auto texto = [&j](const char* chave) {
                const auto it = j.find(chave);
                return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
            };
            if (!j.is_object())
                throw Exception(QStringLiteral("Texto JSON inválido."));
            lido->Nome = texto("Nome");
            lido->Endereco = texto("Endereco");
            lido->Cidade = texto("Cidade");
            lido->Bairro = texto("Bairro");
            lido->UF = texto("UF");
            lido->Cep = texto("Cep");
            lido->Telefone = texto("Telefone");
            // Handed over only after the last field was read; a failure before this leaves dados
            // null and the item without disclosed data.
            dados = std::move(lido);
        } catch (const Exception&) {
            // The entry still goes, without the disclosed data.
        }
    }

    TGerLogInformacaoModel& item = *entrada.Item;
    item.Instituicao = PInstituicao;
    item.Cnpj = PCnpj;
    item.TipoDeInformacao = PTipoDeInformacao;
    if (dados)
        item.AdicionaDadosEnviados(std::move(dados));
    (*LogContainer)[Key]->AdicionaLog(entrada);
}

QString TdmGeral::MontaDadosEnviadosLgpd(const QString& PNome, const QString& PEndereco, const QString& PCidade,
                                         const QString& PBairro, const QString& PUF, const QString& PCep, const QString& PTelefone)
{
    TGerLogLgpdDadosEnviadosModel dados;
    dados.Nome = PNome;
    dados.Endereco = PEndereco;
    dados.Cidade = PCidade;
    dados.Bairro = PBairro;
    dados.UF = PUF;
    dados.Cep = PCep;
    dados.Telefone = PTelefone;
    return utils::json::textoCompacto(dados.ToJson());
}

// True means the request returned without an exception. An unknown Key, an empty batch and a
// failed post all give false, and a batch that was found is gone afterwards in each case.
bool TdmGeral::EnviaLogLgpd(int Key)
{
    if (!LogContainer)
        return false;
    const auto it = LogContainer->find(Key);
    if (it == LogContainer->end())
        return false;
    bool enviado = false;
    if (it->second && !it->second->Filtro.empty()) {
        try {
            const QString corpo = utils::json::textoCompacto(it->second->ToJson());
            RequisicaoJSON(session().APIZeltDMS() + kRotaLogLgpd, QStringLiteral("POST"), corpo, true, true);
            enviado = true;
        } catch (const Exception&) {
            enviado = false;  // no retry: the batch goes all the same
        } catch (const std::exception&) {
            enviado = false;
        }
    }
    LogContainer->erase(it);
    // With the last batch gone, logging is off again until the next CriaLogLgpd. With batches 1
    // and 2 open, sending 1 keeps the map, so a late entry for 1 reopens it; after sending 2 as
    // well, late entries are dropped.
    if (LogContainer->empty())
        LogContainer.reset();
    return enviado;
}
