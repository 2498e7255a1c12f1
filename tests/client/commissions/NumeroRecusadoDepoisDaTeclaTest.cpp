// A number field's refusal is told only once the control is done with the
// key or the paste that brought it: a box opened inside the control's own
// key handler or text change would run its event loop there, where the
// window may close, the record move, the dataset post or the control go.
// On the rule screen's band fields (data-aware) and on the extra movements
// screen's period code (a plain number edit), typed and pasted.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include "client/commissions/MntMovimento.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TEditNumero.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/TelaRegraFixture.h"

namespace {

using namespace commissions;

// A key or a Ctrl+V sent to a control, then the events it left for later,
// as the event loop runs them for a user.
template <class Envia>
void naTecla(Envia envia)
{
    {
        testsupport::DialogScriptAfterHandler::Sending tecla;
        envia();
    }
    QCoreApplication::processEvents();
}

void digita(QWidget* controle, const QString& texto)
{
    for (QChar c : texto)
        naTecla([&] { QTest::keyClick(controle, c.toLatin1()); });
}

void cola(QWidget* controle, const QString& texto)
{
    QGuiApplication::clipboard()->setText(texto);
    naTecla([&] { QTest::keyClick(controle, Qt::Key_V, Qt::ControlModifier); });
}

class NumeroRecusado : public comissao::TelaRegra {
protected:
    // The demo's profit rule, vehicle by vehicle, its band 1 (up to 5,00 of
    // profit pays 2,00 %) on the screen, in editing.
    TDBEditNumero* editaFaixa(const char* campo)
    {
        if (!codigo) {
            codigo = Regra("VEICULOS LUCRO POR VEICULO");
            AbrePelaGrade(codigo);
            QTabBar* abas = tela->pgcSubTipo[pgVeiculos]->tabBar();
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        }
        Clica(nbEdit);
        auto* edit = qobject_cast<TDBEditNumero*>(tela->controle(pgVeiculos, QString::fromLatin1(campo)));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        return edit;
    }
    // A new extra movement on the movements screen with period 202503 put in
    // before the period code is entered again by a click.
    TEditNumero* editaPeriodo()
    {
        movimento = principal.OpenOnce<TfrmMntMovimento>();
        QApplication::setActiveWindow(&principal);
        movimento->pgePrincipal->setCurrentWidget(movimento->tabManutencao);
        movimento->navManutencao->BtnClick(nbInsert);
        auto* edit = qobject_cast<TEditNumero*>(movimento->edtPeriodo);
        edit->setText(QStringLiteral("202503"));
        movimento->btnSelPeriodo->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        return edit;
    }
    // The movement's other fields, its save, and the period it was stored with.
    QString gravaMovimento()
    {
        TClientDataSet& ds = dm.cdsMovimento;
        ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("TIPO_OPERACAO")).SetAsString(QStringLiteral("CSI"));
        const int operacao = ds.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger();
        movimento->navManutencao->BtnClick(nbPost);
        EXPECT_EQ(ds.State(), dsBrowse);
        return Texto(QStringLiteral("select COD_PERIODO from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = %1").arg(operacao));
    }
    int codigo = 0;
    QPointer<TfrmMntMovimento> movimento;
};

const char* const kMenosNoMeio = "O sinal \"-\" só é aceito no início do número.";
const char* const kSoNumeros = "O caractere \"E\" não é aceito: o campo aceita só números.";

// Each refusal is asked for once the key (or the paste) has returned, never
// while the control handles it; the control takes back at once the key
// refused (the keys typed before it stay) or the paste (its value shows
// again), and after the answer the save stores what the control shows.
TEST_F(NumeroRecusado, AMensagemVemDepoisQueOControleDevolveATecla)
{
    const struct {
        const char* nome;
        const char* campo;  // a band column on the rule screen; nullptr: the movement's period code
        const char* digitado;
        bool colado;          // put in by Ctrl+V instead of typed
        const char* recusa;   // after "Valor não aceito: <digitado>. "
        const char* fica;     // the value shown afterwards
        double fim, percentual;  // band 1 of the rule saved
    } casos[] = {
        {"band end, a minus typed inside", "FAIXA1_FIM", "20-", false, kMenosNoMeio, "20", 20, 2},
        {"band end, pasted", "FAIXA1_FIM", "1E20", true, kSoNumeros, "20", 20, 2},
        {"band percentage, over 999,99", "PER_FAIXA1", "1000", false, "O campo aceita números até 999,99.", "100", 20,
         100},
        {"period code, a minus typed inside", nullptr, "202503-", false, kMenosNoMeio, "202503", 0, 0},
        {"period code, pasted", nullptr, "1E20", true, kSoNumeros, "202503", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::DialogScriptAfterHandler respostas;
        const QString recusa =
            QStringLiteral("Valor não aceito: %1. ").arg(QString::fromLatin1(c.digitado)) + QString::fromUtf8(c.recusa);
        respostas.expectMessage(recusa, mrOk);
        QLineEdit* edit = c.campo ? static_cast<QLineEdit*>(editaFaixa(c.campo)) : editaPeriodo();
        if (c.colado)
            cola(edit, QString::fromLatin1(c.digitado));
        else
            digita(edit, QString::fromLatin1(c.digitado));
        EXPECT_EQ(respostas.pending(), 0);
        ASSERT_EQ(respostas.asked().size(), 1);
        EXPECT_EQ(respostas.asked()[0].text, recusa);
        EXPECT_EQ(respostas.asked()[0].type, mtWarning);
        EXPECT_EQ(respostas.askedWhileSending, QList<bool>{false});
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.fica));
        if (c.campo) {
            Clica(nbPost);
            EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
            EXPECT_EQ(Faixa1(codigo, c.fim, c.percentual), 1);
        } else {
            EXPECT_EQ(gravaMovimento(), QStringLiteral("202503"));
        }
        EXPECT_EQ(respostas.asked().size(), 1);
    }
}

}  // namespace
