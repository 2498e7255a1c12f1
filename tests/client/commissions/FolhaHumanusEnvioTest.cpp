// What leaves for the Humanus payroll, on the real calculation screen against
// the web API stand-in: each dealership's import under an identification no
// other reads alike (an import sent under the earlier form withdrawn first);
// a withdrawal done only on the payroll's own answer that it holds no such
// import; a refused CPF named with what to do; a reopened scheme taken out
// alone; a scheme sent to a payroll file asked about before it goes; and the
// long closing message in a window that scrolls.
#include "tests/client/commissions/FolhaHumanusFixture.h"

namespace {

using namespace pagamento;
using namespace folha;

// A withdrawal is done only on the payroll's own answer that it holds no such
// import. An address that answers 404 otherwise (a wrong or half-deployed
// one, a body holding "error" or not) leaves the import where it was: the
// attempt is recorded as failed, the problems name the address, and the next
// send, at the right address, withdraws it.
TEST_F(FolhaHumanus, AWithdrawalIsDoneOnlyOnThePayrollsOwnNotFound)
{
    server::ServidorWeb errado;
    ASSERT_NE(errado.escuta(), 0);
    const QString endereco = aplF.APIZeltDMS();
    const QByteArray json = "application/json; charset=utf-8";
    const struct Caso {
        const char* nome;
        QByteArray corpo;
    } casos[] = {
        {"an error of its own", R"({"error":"Not Found"})"},
        {"another identification's answer", R"({"error":"Processo 77990302 não encontrado."})"},
        {"the answer with more beside it", R"({"error":"Processo 77990301 não encontrado.","path":"/Humanus"})"},
        {"no JSON", "<html>404 Not Found</html>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        comeca();
        aplF.SetAPIZeltDMS(endereco);
        pagaERecarrega({931});
        integra({931}, kConcluida);
        esvazia();
        errado.defineResposta(QStringLiteral("/Humanus/ExcluirMovimento/7/7"), {404, json, c.corpo});
        aplF.SetAPIZeltDMS(errado.enderecoBase());
        for (int vez = 1; vez <= 2; ++vez) {
            const QString problemas = integraComProblemas({931});
            EXPECT_TRUE(problemas.contains(QStringLiteral("Erro 404 em %1/Humanus/ExcluirMovimento/7/7: ").arg(errado.enderecoBase())))
                << problemas.toStdString();
            EXPECT_TRUE(problemas.contains(kNadaMudou)) << problemas.toStdString();
            EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kBruno}));
        }
        EXPECT_EQ(registro(), (QStringList{QStringLiteral("1|A|I"), QStringLiteral("2|F|E"), QStringLiteral("3|F|E")}));
        aplF.SetAPIZeltDMS(endereco);
        integra({931}, kConcluida);
        EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("foram retirados da folha:\rfórmula 931")));
        EXPECT_TRUE(enviados(Destino::Humanus).isEmpty());
        EXPECT_EQ(registro().last(), QStringLiteral("4|A|E"));
    }
}

// Dealerships 1.11 and 11.1 (company 11) each with a scheme paying ANA and
// BRUNO, integrated from their own Ambiente.
class FolhaHumanusRevendas : public FolhaHumanus {
protected:
    void SetUp() override
    {
        FolhaHumanus::SetUp();
        Sql(QStringLiteral(
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (1, 11, 941, 'FOLHA UM ONZE', '900001,900002', 'N', 'N', 'N', 1), "
            "(11, 1, 942, 'FOLHA ONZE UM', '900001', 'N', 'N', 'N', 1);"
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (1, 11, 941, 9031), "
            "(11, 1, 942, 9031);"));
        reinicia();
        calcula('A', {941, 942});
    }
    void TearDown() override
    {
        noAmbiente(7, 7);
        FolhaHumanus::TearDown();
    }
    // The Ambiente of the screen and of the payroll's client.
    void noAmbiente(int empresa, int revenda)
    {
        for (TAplicacao* a : {&apl2, &aplF}) {
            a->SetEmpresa(empresa);
            a->SetRevenda(revenda);
        }
    }
    // The CPFs the payroll holds under an identification, sorted.
    QStringList naFolha(const QString& identificacao) const
    {
        QStringList cpfs;
        for (const QJsonValue& m : web.importacoesHumanus().value(identificacao).movimentos)
            cpfs << m.toObject().value(QStringLiteral("cpf")).toString();
        cpfs.sort();
        return cpfs;
    }
    QStringList registroDe(int empresa, int revenda)
    {
        return Tabela(QStringLiteral("SELECT SEQUENCIA, IDENTIFICACAO, SITUACAO, OPERACAO FROM MCC_INTEGRACAO_FOLHA WHERE "
                                     "EMPRESA = %1 AND REVENDA = %2 ORDER BY SEQUENCIA")
                          .arg(empresa)
                          .arg(revenda));
    }
};

// Dealership 1.11 and company 11's dealership 1 integrate the same period,
// each twice: their imports never share an identification, so the payroll
// holds both, and each record names what the payroll holds of it.
TEST_F(FolhaHumanusRevendas, TwoDealershipsWhoseNumbersReadAlikeAreToldApart)
{
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        noAmbiente(1, 11);
        integra({941}, kConcluida);
        EXPECT_EQ(dialogos.asked().last().text, kConcluida);
        noAmbiente(11, 1);
        integra({942}, kConcluida);
        EXPECT_EQ(dialogos.asked().last().text, kConcluida);
        EXPECT_EQ(naFolha(QStringLiteral("1.11.990301")), (QStringList{kAna, kBruno}));
        EXPECT_EQ(naFolha(QStringLiteral("11.1.990301")), QStringList{kAna});
        EXPECT_EQ(web.importacoesHumanus().size(), 2);
    }
    EXPECT_EQ(registroDe(1, 11), (QStringList{QStringLiteral("1|1.11.990301|A|I"), QStringLiteral("2|1.11.990301|A|I")}));
    EXPECT_EQ(registroDe(11, 1), (QStringList{QStringLiteral("1|11.1.990301|A|I"), QStringLiteral("2|11.1.990301|A|I")}));
}

// Records of the earlier identification "111990301", which both wrote: the
// payroll holds the one sent last (11.1's). 1.11's next integration withdraws
// that import before sending under its own identification, and 11.1's record
// says it was withdrawn; 11.1 then sends its own. A withdrawal the payroll does
// not take sends nothing, so the payroll never holds both forms.
TEST_F(FolhaHumanusRevendas, AnImportOfTheEarlierIdentificationIsWithdrawnBeforeTheNewOneGoes)
{
    const QString antiga = QStringLiteral("111990301");
    const auto registrosAntigos = [&] {
        Sql(QStringLiteral(
            "DELETE FROM MCC_INTEGRACAO_FOLHA; DELETE FROM MCC_INTEGRACAO_FOLHA_FORMULA; DELETE FROM "
            "MCC_INTEGRACAO_FOLHA_MOVIMENTO;"
            "INSERT INTO MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, IDENTIFICACAO, OPERACAO, SITUACAO) "
            "VALUES (1, 11, 990301, 1, '111990301', 'I', 'A'), (11, 1, 990301, 1, '111990301', 'I', 'A');"
            "INSERT INTO MCC_INTEGRACAO_FOLHA_FORMULA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, COD_COMISSAO, DES_COMISSAO) "
            "VALUES (1, 11, 990301, 1, 941, 'FOLHA UM ONZE'), (11, 1, 990301, 1, 942, 'FOLHA ONZE UM');"
            "INSERT INTO MCC_INTEGRACAO_FOLHA_MOVIMENTO (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, ITEM, COD_COMISSAO, "
            "VENDEDOR, CPF, VERBA, VALOR) VALUES (1, 11, 990301, 1, 1, 941, 900001, '12345678901', '12', 100.25), "
            "(11, 1, 990301, 1, 1, 942, 900001, '12345678901', '12', 100.25);"));
        // What the payroll received last under it: 11.1's import.
        TClientDataSet movimentos;
        movimentos.FieldDefs.Add(QStringLiteral("CPF"), ftString, 20);
        movimentos.FieldDefs.Add(QStringLiteral("VERBA"), ftString, 10);
        movimentos.FieldDefs.Add(QStringLiteral("VALOR_COMISSAO"), ftFloat);
        movimentos.CreateDataSet();
        movimentos.AppendRecord({kAna, QStringLiteral("12"), 100.25});
        ASSERT_TRUE(funcoes->CriaHumanusAPI()->ImportarMovimento(antiga, &movimentos));
    };

    // The payroll fails the withdrawal: nothing is sent, twice.
    registrosAntigos();
    noAmbiente(1, 11);
    web.defineFimHumanus(Fim::Falha);
    for (int vez = 1; vez <= 2; ++vez) {
        const QString problemas = integraComProblemas({941});
        EXPECT_TRUE(problemas.contains(QStringLiteral("sob a identificação 111990301, anterior à atual (1.11.990301), e ela "
                                                      "não foi retirada")))
            << problemas.toStdString();
        EXPECT_TRUE(problemas.contains(kNadaMudou));
    }
    EXPECT_EQ(registroDe(1, 11), (QStringList{QStringLiteral("1|111990301|A|I"), QStringLiteral("2|111990301|F|E"),
                                              QStringLiteral("3|1.11.990301|F|I"), QStringLiteral("4|111990301|F|E"),
                                              QStringLiteral("5|1.11.990301|F|I")}));
    EXPECT_EQ(naFolha(antiga), QStringList{kAna});
    EXPECT_EQ(web.importacoesHumanus().size(), 1);

    // Answered: the earlier import goes, then the new one, each sent twice.
    web.defineFimHumanus(Fim::Responde);
    registrosAntigos();
    for (int vez = 1; vez <= 2; ++vez) {
        integra({941}, kConcluida);
        EXPECT_EQ(dialogos.asked().last().text, kConcluida);
    }
    EXPECT_FALSE(web.importacoesHumanus().contains(antiga));
    EXPECT_EQ(naFolha(QStringLiteral("1.11.990301")), (QStringList{kAna, kBruno}));
    EXPECT_EQ(registroDe(1, 11), (QStringList{QStringLiteral("1|111990301|A|I"), QStringLiteral("2|111990301|A|E"),
                                              QStringLiteral("3|1.11.990301|A|I"), QStringLiteral("4|1.11.990301|A|I")}));
    EXPECT_EQ(registroDe(11, 1), (QStringList{QStringLiteral("1|111990301|A|I"), QStringLiteral("2|111990301|A|E")}));
    noAmbiente(11, 1);
    for (int vez = 1; vez <= 2; ++vez) {
        integra({942}, kConcluida);
        EXPECT_EQ(dialogos.asked().last().text, kConcluida);
    }
    EXPECT_EQ(naFolha(QStringLiteral("11.1.990301")), QStringList{kAna});
    EXPECT_EQ(web.importacoesHumanus().size(), 2);
}

// The payroll takes the import but BRUNO's CPF (its answer names it): the
// record keeps what the payroll holds (ANA's entry), and the problems name the
// CPF with what to do about it, never the advice for an unknown outcome. Sent
// twice.
TEST_F(FolhaHumanus, ACpfThePayrollRefusesIsNamedWithWhatToDo)
{
    comeca();
    pagaERecarrega({931});
    web.recusaCpfHumanus(kBruno, QStringLiteral("Funcionário não encontrado na folha."));
    for (int vez = 1; vez <= 2; ++vez) {
        const QString problemas = integraComProblemas({931});
        EXPECT_TRUE(problemas.contains(QStringLiteral("CPF \"22222222222\": Funcionário não encontrado na folha.\n")))
            << problemas.toStdString();
        EXPECT_TRUE(problemas.contains(QStringLiteral("A folha recebeu esta integração sem os lançamentos dos CPFs acima, que "
                                                      "recusou: corrija o CPF no cadastro do usuário")))
            << problemas.toStdString();
        EXPECT_FALSE(problemas.contains(QStringLiteral("para ter certeza"))) << problemas.toStdString();
        EXPECT_EQ(enviados(Destino::Humanus), QStringList{kAna});
    }
    EXPECT_EQ(registro(), (QStringList{QStringLiteral("1|A|I"), QStringLiteral("2|A|I")}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT SEQUENCIA, CPF FROM MCC_INTEGRACAO_FOLHA_MOVIMENTO ORDER BY SEQUENCIA, ITEM")),
              (QStringList{QStringLiteral("1|12345678901"), QStringLiteral("2|12345678901")}));
}

// After an integration whose answer was lost, the file export and the
// reopening say what is known: the payroll may hold the scheme.
TEST_F(FolhaHumanus, AfterAnUnansweredIntegrationThePayrollMayHoldTheScheme)
{
    comeca();
    pagaERecarrega({931});
    web.defineFimHumanus(Fim::Corta);
    EXPECT_TRUE(integraComProblemas({931}).contains(kTalvez));
    web.defineFimHumanus(Fim::Responde);
    for (int vez = 1; vez <= 2; ++vez) {
        MarcaSo(form.data(), {931});
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaTexto"))
            .expectForm(QStringLiteral("frmArquivo"), [this](QDialog* dlg) {
                dlg->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(arquivo());
                return testsupport::clicaBotao("btnOkArquivo")(dlg);
            })
            .expectMessage(QStringLiteral("A folha Humanus pode guardar (ela não respondeu a uma integração do período) "
                                          "estas fórmulas marcadas do período 990301 (integração em "),
                           mrNo);
        testsupport::clicaMouse(form->btnExportarTodos);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_FALSE(QFile::exists(arquivo()));
    }
    reabre('A', {931}, QStringLiteral("Estas fórmulas reabertas podem estar na folha Humanus (a folha não respondeu a uma "
                                      "integração do período) e, se estiverem, continuam lá:\r931 - FOLHA UM"));
    EXPECT_FALSE(dialogos.asked().last().text.contains(QStringLiteral("estão na folha Humanus")));
}

// Humanus holds schemes 931 and 933, scheme 932 went to a text file. 931
// reopened: the reopening names the way out, and ticking 931 alone withdraws
// it, asked and named, the payroll keeping 933 as sent and receiving nothing
// else; ticking 932 to integrate asks first, naming the file it went to.
TEST_F(FolhaHumanus, AReopenedSchemeIsTakenOutAloneAndAFileExportIsAskedAbout)
{
    comeca();
    pagaERecarrega({931, 932, 933});
    integra({931, 933}, kConcluida);
    tenta(Destino::Texto, {932}, QStringLiteral("gerado."), false);

    const QString arquivo = QStringLiteral("foram exportadas para arquivo da folha:\r932 - FOLHA DOIS: Arquivo Texto [%1] em ")
                                .arg(this->arquivo());
    for (int vez = 1; vez <= 2; ++vez) {
        integraAtePergunta({932}, arquivo, mrNo);
        EXPECT_EQ(dialogos.asked().last().defaultButton, mbNo);
    }
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kAna, kBruno}));

    reabre('A', {931}, QStringLiteral("Para só retirá-las da folha, marque-as e escolha Exportar, Integração Humanus: a "
                                      "integração pergunta antes e retira só elas, sem enviar nenhuma outra fórmula."));
    const QString pergunta = QStringLiteral(
        "Estas fórmulas marcadas do período 990301 não estão mais pagas e a folha Humanus as guarda (integração em ");
    integraAtePergunta({931}, pergunta, mrNo);
    EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral(
        "):\r931 - FOLHA UM\rEsta integração as retira da folha. Só elas saem: o que a folha guarda das demais fórmulas fica "
        "como foi enviado, e nenhuma outra fórmula é enviada.\rConfirma a retirada?")))
        << dialogos.asked().last().text.toStdString();
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kAna, kBruno}));

    integra({931}, kConcluida, {{pergunta, mrYes}});
    const QString dito = dialogos.asked().last().text;
    EXPECT_TRUE(dito.contains(QStringLiteral("931 - FOLHA UM: retirada da folha (não está paga no período)"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("CPF 22222222222 (BRUNO TESTE) na verba 12, valor 40,00"))) << dito.toStdString();
    EXPECT_EQ(enviados(Destino::Humanus), QStringList{kAna});
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_COMISSAO, MANTIDA FROM MCC_INTEGRACAO_FOLHA_FORMULA WHERE SEQUENCIA = 2")),
              QStringList{QStringLiteral("933|S")});
    // Sent again: the payroll no longer holds it, and the figures shown are the
    // payment reopened.
    tenta(Destino::Humanus, {931}, QStringLiteral("foram reabertas nesta tela depois do último cálculo"), false);
    EXPECT_EQ(registro().size(), 2);
}

// A scheme of another dealership ticked beside one in the payroll table:
// the refusal comes first, with no question about what will not be sent.
TEST_F(FolhaHumanus, AnotherDealershipsSchemeIsRefusedBeforeAnyQuestion)
{
    comeca();
    calcula('A', {931, 934});
    tenta(Destino::Tabela, {931}, QStringLiteral("Atualização Online Efetuada com Sucesso !"), false);
    for (int vez = 1; vez <= 2; ++vez) {
        integra({931, 934}, QStringLiteral("estas fórmulas marcadas não são da revenda do Ambiente (7.7):\rrevenda 7.8: 934"));
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    }
    EXPECT_TRUE(enviados(Destino::Humanus).isEmpty());
    EXPECT_TRUE(registro().isEmpty());
}

// Twenty entries an earlier integration sent are withdrawn: the closing
// message lists them all in the message window, which scrolls and fits the
// screen, never in a box taller than it.
TEST_F(FolhaHumanus, ALongWithdrawalIsListedInAWindowThatFitsTheScreen)
{
    comeca();
    QString movimentos;
    for (int i = 1; i <= 20; ++i)
        movimentos += QStringLiteral("%1(7, 7, 990301, 1, %2, 931, %3, '%4', '12', 10)")
                          .arg(i == 1 ? QString() : QStringLiteral(", "))
                          .arg(i)
                          .arg(800000 + i)
                          .arg(QStringLiteral("%1").arg(50000000000LL + i, 11, 10, QLatin1Char('0')));
    Sql(QStringLiteral("INSERT INTO MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, IDENTIFICACAO, OPERACAO, "
                       "SITUACAO) VALUES (7, 7, 990301, 1, '77990301', 'I', 'A');"
                       "INSERT INTO MCC_INTEGRACAO_FOLHA_FORMULA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, COD_COMISSAO, "
                       "DES_COMISSAO) VALUES (7, 7, 990301, 1, 931, 'FOLHA UM');"
                       "INSERT INTO MCC_INTEGRACAO_FOLHA_MOVIMENTO (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, ITEM, "
                       "COD_COMISSAO, VENDEDOR, CPF, VERBA, VALOR) VALUES ") +
        movimentos);
    pagaERecarrega({931});
    for (int vez = 1; vez <= 2; ++vez) {
        MarcaSo(form.data(), {931});
        QString titulo, texto;
        QSize tamanho;
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnHumanusWebServ"))
            .expectInput(QStringLiteral("Código da Folha de Pagto.:"), QStringLiteral("1"));
        if (vez == 1)
            dialogos.expectForm(QStringLiteral("frmMensagemPainel"), [&](QDialog* dlg) {
                titulo = dlg->windowTitle();
                tamanho = dlg->size();
                texto = form->memMensagem->toPlainText();
                return mrOk;
            });
        else
            dialogos.expectMessage(kConcluida, mrOk);
        testsupport::clicaMouse(form->btnExportarTodos);
        EXPECT_EQ(dialogos.pending(), 0);
        if (vez == 2) {
            EXPECT_EQ(dialogos.asked().last().text, kConcluida);
            continue;
        }
        EXPECT_EQ(titulo, kConcluida);
        EXPECT_EQ(tamanho, QSize(500, 220));
        EXPECT_EQ(texto.count(QStringLiteral("na verba 12, valor 10,00")), 20) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("fórmula 931, período 990301: CPF 50000000020 na verba 12, valor 10,00")))
            << texto.toStdString();
    }
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, kBruno}));
}

}  // namespace
