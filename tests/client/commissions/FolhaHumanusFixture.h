#pragma once
// The Humanus payroll on the real calculation screen against the web API
// stand-in (FolhaDestinos): integrating as the user does, ending in a message
// or in the problems window, and the record of dealership 7.7's March.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTcpServer>

#include "tests/client/commissions/FolhaDestinosFixture.h"

namespace folha {


using namespace pagamento;
using Fim = server::ServidorWeb::FimHumanus;

inline const QString kConcluida = QStringLiteral("Integração concluída.");
inline const QString kBruno = QStringLiteral("22222222222");
inline const QString kNadaMudou = QStringLiteral("Nada mudou na folha: ela guarda o que guardava antes desta integração");
inline const QString kTalvez = QStringLiteral("A folha pode ter recebido esta integração, ou parte dela: integre novamente");
inline const QString kSemResposta = QStringLiteral("A folha não respondeu à integração anterior do período");
inline const QString kNaFolha = QStringLiteral("e estas fórmulas estão na folha e não foram marcadas:");

class FolhaHumanus : public FolhaDestinos {
protected:
    void SetUp() override
    {
        FolhaDestinos::SetUp();
        // A payroll that never answers is given up on quickly here.
        THumanusAPI::DefineEsperaResposta(300);
    }

    // "Integração Humanus" of the ticked schemes, answering the questions
    // (a part of each, and the answer) and ending with `mensagem`.
    void integra(const QList<int>& marcadas, const QString& mensagem, const QList<QPair<QString, TModalResult>>& perguntas = {})
    {
        tenta(Destino::Humanus, marcadas, mensagem, false, perguntas);
        EXPECT_EQ(dialogos.pending(), 0) << mensagem.toStdString();
    }
    // The same when the integration ends in the problems window: its text.
    QString integraComProblemas(const QList<int>& marcadas)
    {
        MarcaSo(form.data(), marcadas);
        QString problemas;
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnHumanusWebServ"))
            .expectInput(QStringLiteral("Código da Folha de Pagto.:"), QStringLiteral("1"))
            .expectForm(QStringLiteral("frmMensagemPainel"), [&](QDialog*) {
                problemas = form->memMensagem->toPlainText();
                return mrOk;
            });
        testsupport::clicaMouse(form->btnExportarTodos);
        EXPECT_EQ(dialogos.pending(), 0);
        return problemas;
    }
    // The imports the payroll received (each POST, answered or not).
    int importacoesRecebidas() const
    {
        int n = 0;
        for (const auto& r : web.requisicoes())
            n += r.metodo == "POST" && r.rota.startsWith(QStringLiteral("/Humanus/ImportarMovimento/"));
        return n;
    }
    // The record of the period: "sequence|answer|operation" per attempt.
    QStringList registro()
    {
        return Tabela(QStringLiteral("SELECT SEQUENCIA, SITUACAO, OPERACAO FROM MCC_INTEGRACAO_FOLHA WHERE EMPRESA = 7 AND "
                                     "REVENDA = 7 AND COD_PERIODO = 990301 ORDER BY SEQUENCIA"));
    }
    // The period left with nothing to pay: 931 reopened, its rules taken off,
    // paid again with nothing and computed (reloaded).
    void esvazia()
    {
        reabre('A', {931}, QStringLiteral("Execução encerrada com sucesso!"));
        Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 931"));
        pagaERecarrega({931});
    }
    // The state every case starts from, with scheme 932 and its rule as the
    // fixture made them (a case may delete them).
    void comeca()
    {
        reinicia();
        Sql(QStringLiteral("INSERT OR IGNORE INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, "
                           "PERMISSAO, CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 932, 'FOLHA DOIS', '900001', 'N', "
                           "'N', 'N', 1); INSERT OR IGNORE INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                           "VALUES (7, 7, 932, 9031)"));
    }
    // Both schemes paid and integrated, the result reloaded.
    void ambasIntegradas()
    {
        comeca();
        pagaERecarrega({931, 932});
        integra({931, 932}, kConcluida);
        ASSERT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kAna, kBruno}));
    }
};

}  // namespace folha
