/*
 * Converts transfer objects to JSON and fills them back from it. ToJson runs a class's field list
 * with the Escrita visitor, FromJson runs such a list with Leitura, and list members recurse
 * through the ToJson or FromJson of their items. Reading is lenient: a member that is absent, null
 * or of another JSON type leaves the object's value as it was, except that an unreadable date
 * throws. FromJsonText parses a text and insists on an object before reading.
 */
#include "client/functions/uBitributacaoClasses.h"

#include <QDateTime>
#include <cmath>

#include "platform/data/Exceptions.h"
#include <nlohmann/json.hpp>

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
        // The first format demands three decimals of a second; this attempt also takes ISO texts
        // that stop at the seconds.
        if (!dt.isValid())
            dt = QDateTime::fromString(texto, Qt::ISODateWithMs);
        if (dt.isValid())
            return FromQDateTime(dt);
        throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    }
    // Leitura never gets here with null, because membro filters it out and the date member keeps
    // its value; a direct call gets the zero date-time.
    if (valor.is_null())
        return TDateTime(0);
    throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(QString::fromStdString(valor.dump())));
}

// Writing and reading the members of the transfer objects: each class lists
// its fields once (campos...), in declaration order, for both directions.
namespace {

// Whole doubles go out as JSON integers, so 5.0 is written 5 while 2.5 stays 2.5. The size test
// also keeps the cast within long long. NaN and infinities take the other branch, and the JSON
// library serialises them as null.
void numero(TJson& j, const char* nome, double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= kMaiorInteiroExato)
        j[nome] = static_cast<long long>(v);
    else
        j[nome] = v;
}

// Treats null as absent. On a value that is not an object find() gives end(), so nothing is found
// and no error is raised. The pointer refers into j and is good only as long as j is.
const TJson* membro(const TJson& j, const char* nome)
{
    const auto it = j.find(nome);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

struct Escrita {
    TJson& j;
    void operator()(const char* nome, int v) { j[nome] = v; }
    void operator()(const char* nome, double v) { numero(j, nome, v); }
    void operator()(const char* nome, bool v) { j[nome] = v; }
    // The value must already be a QString: a bare char pointer would match the bool overload
    // instead.
    void operator()(const char* nome, const QString& v) { j[nome] = v.toStdString(); }
    template <typename T>
    void operator()(const char* nome, const QList<T>& itens)
    {
        TJson a = TJson::array();
        for (const T& item : itens)
            a.push_back(item.ToJson());
        j[nome] = a;
    }
    // A date must come through this named call to be written as ISO text; no call operator above
    // does that.
    void data(const char* nome, TDateTime v) { j[nome] = dataHoraJson(v).toStdString(); }
};

// Values are taken by non-const reference, so a field must have exactly one of these types; a long
// long, for instance, would not compile.
struct Leitura {
    const TJson& j;
    void operator()(const char* nome, int& v)
    {
        // Going through double accepts both 3 and 3.0; a fraction is dropped, so 3.7 becomes 3.
        if (const TJson* m = membro(j, nome); m && m->is_number())
            v = static_cast<int>(m->get<double>());
    }
    void operator()(const char* nome, double& v)
    {
        if (const TJson* m = membro(j, nome); m && m->is_number())
            v = m->get<double>();
    }
    void operator()(const char* nome, bool& v)
    {
        // Only true and false count: a 1 or a quoted "true" leaves the member alone.
        if (const TJson* m = membro(j, nome); m && m->is_boolean())
            v = m->get<bool>();
    }
    void operator()(const char* nome, QString& v)
    {
        if (const TJson* m = membro(j, nome); m && m->is_string())
            v = QString::fromStdString(m->get<std::string>());
    }
    template <typename T>
    void operator()(const char* nome, QList<T>& itens)
    {
        const TJson* m = membro(j, nome);
        if (!m || !m->is_array())
            return;
        // The old items go only once an array is known to be there. An element that is not an
        // object still adds a default-built item, so the list keeps the array's length and
        // positions.
        itens.clear();
        for (const TJson& o : *m) {
            T item;
            if (o.is_object())
                item.FromJson(o);
            itens.append(item);
        }
    }
    void data(const char* nome, TDateTime& v)
    {
        // A wrong type is not ignored here: dataHoraDeJson throws, and members read before this
        // one stay assigned.
        if (const TJson* m = membro(j, nome))
            v = dataHoraDeJson(*m);
    }
};

// V is Escrita with a const O, or Leitura with a modifiable one. The quoted names are the JSON
// keys, so changing one changes what is written and what is recognised on reading.
template <typename V, typename O>
void camposNFRequest(V& v, O& o)
{
    v("Empresa", o.Empresa);
    v("Revenda", o.Revenda);
    v("NumeroNotaFiscal", o.NumeroNotaFiscal);
    v("SerieNotaFiscal", o.SerieNotaFiscal);
    v("TipoTransacao", o.TipoTransacao);
    v("Contador", o.Contador);
    v("TipoAtendimento", o.TipoAtendimento);
    v("StatusBitributacao", o.StatusBitributacao);
    v.data("DataEmissaoInicio", o.DataEmissaoInicio);
    v.data("DataEmissaoFim", o.DataEmissaoFim);
}

template <typename V, typename O>
void camposEntrada(V& v, O& o)
{
    v("Empresa", o.Empresa);
    v("Revenda", o.Revenda);
    v("ItemEstoque", o.ItemEstoque);
    v("ItemEstoquePublico", o.ItemEstoquePublico);
    v.data("DataHoraEntradaSaida", o.DataHoraEntradaSaida);
    v("OperacaoEntradaSaida", o.OperacaoEntradaSaida);
    v("TipoOperacao", o.TipoOperacao);
    v.data("DataHoraDocumento", o.DataHoraDocumento);
    v("NumeroNotaFiscal", o.NumeroNotaFiscal);
    v("SerieNotaFiscal", o.SerieNotaFiscal);
    v("TipoTransacao", o.TipoTransacao);
    v("Contador", o.Contador);
    v("OrdemItemNf", o.OrdemItemNf);
    v("CodigoFci", o.CodigoFci);
    v("NfeChaveAcesso", o.NfeChaveAcesso);
    v("AliquotaIcms", o.AliquotaIcms);
    v("AliquotaIcmsRetido", o.AliquotaIcmsRetido);
    v("CodigoTributacaoItem", o.CodigoTributacaoItem);
    v("CodigoFiscalOperacao", o.CodigoFiscalOperacao);
    v("QuantidadeNota", o.QuantidadeNota);
    v("QuantidadeSaldo", o.QuantidadeSaldo);
    v("Status", o.Status);
}

template <typename V, typename O>
void camposNotasPendentes(V& v, O& o)
{
    v("Empresa", o.Empresa);
    v("Revenda", o.Revenda);
    v("NumeroNotaFiscal", o.NumeroNotaFiscal);
    v("SerieNotaFiscal", o.SerieNotaFiscal);
    v("TipoTransacao", o.TipoTransacao);
    v("Contador", o.Contador);
    v.data("DataEntradaSaida", o.DataEntradaSaida);
    v("TipoAtendimento", o.TipoAtendimento);
    v("TipoNota", o.TipoNota);
    v("SubTipoTransacao", o.SubTipoTransacao);
    v("StatusBitributacao", o.StatusBitributacao);
}

// List members here go to the visitor's template overload, where each item converts itself with
// its own field list.
template <typename V, typename O>
void camposRetorno(V& v, O& o)
{
    v("Codigo", o.Codigo);
    v("Mensagem", o.Mensagem);
    v("ItensNota", o.ItensNota);
    v("ItensNotaEntradaReferenciada", o.ItensNotaEntradaReferenciada);
    v("PermiteCancelarExcluirNota", o.PermiteCancelarExcluirNota);
    v("ItensComMovimentacao", o.ItensComMovimentacao);
    v("NotasPendentes", o.NotasPendentes);
}

template <typename V, typename O>
void camposOficina(V& v, O& o)
{
    v("Empresa", o.Empresa);
    v("Revenda", o.Revenda);
    v("Contato", o.Contato);
    v("NroDocumento", o.NroDocumento);
    v("NroSolicitacao", o.NroSolicitacao);
    v("NroLancamento", o.NroLancamento);
    v("TipoAtendimento", o.TipoAtendimento);
    v("AtendimentoVemDaOS", o.AtendimentoVemDaOS);
}

// Only ToJson below runs this list, so it is instantiated for Escrita alone.
template <typename V, typename O>
void camposFiltros(V& v, O& o)
{
    v("Empresa", o.Empresa);
    v("Revenda", o.Revenda);
    v("NumeroNotaFiscal", o.NumeroNotaFiscal);
    v("SerieNotaFiscal", o.SerieNotaFiscal);
    v("TipoTransacao", o.TipoTransacao);
    v("Contador", o.Contador);
    v("ItemEstoque", o.ItemEstoque);
    v("ItemEstoquePublico", o.ItemEstoquePublico);
    v("ItemDescricao", o.ItemDescricao);
    v.data("DataInicial", o.DataInicial);
    v.data("DataFinal", o.DataFinal);
}

template <typename O, typename F>
TJson escreve(const O& objeto, F campos)
{
    TJson j = TJson::object();
    Escrita e{j};
    campos(e, objeto);
    return j;
}

// Reads over the object as it stands: members the JSON lacks keep their earlier values, so a
// reused object can mix old and new.
template <typename O, typename F>
void le(const TJson& j, O& objeto, F campos)
{
    Leitura l{j};
    campos(l, objeto);
}

}  // namespace

}  // namespace functions::bitributacao

namespace bitrib = functions::bitributacao;

TJson TNFRequest_bitributacao::ToJson() const
{
    // The generic lambda is needed because a function template's name cannot be passed for F
    // without fixing its types; the call inside fixes them.
    return bitrib::escreve(*this, [](auto& v, auto& o) { bitrib::camposNFRequest(v, o); });
}

void TNFRequest_bitributacao::FromJson(const TJson& j)
{
    bitrib::le(j, *this, [](auto& v, auto& o) { bitrib::camposNFRequest(v, o); });
}

TJson TPecPecaDuasTributacoes::ToJson() const
{
    return bitrib::escreve(*this, [](auto& v, auto& o) { bitrib::camposEntrada(v, o); });
}

void TPecPecaDuasTributacoes::FromJson(const TJson& j)
{
    bitrib::le(j, *this, [](auto& v, auto& o) { bitrib::camposEntrada(v, o); });
}

TJson TNotasPendentes::ToJson() const
{
    return bitrib::escreve(*this, [](auto& v, auto& o) { bitrib::camposNotasPendentes(v, o); });
}

void TNotasPendentes::FromJson(const TJson& j)
{
    bitrib::le(j, *this, [](auto& v, auto& o) { bitrib::camposNotasPendentes(v, o); });
}

TJson TRetornoBitributacao::ToJson() const
{
    return bitrib::escreve(*this, [](auto& v, auto& o) { bitrib::camposRetorno(v, o); });
}

void TRetornoBitributacao::FromJson(const TJson& j)
{
    bitrib::le(j, *this, [](auto& v, auto& o) { bitrib::camposRetorno(v, o); });
}

void TRetornoBitributacao::FromJsonText(const QString& texto)
{
    const TJson j = utils::json::le(texto);
    // Without this test an array or a bare value would read like an empty object, since membro
    // finds nothing there, and the old values would pass for an answer. The message quotes at most
    // 200 characters.
    if (!j.is_object())
        throw Exception(QStringLiteral("Retorno da BITRIBUTAÇÃO não é um objeto JSON: %1").arg(texto.left(200)));
    FromJson(j);
}

TJson TNFRequest_Bitrib_Oficina::ToJson() const
{
    return bitrib::escreve(*this, [](auto& v, auto& o) { bitrib::camposOficina(v, o); });
}

void TNFRequest_Bitrib_Oficina::FromJson(const TJson& j)
{
    bitrib::le(j, *this, [](auto& v, auto& o) { bitrib::camposOficina(v, o); });
}

TJson TFiltrosConsultaMovimentoBiTributacao::ToJson() const
{
    return bitrib::escreve(*this, [](auto& v, auto& o) { bitrib::camposFiltros(v, o); });
}

QString TBitributacaoError::RetornaMensagemErro() const
{
    QString descricao;
    // Letter case in the tag is ignored, and the loop does not stop at a match: the last pt-br
    // entry counts, and if its description is empty the general message is returned.
    for (const TBitributacaoLanguage& l : error.languages)
        if (l.tag.toLower() == QLatin1String("pt-br"))
            descricao = l.description;
    return descricao.isEmpty() ? error._message : descricao;
}
