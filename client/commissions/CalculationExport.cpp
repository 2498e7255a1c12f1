// The engine's part of the payroll export: what may be exported is decided
// inside the export's own transaction, once the write turn is taken, so a
// colleague who pays, reopens or exports while this user's dialogs are open
// is seen, and two exports of one period and scheme go one after the other.
#include "client/commissions/CalculationEngine.h"

#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"

namespace commissions {

namespace {

const QString kExportarSemCalculo =
    QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões.");
const QString kExportacaoDefasada =
    QStringLiteral("A lista foi recarregada e nada foi exportado: execute o cálculo das comissões novamente para "
                   "exportar.");

}  // namespace

RunResult CalculationEngine::VerificaExportacao()
{
    if (running_)
        return {RunResult::Busy, QString()};
    if (resultadoDefasado_)
        return {RunResult::Warning, kExportarSemCalculo};
    return {RunResult::Ok, QString()};
}

QStringList CalculationEngine::ConfereExportacao()
{
    QStringList mudadas;
    if (!cdsFormula.Active() || inputs.periodo.trimmed().isEmpty())
        return mudadas;
    cdsFormula.CheckBrowseMode();
    const QString periodo = periodoSql(inputs.periodo);
    const TBookmark atual = cdsFormula.GetBookmark();
    // The turn first: every read below sees what the export's writes replace.
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
            continue;
        if (!conexao().ExecutaDML(
                QStringLiteral("update MCC_COMISSAO_PERIODO set DTA_PAGAMENTO = DTA_PAGAMENTO  where COD_PERIODO = ") +
                periodo + QStringLiteral("   and EMPRESA = ") +
                cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsString() + QStringLiteral("   and REVENDA = ") +
                cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsString() +
                QStringLiteral("   and COD_COMISSAO = ") + cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsString()))
            throw Exception(conexao().GetMensagemErro());
    }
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
        if (const QString agora = VerificaComissaoPaga(e, r, f); agora != naLista) {
            mudadas << QStringLiteral("%1 - %2: agora %3 (na lista, %4).")
                           .arg(f)
                           .arg(descricao, situacao(agora), situacao(naLista));
            continue;
        }
        // Only a scheme the result holds goes out: its payment must still be
        // the one whose figures the result shows.
        if (!formulaNoResultado(e, r, f))
            continue;
        const auto noResultado = pagamentosDoResultado_.find({e, r, f});
        const QString mostrado = noResultado == pagamentosDoResultado_.end() ? QString() : noResultado->second;
        const QString agora = pagamentoGravado(e, r, f);
        if (agora == mostrado)
            continue;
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

RunResult CalculationEngine::RecusaExportacao(const QStringList& mudadas)
{
    resultadoDefasado_ = true;
    recarregaMantendoMarcas();
    return {RunResult::Warning, avisoSituacoesMudadas(mudadas, kExportacaoDefasada)};
}

}  // namespace commissions
