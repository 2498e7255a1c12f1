// The reconcile dialog of the rule screen opened from the main window's
// toolbar, a colleague in a session of its own having saved the same rule
// first: the dialog shows each value as the screen does (the kind by its
// name, a check box ticked or not, an amount under its mask), never the
// codes and bare numbers the table holds; a correction passes the checks
// the rule's save runs.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/shell/MenuFixture.h"

namespace {

class ConciliacaoComoATela : public shelltest::RoadLogada {
protected:
    // The demo's parts rule counted by quantity (tier 2 from 21 to
    // 100.000,00), opened from the main window's toolbar, and a colleague
    // connected in a session of its own.
    void SetUp() override
    {
        shelltest::RoadLogada::SetUp();
        regra = conexao.ExecutaSQLInteger(
            QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'PECAS QUANTIDADE DAS NOTAS'"));
        ASSERT_GT(regra, 0);
        tela = abreNaRegra(abre(), regra);
        ASSERT_NE(tela, nullptr);
        teste::ConectaDireto(aplColega, colega, servidor->port());
        onde = QStringLiteral(" where COD_REGRA = %1").arg(regra);
    }

    int regra = 0;
    TfrmMntRegra* tela = nullptr;
    TAplicacao aplColega;
    TdmConexao colega{&aplColega};
    QString onde;  // the rule's rows
};

TEST_F(ConciliacaoComoATela, TheDialogShowsValuesAsTheScreenDoes)
{
    // The colleague saves the rule first, its description, then its tier 2;
    // this user saves another description, then another tier 2.
    struct Passo {
        QString doColega;
        QLineEdit* edit;
        QString digitado;
    };
    auto* ate = qobject_cast<QLineEdit*>(tela->controle(commissions::pgPecas, QStringLiteral("FAIXA2_FIM")));
    ASSERT_NE(ate, nullptr);
    const Passo passos[] = {
        {QStringLiteral("update MCC_REGRA set DES_REGRA = 'DO COLEGA'"), tela->edtDescricao, QStringLiteral("DO USUARIO")},
        {QStringLiteral("update MCC_REGRA_PECA set FAIXA2_FIM = 120000"), ate, QStringLiteral("110000")},
    };
    comissao::ConciliacaoNaTela conciliacao(dialogos);
    conciliacao.acao = QStringLiteral("Atualizar");
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.digitado.toStdString());
        ASSERT_TRUE(colega.ExecutaDML(p.doColega + onde));
        QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
        QTest::mouseClick(p.edit, Qt::LeftButton);
        p.edit->selectAll();
        QTest::keyClicks(p.edit, p.digitado);
        QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
    }
    ASSERT_EQ(conciliacao.vistos.size(), 2);
    // Valor Novo | Valor Antigo | Valor Atual, as the screen shows them.
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Descrição")),
              QStringLiteral("DO USUARIO|PECAS QUANTIDADE DAS NOTAS|DO COLEGA"));
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Tipo Regra")), QStringLiteral("Peças|Peças|Peças"));
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Ativa")), QStringLiteral("☑|☑|☑"));
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Faixa 2 - Até")), QStringLiteral("110.000,00|100.000,00|120.000,00"));
    // The sale's taxes, "11100" in the table: PIS, COFINS and ICMS ticked.
    const QString impostos = QStringLiteral("☑ PIS, ☑ COFINS, ☑ ICMS, ☐ IPI, ☐ OUTROS");
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Impostos Peças Venda")), impostos + u'|' + impostos + u'|' + impostos);
    EXPECT_EQ(dialogos.pending(), 0);
}

// "Corrigir" reads an amount as the screen shows it and as the screen's own
// field reads one pasted: "130.000,00" typed over "110.000,00" is 130000,
// stored and shown; a number the field does not take is refused in the
// field's own words, whatever its grouping, and the dialog stays open on it.
TEST_F(ConciliacaoComoATela, CorrigirReadsAnAmountAsTheScreenShowsIt)
{
    auto* ate = qobject_cast<QLineEdit*>(tela->controle(commissions::pgPecas, QStringLiteral("FAIXA2_FIM")));
    ASSERT_NE(ate, nullptr);

    // The same text pasted into the screen's field: the reading the dialog
    // is to share.
    QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
    QTest::mouseClick(ate, Qt::LeftButton);
    ate->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("130.000,00"));
    QTest::keyClick(ate, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ate->text(), QStringLiteral("130000,00"));
    QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);

    ASSERT_TRUE(colega.ExecutaDML(QStringLiteral("update MCC_REGRA_PECA set FAIXA2_FIM = 120000") + onde));
    QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
    QTest::mouseClick(ate, Qt::LeftButton);
    ate->selectAll();
    QTest::keyClicks(ate, QStringLiteral("110000"));
    dialogos.expectMessage(
        QStringLiteral("Valor não aceito: 1234567890,12. O campo aceita números até 999.999.999,99."), mrOk);
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Corrigir");
        conciliacao.correcoes = {{QStringLiteral("Faixa 2 - Até"), QStringLiteral("1.234.567.890,12")}};
        conciliacao.depoisDaRecusa = {{QStringLiteral("Faixa 2 - Até"), QStringLiteral("130.000,00")}};
        QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Faixa 2 - Até")), QStringLiteral("110.000,00|100.000,00|120.000,00"));
    }
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select FAIXA2_FIM from MCC_REGRA_PECA") + onde), 130000);
    EXPECT_EQ(ate->text(), QStringLiteral("130.000,00"));
}

}  // namespace

namespace {

// "Corrigir" of the description to blanks is refused as the rule's save
// refuses it, the dialog staying open; the description corrected after it
// is stored.
TEST_F(ConciliacaoComoATela, CorrigirRefusesADescriptionOfBlanksAsTheSaveDoes)
{
    ASSERT_TRUE(colega.ExecutaDML(QStringLiteral("update MCC_REGRA set DES_REGRA = 'DO COLEGA'") + onde));
    QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    tela->edtDescricao->selectAll();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("DO USUARIO"));
    const QString recusa = QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nDescrição");
    dialogos.expectMessage(recusa, mrOk);
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Corrigir");
        conciliacao.correcoes = {{QStringLiteral("Descrição"), QStringLiteral("   ")}};
        conciliacao.depoisDaRecusa = {{QStringLiteral("Descrição"), QStringLiteral("CORRIGIDA")}};
        QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
    }
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, recusa);
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select DES_REGRA from MCC_REGRA") + onde), QStringLiteral("CORRIGIDA"));
    EXPECT_EQ(tela->edtDescricao->text(), QStringLiteral("CORRIGIDA"));
}

}  // namespace
