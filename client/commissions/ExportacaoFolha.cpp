#include "client/commissions/ExportacaoFolha.h"

#include <algorithm>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/Consulta.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"

namespace commissions {

namespace {

const QString kSeparadorCsv = QStringLiteral(";");
// The CSV file's decimal numbers: thousands grouped, the locale's separators.
const QString kMascaraCsv = QStringLiteral("###,###,###,###,##0");
constexpr int kTamanhoCpf = 11;

// A field's text as the line carries it: a name holding a line break or ";"
// would split the record or shift the CSV columns after it, and a character
// the code page lacks is written as one '?', so the fixed width is counted
// on what is written. The same in both files, so they hold the same texts.
QString textoFolha(const TField& campo)
{
    return TextoCampoArquivo(campo.AsString(), kSeparadorCsv);
}

// A "N" field fitted to its width: a negative whole number keeps its sign in
// front and is padded after it (-1 in 3 places is -01), so the payroll reads
// the number it was given; anything else as AjustaTamanho fits it.
QString inteiroFolha(const QString& texto, int tamanho)
{
    const QStringView digitos = QStringView(texto).mid(1);
    const bool negativo = texto.startsWith(u'-') && !digitos.isEmpty() &&
                          std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (negativo && texto.size() < tamanho)
        return u'-' + digitos.toString().rightJustified(tamanho - 1, u'0');
    return AjustaTamanho(texto, QStringLiteral("N"), tamanho);
}

QString zerosFolha(int n)
{
    return QString(std::max(n, 0), u'0');
}

// A "D" field; empty when it has no room for its whole part (n <= 0).
QString decimalFolha(const CampoLayoutFolha& c, double v, bool csv, bool& omitido)
{
    const QString decimais = c.decimais > 0 ? QStringLiteral(".") + zerosFolha(c.decimais) : QString();
    // The minus takes a place only when it is written: a total whose sales and
    // returns cancel out can hold a tiny negative remainder of the binary sums
    // that rounds to zero and is written without a sign. Reserving a place for
    // it would make the field one character short and shift every field after
    // it in the fixed-width line.
    const bool comSinal = FormatFloat(QStringLiteral("0") + decimais, v).startsWith(u'-');
    const int n = c.tamanho - c.decimais - (comSinal ? 1 : 0);
    omitido = n <= 0;
    if (omitido)
        return {};
    if (csv)
        return FormatFloat(kMascaraCsv + decimais, v);
    // Fixed width with implied decimals: no separator is written.
    return FormatFloat(zerosFolha(n) + decimais, v).remove(u',');
}

}  // namespace

QList<CampoLayoutFolha> leLayoutFolha(TdmConexao& conexao)
{
    const std::unique_ptr<TClientDataSet> layout =
        consulta(conexao, QStringLiteral("select * from MCC_LAYOUT_ARQUIVO where SELECIONADO = 'S' order by ORDEM"));
    QList<CampoLayoutFolha> campos;
    for (layout->First(); !layout->Eof(); layout->Next())
        campos.append({layout->FieldByName(QStringLiteral("NOME_CAMPO")).AsString().trimmed(),
                       layout->FieldByName(QStringLiteral("TAMANHO")).AsInteger(),
                       layout->FieldByName(QStringLiteral("TIPO")).AsString().trimmed(),
                       layout->FieldByName(QStringLiteral("DECIMAIS")).AsInteger()});
    return campos;
}

int larguraVerbaFolha(TdmConexao& conexao)
{
    for (const CampoLayoutFolha& c : leLayoutFolha(conexao))
        if (c.tamanho > 0 && c.nomeCampo.compare(QStringLiteral("VERBA"), Qt::CaseInsensitive) == 0)
            return c.tamanho;
    return 0;
}

namespace {

EVerbaFolha verbaRecusada(const TClientDataSet& regra, const QString& verba)
{
    return EVerbaFolha(QStringLiteral("Verba [%1] da regra %2 não é um número.")
                           .arg(verba, regra.FieldByName(QStringLiteral("COD_REGRA")).AsString()));
}

}  // namespace

int verbaFolha(const TClientDataSet& regra)
{
    const QString verba = regra.FieldByName(QStringLiteral("VERBA")).AsString().trimmed();
    int codigo = 0;
    if (!TryStrToInt(verba, codigo))
        throw verbaRecusada(regra, verba);
    return codigo;
}

void exigeVerbaFolha(const TClientDataSet& regra)
{
    if (regra.FieldByName(QStringLiteral("VERBA")).AsString().trimmed().isEmpty())
        throw verbaRecusada(regra, QString());
}

QString linhaLayoutFolha(const QList<CampoLayoutFolha>& layout, const TClientDataSet& regra, bool csv)
{
    exigeVerbaFolha(regra);
    QString linha = csv ? regra.FieldByName(QStringLiteral("REVENDA")).AsString() + kSeparadorCsv : QString();
    for (const CampoLayoutFolha& c : layout) {
        if (c.tamanho <= 0)
            continue;
        const TField& v = regra.FieldByName(c.nomeCampo);
        if (c.tipo == u"N") {
            QString texto = inteiroFolha(textoFolha(v), c.tamanho);
            // The CSV file writes a number without the padding zeros, and a
            // text that is no number as given (within the width), never with
            // the zeros the fixed width put in front of it.
            if (csv && c.nomeCampo.compare(QStringLiteral("CPF"), Qt::CaseInsensitive) != 0) {
                qint64 numero = 0;
                texto = TryStrToInt64(texto.trimmed(), numero) ? QString::number(numero)
                                                              : textoFolha(v).trimmed().left(c.tamanho);
            }
            linha += texto + (csv ? kSeparadorCsv : QString());
        } else if (c.tipo == u"S") {
            linha += AjustaTamanho(textoFolha(v), QStringLiteral("A"), c.tamanho) + (csv ? kSeparadorCsv : QString());
        } else if (c.tipo == u"D") {
            bool omitido = false;
            const QString texto = decimalFolha(c, v.AsFloat(), csv, omitido);
            if (!omitido)
                linha += texto + (csv ? kSeparadorCsv : QString());
        }
    }
    return linha;
}

namespace {

// A CPF's digit: an ASCII one (another script's digits are no CPF).
bool digitoCpf(QChar c) { return c.isDigit() && c.unicode() < 128; }

// A character a CPF may carry besides its digits: its mask's marks and blanks.
bool marcaCpf(QChar c) { return c == u'.' || c == u'-' || c == u'/' || c == u' '; }

}  // namespace

QString digitosCpf(const QString& cpf)
{
    QString digitos;
    for (const QChar c : cpf) {
        if (digitoCpf(c))
            digitos += c;
        else if (!marcaCpf(c))
            return {};
    }
    if (digitos.size() != kTamanhoCpf || QString(digitos).remove(u'0').isEmpty())
        return {};
    return digitos;
}

namespace {

// Whether the text holds no digit but zeros (none, blank, "0", "   .   .   -  ").
bool semCpf(const QString& cpf)
{
    return std::none_of(cpf.cbegin(), cpf.cend(), [](QChar c) { return c.isDigit() && c != u'0'; });
}

}  // namespace

QString cpfDoCadastro(const QString& cpf)
{
    if (const QString d = digitosCpf(cpf); !d.isEmpty())
        return d;
    return semCpf(cpf) ? QString() : cpf.trimmed();
}

QString cpfDoResumo(const QString& cpf)
{
    if (const QString d = digitosCpf(cpf); !d.isEmpty())
        return FormataCPF(d);
    return semCpf(cpf) ? FormataCPF(QStringLiteral("0")) : cpf.trimmed();
}

namespace {

const QString kSemNome = QStringLiteral("sem nome");
const QString kCpfsDoCadastro = QStringLiteral(
    "Estes vendedores estão sem CPF válido (11 dígitos) no cadastro de usuários:\r%1\rCorrija o CPF no cadastro de "
    "usuários e execute o cálculo novamente.");
const QString kCpfsDoPagamento = QStringLiteral(
    "O pagamento do %1 não guarda um CPF válido (11 dígitos) destes vendedores:\r%2\rO pagamento envia o que "
    "guarda: corrija o CPF no cadastro de usuários, se preciso, reabra a fórmula, execute o cálculo das comissões e "
    "pague-a novamente.");

const QString kVerbasDoCadastro = QStringLiteral(
    "Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\r%1\rCorrija a Verba "
    "no cadastro de regras e execute o cálculo novamente.");
const QString kVerbasDoPagamento = QStringLiteral(
    "O pagamento do %1 guarda estas regras sem Verba válida (o código da verba da folha):\r%2\rO pagamento envia a "
    "Verba que guarda, mesmo que a regra tenha sido corrigida depois: corrija a Verba no cadastro de regras, se "
    "preciso, reabra a fórmula, execute o cálculo das comissões e pague-a novamente.");
const QString kZeradosDeFora = QStringLiteral(
    "\rEstes vendedores sem CPF válido (11 dígitos) só têm comissão 0,00 e ficaram de fora:\r%1");

}  // namespace

bool CpfsDaFolha::confere(const TClientDataSet& regra, const QString& pagamento, bool substitui)
{
    const QString cpf = regra.FieldByName(QStringLiteral("CPF")).AsString().trimmed();
    if (!digitosCpf(cpf).isEmpty())
        return true;
    const QString nome = regra.FieldByName(QStringLiteral("NOME")).AsString().trimmed();
    const QString vendedor = regra.FieldByName(QStringLiteral("VENDEDOR")).AsString() + QStringLiteral(" - ") +
                             (nome.isEmpty() ? kSemNome : nome);
    const auto zero = [&](const char* campo) {
        return data::roundDecimal(regra.FieldByName(QString::fromLatin1(campo)).AsFloat(), 2) == 0;
    };
    if (!substitui && zero("TOTAL_COMISSAO") && zero("TOTAL_SALARIO")) {
        if (!zerados_.contains(vendedor))
            zerados_ << vendedor;
        return false;
    }
    if (!pagamento.isEmpty()) {
        if (!pagos_.contains({pagamento, vendedor}))
            pagos_.append({pagamento, vendedor});
        return false;
    }
    // A CPF of zeros or marks only is none (a user without one reads as 0);
    // a character that is neither a digit nor a mark is named, since
    // counting digits would not find it.
    const auto estranho = std::find_if(cpf.cbegin(), cpf.cend(), [](QChar c) { return !digitoCpf(c) && !marcaCpf(c); });
    const QString linha =
        vendedor + (semCpf(cpf) && estranho == cpf.cend() ? QStringLiteral(": sem CPF")
                    : estranho != cpf.cend()
                        ? QStringLiteral(": CPF \"%1\" tem \"%2\", que não é dígito").arg(cpf, QString(*estranho))
                        : QStringLiteral(": CPF \"%1\" não tem 11 dígitos").arg(cpf));
    if (!calculados_.contains(linha))
        calculados_ << linha;
    return false;
}

bool CpfsDaFolha::confereVerba(const TClientDataSet& regra, const QString& pagamento, bool numero,
                               const QString& porQue)
{
    const QString verba = regra.FieldByName(QStringLiteral("VERBA")).AsString().trimmed();
    int codigo = 0;
    const bool cabe = campoVerba_ <= 0 || verba.size() <= campoVerba_;
    if (!verba.isEmpty() && (!numero || TryStrToInt(verba, codigo)) && cabe)
        return true;
    const QString descricao = regra.FieldByName(QStringLiteral("DES_REGRA")).AsString().trimmed();
    const QString motivo =
        verba.isEmpty() ? QStringLiteral("sem Verba")
        : !cabe ? QStringLiteral("Verba \"%1\" não cabe no campo VERBA do layout do arquivo da folha (%2 caracteres)")
                      .arg(verba)
                      .arg(campoVerba_)
                : QStringLiteral("Verba \"%1\" não é um número").arg(verba) + porQue;
    const QString linha = QStringLiteral("regra ") + regra.FieldByName(QStringLiteral("COD_REGRA")).AsString() +
                          (descricao.isEmpty() ? QString() : QStringLiteral(" - ") + descricao) + QStringLiteral(": ") +
                          motivo;
    if (pagamento.isEmpty()) {
        if (!verbas_.contains(linha))
            verbas_ << linha;
    } else if (!verbasPagas_.contains({pagamento, linha})) {
        verbasPagas_.append({pagamento, linha});
    }
    return false;
}

QStringList CpfsDaFolha::linhasVerba() const
{
    QStringList l = verbas_;
    for (const auto& [pagamento, linha] : verbasPagas_)
        l << linha + QStringLiteral(" no pagamento do ") + pagamento;
    return l;
}

QString CpfsDaFolha::deFora() const
{
    if (zerados_.isEmpty())
        return {};
    return kZeradosDeFora.arg(zerados_.join(u'\r'));
}

QStringList CpfsDaFolha::linhas() const
{
    QStringList l = calculados_;
    for (const auto& [pagamento, vendedor] : pagos_)
        l << vendedor + QStringLiteral(": sem CPF válido no pagamento do ") + pagamento;
    return l;
}

QString CpfsDaFolha::recusa(const QString& conclusao) const
{
    QStringList partes;
    if (!calculados_.isEmpty())
        partes << kCpfsDoCadastro.arg(calculados_.join(u'\r'));
    // Each payment's lines under its own sentence.
    const auto porPagamento = [&](const QList<QPair<QString, QString>>& pagos, const QString& frase) {
        QStringList pagamentos;
        for (const auto& p : pagos)
            if (!pagamentos.contains(p.first))
                pagamentos << p.first;
        for (const QString& pagamento : pagamentos) {
            QStringList linhas;
            for (const auto& [de, linha] : pagos)
                if (de == pagamento)
                    linhas << linha;
            partes << frase.arg(pagamento, linhas.join(u'\r'));
        }
    };
    porPagamento(pagos_, kCpfsDoPagamento);
    if (!verbas_.isEmpty())
        partes << kVerbasDoCadastro.arg(verbas_.join(u'\r'));
    porPagamento(verbasPagas_, kVerbasDoPagamento);
    partes << conclusao;
    return partes.join(u'\r');
}

TDateTime segundosInteiros(TDateTime t)
{
    int a, m, d, h, n, s, ms;
    DecodeDateTime(t, a, m, d, h, n, s, ms);
    return EncodeDateTime(a, m, d, h, n, s, 0);
}

namespace {

// The temporary name QSaveFile makes beside a file adds ".XXXXXX" to its
// name; a folder entry takes at most 255 bytes of name.
constexpr int kSufixoTemporario = 7;
constexpr int kMaximoNomeArquivo = 255;
// An in-place rewrite that failed partway: the earlier file is gone.
const QString kArquivoCortado = QStringLiteral(
    "O arquivo anterior com este nome foi sobrescrito e está incompleto: exporte de novo para gerá-lo inteiro.");

}  // namespace

QString gravaArquivoFolha(const QString& nome, const QByteArray& bytes)
{
    const QString caminho = os::mapPath(nome);
    QSaveFile arquivo(caminho);
    // A name so long that the temporary one (the name and ".XXXXXX") passes
    // what a folder entry takes has no temporary name beside it either.
    const bool cabeTemporario =
        QFile::encodeName(QFileInfo(caminho).fileName()).size() + kSufixoTemporario <= kMaximoNomeArquivo;
    if (cabeTemporario && arquivo.open(QIODevice::WriteOnly)) {
        if (arquivo.write(bytes) != bytes.size() || !arquivo.commit())
            return data::fileNotWrittenMessage(nome, arquivo.errorString());
        return {};
    }
    // No temporary name beside it: the file itself, rewritten in place or,
    // when there is none, made under its own name.
    QFile alvo(caminho);
    const bool existia = alvo.exists();
    if (!alvo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("Não foi possível criar o arquivo [%1]: %2")
            .arg(nome, data::fileFailureReason(alvo.errorString()));
    if (alvo.write(bytes) != bytes.size() || !alvo.flush()) {
        const QString falha = data::fileNotWrittenMessage(nome, alvo.errorString());
        alvo.close();
        if (existia)
            return falha + u'\r' + kArquivoCortado;
        // A new file cut short is no file: nothing was there before it.
        alvo.remove();
        return falha;
    }
    alvo.close();
    return {};
}

QString ArquivoDaFolha::descricao() const
{
    return QStringLiteral("%1 [%2] em %3 por %4")
        .arg(csv ? QStringLiteral("Arquivo CSV") : QStringLiteral("Arquivo Texto"), arquivo,
             FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), quando), login);
}

QString ondeFormulaDoPeriodo(int periodo, int empresa, int revenda, int formula)
{
    return QStringLiteral(" where COD_PERIODO = %1   and EMPRESA = %2   and REVENDA = %3   and COD_COMISSAO = %4")
        .arg(periodo)
        .arg(empresa)
        .arg(revenda)
        .arg(formula);
}

void registraArquivoFolha(TdmConexao& conexao, TAplicacao& aplicacao, int periodo, int empresa, int revenda, int formula,
                          bool csv, const QString& arquivo)
{
    const auto executa = [&](const QString& sql) {
        if (!conexao.ExecutaDML(sql, false))
            throw EDatabaseError(session::textoParaUsuario(conexao.GetMensagemErro()));
    };
    executa(QStringLiteral("delete from MCC_EXPORTACAO_ARQUIVO_FOLHA") + ondeFormulaDoPeriodo(periodo, empresa, revenda, formula));
    executa(QStringLiteral("insert into MCC_EXPORTACAO_ARQUIVO_FOLHA (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, TIPO, "
                           "ARQUIVO, DTA_EXPORTACAO, LOGIN_USUARIO) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                .arg(periodo)
                .arg(empresa)
                .arg(revenda)
                .arg(formula)
                .arg(QuotedStr(csv ? QStringLiteral("C") : QStringLiteral("T")), QuotedStr(arquivo.left(400)),
                     DataHoraPSql(aplicacao.BancoDados(), aplicacao.DataHora(false, true)),
                     QuotedStr(aplicacao.LoginUsuario())));
}

std::optional<ArquivoDaFolha> arquivoDaFolha(TdmConexao& conexao, int periodo, int empresa, int revenda, int formula)
{
    const auto l = consulta(conexao, QStringLiteral("select TIPO, ARQUIVO, DTA_EXPORTACAO, LOGIN_USUARIO  from "
                                                    "MCC_EXPORTACAO_ARQUIVO_FOLHA") +
                                         ondeFormulaDoPeriodo(periodo, empresa, revenda, formula));
    if (l->IsEmpty())
        return std::nullopt;
    return ArquivoDaFolha{l->FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("C"),
                          l->FieldByName(QStringLiteral("ARQUIVO")).AsString(),
                          l->FieldByName(QStringLiteral("DTA_EXPORTACAO")).AsDateTime(),
                          l->FieldByName(QStringLiteral("LOGIN_USUARIO")).AsString().trimmed()};
}

}  // namespace commissions
