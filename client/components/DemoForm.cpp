/*
 * Builds a form of edit controls in code, fills them with sample values and paints the form with
 * three open pop-ups into one image, saved as a PNG. Some controls read a single record of an
 * in-memory dataset through a data source; the others get their values directly. The form has to
 * be shown before the pop-ups are placed, and everything stays visible until it has been grabbed.
 */
#include "client/components/DemoForm.h"

#include "client/components/CalMes.h"
#include "client/components/DBComboBoxVKR.h"
#include "client/components/MAEdit.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TDatePicker.h"
#include "client/components/TEditNumero.h"
#include "client/components/ZeltEditORM.h"
#include "client/components/cxCurrencyCalcEdit.h"
#include "platform/data/Formats.h"
#include "platform/ui/DataLinks.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace components {

namespace {

QLabel* label(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    // No layout sizes these labels, so each takes the size of its text here; the parent owns it.
    l->adjustSize();
    return l;
}

// Paints a top-level pop-up into the form's picture where it stands on screen.
void paintPopup(QPainter& p, QWidget* form, QWidget* popup)
{
    // A top-level window is not part of what the form's own grab paints. The difference of the two
    // screen origins is its place in the picture: a form at (100, 50) and a pop-up at (370, 215)
    // give (270, 165).
    const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - form->mapToGlobal(QPoint(0, 0));
    p.drawPixmap(at, popup->grab());
}

}  // namespace

bool RenderDemoForm(const QString& pngPath)
{
    // The dataset and the data source are declared before the form, so they are destroyed after it
    // and outlive the controls bound to them.
    TClientDataSet ds;
    ds.FieldDefs.Add("PERCENTUAL", ftFloat);
    ds.FieldDefs.Add("DTA_LANCAMENTO", ftDateTime);
    ds.FieldDefs.Add("TIPO", ftString, 1);
    ds.CreateDataSet();
    // The one record the bound controls show; it is posted before any of them is connected.
    ds.Append();
    ds.FieldByName("PERCENTUAL").SetAsFloat(12.5);
    ds.FieldByName("DTA_LANCAMENTO").SetAsDateTime(EncodeDateTime(2024, 3, 15, 14, 30, 0, 0));
    ds.FieldByName("TIPO").SetAsString(QStringLiteral("V"));
    ds.Post();
    ds.FieldByName("PERCENTUAL").DisplayFormat = QStringLiteral("##0.00");
    TDataSource src;
    src.SetDataSet(&ds);

    QWidget form;
    form.setObjectName(QStringLiteral("frmDemoEdicao"));
    form.setWindowTitle(QStringLiteral("Controles de edição"));
    form.resize(760, 470);
    form.setAutoFillBackground(true);

    auto* top = new QGroupBox(QStringLiteral("Regra"), &form);
    top->setGeometry(10, 8, 740, 110);
    label(top, QStringLiteral("Valor da faixa"), 12, 24);
    auto* valor = new TEditNumero(top);
    valor->setObjectName(QStringLiteral("edtValorFaixa"));
    valor->SetMascaraEdicao(QStringLiteral("###,###,##0.00"));
    valor->setGeometry(12, 42, 130, 22);
    // Seven whole digits reach both thousands separators of the mask.
    valor->SetValue(1234567.5);

    label(top, QStringLiteral("Percentual"), 160, 24);
    auto* perc = new TDBEditNumero(top);
    perc->setObjectName(QStringLiteral("edtPercentual"));
    perc->SetMascaraEdicao(QStringLiteral("##0.00"));
    perc->setGeometry(160, 42, 80, 22);
    perc->SetDataSource(&src);
    perc->SetDataField(QStringLiteral("PERCENTUAL"));

    label(top, QStringLiteral("Lançamento"), 258, 24);
    auto* lanc = new TDBDatePicker(top);
    lanc->setObjectName(QStringLiteral("dtpLancamento"));
    lanc->SetKind(dtkDateTime);
    lanc->SetDataSource(&src);
    lanc->SetDataField(QStringLiteral("DTA_LANCAMENTO"));
    lanc->setGeometry(258, 42, 170, 23);

    label(top, QStringLiteral("Tipo"), 446, 24);
    auto* tipo = new TDBComboBoxVKR(top);
    tipo->setObjectName(QStringLiteral("cbxTipo"));
    // Values and items are written in the same order, "V" beside "Vendedor", and the record holds
    // "V".
    tipo->Values = {QStringLiteral("V"), QStringLiteral("G")};
    tipo->SetItems({QStringLiteral("Vendedor"), QStringLiteral("Gerente")});
    tipo->SetDataSource(&src);
    tipo->SetDataField(QStringLiteral("TIPO"));
    tipo->setGeometry(446, 42, 120, 22);

    label(top, QStringLiteral("Observação"), 584, 24);
    auto* obs = new TZeltEditORM(top);
    obs->setObjectName(QStringLiteral("edtObservacao"));
    obs->setText(QStringLiteral("Meta trimestral"));
    obs->setGeometry(584, 42, 140, 22);

    auto* bottom = new QGroupBox(QStringLiteral("Lançamento"), &form);
    // Child positions count from the group box. This one is much taller than its single row of
    // controls, which leaves space under them for the pop-ups.
    bottom->setGeometry(10, 126, 740, 334);
    label(bottom, QStringLiteral("Estorno"), 12, 24);
    auto* moeda = new TcxMoedaEdit(bottom);
    moeda->setObjectName(QStringLiteral("edtEstorno"));
    moeda->AceitaNegativo = true;
    moeda->SetSimboloMoeda(true);
    moeda->setGeometry(12, 42, 150, 22);
    // The amount comes after negatives are allowed and the currency symbol is switched on.
    moeda->SetValue(-1234.56);

    label(bottom, QStringLiteral("Data inicial"), 270, 24);
    auto* data = new TDatePicker(bottom);
    data->setObjectName(QStringLiteral("edtDataIni"));
    data->setGeometry(270, 42, 120, 23);
    data->SetDate(EncodeDate(2024, 3, 15));

    label(bottom, QStringLiteral("Competência"), 530, 24);
    auto* mes = new TMesAnoEdit(bottom);
    mes->setObjectName(QStringLiteral("edtCompetencia"));
    mes->setGeometry(530, 42, 90, 25);
    mes->SetText(QStringLiteral("03/2024"));

    form.move(0, 0);
    form.show();

    // The three pop-ups, open.
    moeda->Calculadora()->popup(moeda, moeda->Value(), u'*');
    // The calculator was opened on the amount with "*"; this key starts the second operand, and no
    // key completes the product before the picture is taken.
    moeda->Calculadora()->pad()->press(u'2');
    // Clicking the button in code opens the calendar by the same route as a user's click.
    data->Button()->click();
    // This month picker is a local window filled by hand, not one opened by the edit, so its date
    // and its year label are set separately and must agree.
    TFCalMes picker;
    picker.VData = EncodeDate(2024, 3, 1);
    picker.LblAno->setText(QStringLiteral("2024"));
    // The picker has no parent, so move() takes screen coordinates: one pixel in from the edit's
    // left side and one below its height.
    const QPoint below = mes->mapToGlobal(QPoint(1, mes->height() + 1));
    picker.move(below);
    picker.show();

    // Keeps the selection highlight off the amount in the picture.
    moeda->deselect();
    QImage image(form.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved. The form goes first so the pop-ups
        // lie over it, and whatever reaches past the form's size is clipped.
        QPainter p(&image);
        p.drawPixmap(0, 0, form.grab());
        paintPopup(p, &form, moeda->Calculadora());
        paintPopup(p, &form, data->Calendario());
        paintPopup(p, &form, &picker);
    }
    picker.hide();
    data->Calendario()->hide();
    moeda->Calculadora()->hide();
    form.hide();
    return image.save(pngPath, "PNG");
}

}  // namespace components
