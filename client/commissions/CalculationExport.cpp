// The engine's part of the payroll export: what may be exported is decided
// inside the export's own transaction, once the write turn is taken, so a
// colleague who pays, reopens or exports while this user's dialogs are open
// is seen, and two exports of one period and scheme go one after the other.
// Also what a reopening finds of its schemes in the payroll table.
#include "client/commissions/CalculationEngine.h"

#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"

namespace commissions {

namespace {

// VerificaExportacao returns this when resultadoDefasado_ is set, which includes the state
// RecusaExportacao leaves behind after a refused export.
const QString kExportarSemCalculo =
    QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões.");
// A reopened scheme's export, and each of its rows the payroll processed.
const QString kExportadaEm = QStringLiteral("exportada para a folha em %1 (vencimento %2, lançamento %3).");
// %1 is filled by a first arg() call with the scheme number, and %2 to %7 by one call with six
// strings. Adding or reordering a placeholder means changing processadasDaFormula with it.
const QString kProcessadoNaFolha =
    QStringLiteral("%1 - %2: CPF %3 na verba %4 (vencimento %5, lançamento %6), situação %7.");
// A run that stopped with an error left the schemes before it computed and the
// one it stopped in half done: none of it goes to the payroll.
const QString kExportarAposFalha = QStringLiteral(
    "O último cálculo terminou com erro e seu resultado não pode ser exportado.\rPara continuar execute o cálculo "
    "das comissões.");
// Marked schemes this screen reopened after the run: the figures shown are
// those of the payment the reopening deleted.
const QString kExportarReabertas = QStringLiteral(
    "Estas fórmulas marcadas foram reabertas nesta tela depois do último cálculo, e o resultado mostrado é o do "
    "pagamento reaberto:\r%1\rNada foi exportado. Para continuar execute o cálculo das comissões.");
// Used alone when every refused scheme was deleted, or appended to the changed situations when
// both kinds occur. %1 takes the schemes, one per line.
const QString kExportarExcluidas = QStringLiteral(
    "Estas fórmulas marcadas foram excluídas por outro usuário depois do cálculo:\r%1\rA lista foi recarregada e "
    "nada foi exportado.");
// Closing text that RecusaExportacao hands to avisoSituacoesMudadas along with the changed
// schemes.
const QString kExportacaoDefasada =
    QStringLiteral("A lista foi recarregada e nada foi exportado: execute o cálculo das comissões novamente para "
                   "exportar.");

}  // namespace

// Looks only at what this screen holds: the run flags and the ticked rows. The first check that
// fails decides the message, so an empty selection after a failed run is reported as a missing
// scheme code. An Ok here doesn't settle the export, since ConfereExportacao compares the same
// schemes with the database later.
RunResult CalculationEngine::VerificaExportacao()
{
    if (running_)
        return {RunResult::Busy, QString()};
    // Nothing ticked (as after a payment, which reloads the list unmarked) is
    // said before a target is asked, as paying and reopening say it.
    if (!haFormulaMarcada())
        return {RunResult::Warning, campoObrigatorio(QStringLiteral("código da fórmula "))};
    // Tested before the stale flag, so when both are set the user reads that the run ended in
    // error rather than that none was executed.
    if (execucaoFalhou_)
        return {RunResult::Warning, kExportarAposFalha};
    if (resultadoDefasado_)
        return {RunResult::Warning, kExportarSemCalculo};
    return {RunResult::Ok, QString()};
}

// Names the ticked schemes that were reopened after the run. The caller can exempt some through
// retiravel, which gets company, branch and scheme and returns true to leave one out of the
// warning. An empty function is allowed and exempts none.
RunResult CalculationEngine::VerificaReabertasNoResultado(const std::function<bool(int, int, int)>& retiravel)
{
    // With no reopening recorded there is nothing to match, so the list isn't walked at all.
    if (!cdsFormula.Active() || reabertasNoResultado_.empty())
        return {RunResult::Ok, QString()};
    QStringList reabertas;
    cdsFormula.CheckBrowseMode();
    const TBookmark atual = cdsFormula.GetBookmark();
    // The three key parts are declared inside the if, so they exist only for this row's test.
    // retiravel comes last in the condition and is called only for rows that are both ticked and
    // reopened.
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next())
        if (const int e = cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
            r = cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
            f = cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger();
            cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() == QLatin1String("S") &&
            reabertaNoResultado(e, r, f) && !(retiravel && retiravel(e, r, f)))
            reabertas << QStringLiteral("%1 - %2").arg(cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsString(),
                                                      cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString());
    // The walk moved the list's own cursor, so the user's row is put back if its bookmark still
    // points to a record.
    if (atual.IsValid() && cdsFormula.BookmarkValid(atual))
        cdsFormula.GotoBookmark(atual);
    if (!reabertas.isEmpty())
        return {RunResult::Warning, kExportarReabertas.arg(reabertas.join(u'\r'))};
    return {RunResult::Ok, QString()};
}

// Returns one line for each ticked scheme whose state no longer matches the screen; an empty list
// means nothing stands against the export. It must run inside the export's transaction, because
// the locks taken in the first pass are what keep the answers of the second pass true until the
// rows are written. A failed lock throws instead of returning.
QStringList CalculationEngine::ConfereExportacao()
{
    QStringList mudadas;
    // Cleared ahead of the early return, so schemes found deleted in a previous attempt can't
    // reach the next refusal message.
    excluidasNaExportacao_.clear();
    if (!cdsFormula.Active() || inputs.periodo.trimmed().isEmpty())
        return mudadas;
    cdsFormula.CheckBrowseMode();
    const QString periodo = periodoSql(inputs.periodo);
    const TBookmark atual = cdsFormula.GetBookmark();
    // The turn first: every read below sees what the export's writes replace.
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
            continue;
        // Writing DTA_PAGAMENTO back to itself changes no value but locks the row until the
        // transaction ends, so another session updating the same period and scheme has to wait.
        // All ticked schemes are locked before the second loop reads any of them; merging the
        // loops would let a later scheme change while an earlier one is being checked.
        if (!conexao().ExecutaDML(
                QStringLiteral("update MCC_COMISSAO_PERIODO set DTA_PAGAMENTO = DTA_PAGAMENTO  where COD_PERIODO = ") +
                periodo + QStringLiteral("   and EMPRESA = ") +
                QString::number(cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger()) +
                QStringLiteral("   and REVENDA = ") +
                QString::number(cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger()) +
                QStringLiteral("   and COD_COMISSAO = ") +
                QString::number(cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger())))
            throw Exception(conexao().GetMensagemErro());
    }
    // Only "C" reads as still to be calculated; any other code is shown as paid.
    const auto situacao = [](const QString& tipo) {
        return tipo == QLatin1String("C") ? QStringLiteral("\"Calcular Período\"") : QStringLiteral("\"Comissão Paga\"");
    };
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
            continue;
        const int e = cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
        const int r = cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger();
        const int f = cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger();
        const QString descricao = cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString();
        // Paid or reopened since the list was loaded.
        const QString naLista = cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString();
        // For example, a scheme listed as "C" that a colleague has since paid is reported as now
        // "Comissão Paga", in the list "Calcular Período". The continue then skips the payment
        // comparison, so a scheme gets one line at most.
        if (const QString agora = VerificaComissaoPaga(e, r, f); agora != naLista) {
            mudadas << QStringLiteral("%1 - %2: agora %3 (na lista, %4).")
                           .arg(f)
                           .arg(descricao, situacao(agora), situacao(naLista));
            continue;
        }
        // Only a scheme the result holds goes out: its payment must still be
        // the one whose figures the result shows. One reopened here after the
        // run never goes (the payroll web integration only takes it out).
        if (!formulaNoResultado(e, r, f) || reabertaNoResultado(e, r, f))
            continue;
        // The same text goes into both lists, because RecusaExportacao later separates deletions
        // from changed situations by comparing the strings.
        if (!formulaCadastrada(e, r, f)) {
            excluidasNaExportacao_ << QStringLiteral("%1 - %2").arg(f).arg(descricao);
            mudadas << excluidasNaExportacao_.last();
            continue;
        }
        // A scheme with no entry in the map counts as shown without a payment, the same as an
        // empty string.
        const auto noResultado = pagamentosDoResultado_.find({e, r, f});
        const QString mostrado = noResultado == pagamentosDoResultado_.end() ? QString() : noResultado->second;
        // Comparing the payments themselves catches what the paid or unpaid state can't: a scheme
        // paid, reopened and paid again is still paid, but its figures are no longer those on
        // screen. Two empty values are equal and let the scheme through.
        const QString agora = pagamentoGravado(e, r, f);
        if (agora == mostrado)
            continue;
        // outro matters only when p isn't empty. If the result showed no payment and one now
        // exists, the line says "Comissão Paga"; if it showed one and a different one exists, "por
        // outro pagamento" is added.
        const auto pagamento = [](const QString& p, bool outro) {
            return p.isEmpty() ? QStringLiteral("\"Calcular Período\"")
                   : outro     ? QStringLiteral("\"Comissão Paga\" por outro pagamento")
                               : QStringLiteral("\"Comissão Paga\"");
        };
        mudadas << QStringLiteral("%1 - %2: agora %3 (no resultado, %4).")
                       .arg(f)
                       .arg(descricao, pagamento(agora, !mostrado.isEmpty()), pagamento(mostrado, false));
    }
    if (atual.IsValid() && cdsFormula.BookmarkValid(atual))
        cdsFormula.GotoBookmark(atual);
    return mudadas;
}

// Turns the findings of ConfereExportacao into the warning. Call it after that method and with at
// least one entry, since it also reads the deleted schemes the check left in
// excluidasNaExportacao_.
RunResult CalculationEngine::RecusaExportacao(const QStringList& mudadas)
{
    // From here VerificaExportacao refuses for as long as the flag stays set.
    resultadoDefasado_ = true;
    recarregaMantendoMarcas();
    // Works on a copy, taking out one matching entry per deleted scheme. With "5 - A" and "7 - B:
    // agora ..." in mudadas and "5 - A" deleted, only the line for 7 remains.
    QStringList situacoes = mudadas;
    for (const QString& excluida : std::as_const(excluidasNaExportacao_))
        situacoes.removeOne(excluida);
    if (situacoes.isEmpty())
        return {RunResult::Warning, kExportarExcluidas.arg(excluidasNaExportacao_.join(u'\r'))};
    QString aviso = avisoSituacoesMudadas(situacoes, kExportacaoDefasada);
    if (!excluidasNaExportacao_.isEmpty())
        aviso += u'\r' + kExportarExcluidas.arg(excluidasNaExportacao_.join(u'\r'));
    return {RunResult::Warning, aviso};
}

// Counts on the full key of company, branch and scheme code; zero means the scheme is no longer
// registered.
bool CalculationEngine::formulaCadastrada(int empresa, int revenda, int formula)
{
    return conexao().ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_COMISSAO where EMPRESA = ") +
                                       QString::number(empresa) + QStringLiteral(" and REVENDA = ") +
                                       QString::number(revenda) + QStringLiteral(" and COD_COMISSAO = ") +
                                       QString::number(formula)) != 0;
}

// --- What a reopening finds in the payroll table ------------------------------

RunResult CalculationEngine::VerificaReabertura()
{
    if (running_)
        return {RunResult::Busy, QString()};
    // Reopening doesn't depend on a computed result, so the failed and stale flags that stop an
    // export aren't consulted.
    if (haFormulaMarcada())
        return {RunResult::Ok, QString()};
    return {RunResult::Warning, campoObrigatorio(QStringLiteral("código da fórmula "))};
}

bool CalculationEngine::haFormulaMarcada()
{
    if (!cdsFormula.Active())
        return false;
    // Leaves edit mode first, so a tick the user has just made is posted and the clone can find
    // it.
    cdsFormula.CheckBrowseMode();
    // Located on a clone, so the list keeps its current row.
    TClientDataSet marcadas(QStringLiteral("cdsFormulaMarcadas"));
    marcadas.CloneCursor(cdsFormula, true);
    return marcadas.Locate(QStringLiteral("EXECUTA"), QVariantList{QStringLiteral("S")});
}

// Describes the scheme's export for the period, or returns an empty string if there was none.
// periodo is joined into the SQL as it stands, so it must already be in SQL form, as periodoSql
// gives it.
QString CalculationEngine::exportacaoDaFormula(const QString& periodo, int empresa, int revenda, int comissao)
{
    const auto exportacao = consulta(
        QStringLiteral("select max(DTA_EXPORTACAO) EXPORTADA, max(DATAVENCIMENTO) VENCIMENTO, max(DATALANCAMENTO) "
                       "LANCAMENTO  from MCC_EXPORTACAO_FOLHA  where COD_PERIODO = ") +
        periodo + QStringLiteral("   and EMPRESA = ") + QString::number(empresa) + QStringLiteral("   and REVENDA = ") +
        QString::number(revenda) + QStringLiteral("   and COD_COMISSAO = ") + QString::number(comissao));
    // A select of max() without grouping returns one row even when nothing matches, with null
    // columns. The null due date is therefore what tells that the scheme was not exported.
    const TField& vencimento = exportacao->FieldByName(QStringLiteral("VENCIMENTO"));
    if (exportacao->IsEmpty() || vencimento.IsNull())
        return {};
    // In these formats mm is the month and nn the minutes.
    return kExportadaEm.arg(
        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), exportacao->FieldByName(QStringLiteral("EXPORTADA")).AsDateTime()),
        FormatDateTime(QStringLiteral("dd/mm/yyyy"), vencimento.AsDateTime()),
        FormatDateTime(QStringLiteral("dd/mm/yyyy"), exportacao->FieldByName(QStringLiteral("LANCAMENTO")).AsDateTime()));
}

// Lists the exported rows of one scheme that already carry a situation in MET_COMISSAO, one line
// per row ordered by CPF and VDB. periodo must be in SQL form here too.
QStringList CalculationEngine::processadasDaFormula(const QString& periodo, int empresa, int revenda, int comissao,
                                                    const QString& descricao)
{
    // An exported row is paired with its payroll row by CPF, VDB and both dates, so a difference
    // in any of them leaves it out.
    const auto linhas = consulta(
        QStringLiteral("select e.CPF, e.VDB, e.DATAVENCIMENTO, e.DATALANCAMENTO, m.SITUACAOLANCAMENTO  from "
                       "MCC_EXPORTACAO_FOLHA e, MET_COMISSAO m  where e.COD_PERIODO = ") +
        periodo + QStringLiteral("   and e.EMPRESA = ") + QString::number(empresa) +
        QStringLiteral("   and e.REVENDA = ") + QString::number(revenda) + QStringLiteral("   and e.COD_COMISSAO = ") +
        QString::number(comissao) +
        QStringLiteral("   and m.CPF = e.CPF   and m.VDB = e.VDB   and m.TIPOLANCAMENTO = '1'   and m.DATAVENCIMENTO = "
                       "e.DATAVENCIMENTO   and m.DATALANCAMENTO = e.DATALANCAMENTO   and m.SITUACAOLANCAMENTO is not "
                       "null  order by e.CPF, e.VDB"));
    QStringList processadas;
    // Shows the time as well, because the join compares the full date values.
    const QString formato = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        // The query drops null situations, but one made only of spaces still arrives; trimming
        // makes it empty and the row is skipped.
        const QString situacao = linhas->FieldByName(QStringLiteral("SITUACAOLANCAMENTO")).AsString().trimmed();
        if (situacao.isEmpty())
            continue;
        processadas << kProcessadoNaFolha.arg(comissao)
                           .arg(descricao, linhas->FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                                linhas->FieldByName(QStringLiteral("VDB")).AsString(),
                                FormatDateTime(formato, linhas->FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                                FormatDateTime(formato, linhas->FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime()),
                                situacao);
    }
    return processadas;
}

}  // namespace commissions
