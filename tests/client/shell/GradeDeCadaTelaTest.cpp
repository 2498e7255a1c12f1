// Each screen's list keeps its own saved layouts, stored under that screen's
// name: a layout saved in Férias ("Gravar configuração padrão da grade") is
// Férias' alone, comes back by itself the next time Férias' list shows and
// stays through every search; Regras, opened after it, shows its own
// columns. A layout that is not of the list it is offered to (stored under
// Regras' name from another screen's list) is refused in words and leaves
// the columns; "Limpar configuração" brings the design back. A column hidden
// from the header's menu is shown again from that menu, and the last column
// shown cannot be hidden.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntRegra.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/shell/MenuFixture.h"
#include "tests/support/MenuDoCabecalho.h"

using testsupport::escolheNoMenu;

namespace {

QStringList colunasMostradas(TcxGridDBTableView* vista)
{
    QStringList campos;
    for (int c : vista->Level()->visibleColumns())
        campos << vista->Level()->columns[c].fieldName;
    return campos;
}

class GradeDeCadaTela : public shelltest::RoadLogada {
protected:
    void SetUp() override
    {
        // Two absences, so Férias' search stops on its list.
        Sql(QStringLiteral("delete from MCC_FERIAS; insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) "
                           "select min(USUARIO), %1, %1 + 4 from GER_USUARIO where NOME like 'FERNANDA%'; "
                           "insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) "
                           "select min(USUARIO), %2, %2 + 4 from GER_USUARIO where NOME like 'FERNANDA%';")
                .arg(EncodeDate(2026, 1, 5), 0, 'f', 0)
                .arg(EncodeDate(2026, 3, 2), 0, 'f', 0));
    }
    // The screen of `botao` from the toolbar, every record searched ("Todos"):
    // its list shown.
    TfrmMntPadraoAvaCxGrid* procura(TfrmMenu& m, const char* botao)
    {
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.findChild<QToolButton*>(QString::fromLatin1(botao)), Qt::LeftButton);
        auto* tela = qobject_cast<TfrmMntPadraoAvaCxGrid*>(m.tela(botao));
        if (!tela)
            return nullptr;
        procuraDeNovo(tela);
        return tela;
    }
    static void procuraDeNovo(TfrmMntPadraoAvaCxGrid* tela)
    {
        tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
        tela->pgeConsulta->setCurrentWidget(tela->tabFiltro);
        tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))->setChecked(true);
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
        tela->pgeConsulta->setCurrentWidget(tela->tabResultado);
        QCoreApplication::processEvents();
        tela->vwResultado->repaint();
        QCoreApplication::processEvents();
    }
    int guardadas(const QString& tela)
    {
        return conexao.ExecutaSQLInteger(
            QStringLiteral("select count(*) from GER_GRID_USUARIO where NOME_UNIT = '%1' and NOME_GRID = 'VWRESULTADO'")
                .arg(tela));
    }
    // Férias' list without "Fim", saved as the user's layout.
    void gravaFeriasSemFim(TfrmMenu& m)
    {
        TfrmMntPadraoAvaCxGrid* ferias = procura(m, "btnFerias");
        ASSERT_NE(ferias, nullptr);
        ASSERT_TRUE(escolheNoMenu(*ferias->vwResultado->gridWidget(), QStringLiteral("DTA_FERIAS_FIM"),
                                  QStringLiteral("Ocultar coluna")));
        ASSERT_EQ(colunasMostradas(ferias->vwResultado), QStringList({QStringLiteral("USUARIO"), QStringLiteral("DTA_FERIAS_INI")}));
        QTest::mouseClick(ferias->pnlResultado->btnSalvar, Qt::LeftButton);
        ASSERT_EQ(dialogos.pending(), 0);
        ferias->close();
        liberaFechadas();
    }
};

TEST_F(GradeDeCadaTela, ALayoutSavedInOneScreenIsItsOwnAndComesBackByItselfThroughEverySearch)
{
    TfrmMenu& m = abre();
    gravaFeriasSemFim(m);
    EXPECT_EQ(guardadas(QStringLiteral("FRMMNTFERIAS")), 1);
    EXPECT_EQ(guardadas(QStringLiteral("FRMMNTPADRAOAVACXGRID")), 0);

    // Regras keeps its own columns, also after its restore button.
    TfrmMntPadraoAvaCxGrid* regras = procura(m, "btnRegras");
    ASSERT_NE(regras, nullptr);
    const QStringList daRegra{QStringLiteral("COD_REGRA"), QStringLiteral("DES_REGRA"), QStringLiteral("DES_TIPO")};
    EXPECT_EQ(colunasMostradas(regras->vwResultado), daRegra);
    QTest::mouseClick(regras->pnlResultado->btnRestaurar, Qt::LeftButton);
    EXPECT_EQ(colunasMostradas(regras->vwResultado), daRegra);
    EXPECT_EQ(guardadas(QStringLiteral("FRMMNTREGRA")), 0);

    // Férias opened again: its layout, by itself, through two searches.
    TfrmMntPadraoAvaCxGrid* ferias = procura(m, "btnFerias");
    ASSERT_NE(ferias, nullptr);
    const QStringList semFim{QStringLiteral("USUARIO"), QStringLiteral("DTA_FERIAS_INI")};
    EXPECT_EQ(colunasMostradas(ferias->vwResultado), semFim);
    procuraDeNovo(ferias);
    EXPECT_EQ(colunasMostradas(ferias->vwResultado), semFim);

    // The header's menu shows the column again; the last one shown stays.
    ui::GridWidget& lista = *ferias->vwResultado->gridWidget();
    EXPECT_TRUE(escolheNoMenu(lista, QStringLiteral("USUARIO"), QStringLiteral("Mostrar coluna"), QStringLiteral("Fim")));
    EXPECT_EQ(colunasMostradas(ferias->vwResultado),
              QStringList({QStringLiteral("USUARIO"), QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("DTA_FERIAS_FIM")}));
    EXPECT_TRUE(escolheNoMenu(lista, QStringLiteral("USUARIO"), QStringLiteral("Ocultar coluna")));
    EXPECT_TRUE(escolheNoMenu(lista, QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("Ocultar coluna")));
    EXPECT_FALSE(escolheNoMenu(lista, QStringLiteral("DTA_FERIAS_FIM"), QStringLiteral("Ocultar coluna")));
    EXPECT_EQ(colunasMostradas(ferias->vwResultado), QStringList({QStringLiteral("DTA_FERIAS_FIM")}));
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(GradeDeCadaTela, ALayoutOfAnotherListIsRefusedInWordsAndClearingBringsTheDesignBack)
{
    TfrmMenu& m = abre();
    gravaFeriasSemFim(m);
    // Férias' layout stored under Regras' name, as a layout of the one name
    // every screen's list once shared is.
    Sql(QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, DES_CONFIGURACAO, "
                       "CONFIGURACAO) select USUARIO, 'FRMMNTREGRA', NOME_GRID, CONTADOR, DES_CONFIGURACAO, CONFIGURACAO "
                       "from GER_GRID_USUARIO where NOME_UNIT = 'FRMMNTFERIAS'"));
    const QString recusa = QStringLiteral(
        "A configuração gravada é de outra grade (não mostra nenhuma das colunas desta) e não foi aplicada: a grade "
        "continua como estava.");
    dialogos.expectMessage(recusa, mrOk);
    TfrmMntPadraoAvaCxGrid* regras = procura(m, "btnRegras");
    ASSERT_NE(regras, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogos.pending(), 0);
    const QStringList daRegra{QStringLiteral("COD_REGRA"), QStringLiteral("DES_REGRA"), QStringLiteral("DES_TIPO")};
    EXPECT_EQ(colunasMostradas(regras->vwResultado), daRegra);
    dialogos.expectMessage(recusa, mrOk);
    QTest::mouseClick(regras->pnlResultado->btnRestaurar, Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(colunasMostradas(regras->vwResultado), daRegra);

    // A column hidden, then "Limpar configuração" in the configurations form.
    ASSERT_TRUE(escolheNoMenu(*regras->vwResultado->gridWidget(), QStringLiteral("DES_TIPO"),
                              QStringLiteral("Ocultar coluna")));
    ASSERT_EQ(colunasMostradas(regras->vwResultado).size(), 2);
    dialogos.expectForm(QStringLiteral("frmMntcxDBGridConfiguracao"), [](QDialog* d) {
        auto* form = d->findChild<TfrmMntcxDBGridConfiguracao*>();
        if (!form)
            return mrNone;
        QTest::mouseClick(form->btnLimparConfiguracao, Qt::LeftButton);
        return mrCancel;
    });
    QTest::mouseClick(regras->pnlResultado->btnDefault, Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(colunasMostradas(regras->vwResultado), daRegra);
    procuraDeNovo(regras);
    EXPECT_EQ(colunasMostradas(regras->vwResultado), daRegra);
}

}  // namespace
