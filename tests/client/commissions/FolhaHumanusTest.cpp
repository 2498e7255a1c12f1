// What the Humanus payroll holds of a period, as its record says, on the real
// calculation screen against the web API stand-in: the record is written with
// the payroll's answer (taken, refused or failed, lost after sending) and the
// wait for it is bounded; an integration sends what the payroll must hold
// afterwards (the ticked schemes, the held ones not ticked kept as sent or
// taken out in one question, a held scheme reopened, deleted or paying
// nothing taken out and named); the file and table exports say when a scheme
// is in the Humanus payroll; a database upgraded from before the record asks
// before a period's first integration; and no sequence of paying, reopening,
// deleting and sending to a file leaves a period with no way to integrate.
#include "db/Schema.h"
#include "tests/client/commissions/FolhaHumanusFixture.h"

namespace {

using namespace pagamento;
using namespace folha;

// Every ending of the payroll, each attempt sent twice: the record keeps the
// answer (taken "A", refused or failed "F", lost after sending "D"), the
// import is posted once per attempt, and what follows is decided from it: a
// period whose attempts all failed holds nothing and has nothing to
// integrate once emptied; one whose answer was lost may hold the import, so
// the next integration says so and the emptied period is withdrawn.
TEST_F(FolhaHumanus, TheRecordKeepsThePayrollsAnswer)
{
    enum class Rede { Normal, Inalcancavel };
    const struct Caso {
        const char* nome;
        Fim fim;
        Rede rede;
        QString situacao;
        QString conclusao;  // in the problems window; empty: "Integração concluída."
        int posts;          // imports the payroll receives per attempt
    } casos[] = {
        {"answered", Fim::Responde, Rede::Normal, QStringLiteral("A"), QString(), 1},
        {"failing with 500", Fim::Falha, Rede::Normal, QStringLiteral("F"), kNadaMudou, 1},
        {"unreachable", Fim::Responde, Rede::Inalcancavel, QStringLiteral("F"), kNadaMudou, 0},
        {"cutting the connection after reading", Fim::Corta, Rede::Normal, QStringLiteral("D"), kTalvez, 1},
        {"never answering", Fim::NuncaResponde, Rede::Normal, QStringLiteral("D"), kTalvez, 1},
    };
    const QString endereco = aplF.APIZeltDMS();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        reinicia();
        aplF.SetAPIZeltDMS(endereco);
        pagaERecarrega({931});
        web.defineFimHumanus(c.fim);
        if (c.rede == Rede::Inalcancavel) {
            QTcpServer livre;
            ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
            const quint16 porta = livre.serverPort();
            livre.close();
            aplF.SetAPIZeltDMS(QStringLiteral("http://127.0.0.1:%1").arg(porta));
        }
        web.limpaRequisicoes();
        QStringList esperado;
        for (int vez = 1; vez <= 2; ++vez) {
            if (c.conclusao.isEmpty()) {
                integra({931}, kConcluida);
                EXPECT_EQ(dialogos.asked().last().text, kConcluida);
            } else {
                const QString problemas = integraComProblemas({931});
                EXPECT_TRUE(problemas.contains(c.conclusao)) << problemas.toStdString();
            }
            EXPECT_EQ(importacoesRecebidas(), c.posts * vez);
            esperado << QStringLiteral("%1|%2|I").arg(vez).arg(c.situacao);
            EXPECT_EQ(registro(), esperado);
        }
        web.defineFimHumanus(Fim::Responde);
        web.soltaHumanus();
        aplF.SetAPIZeltDMS(endereco);
        esvazia();
        if (c.situacao == QLatin1String("F")) {
            // Nothing of the period ever reached the payroll.
            integra({931}, QStringLiteral("Não há informações para integrar."));
            EXPECT_EQ(registro().size(), 2);
            continue;
        }
        // The payroll may hold the import: it is withdrawn and named.
        integra({931}, kConcluida);
        const QString dito = dialogos.asked().last().text;
        EXPECT_EQ(dito.contains(kSemResposta), c.situacao == QLatin1String("D")) << dito.toStdString();
        EXPECT_TRUE(dito.contains(QStringLiteral("CPF 12345678901 (ANA TESTE) na verba 12, valor 100,25"))) << dito.toStdString();
        EXPECT_FALSE(web.importacoesHumanus().contains(QStringLiteral("77990301")));
        EXPECT_EQ(registro().last(), QStringLiteral("3|A|E"));
    }
}

// A failed attempt between two good ones changes nothing held: the second
// good one names, against what the payroll holds (the first), the scheme it
// takes out and its entries.
TEST_F(FolhaHumanus, AFailureBetweenTwoImportsIsNamedAgainstWhatThePayrollHolds)
{
    ambasIntegradas();
    reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
    calcula('A', {931});
    web.defineFimHumanus(Fim::Falha);
    EXPECT_TRUE(integraComProblemas({931}).contains(kNadaMudou));
    web.defineFimHumanus(Fim::Responde);
    integra({931}, kConcluida);
    EXPECT_EQ(dialogos.asked().last().text,
              QStringLiteral("Integração concluída.\rEstas fórmulas que a folha guardava do período não vão mais nela:\r932 - "
                             "FOLHA DOIS: retirada da folha (não está paga no período)\rEstes lançamentos que uma "
                             "integração anterior enviou não são mais devidos e foram retirados da folha:\rfórmula 932, "
                             "período 990301: CPF 12345678901 (ANA TESTE) na verba 12, valor 100,25"));
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kBruno}));
    EXPECT_EQ(registro(), (QStringList{QStringLiteral("1|A|I"), QStringLiteral("2|F|I"), QStringLiteral("3|A|I")}));
}

// The schemes the payroll holds and that are not ticked (932, beside 931),
// after what befell 932, each integration sent twice: one whose payment is
// as sent is asked about (kept as sent, taken out, or nothing sent); one
// paid again since must be ticked or taken out; one reopened, deleted or
// paying nothing is taken out and named, with its salesperson's name beside
// the CPF. The period always integrates.
TEST_F(FolhaHumanus, HeldSchemesNotTickedAreKeptOrTakenOutNeverADeadEnd)
{
    const QString igual = kNaFolha + QStringLiteral("\rCom o pagamento igual ao enviado:\r932 - FOLHA DOIS\rSim:");
    const QString alterado = kNaFolha + QStringLiteral("\rCom o pagamento alterado desde o envio");
    const QString entrada932 = QStringLiteral("fórmula 932, período 990301: CPF 12345678901 (ANA TESTE) na verba 12, valor 100,25");
    const auto retirada = [&](const char* motivo) {
        return QStringLiteral("Integração concluída.\rEstas fórmulas que a folha guardava do período não vão mais nela:\r932 - "
                              "FOLHA DOIS: retirada da folha (%1)\rEstes lançamentos que uma integração anterior enviou não "
                              "são mais devidos e foram retirados da folha:\r")
                   .arg(QString::fromUtf8(motivo)) +
               entrada932;
    };
    const struct Caso {
        const char* nome;
        std::function<void()> depois;
        QList<QPair<QString, TModalResult>> pergunta;
        QString mensagem;        // the first integration's whole message
        QStringList cpfs;        // what the payroll holds after it
        bool perguntaDeNovo;     // the second integration asks again
        TMsgDlgButtons botoes = {mbYes, mbNo, mbCancel};
    } casos[] = {
        {"kept as sent", [] {}, {{igual, mrYes}}, kConcluida, {kAna, kAna, kBruno}, true},
        {"taken out", [] {}, {{igual, mrNo}}, retirada("não marcada, retirada a pedido"), {kAna, kBruno}, false},
        {"cancelled", [] {}, {}, QString(), {kAna, kAna, kBruno}, true},
        {"reopened", [this] { reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!")); }, {},
         retirada("não está paga no período"), {kAna, kBruno}, false},
        {"reopened and deleted",
         [this] {
             reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
             Sql(QStringLiteral("DELETE FROM MCC_COMISSAO WHERE COD_COMISSAO = 932"));
         },
         {}, retirada("excluída do cadastro de fórmulas"), {kAna, kBruno}, false},
        {"paid again with nothing",
         [this] {
             reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
             Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 932"));
             calcula('A', {932});
             paga('A');
         },
         {}, retirada("o pagamento dela não paga mais nada"), {kAna, kBruno}, false},
        {"paid again",
         [this] {
             reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
             calcula('A', {932});
             paga('A');
         },
         {{alterado, mrNo}}, retirada("o pagamento mudou desde o envio e ela não foi marcada"), {kAna, kBruno}, false,
         {mbNo, mbCancel}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ambasIntegradas();
        c.depois();
        calcula('A', {931});
        if (c.mensagem.isEmpty()) {
            // Cancel: nothing goes, nothing is recorded.
            integraAtePergunta({931}, igual, mrCancel);
            EXPECT_EQ(registro().size(), 1);
            EXPECT_EQ(enviados(Destino::Humanus), c.cpfs);
            continue;
        }
        integra({931}, c.mensagem.left(21), c.pergunta);
        EXPECT_EQ(dialogos.asked().last().text, c.mensagem);
        if (!c.pergunta.isEmpty()) {
            EXPECT_EQ(dialogos.asked()[dialogos.asked().size() - 2].buttons, c.botoes);
        }
        EXPECT_EQ(enviados(Destino::Humanus), c.cpfs);
        // Sent again: asked again while the payroll keeps 932, else done.
        integra({931}, kConcluida, c.perguntaDeNovo ? c.pergunta : QList<QPair<QString, TModalResult>>());
        EXPECT_EQ(dialogos.asked().last().text, kConcluida);
        EXPECT_EQ(enviados(Destino::Humanus), c.cpfs);
        EXPECT_EQ(registro().size(), 3);
    }
}

// A scheme the Humanus payroll holds, exported to a file or the payroll
// table, would go to a second payroll: the export says so before writing,
// and No writes nothing.
TEST_F(FolhaHumanus, AnExportSaysBeforeWritingThatTheHumanusPayrollHoldsTheScheme)
{
    const QString aviso = QStringLiteral("A folha Humanus guarda estas fórmulas marcadas do período 990301 (integração em ");
    for (const Destino d : {Destino::Texto, Destino::Csv, Destino::Tabela}) {
        SCOPED_TRACE(nome(d));
        ambasIntegradas();
        // No: the question is the last word.
        MarcaSo(form.data(), {932});
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao(d == Destino::Tabela  ? "btnFolhaOnline"
                                                                               : d == Destino::Texto ? "btnFolhaTexto"
                                                                                                     : "btnFolhaCSV"));
        if (d == Destino::Tabela)
            dialogos.expectForm(QStringLiteral("frmDatas"), testsupport::clicaBotao("btnOkDatas"));
        else
            dialogos.expectForm(QStringLiteral("frmArquivo"), [this](QDialog* dlg) {
                dlg->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(arquivo());
                return testsupport::clicaBotao("btnOkArquivo")(dlg);
            });
        dialogos.expectMessage(aviso, mrNo);
        testsupport::clicaMouse(form->btnExportarTodos);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().last().type, mtConfirmation);
        EXPECT_EQ(dialogos.asked().last().defaultButton, mbNo);
        EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("\r932 - FOLHA DOIS\rExportá-las também para")));
        EXPECT_TRUE(enviados(d).isEmpty());
        tenta(d, {932}, d == Destino::Tabela ? QStringLiteral("Atualização Online Efetuada com Sucesso !") : QStringLiteral("gerado."),
              false, {{aviso, mrYes}});
        EXPECT_EQ(enviados(d), QStringList{kAna});
    }
}

// The other way round: a scheme in the payroll table, integrated, would go to
// a second payroll; the integration says so before sending, and No sends
// nothing.
TEST_F(FolhaHumanus, AnIntegrationSaysBeforeSendingThatThePayrollTableHoldsTheScheme)
{
    const QString aviso = QStringLiteral("Estas fórmulas marcadas do período 990301 estão na tabela da folha (Metadados On "
                                         "Line):\r933 - FOLHA TRES\rIntegrá-las também as leva a uma segunda folha.");
    comeca();
    pagaERecarrega({931, 933});
    tenta(Destino::Tabela, {933}, QStringLiteral("Atualização Online Efetuada com Sucesso !"), false);
    integraAtePergunta({931, 933}, aviso, mrNo);
    EXPECT_EQ(dialogos.asked().last().defaultButton, mbNo);
    EXPECT_TRUE(enviados(Destino::Humanus).isEmpty());
    EXPECT_TRUE(registro().isEmpty());
    integra({931, 933}, kConcluida, {{aviso, mrYes}});
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kAna, kBruno}));
    // A scheme not in the table goes without the question.
    integra({931}, kConcluida, {{kNaFolha, mrYes}});
    EXPECT_EQ(dialogos.asked().last().text, kConcluida);
}

// A database upgraded by the real routine from before the record, its
// payments and a payroll table export on file: a period paid before the
// upgrade may be in the payroll with nothing on record, so its first
// integration asks, naming the paid schemes that would not go; No sends
// nothing, Yes is recorded and the next integration asks nothing. The
// payments are known as they stood at the upgrade, whatever their dates
// (here a processing date days ahead of the upgrade's clock).
TEST_F(FolhaHumanus, AnUpgradedDatabaseAsksBeforeAPeriodsFirstIntegration)
{
    reinicia();
    calcula('A', {931, 932});
    paga('A');
    Sql(QStringLiteral("UPDATE MCC_COMISSAO_PERIODO SET DTA_PAGAMENTO = julianday('now', 'localtime') - 2415018.5 + 1"));
    calcula('A', {931, 932});
    tenta(Destino::Tabela, {932}, QStringLiteral("Atualização Online Efetuada com Sucesso !"), false);
    Sql(QStringLiteral("DROP TABLE MCC_INTEGRACAO_FOLHA; DROP TABLE MCC_INTEGRACAO_FOLHA_FORMULA; DROP TABLE "
                       "MCC_INTEGRACAO_FOLHA_MOVIMENTO; DROP TABLE MCC_INTEGRACAO_FOLHA_INICIO; DROP TABLE "
                       "MCC_INTEGRACAO_FOLHA_PAGAS;"));
    ASSERT_FALSE(zeltdb::upgradeDatabase(banco, testsupport::SourceDir() + QStringLiteral("/db/schema")).current);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_COMISSAO FROM MCC_INTEGRACAO_FOLHA_PAGAS WHERE COD_PERIODO = 990301 AND "
                                    "COD_COMISSAO IN (931, 932) ORDER BY 1")),
              (QStringList{QStringLiteral("931"), QStringLiteral("932")}));
    const QString pergunta = QStringLiteral(
        "O período 990301 tem fórmulas pagas antes de este sistema registrar as Integrações Humanus, e a folha pode "
        "guardar uma importação dele que não consta aqui. Esta integração substitui na folha a importação anterior do "
        "período inteira, e estas fórmulas pagas da revenda não vão nela (saem da folha):\r932 - FOLHA DOIS\rConfirma a "
        "integração?");
    integraAtePergunta({931}, pergunta, mrNo);
    EXPECT_EQ(dialogos.asked().last().text, pergunta);
    EXPECT_EQ(dialogos.asked().last().defaultButton, mbNo);
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_TRUE(enviados(Destino::Humanus).isEmpty());

    integra({931}, kConcluida, {{pergunta, mrYes}});
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kBruno}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT CONFIRMACAO FROM MCC_INTEGRACAO_FOLHA")),
              QStringList{QStringLiteral("substitui a importação do período anterior ao registro")});
    integra({931}, kConcluida);
    EXPECT_EQ(dialogos.asked().last().text, kConcluida);
}

// The record is keyed by company, dealership and period: dealership 7.7's
// March (identification 77990301) and company 77, dealership 9's period 90301
// (the same identification) never share it.
TEST_F(FolhaHumanus, TheRecordIsKeyedByCompanyDealershipAndPeriod)
{
    reinicia();
    Sql(QStringLiteral(
        "INSERT INTO MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, IDENTIFICACAO, OPERACAO, SITUACAO) "
        "VALUES (77, 9, 90301, 1, '77990301', 'I', 'A');"
        "INSERT INTO MCC_INTEGRACAO_FOLHA_FORMULA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, COD_COMISSAO, DES_COMISSAO) "
        "VALUES (77, 9, 90301, 1, 999, 'OUTRA EMPRESA');"
        "INSERT INTO MCC_INTEGRACAO_FOLHA_MOVIMENTO (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, ITEM, COD_COMISSAO, "
        "VENDEDOR, CPF, VERBA, VALOR) VALUES (77, 9, 90301, 1, 1, 999, 1, '99999999999', '12', 10);"));
    pagaERecarrega({931});
    integra({931}, kConcluida);
    EXPECT_EQ(dialogos.asked().last().text, kConcluida);
    EXPECT_EQ(registro(), QStringList{QStringLiteral("1|A|I")});
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COUNT(*) FROM MCC_INTEGRACAO_FOLHA WHERE EMPRESA = 77")), QStringList{QStringLiteral("1")});
}

// Sequences of paying, reopening, paying again with nothing, deleting and
// sending to a file between integrations: whatever came before, integrating
// the paid schemes ends in "Integração concluída." (or, with nothing on
// record and nothing to send, "Não há informações para integrar."), and the
// payroll then holds exactly what they pay. Every question is answered
// taking the scheme out.
TEST_F(FolhaHumanus, NoSequenceLeavesAPeriodWithNoWayToIntegrate)
{
    // Steps: "H" integrate both, "H1" 931 alone, "R2" reopen 932, "P2" pay it
    // again, "Z2" pay it again with nothing, "D2" delete it, "T2" send it to
    // the text file.
    const char* sequencias[] = {
        "H", "H1", "H R2", "H R2 P2", "H R2 D2", "H Z2", "H T2", "H1 T2", "H R2 P2 H1", "H Z2 H1", "H T2 R2",
        "H R2 H1 P2", "H1 R2 D2", "H Z2 R2 P2", "H T2 H1",
    };
    for (const char* sequencia : sequencias) {
        SCOPED_TRACE(sequencia);
        comeca();
        pagaERecarrega({931, 932});
        QSet<int> pagas{931, 932};
        bool excluida = false;
        bool vazia = false;
        bool na932 = false;  // the payroll holds 932
        bool arquivo932 = false;  // 932 went to the text file: integrating it asks first
        const auto perguntasDe = [&](const QList<int>& marcadas, bool retira) {
            QList<QPair<QString, TModalResult>> l;
            if (arquivo932 && marcadas.contains(932))
                l.append({QStringLiteral("foram exportadas para arquivo da folha:\r932 - FOLHA DOIS"), mrYes});
            if (retira)
                l.append({kNaFolha, mrNo});
            return l;
        };
        for (const QString& passo : QString::fromLatin1(sequencia).split(u' ')) {
            if (passo == QLatin1String("H") || passo == QLatin1String("H1")) {
                QList<int> marcadas;
                for (int f : {931, 932})
                    if (pagas.contains(f) && (f == 931 || passo == QLatin1String("H")))
                        marcadas << f;
                calcula('A', marcadas);
                const bool pergunta = passo == QLatin1String("H1") && na932 && pagas.contains(932) && !vazia;
                integra(marcadas, QStringLiteral("Integração concluída."), perguntasDe(marcadas, pergunta));
                na932 = marcadas.contains(932);
            } else if (passo == QLatin1String("R2")) {
                reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
                pagas.remove(932);
            } else if (passo == QLatin1String("P2")) {
                calcula('A', {932});
                paga('A');
                pagas.insert(932);
            } else if (passo == QLatin1String("Z2")) {
                reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
                Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 932"));
                calcula('A', {932});
                paga('A');
                vazia = true;
            } else if (passo == QLatin1String("D2")) {
                Sql(QStringLiteral("DELETE FROM MCC_COMISSAO WHERE COD_COMISSAO = 932"));
                pagas.remove(932);
                excluida = true;
            } else if (passo == QLatin1String("T2")) {
                calcula('A', {932});
                tenta(Destino::Texto, {932}, QStringLiteral("gerado."), false,
                      na932 ? QList<QPair<QString, TModalResult>>{{QStringLiteral("A folha Humanus guarda"), mrYes}}
                                : QList<QPair<QString, TModalResult>>());
                arquivo932 = true;
            }
            ASSERT_EQ(dialogos.pending(), 0) << passo.toStdString();
        }
        // The end: every paid scheme ticked.
        QList<int> marcadas;
        for (int f : {931, 932})
            if (pagas.contains(f) && !(f == 932 && excluida))
                marcadas << f;
        calcula('A', marcadas);
        integra(marcadas, kConcluida, perguntasDe(marcadas, false));
        QStringList esperados{kAna, kBruno};
        if (marcadas.contains(932) && !vazia)
            esperados << kAna;
        esperados.sort();
        EXPECT_EQ(enviados(Destino::Humanus), esperados);
        EXPECT_TRUE(registro().last().startsWith(QString::number(registro().size()) + QStringLiteral("|A|")));
    }
}

// Reopening a scheme the Humanus payroll holds names the integration beside
// the payroll table, and what to do after paying again; a scheme it does not
// hold is reopened without that.
TEST_F(FolhaHumanus, AReopeningNamesTheIntegrationAndWhatToDoNext)
{
    comeca();
    pagaERecarrega({931, 933});
    integra({931}, kConcluida);
    reabre('A', {931, 933}, QStringLiteral("Execução encerrada com sucesso!"));
    const QString dito = dialogos.asked().last().text;
    EXPECT_TRUE(dito.contains(QStringLiteral("\rEstas fórmulas reabertas estão na folha Humanus e continuam lá:\r931 - FOLHA UM: "
                                             "integração em ")))
        << dito.toStdString();
    EXPECT_TRUE(dito.endsWith(QStringLiteral("\rPara enviar o novo pagamento, execute o cálculo das comissões, pague-as de novo "
                                             "e integre o período com elas marcadas. Para só retirá-las da folha, marque-as e "
                                             "escolha Exportar, Integração Humanus: a integração pergunta antes e retira só "
                                             "elas, sem enviar nenhuma outra fórmula.")))
        << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("933 - FOLHA TRES: integração")));
}

// A salesperson of 0,00 whose entry went to the payroll table or the Humanus
// payroll, his CPF cleared since: every target would refuse the scheme paid
// again (his entry would be replaced by nothing), so "Pagar Comissão" names
// him before paying, as it does for other salespeople without a CPF; one
// never sent is left out as before, and Pagar asks nothing about him.
TEST_F(FolhaHumanus, PayingAsksAboutASalespersonOfZeroThePayrollHolds)
{
    const QString bruno = QStringLiteral("900002 - BRUNO TESTE: sem CPF\r");
    for (const Destino d : {Destino::Tabela, Destino::Humanus, Destino::Paga}) {
        SCOPED_TRACE(nome(d));
        comeca();
        brunoZerado_ = true;
        // The integration sends zero rows only when they are shown.
        form->chkMostrarZerados->setChecked(d == Destino::Humanus);
        pagaERecarrega({931});
        if (d == Destino::Tabela)
            tenta(d, {931}, QStringLiteral("Atualização Online Efetuada com Sucesso !"), false);
        else if (d == Destino::Humanus)
            integra({931}, kConcluida);
        reabre('A', {931}, QStringLiteral("Execução encerrada com sucesso!"));
        Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '' WHERE USUARIO = 900002"));
        calcula('A', {931});
        if (d == Destino::Paga) {
            // Never sent: paid without a word about him.
            tentaPagar({931}, {{QStringLiteral("Confirma a execução ?"), mrYes},
                               {QStringLiteral("Execução encerrada com sucesso!"), mrOk}});
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931), 1);
            continue;
        }
        tentaPagar({931}, {{bruno, mrNo}});
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().last().buttons, (TMsgDlgButtons{mbYes, mbNo}));
        EXPECT_EQ(Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931), 0);
    }
    form->chkMostrarZerados->setChecked(false);
}

// The Verba in the payroll files' layout: the CSV file writes a Verba that
// is no number as given, without the zeros the text file's width puts in
// front of it ("VB01" in 5 places: "0VB01" in the text file, "VB01" in the
// CSV file); a Verba longer than the field would be cut in the text file
// into another item, so every target refuses it alike, naming rule, Verba
// and field, each time it is sent, and "Pagar Comissão" asks first.
TEST_F(FolhaHumanus, AVerbaIsWrittenWholeOrRefusedByEveryTarget)
{
    const auto prepara = [this](const char* verba, int tamanho) {
        comeca();
        Sql(QStringLiteral("UPDATE MCC_REGRA SET VERBA = '%1' WHERE COD_REGRA = 9031; UPDATE MCC_LAYOUT_ARQUIVO SET TAMANHO "
                           "= %2 WHERE NOME_CAMPO = 'VERBA'")
                .arg(QLatin1String(verba))
                .arg(tamanho));
        calcula('A', {931});
    };
    prepara("VB01", 5);
    tenta(Destino::Csv, {931}, QStringLiteral("gerado."), false);
    EXPECT_EQ(verbas(Destino::Csv), (QStringList{QStringLiteral("VB01"), QStringLiteral("VB01")}));
    tenta(Destino::Texto, {931}, QStringLiteral("gerado."), false);
    EXPECT_TRUE(QString::fromLatin1(testsupport::readFile(arquivo())).contains(QStringLiteral("0VB01")));

    const QString longa = QStringLiteral(
        "regra 9031 - VEICULOS FOLHA: Verba \"00101\" não cabe no campo VERBA do layout do arquivo da folha (4 "
        "caracteres)");
    for (const Destino d : {Destino::Tabela, Destino::Texto, Destino::Csv, Destino::Humanus}) {
        SCOPED_TRACE(nome(d));
        prepara("00101", 4);
        for (int vez = 0; vez < 2; ++vez) {
            tenta(d, {931}, longa, false);
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            EXPECT_TRUE(dialogos.asked().last().text.endsWith(d == Destino::Humanus ? QStringLiteral("Nada foi integrado.")
                                                                                    : QStringLiteral("Nada foi exportado.")));
            EXPECT_TRUE(enviados(d).isEmpty());
        }
    }
    tentaPagar({931}, {{longa, mrNo}});
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931), 0);
}

// A scheme exported to the payroll table, reopened and deleted, can never be
// ticked again: the table's next export of the period withdraws its rows
// and names them, and the one after has nothing more to withdraw.
TEST_F(FolhaHumanus, ADeletedSchemesTableRowsAreWithdrawnByTheNextExport)
{
    const QString sucesso = QStringLiteral("Atualização Online Efetuada com Sucesso !");
    comeca();
    pagaERecarrega({931, 932});
    tenta(Destino::Tabela, {931, 932}, sucesso, false);
    ASSERT_EQ(enviados(Destino::Tabela), (QStringList{kAna, kAna, kBruno}));
    reabre('A', {932}, QStringLiteral("Execução encerrada com sucesso!"));
    Sql(QStringLiteral("DELETE FROM MCC_COMISSAO WHERE COD_COMISSAO = 932"));
    calcula('A', {931});
    tenta(Destino::Tabela, {931}, sucesso, false);
    const QString dito = dialogos.asked().last().text;
    EXPECT_TRUE(dito.contains(QStringLiteral("foram retirados da folha:\rfórmula 932, período 990301: CPF 12345678901")))
        << dito.toStdString();
    EXPECT_EQ(enviados(Destino::Tabela), (QStringList{kAna, kBruno}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COUNT(*) FROM MCC_EXPORTACAO_FOLHA WHERE COD_COMISSAO = 932")),
              QStringList{QStringLiteral("0")});
    tenta(Destino::Tabela, {931}, sucesso, false);
    EXPECT_EQ(dialogos.asked().last().text, sucesso);
    EXPECT_EQ(enviados(Destino::Tabela), (QStringList{kAna, kBruno}));
}

// The payroll dropped the import by itself (its own deletion): the record
// still holds it, and the emptied period's withdrawal is answered "not
// found". That leaves the payroll as asked: the withdrawal is recorded as
// taken, and the period then has nothing to integrate, never a refusal on
// every send.
TEST_F(FolhaHumanus, AnImportThePayrollNoLongerHoldsIsWithdrawnAllTheSame)
{
    comeca();
    pagaERecarrega({931});
    integra({931}, kConcluida);
    ASSERT_TRUE(humanusEnviado());  // dropped in the payroll
    esvazia();
    integra({931}, kConcluida);
    EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("foram retirados da folha:\rfórmula 931")));
    EXPECT_EQ(registro(), (QStringList{QStringLiteral("1|A|I"), QStringLiteral("2|A|E")}));
    integra({931}, QStringLiteral("Não há informações para integrar."));
    EXPECT_EQ(registro().size(), 2);
}

}  // namespace
