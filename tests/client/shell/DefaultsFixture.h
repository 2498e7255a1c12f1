/*
 * Builds in memory, with no database or server, a small form whose controls have fixed object
 * names. Constructing a Tela fills a three-row dataset, links it through a data source to the
 * lookup combo, and creates each container before the controls inside it. The widgets hang below
 * the form by Qt parentage, so the raw pointers only borrow them and are valid while the Tela
 * lives.
 */
#pragma once
// A screen for the saved-defaults tests: a filter tab with one control of
// every class the defaults know, a group box inside it, and a control outside.
#include "client/components/TDatePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/StdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWidget>

namespace shelltest {

// T needs a constructor taking the parent widget. The parent owns the result, so callers must not
// delete it.
template <class T>
T* cria(QWidget* pai, const char* nome)
{
    auto* w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

struct Tela {
    Tela()
    {
        form.setObjectName(QStringLiteral("frmTeste"));
        // The fields are defined first because CreateDataSet builds the dataset from them.
        lista.FieldDefs.Add("CODIGO", ftInteger);
        lista.FieldDefs.Add("NOME", ftString, 20);
        lista.CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            lista.Append();
            lista.FieldByName("CODIGO").SetAsInteger(i);
            lista.FieldByName("NOME").SetAsString(QStringLiteral("Revenda %1").arg(i));
            lista.Post();
        }
        fonte.SetDataSet(&lista);

        tabFiltro = cria<QWidget>(&form, "tabFiltro");
        edtNome = cria<QLineEdit>(tabFiltro, "edtNome");
        mmoObs = cria<QPlainTextEdit>(tabFiltro, "mmoObs");
        rdgTipo = cria<TRadioGroup>(tabFiltro, "rdgTipo");
        rdgTipo->setItems({QStringLiteral("Novos"), QStringLiteral("Usados"), QStringLiteral("Todos")});
        cbxRevenda = cria<TDBLookupComboBox>(tabFiltro, "cbxRevenda");
        cbxRevenda->SetListSource(&fonte);
        // The key is CODIGO and the text shown is NOME: key 2 stands for "Revenda 2".
        cbxRevenda->SetKeyField(QStringLiteral("CODIGO"));
        cbxRevenda->SetListField(QStringLiteral("NOME"));
        // Controls in this box are grandchildren of tabFiltro, so only a recursive walk from the
        // tab reaches them.
        pnlOpcoes = cria<QGroupBox>(tabFiltro, "pnlOpcoes");
        cbxOrdem = cria<QComboBox>(pnlOpcoes, "cbxOrdem");
        cbxOrdem->addItems({QStringLiteral("Nome"), QStringLiteral("Código")});
        chkInativos = cria<QCheckBox>(pnlOpcoes, "chkInativos");
        speDias = cria<QSpinBox>(pnlOpcoes, "speDias");
        // A QSpinBox defaults to 0 to 99 and would clamp a value such as -5 to 0.
        speDias->setRange(-999, 999);
        clbMarcas = cria<TCheckListBox>(pnlOpcoes, "clbMarcas");
        clbMarcas->setItems({QStringLiteral("A"), QStringLiteral("B")});
        dtpInicio = cria<TDatePicker>(pnlOpcoes, "dtpInicio");
        lstContas = cria<QListWidget>(pnlOpcoes, "lstContas");
        // Parented to the form, so no walk down from tabFiltro finds it.
        edtFora = cria<QLineEdit>(&form, "edtFora");
    }

    QWidget form;
    TClientDataSet lista;
    // Declared after lista and so destroyed before it.
    TDataSource fonte;
    QWidget* tabFiltro;
    QLineEdit* edtNome;
    QPlainTextEdit* mmoObs;
    TRadioGroup* rdgTipo;
    TDBLookupComboBox* cbxRevenda;
    QGroupBox* pnlOpcoes;
    QComboBox* cbxOrdem;
    QCheckBox* chkInativos;
    QSpinBox* speDias;
    TCheckListBox* clbMarcas;
    TDatePicker* dtpInicio;
    QListWidget* lstContas;
    QLineEdit* edtFora;
};

}  // namespace shelltest
