// Paying ("Pagar Comissão") and reopening ("Reabrir Comissão") the marked
// schemes of the period: the stored results in the paid-result tables and the
// marker of each paid scheme.
//
// Each action runs in one server transaction, so the database never holds part
// of a payment: a failure rolls everything back, the schemes keep GRAVAR and
// pressing again stores them whole. A client that goes away midway leaves
// nothing either, since the server rolls back a session that ends.
#include "client/commissions/CalculationEngine.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "client/commissions/ExportacaoFolha.h"
#include "client/commissions/IntegracaoHumanus.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/general/TransacaoLog.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/net/DBXConnection.h"

namespace commissions {

// --- Value formats ---------------------------------------------------------------

QString sqlNumero(const TField& f)
{
    return FormatFloat(QStringLiteral("0.00"), f.IsNull() ? 0.0 : f.AsFloat()).replace(u',', u'.');
}

QString sqlNumeroOpcional(const TField& f)
{
    return f.AsString().isEmpty() ? QStringLiteral("null") : sqlNumero(f);
}

// An amount as the paid tables take it ("0.00", a point).
QString numeroSql(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v).replace(u',', u'.');
}

QString sqlCodigo(const TField& f)
{
    static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString texto = f.AsString().trimmed();
    if (texto.isEmpty())
        return QStringLiteral("null");
    if (!inteiro.match(texto).hasMatch())
        throw EConvertError(QStringLiteral("Valor inválido para o campo %1: '%2'.").arg(f.FieldName, f.AsString()));
    return texto;
}

QString sqlInteiro(const TField& f)
{
    return QString::number(f.IsNull() ? 0 : f.AsInteger());
}

QString sqlTexto(const TField& f)
{
    return QuotedStr(f.AsString());
}

QString sqlTextoOpcional(const TField& f)
{
    return f.AsString().isEmpty() ? QStringLiteral("null") : sqlTexto(f);
}

namespace {

const QString kSucessoPagamento = QStringLiteral("Execução encerrada com sucesso!");
// What the bookkeeper is told when the connection fails around a payment: the
// commissions stored or not, or that it cannot be known and how to find out.
const QString kPagoSemLista = QStringLiteral(
    "As comissões foram gravadas como pagas, mas a lista de fórmulas não pôde ser recarregada.\n");
const QString kPagamentoNaoGravado = QStringLiteral("Nenhuma comissão foi gravada como paga.\n");
const QString kPagamentoIncerto = QStringLiteral(
    "A conexão com o servidor de aplicação foi perdida enquanto o pagamento era confirmado: não é possível saber "
    "se as comissões foram gravadas.\nFeche o programa e abra-o novamente; na tela de cálculo, no mesmo período, "
    "as fórmulas gravadas aparecem com o Tipo de Cálculo \"Comissão Paga\". As que não aparecerem assim podem "
    "ser pagas novamente.");
const QString kChavePaga = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
const QString kFormulaJaPaga =
    QStringLiteral("A fórmula %1 - %2 já está paga no período %3.\rNenhuma comissão foi gravada.");

const QString kFormulaExcluida = QStringLiteral(
    "A fórmula %1 - %2 foi excluída por outro usuário depois do cálculo.\rNenhuma comissão foi gravada.");
const QString kPeriodoExcluido =
    QStringLiteral("O período %1 não existe mais: foi excluído depois do cálculo.\rNenhuma comissão foi gravada.");
const QString kReaberturaDefasada =
    QStringLiteral("A lista foi recarregada e nenhuma fórmula foi reaberta: confira as fórmulas marcadas e execute "
                   "novamente.");
// A reopened scheme some of whose exported rows the payroll has already
// processed: said at once, not only when the export is refused.
const QString kReabertaProcessada = QStringLiteral(
    "A folha de pagamento já processou estes lançamentos das fórmulas reabertas:\r%1\r"
    "Eles não podem ser substituídos: a exportação do período com estas fórmulas será recusada e a diferença do "
    "novo cálculo deve ser lançada diretamente na folha de pagamento.");
// Marked schemes a reopening passes over: not paid in the period (never
// paid, reopened already, or left unpaid by a run that failed).
const QString kNaoReabertas = QStringLiteral(
    "Estas fórmulas marcadas não estão pagas no período %1 e não foram reabertas:\r%2");
const QString kNenhumaPaga = QStringLiteral(
    "Nenhuma das fórmulas marcadas está paga no período %1: nada foi reaberto.\r%2");
const QString kReaberturaNaoGravada = QStringLiteral("Nenhuma fórmula foi reaberta.\n");
const QString kReaberturaIncerta = QStringLiteral(
    "A conexão com o servidor de aplicação foi perdida enquanto a reabertura era confirmada: não é possível saber "
    "se as fórmulas foram reabertas.\nFeche o programa e abra-o novamente; na tela de cálculo, no mesmo período, "
    "as fórmulas reabertas aparecem com o Tipo de Cálculo \"Calcular Período\". As que ainda aparecerem como "
    "\"Comissão Paga\" podem ser reabertas novamente.\nOs lançamentos já exportados para a folha (Metadados On "
    "Line) continuam lá em qualquer caso: ao exportar de novo o período, os de cada fórmula exportada são "
    "substituídos pelos do novo cálculo.");
// A reopened scheme whose payment had gone to the payroll table: what stays
// there, and what exporting again does with it.
const QString kReabertaExportada = QStringLiteral(
    "Os lançamentos destas fórmulas reabertas já estavam na folha (Metadados On Line) e continuam lá:\r%1\r"
    "Ao exportar de novo o período, os lançamentos de cada fórmula exportada são substituídos pelos do novo "
    "cálculo, nas mesmas datas ou nas novas datas escolhidas; um lançamento que a folha já processou impede a "
    "exportação.");

// A reopened scheme the Humanus payroll holds (by the integration's record):
// it stays there until an integration of the period sends its new payment,
// or takes it out.
// What to do about reopened schemes the Humanus payroll holds: the new
// payment goes by paying and integrating again; taking them out alone needs
// nothing else ticked.
const QString kComoTirarDaHumanus = QStringLiteral(
    "\rPara enviar o novo pagamento, execute o cálculo das comissões, pague-as de novo e integre o período com elas "
    "marcadas. Para só retirá-las da folha, marque-as e escolha Exportar, Integração Humanus: a integração pergunta "
    "antes e retira só elas, sem enviar nenhuma outra fórmula.");
const QString kReabertaIntegrada = QStringLiteral("Estas fórmulas reabertas estão na folha Humanus e continuam lá:\r%1");
const QString kReabertaTalvezIntegrada = QStringLiteral(
    "Estas fórmulas reabertas podem estar na folha Humanus (a folha não respondeu a uma integração do período) e, se "
    "estiverem, continuam lá:\r%1");

// A marked scheme that another session paid in the period meanwhile: the
// payment stores nothing and says so.
class EFormulaJaPaga : public Exception {
public:
    using Exception::Exception;
};

// How a column's value is written.
// Unidades: a row's units as the dataset holds them, to the column's four
// decimals (3,785 litres are not 3,79).
enum class FormatoPago { Codigo, Numero, NumeroOpcional, Unidades, Inteiro, Texto, TextoOpcional, DataHora };

struct ColunaPaga {
    const char* nome;
    FormatoPago formato;
};

using FP = FormatoPago;

const ColunaPaga kResumo[] = {
    {"EMPRESA", FP::Codigo},        {"REVENDA", FP::Codigo},         {"COD_COMISSAO", FP::Codigo},
    {"DES_COMISSAO", FP::Texto},    {"VENDEDOR", FP::Codigo},        {"EMPRESA_USUARIO", FP::Codigo},
    {"REVENDA_USUARIO", FP::Codigo}, {"CPF", FP::Texto},             {"COD_FUNCIONAL", FP::Texto},
    {"NOME", FP::Texto},            {"TOTAL_PECAS", FP::Numero},     {"TOTAL_COMISSAO", FP::Numero},
    {"TOTAL_SALARIO", FP::Numero},
};
// The summary's commission by kind, kept beside the totals so that a paid
// scheme reloads with the figures it was computed with.
const ColunaPaga kResumoPorTipo[] = {
    {"TOTAL_VENDA_NORMAL", FP::Numero},  {"TOTAL_VENDA_DIRETA", FP::Numero}, {"TOTAL_USADOS", FP::Numero},
    {"TOTAL_COMPRA_USADOS", FP::Numero}, {"TOTAL_PECAS_OFICINA", FP::Numero}, {"TOTAL_SERVICOS", FP::Numero},
    {"TOTAL_BOQUETA", FP::Numero},       {"TOTAL_AGENDAMENTO", FP::Numero},
};

const ColunaPaga kRegra[] = {
    {"EMPRESA", FP::Codigo},         {"REVENDA", FP::Codigo},        {"COD_COMISSAO", FP::Codigo},
    {"VENDEDOR", FP::Codigo},        {"COD_REGRA", FP::Codigo},      {"TIPO_REGRA", FP::Texto},
    {"DES_REGRA", FP::Texto},        {"DES_TIPO_REGRA", FP::Texto},  {"VERBA", FP::Texto},
    {"TOTAL_VENDAS", FP::Numero},    {"TOTAL_LUCRO", FP::Numero},    {"TOTAL_DESCONTOS", FP::Numero},
    {"PER_LUCRO", FP::Numero},       {"TOTAL_QTDE", FP::Inteiro},    {"PER_COMISSAO", FP::Numero},
    {"TOTAL_COMISSAO", FP::Numero},  {"TOTAL_SALARIO", FP::Numero},
};

// The key of a document row, after the period.
const ColunaPaga kDocumento[] = {
    {"EMPRESA", FP::Codigo},
    {"REVENDA", FP::Codigo},
    {"COD_COMISSAO", FP::Codigo},
    {"VENDEDOR", FP::Codigo},
    {"COD_REGRA", FP::Codigo},
    {"ORDEM", FP::Codigo},
};

const ColunaPaga kVeiculos[] = {
    {"TIPO_VENDA", FP::Texto},
    {"DES_TIPO_VENDA", FP::Texto},
    {"DES_FORMULA", FP::Texto},
    {"DES_REGRA", FP::Texto},
    {"VENDEDOR_VENDA", FP::Codigo},
    {"NOME_VENDEDOR", FP::Texto},
    {"DTA_VENDA", FP::DataHora},
    {"VEICULO", FP::Texto},
    {"CLIENTE", FP::Texto},
    {"EMPRESA_FATOPERACAO", FP::Codigo},
    {"REVENDA_FATOPERACAO", FP::Codigo},
    {"FATOPERACAO", FP::Codigo},
    {"NOTA", FP::Texto},
    {"COD_MODELO", FP::Texto},
    {"DES_MODELO", FP::Texto},
    {"NOVO_USADO", FP::Texto},
    {"PROPOSTA", FP::Texto},
    {"VAL_VENDA", FP::Numero},
    {"VAL_LUCRO", FP::Numero},
    {"PER_LUCRO", FP::Numero},
    {"VAL_COMISSAO", FP::Numero},
    {"PER_COMISSAO", FP::Numero},
    {"TIPO_TRANSACAO", FP::Texto},
    {"DEPARTAMENTO", FP::Codigo},
    {"NOME_DEPARTAMENTO", FP::Texto},
    {"VAL_COMISSAO_CUSTEIO", FP::Numero},
    {"ANO_FABRICACAO", FP::Texto},
    {"ANO_MODELO", FP::Texto},
    {"PER_DESCONTOS", FP::Numero},
    {"TOT_NOTA_FISCAL", FP::Numero},
    {"TITULO", FP::Codigo},
    {"DUPLICATA", FP::TextoOpcional},
    {"DTA_PAGAMENTO", FP::DataHora},
    {"VAL_PAGAMENTO", FP::NumeroOpcional},
    {"NRO_PAGAMENTO", FP::Codigo},
};

// Parts columns after the key and before ITEM_ESTOQUE, then after it.
const ColunaPaga kPecas[] = {
    {"PROPOSTA", FP::Inteiro},
    {"TIPO_VENDA", FP::Texto},
    {"DES_TIPO_VENDA", FP::Texto},
    {"VAL_VENDA", FP::Numero},
    {"VAL_COMISSAO", FP::Numero},
    {"NOTA", FP::Texto},
    {"DTA_VENDA", FP::DataHora},
    {"CLIENTE", FP::Texto},
    {"EMPRESA_FATOPERACAO", FP::Texto},
    {"REVENDA_FATOPERACAO", FP::Texto},
    {"NOME_DEPARTAMENTO", FP::Texto},
    {"NOME_VENDEDOR", FP::Texto},
    {"CONTATO", FP::Codigo},
    {"VAL_LUCRO", FP::Numero},
    {"VAL_IMPOSTOS", FP::Numero},
    {"VAL_DESCONTOS", FP::Numero},
    {"DES_GRUPO", FP::Texto},
    {"DES_CATEGORIA", FP::Texto},
};
// Each row's own stock item (none: null), whatever rule the run ended on;
// then the document's operation and the row's units, by which a return finds
// what its sale's row was paid.
const ColunaPaga kPecasFim[] = {{"ITEM_ESTOQUE", FP::TextoOpcional}, {"TIPO_TRANSACAO", FP::Texto},
                                {"PER_COMISSAO", FP::Numero},        {"FATOPERACAO", FP::Codigo},
                                {"QUANTIDADE", FP::Unidades}};

QString colunasVeiculosPagas()
{
    QStringList nomes{QStringLiteral("COD_PERIODO")};
    for (const ColunaPaga& c : kDocumento)
        nomes << QString::fromLatin1(c.nome);
    for (const ColunaPaga& c : kVeiculos)
        nomes << QString::fromLatin1(c.nome);
    return QStringLiteral("   ") + nomes.join(QStringLiteral(",   "));
}

QString colunasResumoPorTipo()
{
    QStringList nomes;
    for (const ColunaPaga& c : kResumoPorTipo)
        nomes << QString::fromLatin1(c.nome);
    return nomes.join(QStringLiteral(", "));
}

}  // namespace

const QStringList& resumoPorTipo()
{
    static const QStringList nomes = colunasResumoPorTipo().split(QStringLiteral(", "));
    return nomes;
}

namespace {

// A scheme's key in the scheme list and the result datasets.
using ChaveFormulaPaga = std::tuple<int, int, int>;

// One action's work on the connection: statements with their failure prefix,
// the values of the current row, and the cursors the walk reads through.
class GravacaoPagamento {
public:
    GravacaoPagamento(TdmConexao& con, QString banco, QString periodo)
        : con_(con), banco_(std::move(banco)), periodo_(std::move(periodo))
    {
    }

    // Runs `sql`; a refusal raises `prefixo` + the server's reason in the
    // user's words.
    void executa(const QString& sql, const QString& prefixo = QString())
    {
        if (!con_.ExecutaDML(sql, false))
            throw Exception(prefixo + session::textoParaUsuario(con_.GetMensagemErro()));
    }

    // The period, then the listed columns of the current row, joined by ", ".
    QString valores(const TClientDataSet& cds, std::initializer_list<std::pair<const ColunaPaga*, size_t>> grupos) const
    {
        QStringList v{periodo_};
        for (const auto& [colunas, n] : grupos)
            for (size_t i = 0; i < n; ++i)
                v << valor(cds.FieldByName(QString::fromLatin1(colunas[i].nome)), colunas[i].formato);
        return v.join(QStringLiteral(", "));
    }

    QString valor(const TField& f, FormatoPago formato) const
    {
        switch (formato) {
        case FormatoPago::Codigo: return sqlCodigo(f);
        case FormatoPago::Numero: return sqlNumero(f);
        case FormatoPago::NumeroOpcional: return sqlNumeroOpcional(f);
        case FormatoPago::Unidades:
            return FormatFloat(QStringLiteral("0.0000"), f.IsNull() ? 0.0 : f.AsFloat()).replace(u',', u'.');
        case FormatoPago::Inteiro: return sqlInteiro(f);
        case FormatoPago::Texto: return sqlTexto(f);
        case FormatoPago::TextoOpcional: return sqlTextoOpcional(f);
        case FormatoPago::DataHora: return f.IsNull() ? QStringLiteral("null") : DataHoraPSql(banco_, f.AsDateTime());
        }
        return QStringLiteral("null");
    }

    // A cursor over every row of `cds` (no display filter), ordered on the
    // leading key of a result row, made once per dataset and action.
    TClientDataSet* cursor(TClientDataSet& cds)
    {
        if (!cds.Active())
            return nullptr;
        auto& c = cursores_[&cds];
        if (!c) {
            c = std::make_unique<TClientDataSet>(cds.Name + QStringLiteral("Pagamento"));
            c->CloneCursor(cds, true);
            QStringList chave;
            for (const QString& campo : kChavePaga.split(u';'))
                if (c->FindField(campo))
                    chave << campo;
            c->SetIndexFieldNames(chave.join(u';'));
        }
        return c.get();
    }

    // Walks the rows of `cds` whose leading key fields equal `chave`.
    template <typename Fn>
    void percorre(TClientDataSet& cds, const QVariantList& chave, Fn fn)
    {
        TClientDataSet* c = cursor(cds);
        if (!c)
            return;
        c->SetRange(chave, chave);
        for (c->First(); !c->Eof(); c->Next())
            fn(*c);
        c->CancelRange();
    }

    // The scheme's rows of `cds` still waiting to be stored, into `tabela` in
    // one ApplyUpdatesMem call. Once per scheme and action.
    void aplicaPendentes(TClientDataSet& cds, const QString& tabela, const ChaveFormulaPaga& chave, const QString& prefixo)
    {
        if (!aplicadas_[&cds].insert(chave).second)
            return;
        TClientDataSet pendentes(cds.Name);
        pendentes.FieldDefs = cds.FieldDefs;
        pendentes.CreateDataSet();
        pendentes.SetLogChanges(true);
        const auto [e, r, f] = chave;
        percorre(cds, {e, r, f}, [&](TClientDataSet& linha) {
            if (linha.UpdateStatus() != usInserted)
                return;
            pendentes.Append();
            for (int i = 0; i < linha.FieldCount(); ++i)
                if (TField* d = pendentes.FindField(linha.Fields(i).FieldName))
                    d->SetAsVariant(linha.Fields(i).AsVariant());
            pendentes.Post();
        });
        if (!con_.ApplyUpdatesMem(pendentes, tabela, 0, QString()))
            throw Exception(prefixo + session::textoParaUsuario(con_.GetMensagemErro(), &pendentes));
    }

    // After the commit: the rows applied by aplicaPendentes leave the change
    // log of their dataset; every other pending row stays pending.
    void confirmaAplicadas()
    {
        for (auto& [cds, chaves] : aplicadas_) {
            const TDataPacket delta = cds->Delta();
            const int e = delta.FieldIndex(QStringLiteral("EMPRESA")), r = delta.FieldIndex(QStringLiteral("REVENDA")),
                      f = delta.FieldIndex(QStringLiteral("COD_COMISSAO"));
            std::vector<TUpdateError> manter;
            for (int i = 0; i < delta.RowCount(); ++i) {
                const ChaveFormulaPaga chave{delta.Value(i, e).toInt(), delta.Value(i, r).toInt(), delta.Value(i, f).toInt()};
                if (delta.Rows[size_t(i)].Status != usInserted || !chaves.contains(chave))
                    manter.push_back({i, QString(), 0});
            }
            if (int(manter.size()) < delta.RowCount())
                cds->Reconcile(delta, manter);
        }
    }

    const QString& periodo() const { return periodo_; }
    QString dataHora(double d) const { return d == 0 ? QStringLiteral("null") : DataHoraPSql(banco_, d); }

private:
    TdmConexao& con_;
    QString banco_;
    QString periodo_;
    std::map<TClientDataSet*, std::unique_ptr<TClientDataSet>> cursores_;
    std::map<TClientDataSet*, std::set<ChaveFormulaPaga>> aplicadas_;
};

// The parts sale lines the rule row credited in the run, as the run recorded
// them, and what its returns took of earlier records: a later return takes
// back what remains of these records.
void pagaCreditosLinha(CalculationEngine& m, GravacaoPagamento& g, const TClientDataSet& regra)
{
    m.completaCreditosLinha();
    auto codigo = [&](const char* nome) { return regra.FieldByName(QString::fromLatin1(nome)).AsInteger(); };
    const CalculationEngine::ChaveCreditoLinha linha{codigo("EMPRESA"), codigo("REVENDA"), codigo("COD_COMISSAO"),
                                                     codigo("VENDEDOR"), codigo("COD_REGRA")};
    auto numero = [](double v, int casas) { return QString::number(v, 'f', casas); };
    const QString chave = QStringLiteral("%1, %2, %3, %4, %5, ")
                              .arg(codigo("EMPRESA"))
                              .arg(codigo("REVENDA"))
                              .arg(codigo("COD_COMISSAO"))
                              .arg(codigo("VENDEDOR"))
                              .arg(codigo("COD_REGRA"));
    // What the row's returns took of earlier records, one row per record and
    // return.
    if (const auto tomadas = m.tomadasLinhaPecas.find(linha); tomadas != m.tomadasLinhaPecas.end()) {
        std::map<std::tuple<int, int, qint64, int, int, int, int, int, qint64>, qint64> somas;
        for (const CalculationEngine::TomadaLinhaPecas& t : tomadas->second)
            somas[{t.empresa, t.revenda, t.operacao, t.ordem, t.empresaCredito, t.revendaCredito, t.formulaCredito,
                   t.regraCredito, t.devolucao}] += std::llround(t.valor * 100);
        for (const auto& [t, centavos] : somas) {
            const auto& [empresa, revenda, operacao, ordem, empresaCredito, revendaCredito, formulaCredito, regraCredito,
                         devolucao] = t;
            g.executa(QStringLiteral("insert into MCC_PECAS_ESTORNO_LINHA (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                                     "VENDEDOR, COD_REGRA, EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, ORDEM, "
                                     "EMPRESA_CREDITO, REVENDA_CREDITO, COD_COMISSAO_CREDITO, COD_REGRA_CREDITO, "
                                     "FATOPERACAO_DEVOLUCAO, VAL_ESTORNO) values (") +
                          g.periodo() + QStringLiteral(", ") + chave +
                          QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8, %9, ")
                              .arg(empresa)
                              .arg(revenda)
                              .arg(operacao)
                              .arg(ordem)
                              .arg(empresaCredito)
                              .arg(revendaCredito)
                              .arg(formulaCredito)
                              .arg(regraCredito)
                              .arg(devolucao) +
                          numero(double(centavos) / 100, 2) + u')',
                      QStringLiteral("Erro na atualização dos estornos das linhas de peças.\r\nErro: "));
        }
    }
    const auto registros = m.creditosLinhaPecas.find(linha);
    if (registros == m.creditosLinhaPecas.end())
        return;
    for (const CalculationEngine::CreditoLinhaPecas& c : registros->second)
        g.executa(QStringLiteral("insert into MCC_PECAS_CREDITO_LINHA (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                                 "VENDEDOR, COD_REGRA, EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, ORDEM, "
                                 "ITEM_ESTOQUE, QUANTIDADE, MEDIDA, VAL_MEDIDA, VAL_COMISSAO, PER_COMISSAO) values (") +
                      g.periodo() + QStringLiteral(", ") + chave +
                      QStringLiteral("%1, %2, %3, %4, ").arg(c.empresa).arg(c.revenda).arg(c.operacao).arg(c.ordem) +
                      (c.item.isEmpty() ? QStringLiteral("null") : QuotedStr(c.item)) + QStringLiteral(", ") +
                      numero(c.quantidade, 4) + QStringLiteral(", ") + QuotedStr(c.medida) + QStringLiteral(", ") +
                      numero(c.valorMedida, 4) + QStringLiteral(", ") + numero(c.comissao, 2) + QStringLiteral(", ") +
                      numero(c.percentual, 2) + u')',
                  QStringLiteral("Erro na atualização dos créditos das linhas de peças.\r\nErro: "));
}

// One rule row of a scheme being paid: the probe, the row, then its
// documents by the rule's kind (a scheduling rule keeps its rule row only).
void pagaRegra(CalculationEngine& m, GravacaoPagamento& g, TdmConexao& con, TClientDataSet& regra,
               const ChaveFormulaPaga& formula)
{
    auto campo = [&](const char* nome) -> const TField& { return regra.FieldByName(QString::fromLatin1(nome)); };
    const QString sonda = QStringLiteral("select count(*)   from MCC_REGRA_COMISSAO_PERIODO  where COD_PERIODO = ") +
                          g.periodo() + QStringLiteral("   and EMPRESA = ") + sqlCodigo(campo("EMPRESA")) +
                          QStringLiteral("   and REVENDA = ") + sqlCodigo(campo("REVENDA")) +
                          QStringLiteral("   and COD_COMISSAO = ") + sqlCodigo(campo("COD_COMISSAO")) +
                          QStringLiteral("   and VENDEDOR = ") + sqlCodigo(campo("VENDEDOR")) +
                          QStringLiteral("   and COD_REGRA = ") + sqlCodigo(campo("COD_REGRA"));
    if (con.ExecutaSQLInteger(sonda) != 0)
        return;  // already stored, with its documents
    g.executa(QStringLiteral("insert into MCC_REGRA_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, "
                             "COD_COMISSAO, VENDEDOR, COD_REGRA, TIPO_REGRA,  DES_REGRA, DES_TIPO_REGRA, VERBA, "
                             "TOTAL_VENDAS, TOTAL_LUCRO,  TOTAL_DESCONTOS, PER_LUCRO, TOTAL_QTDE, PER_COMISSAO,  "
                             "TOTAL_COMISSAO, TOTAL_SALARIO ) values (") +
                  g.valores(regra, {{kRegra, std::size(kRegra)}}) + QStringLiteral(") "),
              QStringLiteral("Erro na atualização das regras de comissão do período.\r\nErro: "));

    const QVariantList chave{campo("EMPRESA").AsVariant(), campo("REVENDA").AsVariant(),
                             campo("COD_COMISSAO").AsVariant(), campo("VENDEDOR").AsVariant(),
                             campo("COD_REGRA").AsVariant()};
    const QString tipo = campo("TIPO_REGRA").AsString().left(1);
    if (tipo == QLatin1String("V")) {
        const QString colunas = colunasVeiculosPagas();
        g.percorre(m.cdsAnaliticoVeiculo, chave, [&](TClientDataSet& doc) {
            g.executa(QStringLiteral("insert into MCC_VEICULOS_PERIODO (") + colunas + QStringLiteral(" ) values ( ") +
                          g.valores(doc, {{kDocumento, std::size(kDocumento)}, {kVeiculos, std::size(kVeiculos)}}) +
                          QStringLiteral(") "),
                      QStringLiteral("Erro na atualização da comissão analítica de veículos.\r\nErro: "));
        });
        // What the rule row credited at the grain a later cancellation or
        // return takes back: its payments and the car's value per car.
        const auto creditos = m.creditosVeiculo.constFind(CalculationEngine::chaveCreditosVeiculo(
            campo("EMPRESA").AsInteger(), campo("REVENDA").AsInteger(), campo("COD_COMISSAO").AsInteger(),
            campo("VENDEDOR").AsInteger(), campo("COD_REGRA").AsInteger()));
        if (creditos != m.creditosVeiculo.cend()) {
            const QString chaveRegra = sqlCodigo(campo("EMPRESA")) + QStringLiteral(", ") + sqlCodigo(campo("REVENDA")) +
                                       QStringLiteral(", ") + sqlCodigo(campo("COD_COMISSAO")) + QStringLiteral(", ") +
                                       sqlCodigo(campo("VENDEDOR")) + QStringLiteral(", ") + sqlCodigo(campo("COD_REGRA"));
            // Records left without their rule row (never by a payment, which
            // stores and deletes them with it) give way to the rule row's own.
            g.executa(QStringLiteral("delete from MCC_CREDITO_VEICULO_PERIODO where COD_PERIODO = ") + g.periodo() +
                      QStringLiteral(" and EMPRESA = ") + sqlCodigo(campo("EMPRESA")) + QStringLiteral(" and REVENDA = ") +
                      sqlCodigo(campo("REVENDA")) + QStringLiteral(" and COD_COMISSAO = ") +
                      sqlCodigo(campo("COD_COMISSAO")) + QStringLiteral(" and VENDEDOR = ") +
                      sqlCodigo(campo("VENDEDOR")) + QStringLiteral(" and COD_REGRA = ") + sqlCodigo(campo("COD_REGRA")),
                      QStringLiteral("Erro na atualização da comissão analítica de veículos.\r\nErro: "));
            int sequencia = 0;
            for (const CalculationEngine::CreditoVeiculo& c : creditos.value())
                g.executa(QStringLiteral("insert into MCC_CREDITO_VEICULO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, "
                                         "COD_COMISSAO, VENDEDOR, COD_REGRA, SEQUENCIA, TIPO_CREDITO, "
                                         "EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, VEICULO, TITULO, "
                                         "DUPLICATA, NRO_PAGAMENTO, DTA_PAGAMENTO, VAL_PAGAMENTO, VAL_COMISSAO) "
                                         "values (") +
                              g.periodo() + QStringLiteral(", ") + chaveRegra + QStringLiteral(", ") +
                              QString::number(++sequencia) + QStringLiteral(", ") + QuotedStr(c.tipo) +
                              QStringLiteral(", %1, %2, %3, ").arg(c.empresaOperacao).arg(c.revendaOperacao).arg(c.operacao) +
                              QuotedStr(c.veiculo) + QStringLiteral(", ") + QString::number(c.titulo) +
                              QStringLiteral(", ") + QuotedStr(c.duplicata) + QStringLiteral(", ") +
                              QString::number(c.nroPagamento) + QStringLiteral(", ") + g.dataHora(c.dataPagamento) +
                              QStringLiteral(", ") + numeroSql(c.valorPagamento) + QStringLiteral(", ") +
                              numeroSql(c.valorComissao) + u')',
                          QStringLiteral("Erro na atualização da comissão analítica de veículos.\r\nErro: "));
        }
    } else if (tipo == QLatin1String("P")) {
        g.percorre(m.cdsAnaliticoPecas, chave, [&](TClientDataSet& doc) {
            g.executa(QStringLiteral("insert into MCC_PECAS_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                                     "VENDEDOR, COD_REGRA,  ORDEM, PROPOSTA, TIPO_VENDA, DES_TIPO_VENDA,  VAL_VENDA, "
                                     "VAL_COMISSAO, NOTA, DTA_VENDA, CLIENTE,  EMPRESA_FATOPERACAO, "
                                     "REVENDA_FATOPERACAO, NOME_DEPARTAMENTO,  NOME_VENDEDOR, CONTATO, VAL_LUCRO, "
                                     "VAL_IMPOSTOS,  VAL_DESCONTOS, DES_GRUPO, DES_CATEGORIA,  ITEM_ESTOQUE,  "
                                     "TIPO_TRANSACAO, PER_COMISSAO, FATOPERACAO, QUANTIDADE )  values (") +
                          g.valores(doc, {{kDocumento, std::size(kDocumento)},
                                          {kPecas, std::size(kPecas)},
                                          {kPecasFim, std::size(kPecasFim)}}) +
                          u')',
                      QStringLiteral("Erro na atualização da comissão analítica de peças.\r\nErro: "));
        });
        pagaCreditosLinha(m, g, regra);
    } else if (tipo == QLatin1String("O")) {
        g.aplicaPendentes(m.cdsAnaliticoOficina, QStringLiteral("MCC_OFICINA_PERIODO"), formula,
                          QStringLiteral("Erro na atualização da comissão analítica de oficina.\r\nErro: "));
    } else if (tipo == QLatin1String("B")) {
        g.aplicaPendentes(m.cdsAnaliticoBoqueta, QStringLiteral("MCC_BOQUETA_PERIODO"), formula,
                          QStringLiteral("Erro na atualização da comissão analítica de boqueta.\r\nErro: "));
    }
}

// Stores every marked scheme the last run computed, scheme after scheme:
// the marker, then summary rows and rule rows with their documents. The
// bookmarks of the stored scheme rows go to `pagas`.
void pagaMarcadas(CalculationEngine& m, GravacaoPagamento& g, TdmConexao& con, const QString& dataPagamento,
                  QList<TBookmark>& pagas)
{
    TClientDataSet& formulas = m.cdsFormula;
    bool periodoConferido = false;
    for (formulas.First(); !formulas.Eof(); formulas.Next()) {
        const TField& gravar = formulas.FieldByName(QStringLiteral("GRAVAR"));
        if (gravar.IsNull() || !gravar.AsBoolean() ||
            formulas.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
            continue;
        const int e = formulas.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
        const int r = formulas.FieldByName(QStringLiteral("REVENDA")).AsInteger();
        const int f = formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger();
        // The marker first: it is the transaction's write, so it waits for the
        // write turn, and a session that paid the scheme meanwhile (its marker
        // committed while this one waited) makes it fail. Only then is the
        // marker looked up, inside the turn, to tell a scheme paid by another
        // session from any other failure. Nobody reads it before the commit.
        try {
            g.executa(QStringLiteral("insert into MCC_COMISSAO_PERIODO values (") + g.periodo() + QStringLiteral(", ") +
                      sqlCodigo(formulas.FieldByName(QStringLiteral("EMPRESA"))) + QStringLiteral(", ") +
                      sqlCodigo(formulas.FieldByName(QStringLiteral("REVENDA"))) + QStringLiteral(", ") +
                      sqlCodigo(formulas.FieldByName(QStringLiteral("FORMULA"))) + QStringLiteral(", ") +
                      sqlTexto(formulas.FieldByName(QStringLiteral("DESCRICAO"))) + QStringLiteral(", ") + dataPagamento +
                      QStringLiteral(", ") + QuotedStr(QUuid::createUuid().toString(QUuid::WithoutBraces)) + u')');
        } catch (const Exception&) {
            if (con.ExecutaSQLInteger(QStringLiteral("select count(*)   from MCC_COMISSAO_PERIODO  where COD_PERIODO = ") +
                                      g.periodo() + QStringLiteral("   and EMPRESA = ") + QString::number(e) +
                                      QStringLiteral("   and REVENDA = ") + QString::number(r) +
                                      QStringLiteral("   and COD_COMISSAO = ") + QString::number(f)) != 0)
                throw EFormulaJaPaga(kFormulaJaPaga.arg(f).arg(
                    formulas.FieldByName(QStringLiteral("DESCRICAO")).AsString(), g.periodo()));
            throw;
        }
        // Inside the write turn the marker took, no other session can delete
        // the period until this payment ends: it is looked up once, there.
        if (!periodoConferido) {
            if (con.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = ") +
                                      g.periodo()) == 0)
                throw Exception(kPeriodoExcluido.arg(g.periodo()));
            periodoConferido = true;
        }

        // Inside the write turn too: a scheme a colleague deleted after the
        // run would be paid under no scheme, never listed nor reopened.
        if (!m.formulaCadastrada(e, r, f))
            throw Exception(kFormulaExcluida.arg(f).arg(formulas.FieldByName(QStringLiteral("DESCRICAO")).AsString()));

        g.percorre(m.cdsResumo, {e, r, f}, [&](TClientDataSet& linha) {
            g.executa(QStringLiteral("insert into MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                                     "DES_COMISSAO, VENDEDOR,  EMPRESA_USUARIO, REVENDA_USUARIO, CPF, COD_FUNCIONAL,  "
                                     "NOME, TOTAL_PECAS, TOTAL_COMISSAO, TOTAL_SALARIO, ") +
                      colunasResumoPorTipo() + QStringLiteral(" ) values (") +
                      g.valores(linha, {{kResumo, std::size(kResumo)}, {kResumoPorTipo, std::size(kResumoPorTipo)}}) +
                      u')');
        });
        g.percorre(m.cdsRegraComissao, {e, r, f},
                   [&](TClientDataSet& regra) { pagaRegra(m, g, con, regra, {e, r, f}); });

        pagas << formulas.GetBookmark();
    }
}

// How a transaction whose connection failed ended, as far as the client can
// know: before the commit was sent the server rolls it back as the session
// ends; a commit sent without an answer may or may not have been done.
enum class ConexaoNaTransacao { Inteira, PerdidaAntes, PerdidaNaConfirmacao };

// A reopening that found a scheme's payment changed since the list was
// loaded: the transaction is rolled back and the changed schemes are named.
class EPagamentoMudou : public Exception {
public:
    using Exception::Exception;
};

// Runs `trabalho` in one server transaction (its own, unless the caller has
// one open): the error text, empty when everything was committed. A failure
// rolls the transaction back; when the connection itself is gone, the server
// rolls it back as the session ends.
QString emTransacaoPaga(TdmConexao& con, const std::function<void()>& trabalho, bool* jaPaga = nullptr,
                        ConexaoNaTransacao* conexao = nullptr)
{
    QString erro;
    bool propria = false;
    try {
        propria = general::abreTransacaoLog(con);
        trabalho();
        if (!propria)
            return {};
        propria = false;
        try {
            if (general::encerraTransacaoLog(con, true, &erro))
                return {};
        } catch (const ECommunicationError& ex) {
            // A commit that never left was not done: the server rolls the
            // transaction back as the session ends.
            if (conexao)
                *conexao = data::serverCallOutcomeUnknown(ex.Kind()) ? ConexaoNaTransacao::PerdidaNaConfirmacao
                                                                     : ConexaoNaTransacao::PerdidaAntes;
            return ex.Message;
        }
        return erro.isEmpty() ? QStringLiteral("Falha ao confirmar a transação.") : session::textoParaUsuario(erro);
    } catch (const EFormulaJaPaga& ex) {
        erro = ex.Message;
        if (jaPaga)
            *jaPaga = true;
    } catch (const ECommunicationError& ex) {
        erro = ex.Message;
        if (conexao)
            *conexao = ConexaoNaTransacao::PerdidaAntes;
    } catch (const Exception& ex) {
        erro = session::textoParaUsuario(ex.Message);
    } catch (const std::exception& ex) {
        erro = QString::fromUtf8(ex.what());
    }
    if (propria) {
        try {
            general::encerraTransacaoLog(con, false);
        } catch (const Exception&) {
            // the connection failed: the server rolls the session's transaction back
        }
    }
    return erro.isEmpty() ? QStringLiteral("Falha na transação.") : erro;
}

// Marks the engine busy for the scope of an action.
class AcaoEmCurso {
public:
    explicit AcaoEmCurso(bool& flag) : flag_(flag) { flag_ = true; }
    ~AcaoEmCurso() { flag_ = false; }
    AcaoEmCurso(const AcaoEmCurso&) = delete;
    AcaoEmCurso& operator=(const AcaoEmCurso&) = delete;

private:
    bool& flag_;
};

}  // namespace

// --- Paying ----------------------------------------------------------------------

RunResult CalculationEngine::Paga()
{
    if (running_)
        return {RunResult::Busy, QString()};
    if (const RunResult v = VerificaPagamento(); !v.ok())
        return v;
    QList<TBookmark> pagas;
    QString erro;
    bool jaPaga = false;
    ConexaoNaTransacao conexaoPerdida = ConexaoNaTransacao::Inteira;
    {
        AcaoEmCurso emCurso(running_);
        TdmConexao& con = conexao();
        std::unique_ptr<GravacaoPagamento> gravacao;
        std::map<std::tuple<int, int, int>, QString> pagamentos;
        erro = emTransacaoPaga(
            con,
            [&] {
                gravacao = std::make_unique<GravacaoPagamento>(con, bancoDados(), periodoSql(inputs.periodo));
                pagaMarcadas(*this, *gravacao, con, DataSql(apl().DataHora(false, true)), pagas);
                // The payment these figures now are, read inside its own
                // transaction: the export checks it is still the stored one.
                for (const TBookmark& b : pagas) {
                    cdsFormula.GotoBookmark(b);
                    const int e = cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
                    const int r = cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger();
                    const int f = cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger();
                    pagamentos[{e, r, f}] = pagamentoGravado(e, r, f);
                }
            },
            &jaPaga, &conexaoPerdida);
        if (erro.isEmpty()) {
            gravacao->confirmaAplicadas();
            for (const auto& [chave, pagamento] : pagamentos)
                pagamentosDoResultado_[chave] = pagamento;
            // Committed: the paid schemes are not stored again.
            for (const TBookmark& b : pagas) {
                cdsFormula.GotoBookmark(b);
                cdsFormula.Edit();
                cdsFormula.FieldByName(QStringLiteral("GRAVAR")).SetAsBoolean(false);
                cdsFormula.Post();
            }
        }
    }
    if (conexaoPerdida == ConexaoNaTransacao::PerdidaNaConfirmacao)
        return {RunResult::Error, kPagamentoIncerto};
    if (conexaoPerdida == ConexaoNaTransacao::PerdidaAntes)
        return {RunResult::Error, kPagamentoNaoGravado + erro};
    if (!erro.isEmpty() && !jaPaga)
        return {RunResult::Error, erro};
    // Paid, or found paid by another session (nothing stored): the list shows
    // who is paid now. The payment stands whether or not the list comes back.
    QString semLista;
    try {
        // Paid, the list comes back unmarked, as after a reopening; a scheme
        // found paid by another session stored nothing, so the marks stay.
        if (jaPaga)
            recarregaMantendoMarcas();
        else
            CarregaFormulas(QStringLiteral("C"));
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        semLista = e.Message;
    }
    if (jaPaga)
        return {RunResult::Warning, semLista.isEmpty() ? erro : erro + u'\n' + semLista};
    dm().cdsTempRes.Close();
    if (!semLista.isEmpty())
        return {RunResult::Warning, kPagoSemLista + semLista};
    return {RunResult::Ok, kSucessoPagamento};
}

// --- Reopening -------------------------------------------------------------------

RunResult CalculationEngine::Reabre()
{
    if (running_)
        return {RunResult::Busy, QString()};
    if (!cdsFormula.Active())
        return {RunResult::Ok, kSucessoPagamento};
    QStringList exportadas;  // the reopened schemes found in the payroll table
    QStringList integradas;        // those the Humanus payroll holds
    QStringList talvezIntegradas;  // those it may hold (an integration unanswered)
    QStringList processadas;  // their rows the payroll has already processed
    QStringList naoPagas;     // the marked schemes passed over, not paid in the period
    bool pagasMarcadas = false;
    ConexaoNaTransacao conexaoPerdida = ConexaoNaTransacao::Inteira;
    {
        AcaoEmCurso emCurso(running_);
        cdsFormula.CheckBrowseMode();
        // As the run does: what the user marked is what the list showed.
        if (const QStringList mudadas = recarregaSituacoesMudadas(); !mudadas.isEmpty())
            return {RunResult::Warning, avisoSituacoesMudadas(mudadas, kReaberturaDefasada)};
        // A marked scheme that is not paid is passed over, and named.
        bool marcada = false;
        for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
            if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
                continue;
            marcada = true;
            if (cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() != QLatin1String("R"))
                naoPagas << QStringLiteral("%1 - %2").arg(cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsString(),
                                                          cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString());
            else
                pagasMarcadas = true;
        }
        if (!marcada)
            return {RunResult::Warning, campoObrigatorio(QStringLiteral("código da fórmula "))};
        if (!pagasMarcadas)
            return {RunResult::Warning, kNenhumaPaga.arg(inputs.periodo.trimmed(), naoPagas.join(u'\r'))};
        QStringList pagasDeNovo;
        std::set<std::tuple<int, int, int>> reabertas;
        const QString erro = emTransacaoPaga(conexao(), [&] {
            const QString periodo = periodoSql(inputs.periodo);
            for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
                if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S") ||
                    cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() != QLatin1String("R"))
                    continue;
                const int e = cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
                const int r = cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger();
                const int f = cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger();
                // The marker's no-op update is the transaction's first write:
                // it waits for the write turn, so the payment read next is the
                // one the deletes will remove. A colleague who reopened and paid
                // again, or reopened, since the list was loaded is seen here.
                if (!conexao().ExecutaDML(
                        QStringLiteral("update MCC_COMISSAO_PERIODO set DTA_PAGAMENTO = DTA_PAGAMENTO  where COD_PERIODO = ") +
                        periodo + QStringLiteral("   and EMPRESA = ") + QString::number(e) +
                        QStringLiteral("   and REVENDA = ") + QString::number(r) +
                        QStringLiteral("   and COD_COMISSAO = ") + QString::number(f)))
                    throw Exception(conexao().GetMensagemErro());
                const QString agora = pagamentoGravado(e, r, f);
                const auto naLista = pagamentosNaLista_.find({e, r, f});
                if (naLista == pagamentosNaLista_.end() || agora != naLista->second) {
                    pagasDeNovo << QStringLiteral("%1 - %2: agora %3 (na lista, \"Comissão Paga\").")
                                       .arg(f)
                                       .arg(cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                                            agora.isEmpty() ? QStringLiteral("\"Calcular Período\"")
                                                            : QStringLiteral("\"Comissão Paga\" por outro pagamento"));
                    continue;
                }
                if (!pagasDeNovo.isEmpty())
                    continue;  // the transaction is rolled back below
                const QString falha = dm().ReabreComissaoPaga(
                    cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsString(),
                    cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsString(),
                    cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsString(), periodo,
                    cdsFormula.FieldByName(QStringLiteral("TIPO")).AsString());
                if (!falha.isEmpty())
                    throw Exception(falha);
                reabertas.insert({e, r, f});
                const QString descricao = cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString();
                if (const QString exportada = exportacaoDaFormula(periodo, e, r, f); !exportada.isEmpty())
                    exportadas << QStringLiteral("%1 - %2: %3").arg(f).arg(descricao, exportada);
                processadas << processadasDaFormula(periodo, e, r, f, descricao);
                if (const FolhaHumanus folha = folhaHumanus(conexao(), e, r, periodo.toInt()); folha.possivel().levou(f))
                    (folha.desconhecidas.isEmpty() ? integradas : talvezIntegradas)
                        << QStringLiteral("%1 - %2: integração %3").arg(f).arg(descricao, folha.possivel().quandoEQuem());
            }
            if (!pagasDeNovo.isEmpty())
                throw EPagamentoMudou(QString());
        }, nullptr, &conexaoPerdida);
        if (conexaoPerdida == ConexaoNaTransacao::PerdidaNaConfirmacao)
            return {RunResult::Error, kReaberturaIncerta};
        if (conexaoPerdida == ConexaoNaTransacao::PerdidaAntes)
            return {RunResult::Error, kReaberturaNaoGravada + erro};
        if (!pagasDeNovo.isEmpty()) {
            recarregaMantendoMarcas();
            return {RunResult::Warning, avisoSituacoesMudadas(pagasDeNovo, kReaberturaDefasada)};
        }
        if (!erro.isEmpty())
            return {RunResult::Error, erro};
        for (const auto& chave : reabertas)
            if (formulasDoResultado_.count(chave))
                reabertasNoResultado_.insert(chave);
    }
    CarregaFormulas(QStringLiteral("C"));
    QString resposta = kSucessoPagamento;
    if (!exportadas.isEmpty())
        resposta += u'\r' + kReabertaExportada.arg(exportadas.join(u'\r'));
    if (!integradas.isEmpty())
        resposta += u'\r' + kReabertaIntegrada.arg(integradas.join(u'\r'));
    if (!talvezIntegradas.isEmpty())
        resposta += u'\r' + kReabertaTalvezIntegrada.arg(talvezIntegradas.join(u'\r'));
    if (!integradas.isEmpty() || !talvezIntegradas.isEmpty())
        resposta += kComoTirarDaHumanus;
    if (!naoPagas.isEmpty())
        resposta += u'\r' + kNaoReabertas.arg(inputs.periodo.trimmed(), naoPagas.join(u'\r'));
    if (!processadas.isEmpty())
        return {RunResult::Warning, resposta + u'\r' + kReabertaProcessada.arg(processadas.join(u'\r'))};
    return {naoPagas.isEmpty() ? RunResult::Ok : RunResult::Warning, resposta};
}


}  // namespace commissions
