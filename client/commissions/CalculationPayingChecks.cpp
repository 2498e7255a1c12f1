// What "Pagar Comissão" can tell before anything is stored: nothing marked,
// marked schemes the last run did not compute, schemes still paid, and the
// salespeople and rules of the rows to store that the payroll would refuse.
#include "client/commissions/CalculationEngine.h"

#include "client/commissions/ExportacaoFolha.h"
#include "client/commissions/IntegracaoHumanus.h"

namespace commissions {

namespace {

const QString kFormulasNaoCalculadas =
    QStringLiteral("Cálculo não executado para estas fórmulas marcadas:\r%1\rPara continuar execute o cálculo das "
                   "comissões com elas ou desmarque-as. Nenhuma comissão foi gravada.");

// Marked schemes the list shows paid in the period: a payment never stores
// them again (the figures on screen are their payment, or another period's).
const QString kJaPagas = QStringLiteral(
    "Estas fórmulas marcadas já estão pagas no período %1:\r%2\rNenhuma comissão foi gravada. Para pagá-las de "
    "novo, reabra-as, execute o cálculo das comissões e pague.");

// The marked rows of the scheme list shown paid ("Comissão Paga") that are
// still paid in the period, one "F - description" each; the list keeps its
// current row. A row a colleague reopened since the list was loaded is not
// among them: the figures on screen are then no payment at all.
QStringList marcadasPagas(CalculationEngine& m)
{
    TClientDataSet& formulas = m.cdsFormula;
    QStringList pagas;
    if (!formulas.Active())
        return pagas;
    formulas.CheckBrowseMode();
    const TBookmark atual = formulas.GetBookmark();
    for (formulas.First(); !formulas.Eof(); formulas.Next())
        if (formulas.FieldByName(QStringLiteral("EXECUTA")).AsString() == QLatin1String("S") &&
            formulas.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() == QLatin1String("R") &&
            !formulas.FieldByName(QStringLiteral("GRAVAR")).AsBoolean() &&
            m.VerificaComissaoPaga(formulas.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                                   formulas.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                                   formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger()) == QLatin1String("R"))
            pagas << QStringLiteral("%1 - %2").arg(formulas.FieldByName(QStringLiteral("FORMULA")).AsString(),
                                                  formulas.FieldByName(QStringLiteral("DESCRICAO")).AsString());
    if (atual.IsValid() && formulas.BookmarkValid(atual))
        formulas.GotoBookmark(atual);
    return pagas;
}

// Why a Verba that is no number cannot go: the payroll table's item column
// is a number.
const QString kSoNumeroNaTabela = QStringLiteral(
    ", e a tabela da folha (Metadados On Line), para onde a revenda %1.%2 exporta, só aceita verba numérica");

}  // namespace

RunResult CalculationEngine::VerificaPagamento()
{
    if (inputs.periodo.trimmed().isEmpty())
        return {RunResult::Warning, campoObrigatorio(QStringLiteral("período "))};
    bool marcada = false, calculada = false;
    QStringList naoCalculadas;
    if (cdsFormula.Active()) {
        cdsFormula.CheckBrowseMode();
        const TBookmark atual = cdsFormula.GetBookmark();
        for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
            if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
                continue;
            marcada = true;
            const bool gravar = cdsFormula.FieldByName(QStringLiteral("GRAVAR")).AsBoolean();
            calculada = calculada || gravar;
            // A marked scheme to compute that the last run did not compute
            // would be left out of a payment that ends "with success".
            if (cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() == QLatin1String("C") && !gravar)
                naoCalculadas << QStringLiteral("%1 - %2").arg(cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsString(),
                                                              cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString());
        }
        if (atual.IsValid() && cdsFormula.BookmarkValid(atual))
            cdsFormula.GotoBookmark(atual);
    }
    if (!marcada)
        return {RunResult::Warning, campoObrigatorio(QStringLiteral("código da fórmula "))};
    // Only paid schemes marked: they are said paid, not "not computed" (a
    // run reloads them as paid, so computing again would not help).
    if (!calculada && naoCalculadas.isEmpty()) {
        if (const QStringList pagas = marcadasPagas(*this); !pagas.isEmpty())
            return {RunResult::Warning, kJaPagas.arg(inputs.periodo.trimmed(), pagas.join(u'\r'))};
    }
    // Results of another period are never stored under this one.
    if (!calculada || periodoResultado_ != inputs.periodo.trimmed())
        return {RunResult::Warning, kCalculoNaoExecutado};
    // Some marked schemes are on screen computed: the others are named, so the
    // user computes or unmarks them.
    if (!naoCalculadas.isEmpty())
        return {RunResult::Warning, kFormulasNaoCalculadas.arg(naoCalculadas.join(u'\r'))};
    return {RunResult::Ok, QString()};
}

bool CalculationEngine::usaTabelaFolha(int empresa, int revenda)
{
    return conexao().ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_EXPORTACAO_FOLHA where EMPRESA = ") +
                                       QString::number(empresa) + QStringLiteral(" and REVENDA = ") +
                                       QString::number(revenda)) != 0;
}

CpfsDaFolha CalculationEngine::conferePagamento()
{
    CpfsDaFolha cpfs;
    if (!cdsFormula.Active() || !cdsRegraComissao.Active())
        return cpfs;
    cdsFormula.CheckBrowseMode();
    cpfs.defineCampoVerba(larguraVerbaFolha(conexao()));
    // Every rule row the payment stores, whatever the display filter hides.
    TClientDataSet regras(QStringLiteral("cdsRegraComissaoCpf"));
    regras.CloneCursor(cdsRegraComissao, true);
    const TBookmark atual = cdsFormula.GetBookmark();
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S") ||
            !cdsFormula.FieldByName(QStringLiteral("GRAVAR")).AsBoolean())
            continue;
        const int empresa = cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
        const int revenda = cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger();
        regras.SetFilter(QStringLiteral("EMPRESA = %1 and REVENDA = %2 and COD_COMISSAO = %3")
                             .arg(empresa)
                             .arg(revenda)
                             .arg(cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger()));
        regras.SetFiltered(true);
        // The Verba as every target the dealership uses takes it: the payroll
        // table, once the dealership exports to it, only a number.
        const bool tabela = usaTabelaFolha(empresa, revenda);
        const QString porQue = tabela ? kSoNumeroNaTabela.arg(empresa).arg(revenda) : QString();
        // A salesperson of 0,00 without a CPF is left out by every target,
        // except where his entry of the scheme is in the payroll table or the
        // Humanus payroll: replacing it with nothing, they refuse, so he is
        // named here too.
        const int formula = cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger();
        const int periodo = inputs.periodo.trimmed().toInt();
        const IntegracaoHumanus humanus = folhaHumanus(conexao(), empresa, revenda, periodo).possivel();
        for (regras.First(); !regras.Eof(); regras.Next()) {
            const int vendedor = regras.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
            const bool substitui = digitosCpf(regras.FieldByName(QStringLiteral("CPF")).AsString()).isEmpty() &&
                                   (humanus.levouVendedor(formula, vendedor) ||
                                    MetadadosOnline::temExportacao(conexao(), periodo, empresa, revenda, formula, vendedor));
            cpfs.confere(regras, QString(), substitui);
            cpfs.confereVerba(regras, QString(), tabela, porQue);
        }
    }
    if (atual.IsValid() && cdsFormula.BookmarkValid(atual))
        cdsFormula.GotoBookmark(atual);
    return cpfs;
}

}  // namespace commissions
