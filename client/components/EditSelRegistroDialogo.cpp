// The key edit's lookup dialog: the lookup rows in the lookup result form,
// one row to choose.
#include "client/components/EditSelRegistro.h"

#include "client/components/BuscaUmRegistro.h"
#include "client/components/FindRegistro.h"
#include "client/components/TSelRegistro.h"
#include "client/utils/uFuncoes.h"

#include <QLineEdit>
#include <QScopeGuard>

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

    components::criaEstruturaSelecao(*frm, *fcdsAux, components::colunasSelecao(fColumns));
    TClientDataSet& resultado = *frm->cdsConsRegistro;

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
        // The dialog opens on the row of the code in the edit (that code
        // exactly), so OK without moving keeps it; a code not in the
        // lookup opens it on the first row.
        const QString codigo = fEdit->text().trimmed();
        bool achou = false;
        if (!codigo.isEmpty()) {
            try {
                achou = resultado.Locate(chave, codigo);
            } catch (const EConvertError&) {
                // a code of another type is simply not found
            }
        }
        frm->setProperty(components::kRegistroInicial, achou ? resultado.RecNo() : 1);
    }

    if (frm->ShowModal() != mrOk)
        return false;
    // The key of the chosen row: the current one, always one shown. With none
    // shown (a find that matches nothing, an empty lookup) nothing is chosen,
    // and OK is a cancel: the edit and its field keep what they hold.
    DescSelecionados.clear();
    if (!components::haRegistroVisivel(*frm->cxgrdbtblvwConsulta->gridWidget(), resultado)) {
        Selecionados.clear();
        return false;
    }
    const QString escolhida = chave.isEmpty() ? QString() : resultado.FieldByName(chave).AsString();
    TSelRegistro formato;
    formato.SeparadorCampos = fSeparadorCampos;
    formato.SeparadorRegistros = fSeparadorRegistros;
    formato.ChaveTipoString = fChaveTipoString;
    Selecionados = formato.MontaSelecionados({escolhida});
    return true;
}
