// The scheme screen's record driven as the user drives it, on the stand-in
// with the demo database: a scheme is deleted with its rule links or, when
// paid in some period, not at all; a deleted scheme's code is never handed
// out again; a new scheme's grey yes/no boxes are stored as "N".
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFormulaComissao.h"
#include "client/components/EditSelRegistro.h"
#include "platform/ui/DBControls.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

const QString kExcluir = QStringLiteral("Excluir este registro?");

class FormulaCadastro : public comissao::TelaAberta<TfrmMntFormulaComissao> {
protected:
    // The scheme `codigo` of 1.`revenda` on the record tab, through the filter.
    void Abre(int revenda, int codigo)
    {
        tela->btnLimparClick();
        tela->edtFormulaCon->setText(QStringLiteral("1.%1.%2").arg(revenda).arg(codigo));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        ASSERT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    }
    QString Onde(int revenda, int codigo) const
    {
        return QStringLiteral(" where EMPRESA = 1 and REVENDA = %1 and COD_COMISSAO = %2").arg(revenda).arg(codigo);
    }
    int Formulas(int revenda, int codigo) { return Conta(QStringLiteral("select count(*) from MCC_COMISSAO") + Onde(revenda, codigo)); }
    int Vinculos(int revenda, int codigo) { return Conta(QStringLiteral("select count(*) from MCC_COMISSAO_REGRA") + Onde(revenda, codigo)); }
    void Clica(TNavigateBtn botao) { QTest::mouseClick(tela->navManutencao->Button(botao), Qt::LeftButton); }
};

// The delete button: an unpaid scheme goes with its rule links; one paid in
// a period stays whole, with the periods named; "Não" deletes nothing.
TEST_F(FormulaCadastro, ExcluirLevaOsVinculosOuRecusaAFormulaPaga)
{
    // The demo's scheme of 1.2 paid in 202502, with its rules.
    const int paga = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO_PERIODO where COD_PERIODO = 202502"));
    const int vinculosPaga = Vinculos(2, paga);
    ASSERT_GT(vinculosPaga, 0);
    const int livre = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                           "and DES_COMISSAO = 'VENDEDORES DE PECAS'"));
    const int vinculosLivre = Vinculos(1, livre);
    ASSERT_GT(vinculosLivre, 1);
    ASSERT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO_PERIODO") + Onde(1, livre)), 0);

    struct Caso {
        const char* nome;
        int revenda, codigo;
        TModalResult resposta;
        QString recusa;  // the warning after "Sim", when refused
        bool excluida;
    };
    const Caso casos[] = {
        {"não", 1, livre, mrNo, QString(), false},
        {"paga em 202502", 2, paga, mrYes,
         QStringLiteral("A fórmula %1 não pode ser excluída: possui comissão paga no(s) período(s) 202502.").arg(paga), false},
        {"sem pagamento", 1, livre, mrYes, QString(), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre(c.revenda, c.codigo);
        const int vinculos = Vinculos(c.revenda, c.codigo);
        dialogos.expectMessage(kExcluir, c.resposta);
        if (!c.recusa.isEmpty())
            dialogos.expectMessage(c.recusa, mrOk);
        Clica(nbDelete);
        EXPECT_EQ(dialogos.pending(), 0);
        if (!c.recusa.isEmpty())
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_EQ(Formulas(c.revenda, c.codigo), c.excluida ? 0 : 1);
        EXPECT_EQ(Vinculos(c.revenda, c.codigo), c.excluida ? 0 : vinculos);
        EXPECT_EQ(dm.cdsComissao.RecordCount(), c.excluida ? 0 : 1);
        EXPECT_EQ(dm.cdsComissao.ChangeCount(), 0);
        EXPECT_FALSE(conexao.EmTransacao());
    }
    // Nothing of the deleted scheme stays on the rules page.
    EXPECT_FALSE(dm.cdsComissaoRegra.Active() && !dm.cdsComissaoRegra.IsEmpty());
    EXPECT_FALSE(tela->btnExcluir->isEnabled());

    // Ctrl+Delete in a record edit takes the same road.
    Abre(2, paga);
    dialogos.expectMessage(kExcluir, mrYes);
    dialogos.expectMessage(QStringLiteral("possui comissão paga"), mrOk);
    tela->edtDescricao->setFocus();
    QTest::keyClick(tela->edtDescricao, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Formulas(2, paga), 1);
    EXPECT_EQ(Vinculos(2, paga), vinculosPaga);
}

// A code once handed out is not handed out again: the demo's last scheme
// (with its rules), reopened and deleted, leaves "+" proposing the code after
// it, and the new scheme starts without rules.
TEST_F(FormulaCadastro, CodigoDeFormulaExcluidaNaoVoltaNoProximoIncluir)
{
    const int ultima = Conta(QStringLiteral("select max(COD_COMISSAO) from MCC_COMISSAO"));
    const int revenda = Conta(QStringLiteral("select REVENDA from MCC_COMISSAO where EMPRESA = 1 and COD_COMISSAO = %1").arg(ultima));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from MCC_COMISSAO_PERIODO") + Onde(revenda, ultima)));
    ASSERT_GT(Vinculos(revenda, ultima), 0);
    Abre(revenda, ultima);
    dialogos.expectMessage(kExcluir, mrYes);
    Clica(nbDelete);
    ASSERT_EQ(Formulas(revenda, ultima), 0);
    ASSERT_EQ(Vinculos(revenda, ultima), 0);

    Clica(nbInsert);
    ASSERT_EQ(dm.cdsComissao.State(), dsInsert);
    EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(), ultima + 1);
    EXPECT_TRUE(!dm.cdsComissaoRegra.Active() || dm.cdsComissaoRegra.IsEmpty());
    Clica(nbCancel);
}

// A new scheme saved without touching "Calcula DSR" and "DSR Embutido": the
// boxes show unchecked, not grey, and the row holds "N" in both.
TEST_F(FormulaCadastro, NovaFormulaGuardaNNasCaixasNaoMarcadas)
{
    Abre(1, Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and DES_COMISSAO = 'OFICINA'")));
    ASSERT_EQ(tela->ckbCalcDSR->checkState(), Qt::Checked);  // the scheme shown before calculates the rest
    Clica(nbInsert);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);
    const int codigo = comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
    EXPECT_EQ(tela->ckbCalcDSR->checkState(), Qt::Unchecked);
    EXPECT_EQ(tela->ckbDSREmbutido->checkState(), Qt::Unchecked);

    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("sem dsr"));
    for (auto [edit, valor] : {std::pair{tela->edtEmpresa, "1"}, std::pair{tela->edtRevenda, "1"}}) {
        edit->edit()->setFocus();
        QTest::keyClicks(edit->edit(), QString::fromLatin1(valor));
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
    }
    // The salespeople come from their picker (the edit is read-only).
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
    Clica(nbPost);
    ASSERT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_COMISSAO || '|' || coalesce(CALC_DSR, '?') || '|' || coalesce(DSR_EMBUTIDO, '?') || '|' || "
                                   "coalesce(PERMISSAO, '?') from MCC_COMISSAO") +
                    Onde(1, codigo)),
              QStringLiteral("SEM DSR|N|N|N"));
}

}  // namespace
