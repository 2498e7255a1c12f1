// The key edit's lookup dialog: the lookup rows in the lookup result form,
// one row to choose.
#include "client/components/EditSelRegistro.h"

#include "client/components/FindRegistro.h"
#include "client/components/TSelRegistro.h"
#include "client/utils/uFuncoes.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace {

// A display column as the dialog builds it from the edit's columns and the
// lookup's fields: fields beyond the declared columns show under their own
// names at the default width.
struct ColunaDialogo {
    QString titulo;
    int largura = 0;
    QString mascara;
};

QList<ColunaDialogo> colunasDialogo(const TEditSelRegistro::TCamposColumns& colunas, const TClientDataSet& lookup)
{
    QList<ColunaDialogo> out;
    for (int i = 0; i < lookup.FieldCount(); ++i) {
        if (i < colunas.Count())
            out << ColunaDialogo{colunas[i].Titulo, colunas[i].Tamanho, colunas[i].Mascara};
        else
            out << ColunaDialogo{lookup.Fields(i).DisplayLabel(), 0, {}};
    }
    return out;
}

}  // namespace

bool TEditSelRegistro::Executa()
{
    auto frm = std::make_unique<TfrmFindRegistro>();
    const auto finaliza = qScopeGuard([&] { frm->FinalizaSelecao(); });
    frm->setWindowTitle(Caption);
    frm->SelecaoMultipla = false;

    QString chave;
    for (int i = 0; i < fColumns.Count() && chave.isEmpty(); ++i)
        if (fColumns[i].CampoChave)
            chave = RetiraAcentos(fColumns[i].Titulo);
    fCampoChave = chave;

    const QList<ColunaDialogo> colunas = colunasDialogo(fColumns, *fcdsAux);
    for (int i = 0; i < colunas.size(); ++i)
        frm->CriaCamposGrid(colunas[i].titulo, i);
    for (int i = 0; i < colunas.size(); ++i) {
        const TField& f = fcdsAux->Fields(i);
        const bool texto = f.DataType() == ftString || f.DataType() == ftWideString;
        frm->CriaCampos(RetiraAcentos(colunas[i].titulo), colunas[i].mascara.isEmpty() ? f.DataType() : ftFloat,
                        texto ? f.Size : 0);
    }
    frm->CriaDataSet();
    TClientDataSet& resultado = *frm->cdsConsRegistro;
    for (int i = 0; i < colunas.size(); ++i) {
        TField& f = resultado.FieldByName(RetiraAcentos(colunas[i].titulo));
        if (colunas[i].largura > 0)
            f.SetDisplayWidth(colunas[i].largura);
        if (!colunas[i].mascara.isEmpty())
            f.DisplayFormat = colunas[i].mascara;
    }

    resultado.DisableControls();
    for (fcdsAux->First(); !fcdsAux->Eof(); fcdsAux->Next()) {
        resultado.Append();
        for (int i = 0; i < fcdsAux->FieldCount(); ++i)
            resultado.Fields(i).SetAsVariant(fcdsAux->Fields(i).AsVariant());
        resultado.Post();
    }
    resultado.EnableControls();
    if (!chave.isEmpty()) {
        resultado.SetIndexFieldNames(chave);
        resultado.First();
        if (!fEdit->text().isEmpty()) {
            try {
                resultado.Locate(chave, fEdit->text());
            } catch (const EConvertError&) {
                // a code of another type is simply not found
            }
        }
    }

    if (frm->ShowModal() != mrOk)
        return false;
    // The key of the chosen row, in the picker's result format.
    const QString escolhida = chave.isEmpty() || resultado.IsEmpty() ? QString() : resultado.FieldByName(chave).AsString();
    TSelRegistro formato;
    formato.SeparadorCampos = fSeparadorCampos;
    formato.SeparadorRegistros = fSeparadorRegistros;
    formato.ChaveTipoString = fChaveTipoString;
    DescSelecionados.clear();
    Selecionados = formato.MontaSelecionados({escolhida});
    return true;
}
