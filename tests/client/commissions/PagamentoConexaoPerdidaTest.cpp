// "Pagar Comissão" clicked while the application server goes away at one of
// three moments: the bookkeeper is told whether the commissions were stored
// (and the table agrees), or that it cannot be known and how to find out;
// never the name of a class or a method, and always that the program must be
// started again, as nothing reconnects.
#include <QTabBar>
#include <QTabWidget>

#include "tests/client/commissions/PagamentoFixture.h"
#include "tests/support/Mouse.h"

namespace {

using namespace pagamento;

const QString kReinicie = QStringLiteral("Feche o programa e abra-o novamente");

class PagamentoSemServidor : public PagamentoTela {
protected:
    // Scheme 912 computed on the screen, back on the list's tab, "Pagar
    // Comissão" clicked and confirmed: the answer shown.
    ui::DialogRecord Paga912(const QString& inicioDaResposta)
    {
        MarcaNaTela(912);
        testsupport::clicaMouse(form->btnExecutar);
        QTabBar* abas = form->pgeCalculo->tabBar();
        testsupport::clicaMouse(abas, abas->tabRect(form->pgeCalculo->indexOf(form->tabCalculo)).center());
        dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
        dialogos.expectMessage(inicioDaResposta, mrOk);
        testsupport::clicaMouse(form->btnGravar);
        return dialogos.asked().isEmpty() ? ui::DialogRecord() : dialogos.asked().last();
    }
};

TEST_F(PagamentoSemServidor, OBookkeeperIsToldWhetherThePaymentWasStored)
{
    struct Caso {
        const char* nome;
        std::function<void(Gravador&)> derruba;
        const char* resposta;  // how the answer begins
        TMsgDlgType tipo;
        QList<int> pagos;      // rows of 912 in the paid tables afterwards
    };
    const Caso casos[] = {
        // Committed; the list reload that follows finds no server.
        {"after the commit", [](Gravador& g) { g.aposConfirmar = Gravador::AposConfirmar::DerrubaNaConsulta; },
         "As comissões foram gravadas como pagas, mas a lista de fórmulas não pôde ser recarregada.", mtWarning, kPaga912},
        // Committed on the server, the answer lost on the way: the client
        // cannot tell, so it says so (the table holds the payment).
        {"during the commit", [](Gravador& g) { g.aposConfirmar = Gravador::AposConfirmar::DerrubaNaResposta; },
         "A conexão com o servidor de aplicação foi perdida enquanto o pagamento era confirmado: não é possível saber "
         "se as comissões foram gravadas.",
         mtError, kPaga912},
        // Gone at the paid marker, before any commit: the server rolls back.
        {"before the commit", [](Gravador& g) { g.derrubaEm = QStringLiteral("MCC_COMISSAO_PERIODO"); },
         "Nenhuma comissão foi gravada como paga.", mtError, kNada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The program started again after the case before.
        if (!conexao2.SQLConnection.Connected()) {
            teste::ConectaDireto(apl2, conexao2, servidorPagamento->port());
            form->CarregaFormulas(QStringLiteral("C"));
        }
        ASSERT_EQ(Pagos(912), kNada);
        {
            std::lock_guard l(gravador->m);
            c.derruba(*gravador);
        }
        const ui::DialogRecord resposta = Paga912(QString::fromUtf8(c.resposta));
        EXPECT_TRUE(resposta.text.startsWith(QString::fromUtf8(c.resposta))) << resposta.text.toStdString();
        EXPECT_EQ(resposta.type, c.tipo);
        EXPECT_TRUE(resposta.text.contains(kReinicie)) << resposta.text.toStdString();
        for (const char* interno : {"Server", "Permissao", "AS_", "Comita"})
            EXPECT_FALSE(resposta.text.contains(QLatin1String(interno))) << resposta.text.toStdString();
        EXPECT_EQ(Pagos(912), c.pagos);
        // Back to nothing paid for the next case.
        for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                              "MCC_VEICULOS_PERIODO", "MCC_PECAS_PERIODO", "MCC_OFICINA_PERIODO", "MCC_BOQUETA_PERIODO"})
            Sql(QStringLiteral("DELETE FROM %1 WHERE COD_PERIODO = 990301;").arg(QLatin1String(t)));
    }
}

}  // namespace
