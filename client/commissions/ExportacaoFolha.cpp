#include "client/commissions/ExportacaoFolha.h"

#include <algorithm>
#include <memory>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/Consulta.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace commissions {

namespace {

const QString kSeparadorCsv = QStringLiteral(";");
// The CSV file's decimal numbers: thousands grouped, the locale's separators.
const QString kMascaraCsv = QStringLiteral("###,###,###,###,##0");
const QString kTabelaFolha = QStringLiteral("MET_COMISSAO");
constexpr int kTamanhoCpf = 11;

// The text of the fitted "N" field as the decimal text of its whole value;
// "0" when it holds no whole number.
QString inteiroCsv(const QString& ajustado)
{
    qint64 v = 0;
    return TryStrToInt64(ajustado.trimmed(), v) ? QString::number(v) : QStringLiteral("0");
}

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
            if (csv)
                texto = (c.nomeCampo.compare(QStringLiteral("CPF"), Qt::CaseInsensitive) == 0 ? texto : inteiroCsv(texto)) +
                        kSeparadorCsv;
            linha += texto;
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
    "guarda: corrija o CPF no cadastro de usuários, se preciso, reabra a fórmula e pague-a novamente.");

const QString kVerbasDoCadastro = QStringLiteral(
    "Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\r%1\rCorrija a Verba "
    "no cadastro de regras e execute o cálculo novamente.");
const QString kVerbasDoPagamento = QStringLiteral(
    "O pagamento do %1 guarda estas regras sem Verba válida (o código da verba da folha):\r%2\rO pagamento envia a "
    "Verba que guarda, mesmo que a regra tenha sido corrigida depois: corrija a Verba no cadastro de regras, se "
    "preciso, reabra a fórmula e pague-a novamente.");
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

bool CpfsDaFolha::confereVerba(const TClientDataSet& regra, const QString& pagamento, bool numero)
{
    const QString verba = regra.FieldByName(QStringLiteral("VERBA")).AsString().trimmed();
    int codigo = 0;
    if (!verba.isEmpty() && (!numero || TryStrToInt(verba, codigo)))
        return true;
    const QString descricao = regra.FieldByName(QStringLiteral("DES_REGRA")).AsString().trimmed();
    const QString linha = QStringLiteral("regra ") + regra.FieldByName(QStringLiteral("COD_REGRA")).AsString() +
                          (descricao.isEmpty() ? QString() : QStringLiteral(" - ") + descricao) + QStringLiteral(": ") +
                          (verba.isEmpty() ? QStringLiteral("sem Verba")
                                           : QStringLiteral("Verba \"%1\" não é um número").arg(verba));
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

// ---------------------------------------------------------------------------
// MET_COMISSAO

namespace {

const QString kTabelaExportacao = QStringLiteral("MCC_EXPORTACAO_FOLHA");
// How far a scheme's instants move, a second at a time, looking for a key of
// the payroll table nobody holds.
constexpr int kTentativasInstante = 600;
constexpr double kUmSegundo = 1.0 / 86400.0;
// The rows this module writes into the payroll table, as it writes them.
const QString kOperadorFolha = QStringLiteral("Zelt");
const QString kOrigemFolha = QStringLiteral("I");

const QString kLancamentoProcessado = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4), exportado do período %5, fórmula "
    "%6, já foi processado pela folha de pagamento (situação %7) e não pode ser substituído.");
const QString kLancamentoDesconhecido = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4, valor %5) foi gravado por uma "
    "exportação anterior ao registro das exportações por período e fórmula: não se sabe de que período e fórmula "
    "ele é.");
const QString kDesconhecidoProcessado = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4, valor %5) foi gravado por uma "
    "exportação anterior ao registro das exportações por período e fórmula e já foi processado pela folha de "
    "pagamento (situação %6): não pode ser substituído nem excluído.");
const QString kNadaExportado = QStringLiteral(" Nada foi exportado.");
const QString kProcessadosComoSeguir = QStringLiteral(
    "A diferença do novo cálculo destes lançamentos deve ser lançada diretamente na folha de pagamento.");
const QString kDesconhecidosComoSeguir = QStringLiteral(
    "Se estes lançamentos são do período e da fórmula exportados, peça à folha de pagamento que os exclua e "
    "exporte de novo; se são de outro período ou fórmula, exporte em outras datas.");
const QString kDesconhecidosProcessadosComoSeguir = QStringLiteral(
    "Os que a folha de pagamento já processou não podem ser excluídos: se são do período e da fórmula exportados, a "
    "diferença do novo cálculo deve ser lançada diretamente na folha de pagamento; se são de outro período ou "
    "fórmula, exporte em outras datas.");
// Rows no export knows for the export's CPFs and items on other days.
const QString kPerguntaAvulsas = QStringLiteral(
    "Os lançamentos da folha abaixo, dos mesmos CPF e verbas desta exportação, foram gravados por uma exportação "
    "anterior ao registro das exportações por período e fórmula: não se sabe de que período e fórmula eles são.\r%1\r"
    "Se algum deles é do período e da fórmula exportados, a folha de pagamento pagará duas vezes o que ele paga.\r"
    "Exportar assim mesmo?");
const QString kPodemIr = QStringLiteral(
    "As demais fórmulas marcadas (%1) podem ser exportadas: desmarque %2 e exporte de novo.");

QString textoDataHora(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t);
}

QString textoValor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// "fórmula 1", "fórmulas 1, 2 e 3"
QString nomeFormulas(const QList<int>& formulas)
{
    QStringList codigos;
    for (int f : formulas)
        codigos << QString::number(f);
    if (codigos.size() == 1)
        return QStringLiteral("a fórmula ") + codigos.first();
    const QString ultima = codigos.takeLast();
    return QStringLiteral("as fórmulas ") + codigos.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
}

}  // namespace

MetadadosOnline::MetadadosOnline(TdmConexao& conexao, TAplicacao& aplicacao, TDateTime vencimento, TDateTime lancamento,
                                 const QString& periodo)
    : conexao_(conexao), aplicacao_(aplicacao), vencimento_(segundosInteiros(vencimento)),
      lancamento_(segundosInteiros(lancamento)), periodo_(periodo.trimmed())
{
}

MetadadosOnline::~MetadadosOnline() = default;

MetadadosOnline::Grupo& MetadadosOnline::grupo(int periodo, int empresa, int revenda, int formula)
{
    auto g = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& x) {
        return x.periodo == periodo && x.empresa == empresa && x.revenda == revenda && x.formula == formula;
    });
    if (g == grupos_.end())
        g = grupos_.insert(grupos_.end(), Grupo{periodo, empresa, revenda, formula, {}, {}});
    return *g;
}

void MetadadosOnline::acumula(const TClientDataSet& regra)
{
    // A CPF of blanks or zeros would be written as "00000000000" (one payroll
    // entry for nobody, shared by every salesperson without a CPF), a short
    // one padded into someone else's: the screen refuses both before this.
    const QString cpf = digitosCpf(regra.FieldByName(QStringLiteral("CPF")).AsString().trimmed());
    if (cpf.isEmpty()) {
        CpfsDaFolha sem;
        sem.confere(regra);
        throw ECpfFolha(sem.recusa(kNadaExportado.trimmed()));
    }
    const int vdb = verbaFolha(regra);

    const TField& periodoRegra = regra.FieldByName(QStringLiteral("COD_PERIODO"));
    const QString periodoTexto = periodoRegra.AsString().trimmed().isEmpty() ? periodo_ : periodoRegra.AsString().trimmed();
    int periodo = 0;
    if (!TryStrToInt(periodoTexto, periodo))
        throw Exception(kCalculoNaoExecutado);
    Grupo& g = grupo(periodo, regra.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                     regra.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                     regra.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger());

    const ChaveEntrada chave{cpf, vdb};
    Entrada& e = g.entradas[chave];
    if (e.cpf.isEmpty())
        g.ordem.append(chave);
    e.cpf = cpf;
    e.vdb = vdb;
    e.funcional = regra.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
    // In cents, as the paid rule rows and the files write each amount: the sum
    // of the rounded amounts, itself rounded so no binary remainder of the sum
    // (0.10 + 0.70 = 0.7999999999999999) reaches the payroll.
    e.valor = data::roundDecimal(
        e.valor + data::roundDecimal(regra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 2), 2);
}

void MetadadosOnline::retira(int periodo, int empresa, int revenda, int formula)
{
    grupo(periodo, empresa, revenda, formula);
}

void MetadadosOnline::grava()
{
    // Everything that stands in the way is found before anything is written,
    // so the refusal names it all and the table stays as it was.
    QList<QList<Anterior>> antes;
    QStringList processadas;
    QList<Avulsa> desconhecidas;
    QList<int> bloqueadas;
    for (const Grupo& g : grupos_) {
        antes << anteriores(g);
        const qsizetype antesDoGrupo = processadas.size() + desconhecidas.size();
        for (const Anterior& a : antes.last())
            if (!a.situacao.isEmpty())
                processadas << kLancamentoProcessado.arg(a.cpf)
                                   .arg(a.vdb)
                                   .arg(textoDataHora(a.vencimento), textoDataHora(a.lancamento))
                                   .arg(g.periodo)
                                   .arg(g.formula)
                                   .arg(a.situacao);
        desconhecidas << avulsas(g, true);
        if (processadas.size() + desconhecidas.size() > antesDoGrupo && !bloqueadas.contains(g.formula))
            bloqueadas << g.formula;
    }
    if (!bloqueadas.isEmpty())
        throw Exception(recusa(processadas, desconhecidas, bloqueadas));
    // On other days such rows are written beside only once the bookkeeper,
    // asked with no write turn held, accepted every one of them: a row that
    // came since is asked about again.
    QStringList chaves, linhas;
    bool novas = false;
    for (const Grupo& g : grupos_)
        for (const Avulsa& a : avulsas(g, false)) {
            if (chaves.contains(a.chave()))
                continue;
            chaves << a.chave();
            linhas << a.resumo();
            novas = novas || !avulsasAceitas_.contains(a.chave());
        }
    if (novas)
        throw EAvulsasNaFolha(kPerguntaAvulsas.arg(linhas.join(u'\r')), chaves);
    for (qsizetype i = 0; i < grupos_.size(); ++i)
        gravaGrupo(grupos_[i], antes[i]);
}

QString MetadadosOnline::recusa(const QStringList& processadas, const QList<Avulsa>& desconhecidas,
                                const QList<int>& bloqueadas) const
{
    QStringList linhas = processadas;
    bool pendentes = false, jaProcessadas = false;
    for (const Avulsa& a : desconhecidas) {
        linhas << a.texto();
        (a.situacao.isEmpty() ? pendentes : jaProcessadas) = true;
    }
    QStringList texto;
    texto << linhas.join(u'\r') + kNadaExportado;
    if (!processadas.isEmpty())
        texto << kProcessadosComoSeguir;
    if (pendentes)
        texto << kDesconhecidosComoSeguir;
    if (jaProcessadas)
        texto << kDesconhecidosProcessadosComoSeguir;
    // The schemes of the export nothing stands in the way of can still go.
    QList<int> livres;
    for (const Grupo& g : grupos_)
        if (!bloqueadas.contains(g.formula) && !livres.contains(g.formula))
            livres << g.formula;
    if (!livres.isEmpty()) {
        QStringList codigos;
        for (int f : livres)
            codigos << QString::number(f);
        texto << kPodemIr.arg(codigos.join(QStringLiteral(", ")), nomeFormulas(bloqueadas));
    }
    return texto.join(u'\r');
}

bool MetadadosOnline::temExportacao(TdmConexao& conexao, int periodo, int empresa, int revenda, int formula)
{
    return conexao.ExecutaSQLInteger(
               QStringLiteral("select count(*) from MCC_EXPORTACAO_FOLHA where COD_PERIODO = %1   and EMPRESA = %2   "
                              "and REVENDA = %3   and COD_COMISSAO = %4")
                   .arg(periodo)
                   .arg(empresa)
                   .arg(revenda)
                   .arg(formula)) > 0;
}

namespace {

// The payroll row of one CPF and item at two instants.
QString ondeFolha(const QString& banco, const QString& cpf, int vdb, TDateTime vencimento, TDateTime lancamento)
{
    return QStringLiteral(" where CPF = ") + QuotedStr(cpf) + QStringLiteral("   and VDB = ") + QString::number(vdb) +
           QStringLiteral("   and TIPOLANCAMENTO = '1' ") + QStringLiteral("   and DATAVENCIMENTO = ") +
           DataHoraPSql(banco, vencimento) + QStringLiteral("   and DATALANCAMENTO = ") + DataHoraPSql(banco, lancamento);
}

QString ondeGrupo(int periodo, int empresa, int revenda, int formula)
{
    return QStringLiteral(" where COD_PERIODO = %1   and EMPRESA = %2   and REVENDA = %3   and COD_COMISSAO = %4")
        .arg(periodo)
        .arg(empresa)
        .arg(revenda)
        .arg(formula);
}

}  // namespace

void MetadadosOnline::executa(const QString& sql)
{
    if (!conexao_.ExecutaDML(sql, false))
        throw EDatabaseError(session::textoParaUsuario(conexao_.GetMensagemErro()));
}

QList<MetadadosOnline::Anterior> MetadadosOnline::anteriores(const Grupo& g)
{
    const QString banco = aplicacao_.BancoDados();
    const std::unique_ptr<TClientDataSet> gravadas =
        consulta(conexao_, QStringLiteral("select CPF, VDB, DATAVENCIMENTO, DATALANCAMENTO, VALOR  from ") +
                               kTabelaExportacao + ondeGrupo(g.periodo, g.empresa, g.revenda, g.formula));
    QList<Anterior> lista;
    for (gravadas->First(); !gravadas->Eof(); gravadas->Next()) {
        Anterior a{gravadas->FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                   gravadas->FieldByName(QStringLiteral("VDB")).AsInteger(),
                   segundosInteiros(gravadas->FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                   segundosInteiros(gravadas->FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime()),
                   gravadas->FieldByName(QStringLiteral("VALOR")).AsFloat()};
        const std::unique_ptr<TClientDataSet> linha = consulta(
            conexao_, QStringLiteral("select SITUACAOLANCAMENTO from MET_COMISSAO") +
                          ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
        // The row there now is another export's when the payroll deleted
        // this one and another period or scheme took its key: it is neither
        // rewritten nor withdrawn as this scheme's.
        a.naFolha = !linha->IsEmpty() && !deOutraExportacao(g, a.cpf, a.vdb, a.vencimento, a.lancamento);
        // Once the payroll has paid from it, replacing it would pay the period
        // twice or take back what was paid, without anybody knowing.
        if (a.naFolha)
            a.situacao = linha->FieldByName(QStringLiteral("SITUACAOLANCAMENTO")).AsString().trimmed();
        lista << a;
    }
    return lista;
}

QString MetadadosOnline::Avulsa::chave() const
{
    return QStringLiteral("%1|%2|%3|%4").arg(cpf).arg(vdb).arg(textoDataHora(vencimento), textoDataHora(lancamento));
}

QString MetadadosOnline::Avulsa::texto() const
{
    if (situacao.isEmpty())
        return kLancamentoDesconhecido.arg(cpf).arg(vdb).arg(textoDataHora(vencimento), textoDataHora(lancamento),
                                                            textoValor(valor));
    return kDesconhecidoProcessado.arg(cpf).arg(vdb).arg(textoDataHora(vencimento), textoDataHora(lancamento),
                                                        textoValor(valor), situacao);
}

QString MetadadosOnline::Avulsa::resumo() const
{
    return QStringLiteral("CPF %1 na verba %2 (vencimento %3, lançamento %4, valor %5)")
               .arg(cpf)
               .arg(vdb)
               .arg(textoDataHora(vencimento), textoDataHora(lancamento), textoValor(valor)) +
           (situacao.isEmpty() ? QString()
                               : QStringLiteral(", já processado pela folha de pagamento (situação %1)").arg(situacao)) +
           u'.';
}

QList<MetadadosOnline::Avulsa> MetadadosOnline::avulsas(const Grupo& g, bool noDia)
{
    if (g.entradas.isEmpty())
        return {};
    // Before exports were kept, an export again wrote its entries beside the
    // earlier ones; which period and scheme such a row paid is not known, so
    // it is neither replaced nor doubled unasked.
    if (!desconhecidas_) {
        desconhecidas_ = consulta(
            conexao_,
            QStringLiteral("select m.CPF, m.VDB, m.DATAVENCIMENTO, m.DATALANCAMENTO, m.QUANTIDADEVALOR, "
                           "m.SITUACAOLANCAMENTO  from MET_COMISSAO m  where m.TIPOLANCAMENTO = '1'   and "
                           "m.ORIGEMLANCAMENTO = ") +
                QuotedStr(kOrigemFolha) + QStringLiteral("   and m.OPERADOR = ") + QuotedStr(kOperadorFolha) +
                QStringLiteral("   and not exists (select 1 from ") + kTabelaExportacao +
                QStringLiteral(" e  where e.CPF = m.CPF and e.VDB = m.VDB and e.DATAVENCIMENTO = m.DATAVENCIMENTO "
                               "and e.DATALANCAMENTO = m.DATALANCAMENTO)  order by m.CPF, m.VDB, m.DATAVENCIMENTO"));
    }
    QList<Avulsa> lista;
    TClientDataSet& d = *desconhecidas_;
    for (d.First(); !d.Eof(); d.Next()) {
        Avulsa a{d.FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                 d.FieldByName(QStringLiteral("VDB")).AsInteger(),
                 segundosInteiros(d.FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                 segundosInteiros(d.FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime()),
                 d.FieldByName(QStringLiteral("QUANTIDADEVALOR")).AsFloat(),
                 d.FieldByName(QStringLiteral("SITUACAOLANCAMENTO")).AsString().trimmed()};
        const bool dia = DateOf(a.vencimento) == DateOf(vencimento_) && DateOf(a.lancamento) == DateOf(lancamento_);
        if (dia == noDia && g.entradas.contains({a.cpf, a.vdb}))
            lista << a;
    }
    return lista;
}

bool MetadadosOnline::deOutraExportacao(const Grupo& g, const QString& cpf, int vdb, TDateTime vencimento,
                                        TDateTime lancamento)
{
    const QString banco = aplicacao_.BancoDados();
    return !consulta(conexao_, QStringLiteral("select COD_PERIODO from ") + kTabelaExportacao +
                                   QStringLiteral(" where CPF = ") + QuotedStr(cpf) +
                                   QStringLiteral("   and VDB = ") + QString::number(vdb) +
                                   QStringLiteral("   and DATAVENCIMENTO = ") + DataHoraPSql(banco, vencimento) +
                                   QStringLiteral("   and DATALANCAMENTO = ") + DataHoraPSql(banco, lancamento) +
                                   QStringLiteral("   and not (COD_PERIODO = %1 and EMPRESA = %2 and REVENDA = %3 and "
                                                  "COD_COMISSAO = %4)")
                                       .arg(g.periodo)
                                       .arg(g.empresa)
                                       .arg(g.revenda)
                                       .arg(g.formula))
                ->IsEmpty();
}

bool MetadadosOnline::livre(const Grupo& g, const QList<Anterior>& antes, TDateTime vencimento, TDateTime lancamento)
{
    const QString banco = aplicacao_.BancoDados();
    for (const ChaveEntrada& chave : g.ordem) {
        // A row the payroll deleted stays its export's: another scheme
        // writing there would have its row taken for that export's.
        if (deOutraExportacao(g, chave.first, chave.second, vencimento, lancamento))
            return false;
        const bool propria = std::any_of(antes.cbegin(), antes.cend(), [&](const Anterior& a) {
            return a.cpf == chave.first && a.vdb == chave.second && a.vencimento == vencimento &&
                   a.lancamento == lancamento;
        });
        if (propria)
            continue;
        if (!consulta(conexao_, QStringLiteral("select CPF from MET_COMISSAO") +
                                    ondeFolha(banco, chave.first, chave.second, vencimento, lancamento))
                 ->IsEmpty())
            return false;
    }
    return true;
}

QPair<TDateTime, TDateTime> MetadadosOnline::instantes(const Grupo& g, const QList<Anterior>& antes)
{
    // The same days as the earlier export: its rows, rewritten where they are.
    if (!antes.isEmpty() && DateOf(antes.first().vencimento) == DateOf(vencimento_) &&
        DateOf(antes.first().lancamento) == DateOf(lancamento_) &&
        livre(g, antes, antes.first().vencimento, antes.first().lancamento))
        return {antes.first().vencimento, antes.first().lancamento};
    // The key of the payroll table holds both instants: another scheme's or
    // period's row of the same CPF and item on these instants is left alone,
    // and this scheme's rows take the next free second. A second that would
    // fall on the next day (an export at 23:59:59) is sought before the
    // chosen instant instead: the payroll reads the days chosen.
    const auto noDia = [this](int segundos) {
        const TDateTime v = segundosInteiros(vencimento_ + segundos * kUmSegundo);
        const TDateTime l = segundosInteiros(lancamento_ + segundos * kUmSegundo);
        return DateOf(v) == DateOf(vencimento_) && DateOf(l) == DateOf(lancamento_);
    };
    for (int i = 0, passo = 0; i < kTentativasInstante; ++i) {
        const TDateTime vencimento = segundosInteiros(vencimento_ + passo * kUmSegundo);
        const TDateTime lancamento = segundosInteiros(lancamento_ + passo * kUmSegundo);
        if (livre(g, antes, vencimento, lancamento))
            return {vencimento, lancamento};
        const int proximo = passo >= 0 && noDia(passo + 1) ? passo + 1 : passo >= 0 ? -1 : passo - 1;
        if (!noDia(proximo))
            break;
        passo = proximo;
    }
    throw Exception(QStringLiteral("Não há horário livre na folha para os lançamentos da fórmula %1 no período %2.")
                        .arg(g.formula)
                        .arg(g.periodo));
}

void MetadadosOnline::gravaGrupo(const Grupo& g, const QList<Anterior>& antes)
{
    const QString banco = aplicacao_.BancoDados();
    // An entry of the earlier export that this one no longer sends leaves the
    // payroll, and the bookkeeper is told which.
    const auto retira = [&](const Anterior& a) {
        executa(QStringLiteral("delete from MET_COMISSAO") + ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
        retiradas_ << QStringLiteral("fórmula %1, período %2: CPF %3 na verba %4, valor %5")
                          .arg(g.formula)
                          .arg(g.periodo)
                          .arg(a.cpf)
                          .arg(a.vdb)
                          .arg(textoValor(a.valor));
    };
    if (g.entradas.isEmpty()) {
        // Nothing to send any more: what the earlier export wrote leaves.
        for (const Anterior& a : antes)
            if (a.naFolha)
                retira(a);
        if (!antes.isEmpty())
            executa(QStringLiteral("delete from ") + kTabelaExportacao + ondeGrupo(g.periodo, g.empresa, g.revenda, g.formula));
        return;
    }
    const auto [vencimento, lancamento] = instantes(g, antes);
    // The earlier export's rows this one does not rewrite in place leave the
    // payroll table: moved to other instants, or an entry no longer due.
    for (const Anterior& a : antes) {
        if (!a.naFolha)
            continue;
        const bool devida = g.entradas.contains({a.cpf, a.vdb});
        if (!devida)
            retira(a);
        else if (a.vencimento != vencimento || a.lancamento != lancamento)
            executa(QStringLiteral("delete from MET_COMISSAO") + ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
    }
    for (const ChaveEntrada& chave : g.ordem)
        gravaEntrada(g.entradas[chave], vencimento, lancamento);

    const QString agora = DataHoraPSql(banco, aplicacao_.DataHora(false, true));
    executa(QStringLiteral("delete from ") + kTabelaExportacao + ondeGrupo(g.periodo, g.empresa, g.revenda, g.formula));
    for (const ChaveEntrada& chave : g.ordem) {
        const Entrada& e = g.entradas[chave];
        executa(QStringLiteral("insert into %1 (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, CPF, VDB, DATAVENCIMENTO, "
                               "DATALANCAMENTO, VALOR, DTA_EXPORTACAO) values (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11)")
                    .arg(kTabelaExportacao)
                    .arg(g.periodo)
                    .arg(g.empresa)
                    .arg(g.revenda)
                    .arg(g.formula)
                    .arg(QuotedStr(e.cpf))
                    .arg(e.vdb)
                    .arg(DataHoraPSql(banco, vencimento), DataHoraPSql(banco, lancamento),
                         FormatFloat(QStringLiteral("0.00"), e.valor).replace(u',', u'.'), agora));
    }
}

void MetadadosOnline::gravaEntrada(const Entrada& e, TDateTime vencimento, TDateTime lancamento)
{
    const QString sql = QStringLiteral("select * from MET_COMISSAO") +
                        ondeFolha(aplicacao_.BancoDados(), e.cpf, e.vdb, vencimento, lancamento);
    const std::unique_ptr<TClientDataSet> linha = consulta(conexao_, sql);

    const auto campo = [&](const char* nome) -> TField& { return linha->FieldByName(QString::fromLatin1(nome)); };
    if (!linha->IsEmpty()) {
        linha->Edit();
    } else {
        linha->Append();
        campo("CPF").SetAsString(e.cpf);
        campo("VDB").SetAsInteger(e.vdb);
        campo("TIPOLANCAMENTO").SetAsString(QStringLiteral("1"));
        campo("DATAVENCIMENTO").SetAsDateTime(vencimento);
        campo("DATALANCAMENTO").SetAsDateTime(lancamento);
    }
    campo("CONTRATO").SetAsInteger(StrToIntDef(e.funcional.mid(4, 6), 0));
    campo("UNIDADE").SetAsString(e.funcional.left(4));
    campo("ORIGEMLANCAMENTO").SetAsString(kOrigemFolha);
    campo("TIPOINFOLANCAMENTO").SetAsString(QStringLiteral("0"));
    campo("QUANTIDADEVALOR").SetAsFloat(e.valor);
    campo("LANCAMENTOFIXO").SetAsString(QStringLiteral("N"));
    campo("OPERADOR").SetAsString(kOperadorFolha);
    campo("DATAHORAALTERACAO").SetAsDateTime(aplicacao_.DataHora(false, true));
    for (const char* nulo : {"SITUACAOLANCAMENTO", "NROPRESTACAO", "NROTOTALPRESTACOES", "DESCRICAO250", "MSGERRO"})
        campo(nulo).Clear();
    linha->Post();
    if (!conexao_.ApplyUpdatesMem(*linha, kTabelaFolha, 0, QString()))
        throw EDatabaseError(session::textoParaUsuario(conexao_.GetMensagemErro(), linha.get()));
}

}  // namespace commissions
