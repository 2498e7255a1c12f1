#pragma once
// The rule screen opened as the main window's "Regras" opens it, on the
// stand-in with the demo database, with the moves a user makes on it: a rule
// found and opened from the grid, the navigator's buttons, a tab, an item of
// a radio group, a text typed into the edit of a kind page's column.
#include <QAbstractButton>
#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "client/commissions/MntRegra.h"
#include "client/utils/uFormularios.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace comissao {

class TelaRegra : public NaJanela<TfrmMntRegra> {
protected:
    // The toolbar's "Regras": the screen as a document window of the main
    // window, at the size it opens there.
    void SetUp() override
    {
        NaJanela::SetUp();
        abre();
        principal.activateWindow();
    }
    int Regra(const char* descricao)
    {
        return Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = ") + QuotedStr(QString::fromUtf8(descricao)));
    }
    // "Todos", "&Procurar" and a double-click on the rule's row: the record
    // tab on that rule, the focus where the double-click left it.
    void AbrePelaGrade(int codigo)
    {
        QTest::mouseClick(tela->ckbTodos, Qt::LeftButton, {}, QPoint(6, tela->ckbTodos->height() / 2));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        comissao::abrePelaLinha(*tela, codigo);
    }
    void Clica(TNavigateBtn botao) { QTest::mouseClick(tela->navManutencao->Button(botao), Qt::LeftButton); }
    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    void ClicaAba(QTabWidget* abas, QWidget* pagina)
    {
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(abas->indexOf(pagina)).center());
    }
    void ClicaItem(TDBRadioGroup* grupo, int item)
    {
        QTest::mouseClick(grupo->findChildren<QAbstractButton*>().value(item), Qt::LeftButton, {}, QPoint(6, 8));
    }
    // "+" on the record tab, a description and the parts kind with its
    // calculation: a new parts rule, its code.
    int NovaRegraDePecas(const QString& descricao)
    {
        ClicaAba(tela->pgePrincipal, tela->tabManutencao);
        Clica(nbInsert);
        EXPECT_EQ(dm.cdsRegra.State(), dsInsert);
        const int codigo = dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
        QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
        QTest::keyClicks(tela->edtDescricao, descricao);
        ClicaItem(tela->rdbTipoRegra, commissions::pgPecas);
        EXPECT_TRUE(tela->pgcTipoRegra->isTabVisible(commissions::pgPecas));
        ClicaItem(qobject_cast<TDBRadioGroup*>(tela->controle(commissions::pgPecas, QStringLiteral("TIPO_CALCULO"))), 0);
        ClicaAba(tela->pgcSubTipo[commissions::pgPecas], tela->pgcSubTipo[commissions::pgPecas]->widget(1));
        return codigo;
    }
    // Types each text into the edit of its column, in turn.
    void DigitaTodos(std::initializer_list<std::pair<const char*, const char*>> valores)
    {
        for (const auto& [campo, texto] : valores)
            Digita(QString::fromLatin1(campo), QString::fromLatin1(texto));
    }
    // Stored rows of rule `codigo` whose band 1 goes up to `fim` and pays `percentual`.
    int Faixa1(int codigo, double fim, double percentual)
    {
        return Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1 and FAIXA1_FIM = %2 "
                                    "and PER_FAIXA1 = %3")
                         .arg(codigo)
                         .arg(fim, 0, 'f', 2)
                         .arg(percentual, 0, 'f', 2));
    }
    int Linhas(const char* tabela, int codigo)
    {
        return Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(QString::fromLatin1(tabela)).arg(codigo));
    }
    // Types `texto` into the edit of the current kind page bound to `campo`,
    // then runs what the keys left for the event loop (a refusal is told
    // once the edit is done with the key).
    void Digita(const QString& campo, const QString& texto)
    {
        QWidget* edit = tela->controle(tela->pgcTipoRegra->currentIndex(), campo);
        ASSERT_TRUE(edit && edit->isVisible() && edit->isEnabled()) << campo.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (texto.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, texto);
        QCoreApplication::processEvents();
    }
};

}  // namespace comissao
