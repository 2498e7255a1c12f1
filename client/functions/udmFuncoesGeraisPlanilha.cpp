// Spreadsheet output: the cell buffer a report fills one cell at a time for
// whoever renders the workbook, and the export of a data grid to a
// spreadsheet file, opened afterwards for users who may do so.
#include "client/functions/udmFuncoesGerais.h"

#include <QFile>

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/ui/ExportXls.h"
#include "platform/ui/Grid.h"

namespace {

// The permission function that lets a user open exported spreadsheets.
constexpr int kFuncaoAbrePlanilha = 269;

}  // namespace

// Rebuilds the in-memory cell table from nothing, so it has to run before the first
// GravaDatasetPlanilhaExcel of a report. Calling it again drops the cells gathered so far.
void TdmFuncoesGerais::CriaDatasetPlanilhaExcel()
{
    if (cdsPlanilhaExcel.Active())
        cdsPlanilhaExcel.Close();
    // Add appends to the definitions already there, so without the two Clear calls a second report
    // would define WORKSHEET and the index twice.
    cdsPlanilhaExcel.FieldDefs.Clear();
    cdsPlanilhaExcel.IndexDefs.Clear();
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("WORKSHEET"), ftString, 100);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("CELULA"), ftString, 10);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("VALOR"), ftString, 500);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("ALINHAMENTO"), ftString, 3);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("COR"), ftInteger);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("NEGRITO"), ftBoolean);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("NOME_FONTE"), ftString, 50);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("TAMANHO_FONTE"), ftInteger);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("COR_FONTE"), ftInteger);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("BORDA"), ftBoolean);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("MERGE"), ftBoolean);
    cdsPlanilhaExcel.FieldDefs.Add(QStringLiteral("VERSAO_PLANILHA"), ftString, 10);
    // One row per cell of a worksheet: a second row for the same sheet and "A1" breaks the unique
    // key, while "A1" on another sheet is accepted.
    cdsPlanilhaExcel.IndexDefs.Add(QStringLiteral("CHAVE"), QStringLiteral("WORKSHEET;CELULA"), ixPrimary | ixUnique);
    cdsPlanilhaExcel.CreateDataSet();
    // Rows are then read by sheet and, within it, by cell in text order, which puts "A10" before
    // "A2".
    cdsPlanilhaExcel.SetIndexName(QStringLiteral("CHAVE"));
}

// Adds one cell as one row. The table must be open, and each sheet and cell pair may be written
// once, since nothing here looks for an existing row to change.
void TdmFuncoesGerais::GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula, const QString& PValor,
                                                 const QString& PAlinhamento, int PCor, bool PNegrito, const QString& PNomeFonte,
                                                 int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge,
                                                 const QString& PVersaoPlanilha)
{
    cdsPlanilhaExcel.Append();
    try {
        cdsPlanilhaExcel.FieldByName(QStringLiteral("WORKSHEET")).SetAsString(PWorkSheet);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("CELULA")).SetAsString(PCelula);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("VALOR")).SetAsString(PValor);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("ALINHAMENTO")).SetAsString(PAlinhamento);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("COR")).SetAsInteger(PCor);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("NEGRITO")).SetAsBoolean(PNegrito);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("NOME_FONTE")).SetAsString(PNomeFonte);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("TAMANHO_FONTE")).SetAsInteger(PTamanhoFonte);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("COR_FONTE")).SetAsInteger(PCorFonte);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("BORDA")).SetAsBoolean(PBorda);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("MERGE")).SetAsBoolean(PMerge);
        cdsPlanilhaExcel.FieldByName(QStringLiteral("VERSAO_PLANILHA")).SetAsString(PVersaoPlanilha);
        cdsPlanilhaExcel.Post();
    } catch (...) {
        // Takes the table out of insert mode without the half-filled row, keeping the cells posted
        // earlier. The rethrow lets the report know that this cell is missing.
        cdsPlanilhaExcel.Cancel();
        throw;
    }
}

void TdmFuncoesGerais::ExportaGridExcel(const QString& pArquivo, ui::GridWidget& pView, bool pAbreAuto)
{
    // Every record, with the groups expanded.
    ui::exportXls(pView.model()->sheet(true), os::mapPath(pArquivo));
    // An export that left no file ends here quietly, as does a caller that did not ask for
    // opening.
    if (!QFile::exists(os::mapPath(pArquivo)) || !pAbreAuto)
        return;
    // The permission governs only the opening: a user without it still gets the exported file.
    if (functions::moduloGeral().PermissaoFuncao(session().Usuario(), kFuncaoAbrePlanilha))
        os::openDocument(pArquivo);
}
