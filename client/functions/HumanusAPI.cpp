#include "client/functions/HumanusAPI.h"

#include <QRegularExpression>
#include <algorithm>

#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uRequisicaoWeb.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include <nlohmann/json.hpp>

namespace {

constexpr int kEsperaRespostaPadraoMs = 60000;
int esperaRespostaMs = kEsperaRespostaPadraoMs;

const QString kRotaImportar = QStringLiteral("Humanus/ImportarMovimento");
const QString kRotaExcluir = QStringLiteral("Humanus/ExcluirMovimento");

// The movement's members and the record fields they come from, in the order
// the payroll system reads them ("cpf" follows, from the CPF look-up).
struct CampoMovimento {
    const char* chave;
    const char* campo;
};
constexpr CampoMovimento kCamposMovimento[] = {
    {"codigoFolha", "COD_PGTO"},          {"competencia", "COMPETENCIA"},   {"rubrica", "VERBA"},
    {"dataLancamento", "DT_LANCAMENTO"},  {"lotacao", "COD_LOTACAO"},       {"centroCusto", "COD_CENTRO_CUSTO"},
    {"referencia", "CP_REFERENCIA"},      {"valor", "VALOR_COMISSAO"},
};

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString deUtf8(const std::string& s)
{
    return QString::fromStdString(s);
}

// A value as text: a string's own text, a number's or a flag's digits or
// word; null, objects and arrays have none.
QString textoValor(const TJson& v)
{
    if (v.is_string())
        return deUtf8(v.get<std::string>());
    if (v.is_number() || v.is_boolean())
        return utils::json::texto(v);
    return {};
}

// A member of an object; null when it has none.
TJson membro(const TJson& o, const char* nome)
{
    const auto it = o.find(nome);
    return it == o.end() ? TJson() : *it;
}

// The text of a field value as a movement carries it.
TJson valorCampo(const TField& f)
{
    switch (f.DataType()) {
    case ftDate: return utf8(DateToStr(f.AsDateTime()));
    case ftDateTime:
    case ftTimeStamp: return utf8(DateTimeToStr(f.AsDateTime()));
    default: break;
    }
    if (data::isNumericType(f.DataType())) {
        switch (f.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: return f.AsLargeInt();
        default: return f.AsFloat();
        }
    }
    return utf8(f.AsString());
}

// The message of a failure, as an error line shows it.
QString mensagemDaFalha(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message;
    return QString::fromUtf8(e.what());
}

}  // namespace

THumanusAPI::THumanusAPI(TdmConexao* conexao, TAplicacao* apl)
    : conexao_(conexao ? conexao : dmConexao), apl_(apl ? apl : Aplicacao), requisicao_(ExecutaRequisicaoAutenticada)
{
}

THumanusAPI::~THumanusAPI() = default;

IHumanusAPI& THumanusAPI::AddValorDefault(const QString& nome, const QVariant& valor)
{
    TJson& destino = jsValorDefault[utf8(nome)];
    switch (valor.typeId()) {
    case QMetaType::QDate: destino = utf8(DateToStr(FromQDate(valor.toDate()))); break;
    case QMetaType::QDateTime: destino = utf8(DateToStr(DateOf(FromQDateTime(valor.toDateTime())))); break;
    case QMetaType::QTime: destino = utf8(DateToStr(0)); break;  // a time alone carries the day zero
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong: destino = valor.toLongLong(); break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: destino = valor.toULongLong(); break;
    case QMetaType::Double:
    case QMetaType::Float: destino = valor.toDouble(); break;
    default: destino = utf8(valor.toString()); break;
    }
    return *this;
}

QString THumanusAPI::BuscaCPF(const TClientDataSet& registro)
{
    static const QRegularExpression soZerosEBrancos(QStringLiteral("^[0 ]*$"));
    if (const TField* cpf = registro.FindField(QStringLiteral("CPF")); cpf && !soZerosEBrancos.match(cpf->AsString()).hasMatch())
        return cpf->AsString();
    const TField* usuario = registro.FindField(QStringLiteral("USUARIO"));
    if (!usuario || usuario->AsString().trimmed().isEmpty())
        return {};
    // The user's code goes into the statement as the whole number it holds.
    const QString u = functions::codigoSQL(usuario->AsString().trimmed());
    const QString vendedor = conexao_->ExecutaSQLString(QStringLiteral("SELECT CPF                   \r"
                                                                       "FROM   FAT_VENDEDOR          \r"
                                                                       "WHERE  USUARIO = ") +
                                                        u);
    if (!vendedor.trimmed().isEmpty())
        return vendedor;
    return conexao_->ExecutaSQLString(QStringLiteral("SELECT COALESCE(CPF, 0) CPF  \r"
                                                     "FROM   GER_USUARIO           \r"
                                                     "WHERE  USUARIO = ") +
                                      u);
}

TJson THumanusAPI::Movimento(const TClientDataSet& registro, const QString& cpf) const
{
    TJson movimento = TJson::object();
    for (const CampoMovimento& c : kCamposMovimento) {
        const TField* f = registro.FindField(QString::fromLatin1(c.campo));
        if (f && !f->IsNull())
            movimento[c.chave] = valorCampo(*f);
        else
            movimento[c.chave] = membro(jsValorDefault, c.campo);
    }
    movimento["cpf"] = utf8(cpf);
    return movimento;
}

void THumanusAPI::DefineEsperaResposta(int ms)
{
    esperaRespostaMs = ms > 0 ? ms : kEsperaRespostaPadraoMs;
}

int THumanusAPI::EsperaResposta()
{
    return esperaRespostaMs;
}

bool THumanusAPI::ImportarMovimento(const QString& identificacaoProcesso, TClientDataSet* registroMov)
{
    nmArq.clear();
    lstErros.clear();
    dicCpChave.clear();
    desfecho_ = TDesfechoHumanus::Recusado;
    if (!registroMov) {
        lstErros << QStringLiteral("Registros não informados.");
        return false;
    }
    nmArq = identificacaoProcesso + QStringLiteral(".txt");
    try {
        TJson corpo = TJson::object();
        corpo["identificacaoProcesso"] = utf8(identificacaoProcesso);
        corpo["itensMovimento"] = TJson::array();
        corpo["continuaProcesso"] = true;
        if (!registroMov->Active() || registroMov->IsEmpty())
            return false;
        TJson& itens = corpo["itensMovimento"];
        for (registroMov->First(); !registroMov->Eof(); registroMov->Next()) {
            const QString cpf = BuscaCPF(*registroMov);
            dicCpChave.insert(QStringLiteral("itensMovimento[%1]").arg(itens.size()), QStringLiteral("CPF: ") + cpf);
            itens.push_back(Movimento(*registroMov, cpf));
        }
        LeResposta(EnviaRequisicao(kRotaImportar, QStringLiteral("POST"), corpo));
        // Answered: taken whole, or in part (the payroll goes on past the
        // movements it refuses): known when every line names a CPF sent,
        // else what it holds is unknown here.
        desfecho_ = lstErros.isEmpty()                                 ? TDesfechoHumanus::Aceito
                    : linhasSemCpf_ == 0 && !cpfsRecusados_.isEmpty() ? TDesfechoHumanus::AceitoSalvoCpfs
                                                                       : TDesfechoHumanus::Desconhecido;
    } catch (const utils::ERespostaPerdida& e) {
        desfecho_ = TDesfechoHumanus::Desconhecido;
        lstErros << mensagemDaFalha(e);
    } catch (const std::exception& e) {
        lstErros << mensagemDaFalha(e);
    }
    return lstErros.isEmpty();
}

bool THumanusAPI::ExcluirMovimento(const QString& identificacaoProcesso)
{
    lstErros.clear();
    desfecho_ = TDesfechoHumanus::Recusado;
    statusRecusa_ = 0;
    try {
        TJson corpo = TJson::object();
        corpo["identificacaoProcesso"] = utf8(identificacaoProcesso);
        LeResposta(EnviaRequisicao(kRotaExcluir, QStringLiteral("DELETE"), corpo));
        if (lstErros.isEmpty())
            desfecho_ = TDesfechoHumanus::Aceito;
    } catch (const utils::ERespostaPerdida& e) {
        desfecho_ = TDesfechoHumanus::Desconhecido;
        lstErros << mensagemDaFalha(e);
    } catch (const std::exception& e) {
        lstErros << mensagemDaFalha(e);
    }
    // Not found: only the payroll's own answer that it holds no import of
    // the identification says the deletion left it as asked. Any other 404
    // (an address that is not the payroll's, a route half deployed, a proxy)
    // says nothing of what the payroll holds: a failure, told with the address.
    if (statusRecusa_ == 404) {
        if (semImportacao(identificacaoProcesso, corpoRecusa_))
            desfecho_ = TDesfechoHumanus::Aceito;
        else if (!lstErros.isEmpty())
            lstErros.last() = QStringLiteral("Erro 404 em %1: %2").arg(enderecoRecusa_, lstErros.last());
    }
    if (lstErros.isEmpty())
        return true;
    lstErros.prepend(QStringLiteral("Ocorreram erros na execução:\r"));
    return false;
}

bool THumanusAPI::semImportacao(const QString& identificacaoProcesso, const QString& corpo)
{
    try {
        const TJson j = utils::json::le(corpo);
        return j.is_object() && j.size() == 1 && j.contains("error") && j["error"].is_string() &&
               deUtf8(j["error"].get<std::string>()) == textoSemImportacao(identificacaoProcesso);
    } catch (const Exception&) {
        return false;
    }
}

QString THumanusAPI::textoSemImportacao(const QString& identificacaoProcesso)
{
    return QStringLiteral("Processo %1 não encontrado.").arg(identificacaoProcesso);
}

QString THumanusAPI::EnviaRequisicao(const QString& rota, const QString& metodo, const TJson& corpo)
{
    TAplicacao& apl = *apl_;
    const QString caminho = rota + QStringLiteral("/%1/%2").arg(apl.Empresa()).arg(apl.Revenda());
    QString resposta;
    // The answer is awaited for a bounded time, and a body is never sent twice.
    const utils::EsperaDaRequisicao espera({esperaRespostaMs, true});
    try {
        requisicao_(apl.APIZeltDMS(), caminho, metodo, utils::json::texto(corpo), apl.LoginUsuario(), apl.sPbSenhaUsuario(),
                    apl.Usuario(), nullptr, resposta);
    } catch (const utils::EHTTPProtocolo& e) {
        // A refused token keeps its own message; for the payroll request, its
        // answer says what went wrong, and without one the status does.
        if (e.Endereco.endsWith(QStringLiteral("/token")))
            throw;
        statusRecusa_ = e.ErrorCode;
        corpoRecusa_ = e.ErrorMessage;
        enderecoRecusa_ = e.Endereco.isEmpty() ? apl.APIZeltDMS() + u'/' + caminho : e.Endereco;
        throw Exception(e.ErrorMessage.trimmed().isEmpty() ? QStringLiteral("Erro %1").arg(e.ErrorCode) : e.ErrorMessage);
    }
    return resposta;
}

// The response shapes, first match wins:
//   {"naoImportados": [{"cpf", "menssagem"}]}: one line per refused CPF (an
//     empty list is a clean import);
//   {"errors": {"itensMovimento[i].<member>": text or [texts]}}: the messages
//     of one movement gathered on one line per CPF;
//   {"error": value}: its text.
// A JSON string holding one of these is unwrapped first; any other text, or
// an object that gave no line, is one line as it stands.
void THumanusAPI::LeResposta(const QString& resposta)
{
    cpfsRecusados_.clear();
    linhasSemCpf_ = 0;
    const qsizetype antes = lstErros.size();
    LeLinhasResposta(resposta);
    // Every line not tied to a CPF the answer named.
    for (qsizetype i = antes; i < lstErros.size(); ++i)
        if (!std::any_of(cpfsRecusados_.cbegin(), cpfsRecusados_.cend(),
                         [&](const QString& cpf) { return lstErros[i].startsWith(QStringLiteral("CPF: ") + cpf + u':') ||
                                                          lstErros[i].startsWith(QStringLiteral("CPF \"") + cpf + u'"'); }))
            ++linhasSemCpf_;
}

void THumanusAPI::LeLinhasResposta(const QString& resposta)
{
    if (resposta.trimmed().isEmpty())
        return;
    TJson j;
    try {
        j = utils::json::le(resposta);
        if (j.is_string())
            j = utils::json::le(deUtf8(j.get<std::string>()));
    } catch (const Exception&) {
        j = TJson();
    }
    if (!j.is_object()) {
        lstErros << resposta;
        return;
    }
    bool tratada = false;
    if (j.contains("naoImportados")) {
        tratada = true;
        const TJson& lista = j["naoImportados"];
        if (lista.is_array())
            for (const TJson& item : lista)
                if (item.is_object()) {
                    lstErros << QStringLiteral("CPF ") + utils::json::texto(membro(item, "cpf")) + QStringLiteral(": ") +
                                    textoValor(membro(item, "menssagem"));
                    if (const QString cpf = textoValor(membro(item, "cpf")); !cpf.isEmpty() && membro(item, "cpf").is_string())
                        cpfsRecusados_ << cpf;
                }
    } else if (j.contains("errors")) {
        static const QRegularExpression referencia(QStringLiteral("^[^\\.]+"));
        const TJson& erros = j["errors"];
        if (erros.is_object())
            for (auto it = erros.begin(); it != erros.end(); ++it) {
                const TJson& valor = it.value();
                const QString mensagem =
                    utils::json::texto(valor.is_array() && !valor.empty() ? valor.back() : valor);
                const QString item = referencia.match(deUtf8(it.key())).captured(0);
                const auto cpf = dicCpChave.constFind(item);
                if (cpf == dicCpChave.cend()) {
                    lstErros << mensagem;
                    continue;
                }
                if (const QString recusado = cpf->mid(5); !recusado.isEmpty() && !cpfsRecusados_.contains(recusado))
                    cpfsRecusados_ << recusado;
                // One line per CPF: a line is that CPF's when it starts with "CPF: <cpf>:"
                // (a bare "contains" would also take the line of a longer CPF that begins alike).
                const QString inicio = *cpf + QStringLiteral(": ");
                bool achou = false;
                for (QString& linha : lstErros)
                    if (linha.startsWith(inicio)) {
                        linha += QStringLiteral(", ") + mensagem;
                        achou = true;
                    }
                if (!achou)
                    lstErros << inicio + mensagem;
            }
    } else if (j.contains("error")) {
        const TJson& erro = j["error"];
        const QString texto = textoValor(erro);
        if (!texto.trimmed().isEmpty())
            lstErros << texto;
        else if (const QString json = utils::json::texto(erro); !json.trimmed().isEmpty())
            lstErros << json;
    }
    if (lstErros.isEmpty() && !tratada)
        lstErros << resposta;
}

std::shared_ptr<IHumanusAPI> TdmFuncoesGerais::CriaHumanusAPI()
{
    return std::make_shared<THumanusAPI>(&conexao(), &session());
}
