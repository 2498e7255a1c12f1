// The payroll layout screen on the demo layout (fields 1 to 9; 6, 7 and 8
// available, 8 with order 0, 9 sharing order 5 with field 5): moving fields
// between the lists, what "&Gravar" writes, cancelling, an empty table and a
// row the server refuses.
#include "client/commissions/MntLayoutArquivo.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

using comissao::Cadastro;

class MntLayoutArquivo : public Cadastro {
protected:
    void SetUp() override
    {
        Cadastro::SetUp();
        form = ui::createForm<TfrmMntLayoutArquivo>();
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        Cadastro::TearDown();
    }

    // The codes a list shows, top to bottom.
    static QList<int> lista(TcxGridDBTableView* vista)
    {
        QList<int> codigos;
        ui::GridModel* grade = vista->gridWidget()->model();
        for (int r = 0; r < grade->rowCount(); ++r) {
            const int linha = grade->sourceRowOfDisplay(r);
            if (linha >= 0)
                codigos << vista->Level()->value(linha, QStringLiteral("COD_CAMPO")).toInt();
        }
        return codigos;
    }
    // Focuses a field in a list and clicks the button.
    void move(TcxGridDBTableView* vista, TClientDataSet& copia, int codigo, void (TfrmMntLayoutArquivo::*clique)())
    {
        ASSERT_TRUE(copia.FindKey({codigo}));
        vista->gridWidget()->setCurrentSourceRow(copia.RecNo() - 1);
        (form->*clique)();
    }
    void edita(int codigo, const char* campo, int valor)
    {
        TClientDataSet& ds = *form->cdsSelecionados;
        ASSERT_TRUE(ds.FindKey({codigo}));
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
        ds.Post();
    }
    // The stored row: SELECIONADO|ORDEM|TAMANHO|DECIMAIS.
    QString gravado(int codigo)
    {
        return conexao.ExecutaSQLString(QStringLiteral("select SELECIONADO || '|' || ORDEM || '|' || TAMANHO || '|' || "
                                                       "DECIMAIS from MCC_LAYOUT_ARQUIVO where COD_CAMPO = %1")
                                             .arg(codigo));
    }

    QPointer<TfrmMntLayoutArquivo> form;
};

TEST_F(MntLayoutArquivo, ListsShowTheFieldsByMarkAndTheChosenOnesByStoredOrder)
{
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{6, 7, 8}));
    // Stored orders 1, 2, 3, 4, 5, 5: never renumbered.
    EXPECT_EQ(lista(form->vwSelecionados), (QList<int>{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(form->cdsDisponiveis->RecordCount(), 9);
    EXPECT_EQ(form->cdsSelecionados->RecordCount(), 9);
}

TEST_F(MntLayoutArquivo, MovesKeepOrderWidthAndDecimalsAndGravarWritesEveryRow)
{
    move(form->vwDisponiveis, *form->cdsDisponiveis, 8, &TfrmMntLayoutArquivo::btnSelecionarClick);
    // Order 0 puts it first.
    EXPECT_EQ(lista(form->vwSelecionados), (QList<int>{8, 1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{6, 7}));

    // A width edited and then removed is still written; the upper list keeps
    // the width read at show.
    edita(3, "TAMANHO", 45);
    edita(3, "DECIMAIS", 1);
    move(form->vwSelecionados, *form->cdsSelecionados, 3, &TfrmMntLayoutArquivo::btnRemoverClick);
    EXPECT_EQ(lista(form->vwDisponiveis), (QList<int>{3, 6, 7}));
    ASSERT_TRUE(form->cdsDisponiveis->FindKey({3}));
    EXPECT_EQ(form->cdsDisponiveis->FieldByName(QStringLiteral("TAMANHO")).AsInteger(), 40);

    // Chosen and removed again: as it was.
    move(form->vwDisponiveis, *form->cdsDisponiveis, 7, &TfrmMntLayoutArquivo::btnSelecionarClick);
    move(form->vwSelecionados, *form->cdsSelecionados, 7, &TfrmMntLayoutArquivo::btnRemoverClick);
    EXPECT_EQ(gravado(3), QStringLiteral("S|3|40|0"));  // nothing written before "&Gravar"

    form->btnFecharCon->click();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    struct Caso {
        int codigo;
        const char* linha;
    } casos[] = {{8, "S|0|3|0"}, {3, "N|3|45|1"}, {7, "N|7|6|0"}, {9, "S|5|6|0"}, {1, "S|1|10|0"}};
    for (const Caso& c : casos)
        EXPECT_EQ(gravado(c.codigo), QString::fromLatin1(c.linha)) << c.codigo;
}

TEST_F(MntLayoutArquivo, CancelDropsEveryMoveAndEdit)
{
    move(form->vwDisponiveis, *form->cdsDisponiveis, 6, &TfrmMntLayoutArquivo::btnSelecionarClick);
    edita(1, "TAMANHO", 99);
    form->btnCancelar->click();
    EXPECT_EQ(gravado(6), QStringLiteral("N|6|12|2"));
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
}

TEST_F(MntLayoutArquivo, AnEmptyTableShowsTwoEmptyListsAndGravarCloses)
{
    delete form.data();
    Banco(QStringLiteral("delete from MCC_LAYOUT_ARQUIVO"));
    form = ui::createForm<TfrmMntLayoutArquivo>();
    form->show();
    EXPECT_TRUE(lista(form->vwDisponiveis).isEmpty());
    EXPECT_TRUE(lista(form->vwSelecionados).isEmpty());
    form->btnSelecionar->click();  // nothing focused: nothing happens
    form->btnFecharCon->click();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_LAYOUT_ARQUIVO")), 0);
}

TEST_F(MntLayoutArquivo, ARefusedRowUndoesTheOthersShowsWhyAndKeepsTheScreenOpen)
{
    Banco(QStringLiteral("CREATE TRIGGER recusa_layout BEFORE UPDATE ON MCC_LAYOUT_ARQUIVO WHEN NEW.COD_CAMPO = 6 "
                         "BEGIN SELECT RAISE(ABORT, 'campo bloqueado pela folha'); END;"));
    edita(1, "TAMANHO", 11);
    move(form->vwDisponiveis, *form->cdsDisponiveis, 6, &TfrmMntLayoutArquivo::btnSelecionarClick);
    dialogos.expectMessage(QStringLiteral("campo bloqueado pela folha"), mrOk);
    form->btnFecharCon->click();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // Rows 1 to 5 came before the refused one: none of them stays written.
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|10|0"));
    EXPECT_EQ(gravado(6), QStringLiteral("N|6|12|2"));
    EXPECT_FALSE(conexao.EmTransacao());

    // Once the payroll lets go, the same choice is written.
    Banco(QStringLiteral("DROP TRIGGER recusa_layout"));
    form->btnFecharCon->click();
    EXPECT_EQ(gravado(1), QStringLiteral("S|1|11|0"));
    EXPECT_EQ(gravado(6), QStringLiteral("S|6|12|2"));
}

// Opened from the main window, the screen's "Cancelar" and "&Gravar" close its
// document window too: no empty frame stays behind.
TEST_F(MntLayoutArquivo, CancelarAndGravarCloseTheDocumentWindow)
{
    delete form.data();
    ui::MdiMainWindow principal;
    principal.setAttribute(Qt::WA_DontShowOnScreen);
    principal.show();
    for (const char* botao : {"btnCancelar", "btnFecharCon"}) {
        SCOPED_TRACE(botao);
        form = principal.OpenOnce<TfrmMntLayoutArquivo>();
        QPointer<QMdiSubWindow> janela = form->subWindow();
        ASSERT_TRUE(janela && janela->isVisible());
        QTest::mouseClick(form->findChild<QPushButton*>(QString::fromLatin1(botao)), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form);
        EXPECT_FALSE(janela);
        EXPECT_TRUE(principal.mdiArea()->subWindowList().isEmpty());
    }
}

}  // namespace
