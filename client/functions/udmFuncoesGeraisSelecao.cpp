// Choosing records from the result of a statement in the pick-list window,
// and the small modal choice of one text from a list.
#include "client/functions/udmFuncoesGerais.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "client/components/BuscaUmRegistro.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"

namespace {

// Callers get compound keys in this form and must pass preselected ones the same way, such as
// "10<|>3".
const QString kSeparadorChave = QStringLiteral("<|>");
// A window title starting with this asks for a single choice; the prefix is cut off before the
// title is shown.
const QString kPrefixoUnica = QStringLiteral("NOTMULT");

// a * b / c rounded to the nearest whole number (halves away from zero).
int mulDivArredonda(int a, int b, int c)
{
    // The product is taken in 64 bits so that it cannot overflow, and half the divisor is added
    // away from zero: 50 * 7 / 4 is 87.5 and gives 88. The divisor must be positive.
    const qint64 p = qint64(a) * b;
    const qint64 meio = c / 2;
    return int(p >= 0 ? (p + meio) / c : (p - meio) / c);
}

// The key text of the current row: the key fields' values joined with "<|>".
// `semLinha`: a list confirmed with no row shown (none at all, or the find
// hides them all) has no row to read, and its key is empty.
QString chaveDaLinha(TClientDataSet& ds, const QStringList& campos, bool semLinha = false)
{
    QString chave;
    for (const QString& campo : campos) {
        // The separator depends on text already gathered, so with `semLinha` even a key of several
        // fields comes out fully empty, without stray separators.
        if (!chave.isEmpty())
            chave += kSeparadorChave;
        chave += semLinha ? QString() : ds.FieldByName(campo).AsString();
    }
    return chave;
}

// The size in bytes a text column's values take, terminator included.
int tamanhoDados(const TField& f)
{
    // A text of size 30 takes 31 bytes, or 62 when wide; types without a text length report 0.
    switch (f.DataType()) {
    case ftString:
    case ftFixedChar:
        return f.Size + 1;
    case ftWideString:
        return (f.Size + 1) * 2;
    default:
        return 0;
    }
}

}  // namespace

// Splits at semicolons. A blank text gives an empty list, not one empty entry; otherwise empty
// entries are kept and inner blanks are not trimmed, so "A; B;" gives "A", " B" and "".
void TdmFuncoesGerais::QuebraTexto(const QString& Texto, QStringList& Lista)
{
    Lista.clear();
    const QString t = Texto.trimmed();
    if (t.isEmpty())
        return;
    Lista = t.split(QLatin1Char(';'));
}

// Preselected keys are compared with the first column of the result.
bool TdmFuncoesGerais::SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                                          const QString& ListaTitulos, QStringList& SeleStList)
{
    return SelecionaRegistros(SqlString, CampoChave, TituloJanela, ListaTitulos, 0, SeleStList);
}

// Copies the statement's rows into the window's own dataset, marks those whose keys came in
// SeleStList, and on OK replaces the list with the chosen keys. On cancel it returns false and the
// list keeps its entries, though sorted.
bool TdmFuncoesGerais::SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                                          const QString& ListaTitulos, int SeleIndex, QStringList& SeleStList)
{
    // The confirm-only switch is good for this one call, whatever happens in it.
    const bool apenasConfirma = FApenasConfirmaMultiSelecaoRegistros;
    const QString textoJanela = FTextoJanela;
    FApenasConfirmaMultiSelecaoRegistros = false;

    auto frm = std::make_unique<TfrmBuscaUmRegistro>();
    // Declared after `frm`, so it is destroyed first and FinalizaSelecao runs on a form that still
    // exists, on every way out of the method.
    struct Finaliza {
        TfrmBuscaUmRegistro& f;
        ~Finaliza() { f.FinalizaSelecao(); }
    } finaliza{*frm};

    const bool multipla = !TituloJanela.startsWith(kPrefixoUnica);
    frm->setWindowTitle(multipla ? TituloJanela : TituloJanela.mid(kPrefixoUnica.size()));
    frm->SelecaoMultipla = multipla;

    QStringList titulos, larguras;
    QStringList entradas;
    QuebraTexto(ListaTitulos, entradas);
    for (const QString& entrada : entradas) {
        // "Nome|40" gives the title "Nome" and the width 40, of which at most five characters are
        // read. Width 0 means the column's display width is left alone.
        const qsizetype barra = entrada.indexOf(QLatin1Char('|'));
        if (barra >= 0) {
            titulos << entrada.left(barra);
            larguras << entrada.mid(barra + 1, 5);
        } else {
            titulos << entrada;
            larguras << QStringLiteral("0");
        }
    }
    QStringList chaves;
    QuebraTexto(CampoChave, chaves);

    sdsAux.Close();
    sdsAux.CommandText = SqlString;
    sdsAux.Open();
    struct FechaConsulta {
        TSQLDataSetZelt& ds;
        ~FechaConsulta() { ds.Close(); }
    } fecha{sdsAux};

    const int nCampos = sdsAux.FieldCount();
    // Columns beyond the given titles take the field's own label. This also guarantees an entry in
    // both lists for each column, which the indexed loops below rely on.
    for (int i = int(titulos.size()); i < nCampos; ++i) {
        titulos << sdsAux.Fields(i).DisplayLabel();
        larguras << QStringLiteral("0");
    }
    QList<int> largurasNum;
    for (int i = 0; i < nCampos; ++i)
        largurasNum << StrToInt(larguras.at(i));
    for (int i = 0; i < nCampos; ++i) {
        const TField& f = sdsAux.Fields(i);
        frm->CriaCampos(titulos.at(i), f.DataType(), tamanhoDados(f), QString());
    }
    frm->CriaDataSet();
    TClientDataSet& destino = frm->cdsConsRegistro;
    // In multiple mode the window's dataset has the "Sel" mark in front, so query column i is its
    // field i + 1.
    const int deslocamento = multipla ? 1 : 0;
    for (int i = 0; i < nCampos; ++i)
        if (largurasNum.at(i) > 0)
            destino.Fields(i + deslocamento).SetDisplayWidth(largurasNum.at(i));

    SeleStList.sort(Qt::CaseInsensitive);
    for (sdsAux.First(); !sdsAux.Eof(); sdsAux.Next()) {
        destino.Append();
        for (int i = 0; i < nCampos; ++i)
            destino.Fields(i + deslocamento).SetAsVariant(sdsAux.Fields(i).AsVariant());
        // With a single key field the key is read from column SeleIndex, yet the keys returned are
        // read from CampoChave; both must mean the same column for a returned list to mark its
        // rows again. The comparison is case-sensitive.
        const QString chave =
            chaves.size() < 2 ? sdsAux.Fields(SeleIndex).AsString() : chaveDaLinha(destino, chaves);
        if (multipla && SeleStList.contains(chave))
            destino.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
        destino.Post();
    }
    sdsAux.Close();
    destino.SetIndexFieldNames(CampoChave);
    destino.First();

    // All rows are marked while the form is still in multiple mode, and only then is it switched
    // to single. The local `multipla` keeps its value, so a multiple list still returns the marked
    // rows.
    if (apenasConfirma) {
        frm->btnMarcaTodosClick();
        frm->SelecaoMultipla = false;
        frm->setWindowTitle(textoJanela.isEmpty() ? QStringLiteral("Confirme os dados") : textoJanela);
    }

    if (frm->ShowModal() != mrOk)
        return false;
    SeleStList.clear();
    if (multipla) {
        for (destino.First(); !destino.Eof(); destino.Next())
            if (destino.FieldByName(QStringLiteral("Sel")).AsBoolean())
                SeleStList << chaveDaLinha(destino, chaves);
    } else {
        // The current row, always one shown; with none shown nothing is chosen.
        const bool escolheu = components::haRegistroVisivel(*frm->cxgrdtvConsulta->gridWidget(), destino);
        // With no row shown, the list gets one empty key and the method still returns true, so
        // callers must check for an empty entry.
        SeleStList << chaveDaLinha(destino, chaves, !escolheu);
    }
    return true;
}

// Arms the next SelecionaRegistros call only; an empty text gives that window its default title.
void TdmFuncoesGerais::ApenasConfirmaMultiSelecaoRegistros(const QString& ATextoJanela)
{
    FApenasConfirmaMultiSelecaoRegistros = true;
    FTextoJanela = ATextoJanela;
}

// The average over the 52 letters, in whole pixels, and the line height are the base for dialog
// units: a quarter of the width across and an eighth of the height down.
QSize TdmFuncoesGerais::TamanhoMedioCaractere(const QFont& fonte)
{
    QString letras;
    for (char c = 'A'; c <= 'Z'; ++c)
        letras += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letras += QLatin1Char(c);
    const QFontMetrics fm(fonte);
    return {fm.horizontalAdvance(letras) / 52, fm.height()};
}

// Positions are in dialog units scaled to the font, so the layout grows with it. Selecao is both
// the initial choice and the result, and changes only on OK.
bool TdmFuncoesGerais::InputComboBox(const QString& ACaption, const QString& APrompt, const QStringList& Lista, QString& Selecao)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmInputComboBox"));
    form.setWindowTitle(ACaption);
    const QSize medio = TamanhoMedioCaractere(form.font());
    const int w = medio.width();
    const int h = medio.height();

    auto* prompt = new QLabel(APrompt, &form);
    prompt->setObjectName(QStringLiteral("Prompt"));
    prompt->setWordWrap(true);
    prompt->setMaximumWidth(mulDivArredonda(164, w, 4));
    prompt->move(mulDivArredonda(8, w, 4), mulDivArredonda(8, h, 8));
    prompt->setFixedWidth(mulDivArredonda(164, w, 4));
    // With the width fixed first, the wrapped label can only grow in height; the combo and buttons
    // are placed from its bottom edge, so this must come before them.
    prompt->adjustSize();

    auto* combo = new QComboBox(&form);
    combo->setObjectName(QStringLiteral("Combo"));
    combo->setEditable(false);
    combo->addItems(Lista);
    // A text not in the list gives index -1: nothing is selected, and OK without a choice returns
    // an empty text.
    combo->setCurrentIndex(int(Lista.indexOf(Selecao)));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap.
    combo->setGeometry(prompt->x(), prompt->geometry().bottom() + 1 + 5, mulDivArredonda(164, w, 4),
                       combo->sizeHint().height());

    const int larguraBotao = mulDivArredonda(50, w, 4);
    const int alturaBotao = mulDivArredonda(14, h, 8);
    const int topoBotoes = combo->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    // The buttons span units 38 to 88 and 92 to 142, leaving 38 on each side of a width of 180.
    ok->setGeometry(mulDivArredonda(38, w, 4), topoBotoes, larguraBotao, alturaBotao);
    auto* cancela = new QPushButton(QStringLiteral("Cancelar"), &form);
    cancela->setObjectName(QStringLiteral("btnCancelar"));
    cancela->setGeometry(mulDivArredonda(92, w, 4), topoBotoes, larguraBotao, alturaBotao);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancela, &QPushButton::clicked, &form, &QDialog::reject);

    form.setFixedSize(mulDivArredonda(180, w, 4), cancela->geometry().bottom() + 1 + 13);
    // Centring needs the final size, so it follows setFixedSize.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        form.move(tela->geometry().center() - form.rect().center());

    if (ui::dialogs().showModal(&form) != mrOk)
        return false;
    Selecao = combo->currentText();
    return true;
}
