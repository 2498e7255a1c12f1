// The per-user layouts of the classic grids (GER_USUARIO_GRID): read with a
// cache of the last screen unit, saved column by column, removed.
#include "client/general/udmGeral.h"

#include "client/components/DBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBGrid.h"

namespace {

// The columns of a TDBGrid or a TDBGridVKR, read into one list, changed and
// given back.
class ColunasGrade {
public:
    // The two casts decide the kind of grid once, and the rest of the class tests only vkr_. A
    // null pointer or a grid of another class fails both casts and ends in the exception, so a
    // built object has one of the two to give back to.
    explicit ColunasGrade(QTableView* grade) : vkr_(qobject_cast<TDBGridVKR*>(grade)), classica_(qobject_cast<TDBGrid*>(grade))
    {
        if (vkr_)
            for (const TColumnVKR& c : vkr_->Columns())
                colunas_.append({c.FieldName, c.Title, c.Width, true});
        else if (classica_)
            colunas_ = classica_->Columns();
        else
            throw Exception(QStringLiteral("Invalid class typecast"));
    }

    QList<TColumn>& colunas() { return colunas_; }
    TDBGridVKR* vkr() const { return vkr_; }

    // Changes to the list reach the grid only through this call. A TDBGridVKR gets back just
    // field, title and width, the three values the constructor read from it.
    void devolve()
    {
        if (vkr_) {
            QList<TColumnVKR> colunas;
            for (const TColumn& c : colunas_)
                colunas.append({c.FieldName, c.Title, c.Width});
            vkr_->SetColumns(colunas);
        } else {
            classica_->SetColumns(colunas_);
        }
    }

private:
    TDBGridVKR* vkr_;
    TDBGrid* classica_;
    QList<TColumn> colunas_;
};

// SalvaGrid cuts this mark out of the titles, so it does not become part of a stored caption.
const QString kMarcaTitulo = QStringLiteral("[*]");

}  // namespace

void TdmGeral::LeGrid(const QString& NomeUnit, QTableView* XGrid)
{
    const QString unit = NomeUnit.toUpper();
    // One read brings the rows of every grid of the unit; the filter below picks the grid. Several
    // grids of one screen therefore share a single query as long as no other unit is read and
    // nothing is saved or removed in between.
    if (!cdsPvLeGrid || unit != sPvNomeUnitAnt) {
        const QString sql = QStringLiteral(" select NOME_CAMPO,              NOME_GRID,               TITULO_CAMPO,            "
                                           "LARGURA,                 POSICAO,                 FIXO                from "
                                           "GER_USUARIO_GRID   where USUARIO   = ") +
                            QString::number(session().Usuario()) + QStringLiteral("    and NOME_UNIT = ") + QuotedStr(unit) +
                            QStringLiteral(" ");
        TClientDataSet* linhas = nullptr;
        const bool lido = conexao().RetornaDataset(linhas, sql);
        // The dataset gets an owner before the result is tested, so it is freed when the throw
        // follows. The cache and its unit name change only after a good read.
        std::unique_ptr<TClientDataSet> dono(linhas);
        if (!lido)
            throw Exception(conexao().GetMensagemErro());
        cdsPvLeGrid = std::move(dono);
        sPvNomeUnitAnt = unit;
    }
    TClientDataSet& rows = *cdsPvLeGrid;
    ColunasGrade grade(XGrid);
    QList<TColumn>& colunas = grade.colunas();
    rows.SetFilter(QStringLiteral("NOME_GRID = ") + QuotedStr(XGrid->objectName().toUpper()));
    rows.SetFiltered(true);
    int fixas = 0;
    try {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString campo = rows.FieldByName(QStringLiteral("NOME_CAMPO")).AsString();
            // For these columns the stored title is ignored and the grid keeps its own; width and
            // position still apply.
            const bool gradeDemanda = rows.FieldByName(QStringLiteral("NOME_GRID")).AsString().trimmed() == u"GRIDDEMANDA" &&
                                      campo.contains(QLatin1String("DEMANDA_"));
            const QString titulo = rows.FieldByName(QStringLiteral("TITULO_CAMPO")).AsString();
            const int largura = rows.FieldByName(QStringLiteral("LARGURA")).AsInteger();
            const int posicao = rows.FieldByName(QStringLiteral("POSICAO")).AsInteger();
            // A column moved further on is met again; it takes the same values.
            for (int i = 0; i < colunas.size(); ++i) {
                if (campo != colunas[i].FieldName.toUpper())
                    continue;
                if (!gradeDemanda && !titulo.trimmed().isEmpty())
                    colunas[i].Title = titulo;
                colunas[i].Width = largura;
                // A position beyond the present columns is skipped, which covers a layout saved
                // when the grid had more of them. With A, B, C and position 0 stored for B, the
                // move at i = 1 gives B, A, C.
                if (posicao >= 0 && posicao < colunas.size())
                    colunas.move(i, posicao);
            }
            if (rows.FieldByName(QStringLiteral("FIXO")).AsString() == u"S")
                ++fixas;
        }
    } catch (...) {
        // The filtered dataset is the shared cache, so the filter has to come off on the failure
        // path too.
        rows.SetFiltered(false);
        throw;
    }
    rows.SetFiltered(false);
    grade.devolve();
    if (fixas > 0) {
        if (!grade.vkr())
            throw Exception(QStringLiteral("Invalid class typecast"));
        // The extra one mirrors the test in SalvaGrid: with FixedCols 3, columns 0 and 1 are saved
        // as "S", and the two rows read back give 2 + 1 = 3. Without an "S" row the grid's own
        // count stays.
        grade.vkr()->SetFixedCols(fixas + 1);
    }
}

void TdmGeral::SalvaGrid(const QString& NomeUnit, QTableView* XGrid)
{
    // The cached rows are about to become outdated; dropping them makes the next LeGrid query
    // again.
    cdsPvLeGrid.reset();
    if (NomeUnit.trimmed().isEmpty())
        return;
    // The old rows go first, so columns no longer in the grid leave nothing behind.
    RemoveGrid(NomeUnit, XGrid);
    ColunasGrade grade(XGrid);
    const int fixas = grade.vkr() ? grade.vkr()->FixedCols() : 0;
    const QList<TColumn>& colunas = grade.colunas();
    for (int i = 0; i < colunas.size(); ++i) {
        // With fixas = 3, i = 0 and i = 1 pass (1 + 2 <= 3) and i = 2 does not. A count of 0 or 1
        // marks no column.
        const QString fixo = fixas > 1 && i + 2 <= fixas ? QStringLiteral("S") : QStringLiteral("N");
        QString titulo = colunas[i].Title;
        titulo.remove(kMarcaTitulo);
        // Unit, grid and field names are stored in upper case because LeGrid compares them that
        // way. POSICAO is the zero-based index that LeGrid moves the column to.
        sdsAAux.CommandText = QStringLiteral("INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, "
                                             "POSICAO, LARGURA, FIXO, TITULO_CAMPO)  VALUES (") +
                              QString::number(session().Usuario()) + QStringLiteral(", ") + QuotedStr(NomeUnit.toUpper()) +
                              QStringLiteral(", ") + QuotedStr(XGrid->objectName().toUpper()) + QStringLiteral(", ") +
                              QuotedStr(colunas[i].FieldName.toUpper()) + QStringLiteral(", ") + QString::number(i) +
                              QStringLiteral(",") + QString::number(colunas[i].Width) + QStringLiteral(", ") + QuotedStr(fixo) +
                              QStringLiteral(", ") + QuotedStr(titulo) + QStringLiteral(")");
        try {
            sdsAAux.ExecSQL();
        } catch (const Exception&) {
            // A column the server refuses is left out; the others are saved.
        }
    }
    sdsAAux.Close();
}

void TdmGeral::RemoveGrid(const QString& NomeUnit, QTableView* XGrid)
{
    cdsPvLeGrid.reset();
    TAplicacao& apl = session();
    sdsAAux.CommandText = QStringLiteral("DELETE FROM GER_USUARIO_GRID  WHERE USUARIO = ") + QString::number(apl.Usuario()) +
                          QStringLiteral("   AND NOME_UNIT = ") + QuotedStr(NomeUnit.toUpper()) +
                          QStringLiteral("    AND NOME_GRID = ") + QuotedStr(XGrid->objectName().toUpper()) + QStringLiteral(" ");
    // A failed delete is reported here with its statement and not rethrown.
    try {
        sdsAAux.ExecSQL();
    } catch (const Exception& e) {
        MensagemErro(QStringLiteral("dmGeral"), QStringLiteral("Erro ao apagar configuração da grade."), sdsAAux.CommandText,
                     e.Message, apl.Usuario(), apl.Empresa(), apl.Revenda(), apl.DataHora(false, true));
    }
}
