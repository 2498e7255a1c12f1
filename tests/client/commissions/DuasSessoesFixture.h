/*
 * Extends the single-user payment fixture with a second complete session connected to the same
 * server port, so a test can interleave two users' actions. Both sessions share one set of process
 * globals, so a test calls the matching switch before it acts on a screen; setup ends with the
 * first session active. The static helpers take the form to work on and tick or read a scheme in
 * its list, but they do not switch the globals themselves.
 */
#pragma once
// Two bookkeepers on one stand-in: each a session of its own (session object,
// connection module, commission module and calculation screen), the process's
// globals pointing at the one whose screen is being used.
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "client/components/cxDBGridVKR.h"
#include "client/utils/UVariaveis.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/PagamentoFixture.h"

namespace pagamento {

class DuasSessoes : public PagamentoTela {
protected:
    // Declaration order matters: the connection takes the address of the session object and the
    // module takes both, so reverse destruction releases the dependents first.
    TAplicacao aplB;
    TdmConexao conexaoB{&aplB};
    std::unique_ptr<TdmVazozidizIzovezodazor> dmB;
    QPointer<TfrmCalculoComissao> formB;

    void SetUp() override
    {
        // The base must run first, since the port, the first session and the calculators used
        // below come from it.
        PagamentoTela::SetUp();
        teste::ConectaDireto(aplB, conexaoB, servidorPagamento->port());
        aplB.SetEmpresa(7);
        aplB.SetRevenda(7);
        aplB.SetDataProcessamento(calculo::dia(31));
        dmB = std::make_unique<TdmVazozidizIzovezodazor>(&conexaoB, &aplB);
        // The second session's globals are in place before its form is created and loads its
        // schemes, so code reading them there finds this session and not the first.
        usaB();
        formB = ui::createForm<TfrmCalculoComissao>(nullptr, dmB.get());
        formB->motor().calculators() = motor->calculators();
        formB->edtPeriodo->setText(QStringLiteral("990301"));
        formB->edtDataIni->SetDate(calculo::dia(1));
        formB->edtDataFim->SetDate(calculo::dia(31));
        formB->CarregaFormulas(QStringLiteral("C"));
        usaA();
        form->show();
        formB->show();
    }
    void TearDown() override
    {
        usaA();
        // The form was created without an owner and works on dmB, so it goes before the module is
        // reset. The QPointer is null if the form is already gone, and deleting null does nothing.
        delete formB.data();
        TecnologiaGlobal.clear();
        BancoDadosGlobal.clear();
        // These two point into a session's connection without owning it, so they are cleared
        // before the sessions are torn down.
        RemoteServerGlobal = nullptr;
        ConexaoSCGlobal = nullptr;
        dmB.reset();
        PagamentoTela::TearDown();
    }
    void usaA()
    {
        Aplicacao = &apl2;
        dmConexao = &conexao2;
        dmVazozidizIzovezodazor = dm.get();
        publicaTecnologia(apl2, conexao2);
    }
    void usaB()
    {
        Aplicacao = &aplB;
        dmConexao = &conexaoB;
        dmVazozidizIzovezodazor = dmB.get();
        publicaTecnologia(aplB, conexaoB);
    }
    // The components (the grids restoring their layouts) work through the
    // application server on the session's connection.
    static void publicaTecnologia(TAplicacao& apl, TdmConexao& conexao)
    {
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = apl.BancoDados();
        RemoteServerGlobal = &conexao.DSProviderdmConexao;
        ConexaoSCGlobal = conexao.xPbConexaoSC.get();
    }
    static void Marca(TfrmCalculoComissao* f, int formula)
    {
        // Sets the flag straight in the dataset, without touching the grid. A failed ASSERT leaves
        // only this helper, so the calling test carries on.
        TClientDataSet& l = f->motor().cdsFormula;
        ASSERT_TRUE(l.Locate(QStringLiteral("EMPRESA;FORMULA"), QVariantList{7, formula}));
        l.Edit();
        l.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
        l.Post();
    }
    // Ticks "Sel." of the scheme's row in the screen's list as the user does:
    // a click on the row's cell, then the space bar.
    static void MarcaNaGrade(TfrmCalculoComissao* f, int formula)
    {
        ui::GridWidget* grade = f->vwFormulas->gridWidget();
        QTableView* visao = grade->view();
        QAbstractItemModel* m = visao->model();
        // Columns are looked up by field name, so the helper does not depend on their order; -1
        // means not shown.
        int colFormula = -1, colSel = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString campo = grade->model()->visibleColumn(c).fieldName;
            if (campo == u"FORMULA")
                colFormula = c;
            else if (campo == u"EXECUTA")
                colSel = c;
        }
        ASSERT_GE(colFormula, 0);
        ASSERT_GE(colSel, 0);
        for (int linha = 0; linha < m->rowCount(); ++linha) {
            if (m->index(linha, colFormula).data().toString() != QString::number(formula))
                continue;
            const QModelIndex celula = m->index(linha, colSel);
            visao->scrollTo(celula);
            // The click lands on the scheme number's cell, and the current index then moves to the
            // tick cell so that the space bar acts there.
            QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, visao->visualRect(m->index(linha, colFormula)).center());
            visao->setCurrentIndex(celula);
            QTest::keyClick(visao, Qt::Key_Space);
            ASSERT_EQ(m->index(linha, colSel).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << formula;
            return;
        }
        ADD_FAILURE() << "scheme not listed: " << formula;
    }
    static QString Tipo(TfrmCalculoComissao* f, int formula)
    {
        // Locate moves the list's current row when it finds the scheme. The marker text tells a
        // missing row from an empty type.
        TClientDataSet& l = f->motor().cdsFormula;
        return l.Locate(QStringLiteral("EMPRESA;FORMULA"), QVariantList{7, formula})
                   ? l.FieldByName(QStringLiteral("DES_TIPO_CALCULO")).AsString()
                   : QStringLiteral("<sem linha>");
    }
};

}  // namespace pagamento
