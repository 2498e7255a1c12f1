// A sales filter saved at the end of October, as restored on 14/12/2026
// before and after its dates are carried forward with the preset "this month"
// (AtualizaDatas, "ME"): both periods move to December.
#include "client/components/TDatePicker.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Draws one filter form twice under a replaced clock, so that the pictures do not depend on the
// real date. FiltroVendas builds the form with two periods in October; antes grabs it as built,
// while depois first hands it to AtualizaDatas together with this save date. Both install HojeDemo
// before building the form and pass nullptr to remove it before the grab.
const TDateTime kSalvoEm = EncodeDate(2026, 10, 31);
TDateTime HojeDemo() { return EncodeDateTime(2026, 12, 14, 9, 30, 0, 0); }

// The demo filter form: two periods in group boxes on the filter panel.
struct FiltroVendas {
    ui::Form form;
    // These pointers do not own anything: each widget has form, or a child of it, as its parent
    // and is destroyed with it.
    QWidget* pnlFiltro;
    TDatePicker *edtEmissaoIni, *edtEmissaoFim, *edtEntregaIni, *edtEntregaFim;

    FiltroVendas()
    {
        form.setObjectName(QStringLiteral("frmFiltroVendas"));
        form.setWindowTitle(QStringLiteral("Consulta de Vendas - Filtro"));
        form.resize(460, 250);
        auto* raiz = new QVBoxLayout(&form);
        pnlFiltro = new QWidget(&form);
        pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
        raiz->addWidget(pnlFiltro);
        auto* grade = new QVBoxLayout(pnlFiltro);
        grade->setContentsMargins(0, 0, 0, 0);
        // Builds one group with its two pickers. The pickers come in as references to pointers, so
        // the call fills the members that outlive the constructor.
        auto periodo = [&](const char* nome, const QString& titulo, const char* ini, const char* fim, TDatePicker*& dIni,
                           TDatePicker*& dFim, TDateTime de, TDateTime ate) {
            auto* grp = new QGroupBox(titulo, pnlFiltro);
            grp->setObjectName(QString::fromLatin1(nome));
            auto* l = new QGridLayout(grp);
            dIni = new TDatePicker(grp);
            dIni->setObjectName(QString::fromLatin1(ini));
            dFim = new TDatePicker(grp);
            dFim->setObjectName(QString::fromLatin1(fim));
            dIni->SetDate(de);
            dFim->SetDate(ate);
            l->addWidget(new QLabel(QStringLiteral("De:"), grp), 0, 0);
            l->addWidget(dIni, 0, 1);
            l->addWidget(new QLabel(QStringLiteral("Até:"), grp), 0, 2);
            l->addWidget(dFim, 0, 3);
            grade->addWidget(grp);
        };
        // The two periods differ on purpose of the picture: the first covers the whole month, 1 to
        // 31 October, the second only part of it, 10 to 20 October.
        periodo("grpEmissao", QStringLiteral("Emissão"), "edtEmissaoIni", "edtEmissaoFim", edtEmissaoIni, edtEmissaoFim,
                EncodeDate(2026, 10, 1), EncodeDate(2026, 10, 31));
        periodo("grpEntrega", QStringLiteral("Entrega"), "edtEntregaIni", "edtEntregaFim", edtEntregaIni, edtEntregaFim,
                EncodeDate(2026, 10, 10), EncodeDate(2026, 10, 20));
        auto* chk = new QCheckBox(QStringLiteral("Somente vendas faturadas"), pnlFiltro);
        chk->setObjectName(QStringLiteral("chkFaturadas"));
        chk->setChecked(true);
        grade->addWidget(chk);
        auto* salvo = new QLabel(QStringLiteral("Filtro salvo em 31/10/2026 (mês atual)"), &form);
        salvo->setObjectName(QStringLiteral("lblSalvo"));
        raiz->addWidget(salvo);
        auto* ok = new QPushButton(QStringLiteral("&Consultar"), &form);
        ok->setObjectName(QStringLiteral("btnConsultar"));
        raiz->addWidget(ok, 0, Qt::AlignRight);
    }
};

QImage antes()
{
    SetClockSource(&HojeDemo);
    FiltroVendas f;
    SetClockSource(nullptr);
    return ui::grabWidget(&f.form);
}

QImage depois()
{
    // Fetched before the clock is replaced, so whatever ambiente() does is not run under the demo
    // date.
    TdmFuncoesGerais& dm = *screens::comissao::ambiente().funcoes;
    SetClockSource(&HojeDemo);
    FiltroVendas f;
    // Changes the pickers inside the panel in place. The save date is 31 October and the clock
    // says 14 December, so the dates have two months to cross. It must run before the clock is
    // restored, or "this month" would be the real one.
    dm.AtualizaDatas(&f.form, f.pnlFiltro, QStringLiteral("ME"), kSalvoEm);
    SetClockSource(nullptr);
    return ui::grabWidget(&f.form);
}

const screens::Registration registered[] = {
    {"atualiza-datas-antes", antes},
    {"atualiza-datas-depois", depois},
};

}  // namespace
