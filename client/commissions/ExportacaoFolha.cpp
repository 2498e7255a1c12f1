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

MetadadosOnline::MetadadosOnline(TdmConexao& conexao, TAplicacao& aplicacao, TDateTime vencimento, TDateTime lancamento)
    : conexao_(conexao), aplicacao_(aplicacao), vencimento_(segundosInteiros(vencimento)),
      lancamento_(segundosInteiros(lancamento))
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
    const QPair<QString, int> chave{cpf, vdb};
    Entrada& e = entradas_[chave];
    if (e.cpf.isEmpty())
        ordem_.append(chave);
    e.cpf = cpf;
    e.vdb = vdb;
    e.funcional = regra.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
    // In cents, as the paid rule rows and the files write each amount: the sum
    // of the rounded amounts, itself rounded so no binary remainder of the sum
    // (0.10 + 0.70 = 0.7999999999999999) reaches the payroll.
    e.valor = data::roundDecimal(
        e.valor + data::roundDecimal(regra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 2), 2);
}

void MetadadosOnline::adotaExportacaoIgual()
{
    // The rows of this system on the export's days, by the pair of instants
    // of the export that wrote them.
    const QString banco = aplicacao_.BancoDados();
    const TDateTime dia = DateOf(vencimento_), diaLancamento = DateOf(lancamento_);
    const std::unique_ptr<TClientDataSet> gravadas = consulta(
        conexao_, QStringLiteral("select CPF, VDB, QUANTIDADEVALOR, DATAVENCIMENTO, DATALANCAMENTO  from MET_COMISSAO "
                                 " where TIPOLANCAMENTO = '1'   and ORIGEMLANCAMENTO = 'I'   and DATAVENCIMENTO >= ") +
                      DataHoraPSql(banco, dia) + QStringLiteral("   and DATAVENCIMENTO < ") + DataHoraPSql(banco, dia + 1) +
                      QStringLiteral("   and DATALANCAMENTO >= ") + DataHoraPSql(banco, diaLancamento) +
                      QStringLiteral("   and DATALANCAMENTO < ") + DataHoraPSql(banco, diaLancamento + 1) +
                      QStringLiteral("  order by DATAHORAALTERACAO desc"));
    using Instantes = QPair<double, double>;
    QList<Instantes> pares;
    QHash<Instantes, QHash<QPair<QString, int>, double>> porPar;
    for (gravadas->First(); !gravadas->Eof(); gravadas->Next()) {
        const Instantes par{segundosInteiros(gravadas->FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                            segundosInteiros(gravadas->FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime())};
        if (!porPar.contains(par))
            pares.append(par);
        porPar[par].insert({gravadas->FieldByName(QStringLiteral("CPF")).AsString(),
                            gravadas->FieldByName(QStringLiteral("VDB")).AsInteger()},
                           data::roundDecimal(gravadas->FieldByName(QStringLiteral("QUANTIDADEVALOR")).AsFloat(), 2));
    }
    // The latest export that holds every entry of this one, to the cent, is
    // this export already stored (by an export whose outcome was not known):
    // its rows are rewritten, not written again.
    for (const Instantes& par : pares) {
        const auto& linhas = porPar[par];
        const bool igual = std::all_of(entradas_.cbegin(), entradas_.cend(), [&](const Entrada& e) {
            const auto l = linhas.find({e.cpf, e.vdb});
            return l != linhas.end() && *l == e.valor;
        });
        if (igual) {
            vencimento_ = par.first;
            lancamento_ = par.second;
            return;
        }
    }
}

void MetadadosOnline::grava()
{
    if (entradas_.isEmpty())
        return;
    adotaExportacaoIgual();
    const QString banco = aplicacao_.BancoDados();
    for (const auto& chave : ordem_) {
        const Entrada& e = entradas_[chave];
        const QString sql = QStringLiteral("select * from MET_COMISSAO where CPF = ") + QuotedStr(e.cpf) +
                            QStringLiteral("   and VDB = ") + QString::number(e.vdb) +
                            QStringLiteral("   and TIPOLANCAMENTO = '1' ") + QStringLiteral("   and DATAVENCIMENTO = ") +
                            DataHoraPSql(banco, vencimento_) + QStringLiteral("   and DATALANCAMENTO = ") +
                            DataHoraPSql(banco, lancamento_);
        const std::unique_ptr<TClientDataSet> linha = consulta(conexao_, sql);

        const auto campo = [&](const char* nome) -> TField& { return linha->FieldByName(QString::fromLatin1(nome)); };
        if (!linha->IsEmpty()) {
            linha->Edit();
        } else {
            linha->Append();
            campo("CPF").SetAsString(e.cpf);
            campo("VDB").SetAsInteger(e.vdb);
            campo("TIPOLANCAMENTO").SetAsString(QStringLiteral("1"));
            campo("DATAVENCIMENTO").SetAsDateTime(vencimento_);
            campo("DATALANCAMENTO").SetAsDateTime(lancamento_);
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
}

}  // namespace commissions
