// Every key edit of the maintenance screens with a picker beside it: the
// picker opens on the row of the code the edit holds (that code exactly, not
// the first row nor one that merely starts alike), so OK without moving
// keeps the code.
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPermissoes.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/FindRegistro.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/TelaComissaoFixture.h"
#include "tests/support/Pixels.h"

namespace {

// What the picker showed when it opened, and what it answered.
struct Aberto {
    QString codigo;  // the key of the row current when it opened
    int linhas = 0;
    bool linhaMostrada = false;  // the grid shows that row, current
    bool linhaNaVista = false;   // in sight, without scrolling
    // The list scrolled to its end, and the brightness of the first and the
    // last third of its vertical bar as drawn: the thumb is the darker.
    bool rolada = false;
    double luzTopo = 0;
    double luzBase = 0;
};

// The mean brightness of rows [de, ate) of `img`.
double luzMedia(const QImage& img, int de, int ate)
{
    double soma = 0;
    int n = 0;
    for (int y = de; y < ate; ++y)
        for (int x = 0; x < img.width(); ++x, ++n)
            soma += testsupport::luz(img.pixelColor(x, y));
    return n ? soma / n : 0;
}

// The picker of `edit` opened by a click on its magnifier; `mexe` drives it
// once shown, then OK is clicked.
Aberto abrePicker(testsupport::DialogScript& dialogos, TEditSelRegistro* edit,
                  const std::function<void(ui::GridWidget&)>& mexe = {})
{
    Aberto aberto;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        auto* frm = d->findChild<TfrmFindRegistro*>();
        ui::GridWidget& grade = *frm->cxgrdbtblvwConsulta->gridWidget();
        TClientDataSet& linhas = *frm->cdsConsRegistro;
        aberto.codigo = linhas.Fields(0).AsString();
        aberto.linhas = linhas.RecordCount();
        aberto.linhaMostrada = grade.currentSourceRow() == linhas.RecNo() - 1;
        QCoreApplication::processEvents();
        const QRect linha = grade.view()->visualRect(grade.view()->currentIndex());
        aberto.linhaNaVista = linha.isValid() && grade.view()->viewport()->rect().contains(linha);
        QScrollBar* barra = grade.view()->verticalScrollBar();
        aberto.rolada = barra->maximum() > 0 && barra->value() == barra->maximum();
        const QImage desenho = barra->grab().toImage();
        const int terco = desenho.height() / 3;
        aberto.luzTopo = luzMedia(desenho, 0, terco);
        aberto.luzBase = luzMedia(desenho, desenho.height() - terco, desenho.height());
        if (mexe)
            mexe(grade);
        QTest::mouseClick(frm->btnOk, Qt::LeftButton);
        return mrCancel;  // only the click on OK confirms
    });
    QTest::mouseClick(edit->botao(), Qt::LeftButton);
    return aberto;
}

class ChaveComLupa : public comissao::TelaComissao {
protected:
    // Chooses the last row of the picker of `edit`, then opens the picker
    // again and confirms it unmoved: it opens on that row and keeps it.
    void confereEdit(TEditSelRegistro* edit)
    {
        SCOPED_TRACE(edit->objectName().toStdString());
        abrePicker(dialogos, edit, [](ui::GridWidget& grade) {
            QTest::keyClick(grade.view(), Qt::Key_End, Qt::ControlModifier);
        });
        ASSERT_EQ(dialogos.pending(), 0);
        const QString escolhido = edit->edit()->text();
        ASSERT_FALSE(escolhido.isEmpty());

        const Aberto aberto = abrePicker(dialogos, edit);
        ASSERT_EQ(dialogos.pending(), 0);
        ASSERT_GE(aberto.linhas, 2) << "a picker of one row shows nothing";
        EXPECT_EQ(aberto.codigo, escolhido);
        EXPECT_TRUE(aberto.linhaMostrada);
        EXPECT_TRUE(aberto.linhaNaVista);
        // Opened on its last row, a list that scrolls shows its thumb at the end.
        if (aberto.rolada) {
            EXPECT_LT(aberto.luzBase, aberto.luzTopo);
        }
        EXPECT_EQ(edit->edit()->text(), escolhido);
    }
    // Types `codigo` over the key edit and leaves it, as a user does.
    static void digita(TEditSelRegistro* edit, const QString& codigo)
    {
        edit->edit()->selectAll();
        QTest::keyClick(edit->edit(), Qt::Key_Delete);
        QTest::keyClicks(edit->edit(), codigo);
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
    }
};

TEST_F(ChaveComLupa, FeriasUsuario)
{
    std::unique_ptr<TfrmMntFerias> tela = mostraTela<TfrmMntFerias>();
    tela->ckbTodos->setChecked(true);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->navManutencao->Button(nbInsert)->click();
    ASSERT_EQ(dm.cdsFerias.State(), dsInsert);
    confereEdit(tela->edtVendedor);
    // A code another code starts with ("1" and "10") opens on its own row.
    tela->edtVendedor->edit()->clear();
    const QString menor = Texto(QStringLiteral(
        "select min(USU.USUARIO) from GER_USUARIO USU, FAT_VENDEDOR VEN where USU.USUARIO = VEN.USUARIO and "
        "VEN.EMPRESA = 1 and VEN.REVENDA = 1"));
    QTest::keyClicks(tela->edtVendedor->edit(), menor);
    EXPECT_EQ(abrePicker(dialogos, tela->edtVendedor).codigo, menor);
    EXPECT_EQ(tela->edtVendedor->edit()->text(), menor);
    tela->navManutencao->BtnClick(nbCancel);
}

TEST_F(ChaveComLupa, FormulasEmpresaERevenda)
{
    std::unique_ptr<TfrmMntFormulaComissao> tela = mostraTela<TfrmMntFormulaComissao>();
    tela->ckbTodos->setChecked(true);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->navManutencao->Button(nbInsert)->click();
    ASSERT_EQ(dm.cdsComissao.State(), dsInsert);
    confereEdit(tela->edtEmpresa);
    // Company 1, whose dealerships are several.
    digita(tela->edtEmpresa, QStringLiteral("1"));
    confereEdit(tela->edtRevenda);
    tela->navManutencao->BtnClick(nbCancel);
}

TEST_F(ChaveComLupa, ExtrasEmpresaRevendaEUsuario)
{
    std::unique_ptr<TfrmMntMovimento> tela = mostraTela<TfrmMntMovimento>();
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->navManutencao->BtnClick(nbInsert);
    ASSERT_EQ(dm.cdsMovimento.State(), dsInsert);
    // The dealerships of the session's company, before a company is chosen.
    confereEdit(tela->edtRevendaVen);
    confereEdit(tela->edtEmpresaVen);
    confereEdit(tela->edtUsuarioVen);
    tela->navManutencao->BtnClick(nbCancel);
}

TEST_F(ChaveComLupa, PermissoesUsuarioETipo)
{
    std::unique_ptr<TfrmMntPermissoes> tela = mostraTela<TfrmMntPermissoes>();
    tela->navCadastro->BtnClick(nbInsert);
    ASSERT_EQ(dm.cdsPermissoes.State(), dsInsert);
    confereEdit(tela->edtUsuario);
    confereEdit(tela->edtTipoFormula);
    tela->navCadastro->BtnClick(nbCancel);
}

}  // namespace
