#include "client/commissions/ExportacaoFolha.h"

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

QString linhaLayoutFolha(const QList<CampoLayoutFolha>& layout, const TClientDataSet& regra, bool csv)
{
    QString linha = csv ? regra.FieldByName(QStringLiteral("REVENDA")).AsString() + kSeparadorCsv : QString();
    for (const CampoLayoutFolha& c : layout) {
        if (c.tamanho <= 0)
            continue;
        const TField& v = regra.FieldByName(c.nomeCampo);
        if (c.tipo == u"N") {
            QString texto = AjustaTamanho(textoFolha(v), QStringLiteral("N"), c.tamanho);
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

void MetadadosOnline::grava(const TClientDataSet& regra)
{
    const QString vendedor = regra.FieldByName(QStringLiteral("VENDEDOR")).AsString();
    const QString cpfLido = regra.FieldByName(QStringLiteral("CPF")).AsString().trimmed();
    // A CPF of blanks or zerosFolha would be written as "00000000000": one payroll
    // entry for nobody, shared by every salesperson without a CPF.
    if (QString(cpfLido).remove(u'0').isEmpty())
        throw Exception(QStringLiteral("Vendedor %1 - %2 sem CPF cadastrado.")
                            .arg(vendedor, regra.FieldByName(QStringLiteral("NOME")).AsString().trimmed()));
    const QString cpf = AjustaTamanho(cpfLido, QStringLiteral("N"), kTamanhoCpf);
    const QString verbaLida = regra.FieldByName(QStringLiteral("VERBA")).AsString().trimmed();
    int vdb = 0;
    if (!TryStrToInt(verbaLida, vdb))
        throw EConvertError(QStringLiteral("Verba [%1] da regra %2 não é um número.")
                                .arg(verbaLida, regra.FieldByName(QStringLiteral("COD_REGRA")).AsString()));

    const QString banco = aplicacao_.BancoDados();
    const QString sql = QStringLiteral("select * from MET_COMISSAO where CPF = ") + QuotedStr(cpf) +
                        QStringLiteral("   and VDB = ") + QString::number(vdb) +
                        QStringLiteral("   and TIPOLANCAMENTO = '1' ") + QStringLiteral("   and DATAVENCIMENTO = ") +
                        DataHoraPSql(banco, vencimento_) + QStringLiteral("   and DATALANCAMENTO = ") +
                        DataHoraPSql(banco, lancamento_);
    const std::unique_ptr<TClientDataSet> linha = consulta(conexao_, sql);

    const auto campo = [&](const char* nome) -> TField& { return linha->FieldByName(QString::fromLatin1(nome)); };
    if (!linha->IsEmpty()) {
        linha->Edit();
    } else {
        linha->Append();
        campo("CPF").SetAsString(cpf);
        campo("VDB").SetAsInteger(vdb);
        campo("TIPOLANCAMENTO").SetAsString(QStringLiteral("1"));
        campo("DATAVENCIMENTO").SetAsDateTime(vencimento_);
        campo("DATALANCAMENTO").SetAsDateTime(lancamento_);
    }
    const QString funcional = regra.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
    // In cents, as the paid rule rows and the files write each amount: the sum
    // of the rounded amounts, itself rounded so no binary remainder of the sum
    // (0.10 + 0.70 = 0.7999999999999999) reaches the payroll.
    double& valor = somas_[cpf + u'/' + QString::number(vdb)];
    valor = data::roundDecimal(valor + data::roundDecimal(regra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 2), 2);
    campo("CONTRATO").SetAsInteger(StrToIntDef(funcional.mid(4, 6), 0));
    campo("UNIDADE").SetAsString(funcional.left(4));
    campo("ORIGEMLANCAMENTO").SetAsString(QStringLiteral("I"));
    campo("TIPOINFOLANCAMENTO").SetAsString(QStringLiteral("0"));
    campo("QUANTIDADEVALOR").SetAsFloat(valor);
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
