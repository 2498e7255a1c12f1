#include "client/functions/uBitributacaoClasses.h"

#include <QDateTime>
#include <cmath>

#include "platform/data/Exceptions.h"

namespace functions::bitributacao {

namespace {

// The largest double written as a JSON integer (beyond it a double keeps its exponent).
constexpr double kMaiorInteiroExato = 9007199254740992.0;

const QString kFormatoIso = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

}  // namespace

QString dataHoraJson(TDateTime valor)
{
    return ToQDateTime(valor).toString(kFormatoIso);
}

TDateTime dataHoraDeJson(const TJson& valor)
{
    if (valor.is_number())
        return TDateTime(valor.get<double>());
    if (valor.is_string()) {
        const QString texto = QString::fromStdString(valor.get<std::string>());
        QDateTime dt = QDateTime::fromString(texto, kFormatoIso);
        if (!dt.isValid())
            dt = QDateTime::fromString(texto, Qt::ISODateWithMs);
        if (dt.isValid())
            return FromQDateTime(dt);
        throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    }
    if (valor.is_null())
        return TDateTime(0);
    throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(QString::fromStdString(valor.dump())));
}

// Member writers and readers of the transfer objects.
namespace {

void numero(TJson& j, const char* nome, double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= kMaiorInteiroExato)
        j[nome] = static_cast<long long>(v);
    else
        j[nome] = v;
}

const TJson* membro(const TJson& j, const char* nome)
{
    const auto it = j.find(nome);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

void le(const TJson& j, const char* nome, int& v)
{
    if (const TJson* m = membro(j, nome); m && m->is_number())
        v = static_cast<int>(m->get<double>());
}

void le(const TJson& j, const char* nome, double& v)
{
    if (const TJson* m = membro(j, nome); m && m->is_number())
        v = m->get<double>();
}

void le(const TJson& j, const char* nome, bool& v)
{
    if (const TJson* m = membro(j, nome); m && m->is_boolean())
        v = m->get<bool>();
}

void le(const TJson& j, const char* nome, QString& v)
{
    if (const TJson* m = membro(j, nome); m && m->is_string())
        v = QString::fromStdString(m->get<std::string>());
}

void leData(const TJson& j, const char* nome, TDateTime& v)
{
    if (const TJson* m = membro(j, nome))
        v = dataHoraDeJson(*m);
}

void texto(TJson& j, const char* nome, const QString& v)
{
    j[nome] = v.toStdString();
}

template <typename T>
TJson lista(const QList<T>& itens)
{
    TJson a = TJson::array();
    for (const T& item : itens)
        a.push_back(item.ToJson());
    return a;
}

template <typename T>
void leLista(const TJson& j, const char* nome, QList<T>& itens)
{
    const TJson* m = membro(j, nome);
    if (!m || !m->is_array())
        return;
    itens.clear();
    for (const TJson& o : *m) {
        T item;
        if (o.is_object())
            item.FromJson(o);
        itens.append(item);
    }
}

}  // namespace

}  // namespace functions::bitributacao

TJson TNFRequest_bitributacao::ToJson() const
{
    using namespace functions::bitributacao;
    TJson j = TJson::object();
    j["Empresa"] = Empresa;
    j["Revenda"] = Revenda;
    numero(j, "NumeroNotaFiscal", NumeroNotaFiscal);
    texto(j, "SerieNotaFiscal", SerieNotaFiscal);
    texto(j, "TipoTransacao", TipoTransacao);
    j["Contador"] = Contador;
    texto(j, "TipoAtendimento", TipoAtendimento);
    texto(j, "StatusBitributacao", StatusBitributacao);
    texto(j, "DataEmissaoInicio", dataHoraJson(DataEmissaoInicio));
    texto(j, "DataEmissaoFim", dataHoraJson(DataEmissaoFim));
    return j;
}

void TNFRequest_bitributacao::FromJson(const TJson& j)
{
    using namespace functions::bitributacao;
    le(j, "Empresa", Empresa);
    le(j, "Revenda", Revenda);
    le(j, "NumeroNotaFiscal", NumeroNotaFiscal);
    le(j, "SerieNotaFiscal", SerieNotaFiscal);
    le(j, "TipoTransacao", TipoTransacao);
    le(j, "Contador", Contador);
    le(j, "TipoAtendimento", TipoAtendimento);
    le(j, "StatusBitributacao", StatusBitributacao);
    leData(j, "DataEmissaoInicio", DataEmissaoInicio);
    leData(j, "DataEmissaoFim", DataEmissaoFim);
}

TJson TPecPecaDuasTributacoes::ToJson() const
{
    using namespace functions::bitributacao;
    TJson j = TJson::object();
    j["Empresa"] = Empresa;
    j["Revenda"] = Revenda;
    j["ItemEstoque"] = ItemEstoque;
    texto(j, "ItemEstoquePublico", ItemEstoquePublico);
    texto(j, "DataHoraEntradaSaida", dataHoraJson(DataHoraEntradaSaida));
    texto(j, "OperacaoEntradaSaida", OperacaoEntradaSaida);
    texto(j, "TipoOperacao", TipoOperacao);
    texto(j, "DataHoraDocumento", dataHoraJson(DataHoraDocumento));
    j["NumeroNotaFiscal"] = NumeroNotaFiscal;
    texto(j, "SerieNotaFiscal", SerieNotaFiscal);
    texto(j, "TipoTransacao", TipoTransacao);
    j["Contador"] = Contador;
    j["OrdemItemNf"] = OrdemItemNf;
    texto(j, "CodigoFci", CodigoFci);
    texto(j, "NfeChaveAcesso", NfeChaveAcesso);
    numero(j, "AliquotaIcms", AliquotaIcms);
    numero(j, "AliquotaIcmsRetido", AliquotaIcmsRetido);
    j["CodigoTributacaoItem"] = CodigoTributacaoItem;
    j["CodigoFiscalOperacao"] = CodigoFiscalOperacao;
    numero(j, "QuantidadeNota", QuantidadeNota);
    numero(j, "QuantidadeSaldo", QuantidadeSaldo);
    texto(j, "Status", Status);
    return j;
}

void TPecPecaDuasTributacoes::FromJson(const TJson& j)
{
    using namespace functions::bitributacao;
    le(j, "Empresa", Empresa);
    le(j, "Revenda", Revenda);
    le(j, "ItemEstoque", ItemEstoque);
    le(j, "ItemEstoquePublico", ItemEstoquePublico);
    leData(j, "DataHoraEntradaSaida", DataHoraEntradaSaida);
    le(j, "OperacaoEntradaSaida", OperacaoEntradaSaida);
    le(j, "TipoOperacao", TipoOperacao);
    leData(j, "DataHoraDocumento", DataHoraDocumento);
    le(j, "NumeroNotaFiscal", NumeroNotaFiscal);
    le(j, "SerieNotaFiscal", SerieNotaFiscal);
    le(j, "TipoTransacao", TipoTransacao);
    le(j, "Contador", Contador);
    le(j, "OrdemItemNf", OrdemItemNf);
    le(j, "CodigoFci", CodigoFci);
    le(j, "NfeChaveAcesso", NfeChaveAcesso);
    le(j, "AliquotaIcms", AliquotaIcms);
    le(j, "AliquotaIcmsRetido", AliquotaIcmsRetido);
    le(j, "CodigoTributacaoItem", CodigoTributacaoItem);
    le(j, "CodigoFiscalOperacao", CodigoFiscalOperacao);
    le(j, "QuantidadeNota", QuantidadeNota);
    le(j, "QuantidadeSaldo", QuantidadeSaldo);
    le(j, "Status", Status);
}

TJson TNotasPendentes::ToJson() const
{
    using namespace functions::bitributacao;
    TJson j = TJson::object();
    j["Empresa"] = Empresa;
    j["Revenda"] = Revenda;
    j["NumeroNotaFiscal"] = NumeroNotaFiscal;
    texto(j, "SerieNotaFiscal", SerieNotaFiscal);
    texto(j, "TipoTransacao", TipoTransacao);
    j["Contador"] = Contador;
    texto(j, "DataEntradaSaida", dataHoraJson(DataEntradaSaida));
    texto(j, "TipoAtendimento", TipoAtendimento);
    texto(j, "TipoNota", TipoNota);
    texto(j, "SubTipoTransacao", SubTipoTransacao);
    texto(j, "StatusBitributacao", StatusBitributacao);
    return j;
}

void TNotasPendentes::FromJson(const TJson& j)
{
    using namespace functions::bitributacao;
    le(j, "Empresa", Empresa);
    le(j, "Revenda", Revenda);
    le(j, "NumeroNotaFiscal", NumeroNotaFiscal);
    le(j, "SerieNotaFiscal", SerieNotaFiscal);
    le(j, "TipoTransacao", TipoTransacao);
    le(j, "Contador", Contador);
    leData(j, "DataEntradaSaida", DataEntradaSaida);
    le(j, "TipoAtendimento", TipoAtendimento);
    le(j, "TipoNota", TipoNota);
    le(j, "SubTipoTransacao", SubTipoTransacao);
    le(j, "StatusBitributacao", StatusBitributacao);
}

TJson TRetornoBitributacao::ToJson() const
{
    using namespace functions::bitributacao;
    TJson j = TJson::object();
    j["Codigo"] = Codigo;
    texto(j, "Mensagem", Mensagem);
    j["ItensNota"] = lista(ItensNota);
    j["ItensNotaEntradaReferenciada"] = lista(ItensNotaEntradaReferenciada);
    j["PermiteCancelarExcluirNota"] = PermiteCancelarExcluirNota;
    j["ItensComMovimentacao"] = lista(ItensComMovimentacao);
    j["NotasPendentes"] = lista(NotasPendentes);
    return j;
}

void TRetornoBitributacao::FromJson(const TJson& j)
{
    using namespace functions::bitributacao;
    le(j, "Codigo", Codigo);
    le(j, "Mensagem", Mensagem);
    leLista(j, "ItensNota", ItensNota);
    leLista(j, "ItensNotaEntradaReferenciada", ItensNotaEntradaReferenciada);
    le(j, "PermiteCancelarExcluirNota", PermiteCancelarExcluirNota);
    leLista(j, "ItensComMovimentacao", ItensComMovimentacao);
    leLista(j, "NotasPendentes", NotasPendentes);
}

void TRetornoBitributacao::FromJsonText(const QString& texto)
{
    const TJson j = utils::json::le(texto);
    if (!j.is_object())
        throw Exception(QStringLiteral("Retorno da BITRIBUTAÇÃO não é um objeto JSON: %1").arg(texto.left(200)));
    FromJson(j);
}

TJson TNFRequest_Bitrib_Oficina::ToJson() const
{
    using namespace functions::bitributacao;
    TJson j = TJson::object();
    j["Empresa"] = Empresa;
    j["Revenda"] = Revenda;
    j["Contato"] = Contato;
    j["NroDocumento"] = NroDocumento;
    j["NroSolicitacao"] = NroSolicitacao;
    j["NroLancamento"] = NroLancamento;
    texto(j, "TipoAtendimento", TipoAtendimento);
    texto(j, "AtendimentoVemDaOS", AtendimentoVemDaOS);
    return j;
}

void TNFRequest_Bitrib_Oficina::FromJson(const TJson& j)
{
    using namespace functions::bitributacao;
    le(j, "Empresa", Empresa);
    le(j, "Revenda", Revenda);
    le(j, "Contato", Contato);
    le(j, "NroDocumento", NroDocumento);
    le(j, "NroSolicitacao", NroSolicitacao);
    le(j, "NroLancamento", NroLancamento);
    le(j, "TipoAtendimento", TipoAtendimento);
    le(j, "AtendimentoVemDaOS", AtendimentoVemDaOS);
}

TJson TFiltrosConsultaMovimentoBiTributacao::ToJson() const
{
    using namespace functions::bitributacao;
    TJson j = TJson::object();
    j["Empresa"] = Empresa;
    j["Revenda"] = Revenda;
    j["NumeroNotaFiscal"] = NumeroNotaFiscal;
    texto(j, "SerieNotaFiscal", SerieNotaFiscal);
    texto(j, "TipoTransacao", TipoTransacao);
    j["Contador"] = Contador;
    j["ItemEstoque"] = ItemEstoque;
    texto(j, "ItemEstoquePublico", ItemEstoquePublico);
    texto(j, "ItemDescricao", ItemDescricao);
    texto(j, "DataInicial", dataHoraJson(DataInicial));
    texto(j, "DataFinal", dataHoraJson(DataFinal));
    return j;
}

QString TBitributacaoError::RetornaMensagemErro() const
{
    QString descricao;
    for (const TBitributacaoLanguage& l : error.languages)
        if (l.tag.toLower() == QLatin1String("pt-br"))
            descricao = l.description;
    return descricao.isEmpty() ? error._message : descricao;
}
