#pragma once
// The calculation screen of the pictures on the period of the demo's paid
// scheme: shared by the screen's own pictures and by those of its export.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

#include "client/commissions/CalculoComissao.h"
#include "client/components/TDatePicker.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "screens/client/commissions/AmbienteComissao.h"

namespace screens::comissao {

// The period that holds the demo's paid scheme, and that scheme.
struct Paga {
    int periodo = 0, empresa = 0, revenda = 0, comissao = 0;
};

inline Paga formulaPaga()
{
    Ambiente& a = ambiente();
    TClientDataSet* lido = nullptr;
    Paga p;
    if (a.conexao->RetornaDataset(lido, QStringLiteral("select COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO "
                                                       "from MCC_COMISSAO_PERIODO order by COD_PERIODO"))) {
        std::unique_ptr<TClientDataSet> ds(lido);
        if (!ds->IsEmpty()) {
            p.periodo = ds->FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
            p.empresa = ds->FieldByName(QStringLiteral("EMPRESA")).AsInteger();
            p.revenda = ds->FieldByName(QStringLiteral("REVENDA")).AsInteger();
            p.comissao = ds->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
        }
    }
    return p;
}

// The screen on the period of the paid scheme, its list loaded (the picker's
// choice made directly).
inline std::unique_ptr<TfrmCalculoComissao> telaNoPeriodo(const Paga& paga)
{
    Ambiente& a = ambiente();
    std::unique_ptr<TfrmCalculoComissao> tela(ui::createForm<TfrmCalculoComissao>(nullptr, a.dm.get()));
    tela->show();
    const int periodo = paga.periodo ? paga.periodo : 202503;
    tela->edtPeriodo->setText(QString::number(periodo));
    TClientDataSet* lido = nullptr;
    if (a.conexao->RetornaDataset(lido, QStringLiteral("select DTA_INICIO, DTA_FIM from MCC_PERIODO where COD_PERIODO = ") +
                                            QString::number(periodo))) {
        std::unique_ptr<TClientDataSet> ds(lido);
        if (!ds->IsEmpty()) {
            tela->edtDataIni->SetDate(ds->FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime());
            tela->edtDataFim->SetDate(ds->FieldByName(QStringLiteral("DTA_FIM")).AsDateTime());
        }
    }
    tela->memTxtRodape->setPlainText(QStringLiteral("Conferido pelo departamento pessoal."));
    tela->CarregaFormulas(QStringLiteral("C"));
    return tela;
}

inline void marca(TfrmCalculoComissao& tela, int empresa, int revenda, int comissao)
{
    TClientDataSet& f = tela.motor().cdsFormula;
    if (!f.Locate(QStringLiteral("EMPRESA;REVENDA;FORMULA"), QVariantList{empresa, revenda, comissao}))
        return;
    f.Edit();
    f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
    f.Post();
}

}  // namespace screens::comissao
