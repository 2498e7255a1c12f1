// The scheme screen's record driven as the user drives it, on the stand-in
// with the demo database: a scheme is deleted with its rule links or, when
// paid in some period, not at all; a deleted scheme's code is never handed
// out again; a new scheme's grey yes/no boxes are stored as "N"; the key is
// typed only while a scheme is new; the company picker's OK on no row shown
// changes nothing.
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFormulaComissao.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/FindRegistro.h"
#include "client/components/cxDBGridVKR.h"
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
        if (!c.recusa.isEmpty()) {
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        }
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

// A description pasted in two lines (Windows' CR LF) is saved as the one line
// the edit shows, the line break one space.
TEST_F(FormulaCadastro, DescricaoColadaEmDuasLinhasGravaUmaLinha)
{
    const int codigo = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                            "and DES_COMISSAO = 'OFICINA'"));
    Abre(1, codigo);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("PECAS L1\r\nL2"));
    QTest::keyClick(tela->edtDescricao, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dm.cdsComissao.State(), dsEdit);
    EXPECT_EQ(tela->edtDescricao->text(), QStringLiteral("PECAS L1 L2"));
    Clica(nbPost);
    ASSERT_EQ(dm.cdsComissao.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO") + Onde(1, codigo)), QStringLiteral("PECAS L1 L2"));
}

// A description of blanks is refused as an empty one, saved with ✔ or
// posted by code: the stored description stays.
TEST_F(FormulaCadastro, DescricaoSoDeBrancosNaoGrava)
{
    const int codigo = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                            "and DES_COMISSAO = 'OFICINA'"));
    const QString obrigatorio = QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nDescrição");
    struct Caso {
        const char* nome;
        std::function<void()> grava;
    } casos[] = {
        {"✔", [&] {
             QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
             QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(tela->edtDescricao, QStringLiteral("   "));
             Clica(nbPost);
         }},
        {"posted by code", [&] {
             dm.cdsComissao.Edit();
             dm.cdsComissao.FieldByName(QStringLiteral("DES_COMISSAO")).SetAsString(QStringLiteral("\t  "));
             EXPECT_THROW(dm.cdsComissao.Post(), EAbort);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre(1, codigo);
        dialogos.expectMessage(obrigatorio, mrOk);
        c.grava();
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().text, obrigatorio);
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_EQ(dm.cdsComissao.State(), dsEdit);
        EXPECT_EQ(Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO") + Onde(1, codigo)), QStringLiteral("OFICINA"));
        Clica(nbCancel);
        ASSERT_EQ(dm.cdsComissao.State(), dsBrowse);
    }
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

// A new scheme saved with ✔ while its code box holds the focus: once stored,
// the box shows the code greyed and typing in it changes nothing, as on any
// stored scheme.
TEST_F(FormulaCadastro, OCodigoDaFormulaNovaGravadaNaoSeDigita)
{
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    Clica(nbInsert);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);
    const int codigo = comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("nova gravada"));
    for (auto [edit, valor] : {std::pair{tela->edtEmpresa, "1"}, std::pair{tela->edtRevenda, "1"}}) {
        edit->edit()->setFocus();
        QTest::keyClicks(edit->edit(), QString::fromLatin1(valor));
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
    }
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
    QTest::mouseClick(tela->edtCodigo, Qt::LeftButton);
    ASSERT_FALSE(tela->edtCodigo->isReadOnly());
    Clica(nbPost);
    ASSERT_EQ(comissao.State(), dsBrowse);
    ASSERT_EQ(Formulas(1, codigo), 1);
    EXPECT_TRUE(tela->edtCodigo->isReadOnly());
    EXPECT_EQ(tela->edtCodigo->palette().color(QPalette::Base), tela->edtCodigo->palette().color(QPalette::Window));
    QTest::mouseClick(tela->edtCodigo, Qt::LeftButton);
    QTest::keyClick(tela->edtCodigo, Qt::Key_End);
    QTest::keyClicks(tela->edtCodigo, QStringLiteral("7"));
    EXPECT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_EQ(Formulas(1, codigo), 1);
}

// The key of a stored scheme (company, dealership, code) is what its rule
// links and its paid results name, so it is typed only while the scheme is
// new. On the demo's scheme paid in 202502, typing 99 over the code and
// 2 over the company does nothing and their pickers do not open (the
// scripted dialogs fail on a dialog); the scheme stays browsed, and its row,
// links and paid marker stay under their key. "+" opens the three to typing
// and ✖ closes them again.
TEST_F(FormulaCadastro, AChaveSoSeDigitaNaFormulaNova)
{
    const int paga = Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO_PERIODO where COD_PERIODO = 202502"));
    const int vinculos = Vinculos(2, paga);
    ASSERT_GT(vinculos, 0);
    const auto pagas = [&] { return Conta(QStringLiteral("select count(*) from MCC_COMISSAO_PERIODO") + Onde(2, paga)); };
    ASSERT_EQ(pagas(), 1);
    Abre(2, paga);
    TClientDataSet& comissao = dm.cdsComissao;
    const auto digita = [](QWidget* edit, const QString& texto) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, texto);
    };
    digita(tela->edtCodigo, QStringLiteral("99"));
    digita(tela->edtEmpresa->edit(), QStringLiteral("2"));
    for (TDBEditSelRegistro* chave : {tela->edtEmpresa, tela->edtRevenda})
        QTest::mouseClick(chave->botao(), Qt::LeftButton);
    EXPECT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(paga));
    EXPECT_EQ(tela->edtEmpresa->edit()->text(), QStringLiteral("1"));
    EXPECT_FALSE(tela->navManutencao->Button(nbPost)->isEnabled());
    EXPECT_EQ(Formulas(2, paga), 1);
    EXPECT_EQ(Vinculos(2, paga), vinculos);
    EXPECT_EQ(pagas(), 1);
    EXPECT_EQ(Formulas(2, 99), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO where EMPRESA = 2 and REVENDA = 2 and COD_COMISSAO = %1").arg(paga)), 0);
    // Its other fields are still edited as before.
    digita(tela->edtDescricao, QStringLiteral("PAGA EM FEVEREIRO"));
    EXPECT_EQ(comissao.State(), dsEdit);
    EXPECT_TRUE(tela->edtCodigo->isReadOnly());
    EXPECT_FALSE(tela->edtEmpresa->edit()->isEnabled());
    Clica(nbPost);
    ASSERT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO") + Onde(2, paga)), QStringLiteral("PAGA EM FEVEREIRO"));

    Clica(nbInsert);
    ASSERT_EQ(comissao.State(), dsInsert);
    EXPECT_FALSE(tela->edtCodigo->isReadOnly());
    for (TDBEditSelRegistro* chave : {tela->edtEmpresa, tela->edtRevenda}) {
        EXPECT_TRUE(chave->edit()->isEnabled());
        EXPECT_TRUE(chave->botao()->isEnabled());
    }
    Clica(nbCancel);
    EXPECT_TRUE(tela->edtCodigo->isReadOnly());
    EXPECT_FALSE(tela->edtRevenda->botao()->isEnabled());
}

// "+" and the key of a stored scheme with rules typed (Empresa, Revenda,
// Código, Tab): the key is refused as it is typed, and the Regras page of
// the unsaved scheme shows none of the stored scheme's rules; its buttons do
// nothing (no question, no picker). Cancelling leaves both tables as they
// were.
TEST_F(FormulaCadastro, FormulaNovaComChaveDeOutraNaoMexeNasRegrasDela)
{
    const int outra = Conta(QStringLiteral("select min(COD_COMISSAO) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1"));
    const int vinculos = Vinculos(1, outra);
    ASSERT_GT(vinculos, 0);
    const int formulas = Conta(QStringLiteral("select count(*) from MCC_COMISSAO"));
    Clica(nbInsert);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);
    for (TDBEditSelRegistro* chave : {tela->edtEmpresa, tela->edtRevenda}) {
        QTest::mouseClick(chave->edit(), Qt::LeftButton);
        QTest::keyClicks(chave->edit(), QStringLiteral("1"));
        QTest::keyClick(chave->edit(), Qt::Key_Tab);
    }
    QTest::mouseClick(tela->edtCodigo, Qt::LeftButton);
    QTest::keyClick(tela->edtCodigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtCodigo, QString::number(outra));
    dialogos.expectMessage(QStringLiteral("Já existe um registro com estes valores em \"Empresa\", \"Revenda\" e \"Código\"."), mrOk);
    QTest::keyClick(tela->edtCodigo, Qt::Key_Tab);
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_EQ(comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(), outra);

    tela->pgcFormula->setCurrentWidget(tela->tstRegras);
    EXPECT_EQ(tela->vwRegras->gridWidget()->view()->model()->rowCount(), 0);
    for (QPushButton* botao : {tela->btnIncluir, tela->btnExcluir, tela->btnCopiar}) {
        EXPECT_FALSE(botao->isEnabled()) << botao->objectName().toStdString();
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    // The handlers themselves, as a key or an old enabled state would reach them.
    tela->btnExcluirClick();
    tela->btnIncluirClick();
    tela->btnCopiarClick();
    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(comissao.State(), dsInsert);
    Clica(nbCancel);
    EXPECT_EQ(Vinculos(1, outra), vinculos);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO")), formulas);
}

// A new scheme's company chosen, then its picker again with "ZZZ" in the
// Localizar box: OK with no row shown chooses nothing, the company stays in
// the edit and in the row, and the scheme is saved under it.
TEST_F(FormulaCadastro, OkSemLinhaNaEscolhaDaEmpresaNaoMudaNada)
{
    Clica(nbInsert);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);
    const int codigo = comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("empresa mantida"));
    for (auto [edit, valor] : {std::pair{tela->edtEmpresa, "1"}, std::pair{tela->edtRevenda, "2"}}) {
        edit->edit()->setFocus();
        QTest::keyClicks(edit->edit(), QString::fromLatin1(valor));
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
    }
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), comissao::okSemLinhaVisivel(QStringLiteral("ZZZ")));
    QTest::mouseClick(tela->edtEmpresa->botao(), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(tela->edtEmpresa->edit()->text(), QStringLiteral("1"));
    EXPECT_EQ(comissao.FieldByName(QStringLiteral("EMPRESA")).AsString(), QStringLiteral("1"));
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
    Clica(nbPost);
    ASSERT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO") + Onde(2, codigo)), QStringLiteral("EMPRESA MANTIDA"));
}

}  // namespace
