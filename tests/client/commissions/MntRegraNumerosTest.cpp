// The rule screen's band numbers typed as a hurried bookkeeper types them: a
// key refused while typing is told in one message and is the only thing
// taken back, whatever key comes next: what was typed before it is what is
// saved.
#include <QApplication>
#include <QTabBar>
#include <QTest>

#include "client/components/TDBEditNumero.h"
#include "tests/client/commissions/TelaRegraFixture.h"

namespace {

using namespace commissions;

// The demo's profit rule, vehicle by vehicle, on its band 1: up to 5,00 of
// profit pays 2,00 %.
class RegraNumeros : public comissao::TelaRegra {
protected:
    void SetUp() override
    {
        TelaRegra::SetUp();
        codigo = Regra("VEICULOS LUCRO POR VEICULO");
        ASSERT_EQ(Faixa1(codigo, 5, 2), 1);
        AbrePelaGrade(codigo);
        ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), pgVeiculos);
        QTabBar* abas = tela->pgcSubTipo[pgVeiculos]->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    }
    TDBEditNumero* Edit(const char* campo)
    {
        return qobject_cast<TDBEditNumero*>(tela->controle(pgVeiculos, QString::fromLatin1(campo)));
    }
    int codigo = 0;
};

const char* const kMenosNoMeio = "O sinal \"-\" só é aceito no início do número.";

// Each refused key, typed over the band's value ("20" goes in, then "-" is
// refused), is told once and alone taken back: the edit holds the digits
// typed before it, and the save that follows (✔, F2) stores them; Esc
// cancels the editing, nothing stored. A lone
// "-" before the refused key is no number: it goes too, the band's value
// back. The keys typed while a message is open go to it, so the typing
// stops at the key refused.
TEST_F(RegraNumeros, NumeroRecusadoNaoFicaNaFaixaNemEGravado)
{
    const struct {
        const char* campo;
        const char* digitado;
        const char* recusa;  // after "Valor não aceito: <digitado>. "
        const char* fica;    // the edit's text afterwards; empty: the band's value, all selected
    } casos[] = {
        {"FAIXA1_FIM", "20-", kMenosNoMeio, "20"},
        {"FAIXA1_FIM", "1E", "O caractere \"E\" não é aceito: o campo aceita só números.", "1"},
        {"FAIXA1_FIM", "1234567890", "O campo aceita números até 999.999.999,99.", "123456789"},
        {"PER_FAIXA1", "12-", kMenosNoMeio, "12"},
        {"PER_FAIXA1", "1000", "O campo aceita números até 999,99.", "100"},
        // The second minus is the one refusal: the first goes with it and no
        // save finds a lone "-" to convert.
        {"PER_FAIXA1", "--", kMenosNoMeio, ""},
    };
    // Band 1 as stored.
    double fim = 5;
    double percentual = 2;
    const struct {
        const char* nome;
        Qt::Key tecla;  // Qt::Key_unknown: ✔
    } saidas[] = {{"✔", Qt::Key_unknown}, {"F2", Qt::Key_F2}, {"Esc", Qt::Key_Escape}};
    for (const auto& s : saidas)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(s.nome) + " " + c.campo + " " + c.digitado);
            const QString recusa =
                QStringLiteral("Valor não aceito: %1. ").arg(QString::fromLatin1(c.digitado)) + QString::fromUtf8(c.recusa);
            const qsizetype antes = dialogos.asked().size();
            dialogos.expectMessage(recusa, mrOk);
            Clica(nbEdit);
            Digita(QString::fromLatin1(c.campo), QString::fromLatin1(c.digitado));
            EXPECT_EQ(dialogos.pending(), 0);
            ASSERT_EQ(dialogos.asked().size(), antes + 1);
            EXPECT_EQ(dialogos.asked().last().text, recusa);
            TDBEditNumero* edit = Edit(c.campo);
            double& valor = QByteArray(c.campo) == "FAIXA1_FIM" ? fim : percentual;
            EXPECT_EQ(QApplication::focusWidget(), edit);
            if (*c.fica) {
                EXPECT_EQ(edit->text(), QString::fromLatin1(c.fica));
            } else {
                EXPECT_EQ(edit->text().toDouble(), valor);
                EXPECT_EQ(edit->selectedText(), edit->text());
            }
            if (s.tecla == Qt::Key_unknown)
                Clica(nbPost);
            else
                QTest::keyClick(edit, s.tecla);
            if (s.tecla != Qt::Key_Escape && *c.fica)
                valor = QString::fromLatin1(c.fica).toDouble();
            EXPECT_EQ(dialogos.asked().size(), antes + 1);
            EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
            EXPECT_EQ(Faixa1(codigo, fim, percentual), 1);
        }
}

// Arrow keys after a refusal move the caret, not the record, and type
// nothing: the next digits go on from the caret, after the ones kept.
TEST_F(RegraNumeros, SetasDepoisDaRecusaNaoTrazemONumeroDeVolta)
{
    dialogos.expectMessage(QStringLiteral("Valor não aceito: 20-. ") + QString::fromUtf8(kMenosNoMeio), mrOk);
    Clica(nbEdit);
    Digita(QStringLiteral("FAIXA1_FIM"), QStringLiteral("20-"));
    TDBEditNumero* edit = Edit("FAIXA1_FIM");
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right})
        QTest::keyClick(edit, k);
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
    QTest::keyClicks(edit, QStringLiteral("0"));
    Clica(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Faixa1(codigo, 200, 2), 1);
}

}  // namespace
