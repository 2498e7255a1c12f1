// Every key edit of the maintenance screens with a picker beside it: the
// picker opens on the row of the code the edit holds (that code exactly, not
// the first row nor one that merely starts alike), so OK without moving
// keeps the code. Under the plain look and the dark skin alike, a list
// opened on its last rows shows its scrollbar's thumb at the end. A picker
// of several choices opens on the first row it comes with ticked.
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <optional>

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
    // The list scrolled to its end, and the brightness, down the middle of
    // its vertical bar as drawn, of the track just below the upper arrow
    // and of the thumb just above the lower one; and of the bar's text.
    bool rolada = false;
    double luzTrilho = 0;
    double luzPolegar = 0;
    double luzTexto = 0;
};

// Brightness levels a thumb stands out of its track by, at least.
constexpr double kRelevoDoPolegar = 40;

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
        // The arrows are as tall as the bar is wide.
        const int lado = desenho.width();
        aberto.luzTrilho = testsupport::luz(desenho.pixelColor(lado / 2, lado + 2));
        aberto.luzPolegar = testsupport::luz(desenho.pixelColor(lado / 2, desenho.height() - lado - 3));
        aberto.luzTexto = testsupport::luz(barra->palette().color(QPalette::WindowText));
        if (mexe)
            mexe(grade);
        QTest::mouseClick(frm->btnOk, Qt::LeftButton);
        return mrCancel;  // only the click on OK confirms
    });
    QTest::mouseClick(edit->botao(), Qt::LeftButton);
    return aberto;
}

// The pickers under the plain look (false) and the dark skin (true).
class ChaveComLupa : public comissao::TelaComissao, public ::testing::WithParamInterface<bool> {
protected:
    ChaveComLupa()
    {
        if (GetParam())
            skin.emplace();
    }
    std::optional<comissao::SkinEscura> skin;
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
        // Opened on its last row, a list that scrolls shows its thumb at the
        // end, standing out of the track towards the text's colour (darker
        // on a light look, lighter on a dark one).
        if (aberto.rolada) {
            EXPECT_GT(std::abs(aberto.luzPolegar - aberto.luzTrilho), kRelevoDoPolegar);
            EXPECT_LT(std::abs(aberto.luzPolegar - aberto.luzTexto), std::abs(aberto.luzTrilho - aberto.luzTexto));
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

TEST_P(ChaveComLupa, FeriasUsuario)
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

TEST_P(ChaveComLupa, FormulasEmpresaERevenda)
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

TEST_P(ChaveComLupa, ExtrasEmpresaRevendaEUsuario)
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

TEST_P(ChaveComLupa, PermissoesUsuarioETipo)
{
    std::unique_ptr<TfrmMntPermissoes> tela = mostraTela<TfrmMntPermissoes>();
    tela->navCadastro->BtnClick(nbInsert);
    ASSERT_EQ(dm.cdsPermissoes.State(), dsInsert);
    confereEdit(tela->edtUsuario);
    confereEdit(tela->edtTipoFormula);
    tela->navCadastro->BtnClick(nbCancel);
}

// A picker of several choices opens on the first row it comes with ticked
// (a scheme's salespeople, far down the list of users), in sight: what OK
// keeps is what the user sees ticked.
class SeletorMarcado : public comissao::TelaComissao {};

TEST_F(SeletorMarcado, OpensOnItsFirstTickedRowInSight)
{
    // The picker lists the users by login: the last two logins stand last.
    const QString ativos = QStringLiteral("from GER_USUARIO where coalesce(ATIVO, 'N') = 'S'");
    const QString ultimo = Texto(QStringLiteral("select min(USUARIO) %1 and LOGIN = (select max(LOGIN) %1)").arg(ativos));
    const QString penultimo = Texto(
        QStringLiteral("select min(USUARIO) %1 and LOGIN = (select max(LOGIN) %1 and LOGIN < (select max(LOGIN) %1))")
            .arg(ativos));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update MCC_COMISSAO set VENDEDOR = '%1,%2' where EMPRESA = 1 and "
                                                  "REVENDA = 1 and DES_COMISSAO = 'OFICINA'")
                                       .arg(ultimo, penultimo)));
    std::unique_ptr<TfrmMntFormulaComissao> tela = mostraTela<TfrmMntFormulaComissao>();
    tela->ckbTodos->setChecked(true);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    ASSERT_TRUE(dm.cdsComissao.Locate(QStringLiteral("DES_COMISSAO"), QStringLiteral("OFICINA")));
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    QString atual;
    QStringList marcados;
    bool naVista = false;
    int linhas = 0;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        QCoreApplication::processEvents();
        auto* frm = d->findChild<TfrmFindRegistro*>();
        ui::GridWidget& grade = *frm->cxgrdbtblvwConsulta->gridWidget();
        TClientDataSet& ds = *frm->cdsConsRegistro;
        linhas = ds.RecordCount();
        atual = ds.FieldByName(QStringLiteral("Usuario")).AsString();
        const QRect linha = grade.view()->visualRect(grade.view()->currentIndex());
        naVista = grade.currentSourceRow() == ds.RecNo() - 1 && linha.isValid() &&
                  grade.view()->viewport()->rect().contains(linha);
        const TBookmark aqui = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                marcados << ds.FieldByName(QStringLiteral("Usuario")).AsString();
        ds.GotoBookmark(aqui);
        return mrCancel;
    });
    tela->SpeedButton1->click();
    ASSERT_EQ(dialogos.pending(), 0);
    ASSERT_EQ(marcados.size(), 2);
    ASSERT_GT(linhas, 20) << "a list this short shows its ticked rows anyway";
    EXPECT_EQ(atual, marcados.first());
    EXPECT_TRUE(naVista);
}

INSTANTIATE_TEST_SUITE_P(Aparencias, ChaveComLupa, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "SkinEscura" : "Simples"); });

}  // namespace
