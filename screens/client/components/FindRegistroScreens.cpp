// The record picker's result form: one row to choose, and several to tick with
// a find text typed (the rows it leaves visible, two of them ticked).
#include "client/components/FindRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

#include <QLineEdit>

namespace {

// Draws the same picker form in two modes from one fixed table of nine transaction types. preenche
// sets the mode, declares columns and fields, creates the dataset and appends the rows, in that
// order. The two picture functions then show the form, grab it and end with FinalizaSelecao, and
// the registrations at the end tie each one to its picture name.
struct Transacao {
    const char* codigo;
    const char* descricao;
    double valorizacao;
};

const Transacao kTransacoes[] = {
    {"C01", "COMPRA VEÍCULO USADO", 0},         {"D01", "DEVOLUÇÃO VENDA VEÍCULO", 0},
    {"D02", "DEVOLUÇÃO VENDA PEÇAS", 0},        {"O01", "NOTA FISCAL OFICINA", 1250.5},
    {"P01", "VENDA PEÇAS", 18430.75},           {"P02", "VENDA PEÇAS INTERNA", 920},
    {"V01", "VENDA VEÍCULO NOVO", 1520000},     {"V02", "VENDA VEÍCULO USADO", 487310.4},
    {"V03", "VENDA VEÍCULO INTERNA", 35000},
};

// The form as a picker fills it: declared columns, then the rows.
void preenche(TfrmFindRegistro& form, bool multipla)
{
    form.setWindowTitle(QStringLiteral("Tipos de Transação"));
    form.SelecaoMultipla = multipla;
    form.CriaCamposGrid(QStringLiteral("Código"), 0);
    form.CriaCamposGrid(QStringLiteral("Descrição"), 1);
    form.CriaCamposGrid(QStringLiteral("Valorização"), 2);
    form.CriaCampos(QStringLiteral("Codigo"), ftString, 3);
    form.CriaCampos(QStringLiteral("Descricao"), ftString, 60);
    form.CriaCampos(QStringLiteral("Valorizacao"), ftFloat, 0);
    form.CriaDataSet();
    TClientDataSet& ds = *form.cdsConsRegistro;
    // Display widths and the number format are set on the fields themselves, so this has to come
    // after CriaDataSet.
    ds.FieldByName(QStringLiteral("Codigo")).SetDisplayWidth(6);
    ds.FieldByName(QStringLiteral("Descricao")).SetDisplayWidth(28);
    ds.FieldByName(QStringLiteral("Valorizacao")).DisplayFormat = QStringLiteral("#,##0.00");
    for (const Transacao& t : kTransacoes) {
        // Values are positional, in the order of the CriaCampos calls. With multiple selection a
        // boolean goes in front: P01 becomes {true, "P01", "VENDA PEÇAS", 18430.75}, while C01
        // starts with false.
        QVariantList valores = {QString::fromUtf8(t.codigo), QString::fromUtf8(t.descricao), t.valorizacao};
        if (multipla)
            valores.prepend(QLatin1String(t.codigo) == QLatin1String("P01") ||
                            QLatin1String(t.codigo) == QLatin1String("D02"));
        ds.AppendRecord(valores);
    }
    ds.SetIndexFieldNames(QStringLiteral("Codigo"));
    ds.First();
}

QImage selecaoUnica()
{
    TfrmFindRegistro form;
    preenche(form, false);
    form.show();
    const QImage imagem = ui::grabWidget(&form);
    form.FinalizaSelecao();
    return imagem;
}

QImage selecaoMultipla()
{
    TfrmFindRegistro form;
    preenche(form, true);
    form.show();
    ui::GridWidget* grade = form.cxgrdbtblvwConsulta->gridWidget();
    grade->findEdit()->setText(QStringLiteral("peças"));
    // Applies the typed text at once, so the grab below already shows the reduced list: D02, P01
    // and P02 contain the word, and of these D02 and P01 are ticked.
    grade->applyPendingFind();
    const QImage imagem = ui::grabWidget(&form);
    form.FinalizaSelecao();
    return imagem;
}

const screens::Registration registered[] = {
    {"selecao-registro-unica", selecaoUnica},
    {"selecao-registro-multipla", selecaoMultipla},
};

}  // namespace
