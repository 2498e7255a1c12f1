#include "client/commissions/ExportacaoFolha.h"

#include <algorithm>
#include <memory>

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

const QString kLancamentoProcessado = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4), exportado do período %5, fórmula "
    "%6, já foi processado pela folha de pagamento (situação %7) e não pode ser substituído. Nada foi exportado.");

QString textoDataHora(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t);
}

}  // namespace

MetadadosOnline::MetadadosOnline(TdmConexao& conexao, TAplicacao& aplicacao, TDateTime vencimento, TDateTime lancamento,
                                 const QString& periodo)
    : conexao_(conexao), aplicacao_(aplicacao), vencimento_(segundosInteiros(vencimento)),
      lancamento_(segundosInteiros(lancamento)), periodo_(periodo.trimmed())
{
}

void MetadadosOnline::acumula(const TClientDataSet& regra)
{
    const QString vendedor = regra.FieldByName(QStringLiteral("VENDEDOR")).AsString();
    const QString cpfLido = regra.FieldByName(QStringLiteral("CPF")).AsString().trimmed();
    // A CPF of blanks or zeros would be written as "00000000000": one payroll
    // entry for nobody, shared by every salesperson without a CPF.
    if (QString(cpfLido).remove(u'0').isEmpty())
        throw Exception(QStringLiteral("Vendedor %1 - %2 sem CPF cadastrado.")
                            .arg(vendedor, regra.FieldByName(QStringLiteral("NOME")).AsString().trimmed()));
    const QString cpf = AjustaTamanho(cpfLido, QStringLiteral("N"), kTamanhoCpf);
    const int vdb = verbaFolha(regra);

    const TField& periodoRegra = regra.FieldByName(QStringLiteral("COD_PERIODO"));
    const QString periodoTexto = periodoRegra.AsString().trimmed().isEmpty() ? periodo_ : periodoRegra.AsString().trimmed();
    int periodo = 0;
    if (!TryStrToInt(periodoTexto, periodo))
        throw Exception(QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões."));
    const int empresa = regra.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
    const int revenda = regra.FieldByName(QStringLiteral("REVENDA")).AsInteger();
    const int formula = regra.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
    auto g = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& x) {
        return x.periodo == periodo && x.empresa == empresa && x.revenda == revenda && x.formula == formula;
    });
    if (g == grupos_.end())
        g = grupos_.insert(grupos_.end(), Grupo{periodo, empresa, revenda, formula, {}, {}});

    const ChaveEntrada chave{cpf, vdb};
    Entrada& e = g->entradas[chave];
    if (e.cpf.isEmpty())
        g->ordem.append(chave);
    e.cpf = cpf;
    e.vdb = vdb;
    e.funcional = regra.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
    // In cents, as the paid rule rows and the files write each amount: the sum
    // of the rounded amounts, itself rounded so no binary remainder of the sum
    // (0.10 + 0.70 = 0.7999999999999999) reaches the payroll.
    e.valor = data::roundDecimal(
        e.valor + data::roundDecimal(regra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 2), 2);
}

void MetadadosOnline::grava()
{
    for (const Grupo& g : grupos_)
        gravaGrupo(g);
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
        consulta(conexao_, QStringLiteral("select CPF, VDB, DATAVENCIMENTO, DATALANCAMENTO  from ") + kTabelaExportacao +
                               ondeGrupo(g.periodo, g.empresa, g.revenda, g.formula));
    QList<Anterior> lista;
    for (gravadas->First(); !gravadas->Eof(); gravadas->Next()) {
        Anterior a{gravadas->FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                   gravadas->FieldByName(QStringLiteral("VDB")).AsInteger(),
                   segundosInteiros(gravadas->FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                   segundosInteiros(gravadas->FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime())};
        const std::unique_ptr<TClientDataSet> linha = consulta(
            conexao_, QStringLiteral("select SITUACAOLANCAMENTO from MET_COMISSAO") +
                          ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
        a.naFolha = !linha->IsEmpty();
        // The payroll has paid from it: replacing it would pay the period twice
        // or take back what was paid, without anybody knowing.
        const QString situacao = a.naFolha ? linha->FieldByName(QStringLiteral("SITUACAOLANCAMENTO")).AsString().trimmed()
                                           : QString();
        if (!situacao.isEmpty())
            throw Exception(kLancamentoProcessado.arg(a.cpf)
                                .arg(a.vdb)
                                .arg(textoDataHora(a.vencimento), textoDataHora(a.lancamento))
                                .arg(g.periodo)
                                .arg(g.formula)
                                .arg(situacao));
        lista << a;
    }
    return lista;
}

bool MetadadosOnline::livre(const Grupo& g, const QList<Anterior>& antes, TDateTime vencimento, TDateTime lancamento)
{
    const QString banco = aplicacao_.BancoDados();
    for (const ChaveEntrada& chave : g.ordem) {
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
    // and this scheme's rows take the next free second.
    TDateTime vencimento = vencimento_, lancamento = lancamento_;
    for (int i = 0; i < kTentativasInstante; ++i) {
        if (livre(g, antes, vencimento, lancamento))
            return {vencimento, lancamento};
        vencimento = segundosInteiros(vencimento + kUmSegundo);
        lancamento = segundosInteiros(lancamento + kUmSegundo);
    }
    throw Exception(QStringLiteral("Não há horário livre na folha para os lançamentos da fórmula %1 no período %2.")
                        .arg(g.formula)
                        .arg(g.periodo));
}

void MetadadosOnline::gravaGrupo(const Grupo& g)
{
    const QString banco = aplicacao_.BancoDados();
    const QList<Anterior> antes = anteriores(g);
    const auto [vencimento, lancamento] = instantes(g, antes);
    // The earlier export's rows this one does not rewrite in place leave the
    // payroll table: moved to other instants, or an entry no longer due.
    for (const Anterior& a : antes) {
        const bool reescrita = a.vencimento == vencimento && a.lancamento == lancamento &&
                               g.entradas.contains({a.cpf, a.vdb});
        if (a.naFolha && !reescrita)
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
    campo("ORIGEMLANCAMENTO").SetAsString(QStringLiteral("I"));
    campo("TIPOINFOLANCAMENTO").SetAsString(QStringLiteral("0"));
    campo("QUANTIDADEVALOR").SetAsFloat(e.valor);
    campo("LANCAMENTOFIXO").SetAsString(QStringLiteral("N"));
    campo("OPERADOR").SetAsString(QStringLiteral("Zelt"));
    campo("DATAHORAALTERACAO").SetAsDateTime(aplicacao_.DataHora(false, true));
    for (const char* nulo : {"SITUACAOLANCAMENTO", "NROPRESTACAO", "NROTOTALPRESTACOES", "DESCRICAO250", "MSGERRO"})
        campo(nulo).Clear();
    linha->Post();
    if (!conexao_.ApplyUpdatesMem(*linha, kTabelaFolha, 0, QString()))
        throw EDatabaseError(session::textoParaUsuario(conexao_.GetMensagemErro(), linha.get()));
}

}  // namespace commissions
