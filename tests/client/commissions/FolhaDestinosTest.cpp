// Every target of what leaves for payroll on the real calculation screen
// ("Metadados On Line", the text file, the CSV file, "Integração Humanus",
// and "Reabrir Comissão"), each tried from a fresh state in every case of
// the table below: the salesperson's CPF missing, short, masked or marks
// only; a name and functional code left empty; a user record gone before the
// run or after the payment; a payment made without a CPF, here or before;
// schemes ticked that the last run did not compute; a run that failed; a
// scheme paid again or reopened by a colleague while this screen held the
// old result, or reopened by this screen; a scheme paid and ticked again; a
// second integration of a period with fewer schemes; a salesperson of 0,00
// without a CPF; a scheme deleted by a colleague; a rule without a Verba,
// computed, or paid and mended since. "Pagar Comissão" is tried too where
// the case says what it answers.
//
// Every target decides alike: it sends the same salespeople under the same
// 11 digits, or refuses, naming each salesperson, rule or scheme, sending
// nothing; a message names the step that works from where the user stands.
//
// Scheme 931 "FOLHA UM" pays ANA (900001, CPF 12345678901) 100,25 and BRUNO
// (900002) 40,00 on item 12; 932 "FOLHA DOIS" and 933 "FOLHA TRES" pay ANA.
#include "tests/client/commissions/FolhaDestinosFixture.h"

namespace {

using namespace pagamento;
using namespace folha;

const QString kNadaPago = QStringLiteral("Nenhuma das fórmulas marcadas está paga no período 990301: nada foi reaberto.");
const QString kReaberta = QStringLiteral("Execução encerrada com sucesso!");

struct Caso {
    const char* nome;
    // Brings the screens to the case's state (screen A holding the result).
    std::function<void()> prepara;
    QList<int> marcadas;  // ticked on A for the target
    // What the export targets say (a part of it), and what they send: the
    // CPFs, or nothing (empty) when they refuse.
    QString mensagem;
    QStringList cpfs;
    bool antes = false;  // refused before the target dialog
    QString reabre;      // what "Reabrir Comissão" says (a part)
    // What "Pagar Comissão" says, message after message, and the answers
    // (see tentaPagar); not tried when empty. It stores nothing in these cases.
    QList<QPair<QString, TModalResult>> paga = {};
    // What the Humanus integration says instead of `mensagem` when it alone
    // refuses (its identification covers the whole period).
    QString humanus = {};
    // What the payroll table says instead of `mensagem` when it alone refuses
    // (its item column is a number).
    QString tabela = {};
    // The Verba every target that sends writes, when the case checks it.
    QString verba = {};
    // What the Humanus integration asks before it sends (a part, and the
    // answer), and what it sends instead of `cpfs` when it sends more.
    QList<QPair<QString, TModalResult>> humanusPergunta = {};
    QStringList humanusCpfs = {};
    // What the table and file targets ask before they write.
    QList<QPair<QString, TModalResult>> outrasPerguntas = {};
};

TEST_F(FolhaDestinos, EveryTargetSendsTheSameSalespeopleOrRefusesNamingEachOne)
{
    const auto cpf = [this](const char* valor) {
        return [this, valor] {
            Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = %1 WHERE USUARIO = 900002").arg(QLatin1String(valor)));
            calcula('A', {931});
        };
    };
    const QString semCpfBruno = QStringLiteral("900002 - BRUNO TESTE: sem CPF");
    const QString recusa = QStringLiteral("Estes vendedores estão sem CPF válido (11 dígitos) no cadastro de usuários:\r");
    const QString corrija = QStringLiteral("\rCorrija o CPF no cadastro de usuários e execute o cálculo novamente.");
    const QString pagamentoSemCpf = QStringLiteral(
        "O pagamento do período 990301, fórmula 931 - FOLHA UM não guarda um CPF válido (11 dígitos) destes "
        "vendedores:\r900002 - BRUNO TESTE\rO pagamento envia o que guarda: corrija o CPF no cadastro de usuários, se "
        "preciso, reabra a fórmula, execute o cálculo das comissões e pague-a novamente.");
    const QString jaPaga = QStringLiteral(
        "Estas fórmulas marcadas já estão pagas no período 990301:\r931 - FOLHA UM\rNenhuma comissão foi gravada.");
    const QString semVerba = QStringLiteral(
        "Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\rregra 9031 - "
        "VEICULOS FOLHA: sem Verba\rCorrija a Verba no cadastro de regras e execute o cálculo novamente.");
    const Caso casos[] = {
        {"CPF empty", cpf("''"), {931}, recusa + semCpfBruno + corrija, {}, false, kNadaPago},
        {"CPF null", cpf("NULL"), {931}, recusa + semCpfBruno + corrija, {}, false, kNadaPago},
        {"CPF short", cpf("'987654321'"), {931},
         recusa + QStringLiteral("900002 - BRUNO TESTE: CPF \"987654321\" não tem 11 dígitos") + corrija, {}, false,
         kNadaPago},
        {"CPF masked, paid and reloaded",
         [this] {
             Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '987.654.321-00' WHERE USUARIO = 900002"));
             pagaERecarrega({931});
         },
         {931}, QString(), {kAna, QStringLiteral("98765432100")}, false, kReaberta},
        {"CPF masked, computed", cpf("'987.654.321-00'"), {931}, QString(), {kAna, QStringLiteral("98765432100")}, false,
         kNadaPago},
        {"CPF of marks only", cpf("'   .   .   -  '"), {931}, recusa + semCpfBruno + corrija, {}, false, kNadaPago},
        {"name and functional code empty, no CPF",
         [this] {
             Sql(QStringLiteral("UPDATE GER_USUARIO SET NOME = '', CODIGO_FUNCIONAL = '', CPF = '' WHERE USUARIO = 900002"));
             calcula('A', {931});
         },
         {931}, recusa + QStringLiteral("900002 - sem nome: sem CPF") + corrija, {}, false, kNadaPago},
        {"name and functional code empty, paid and reloaded",
         [this] {
             Sql(QStringLiteral("UPDATE GER_USUARIO SET NOME = '', CODIGO_FUNCIONAL = NULL WHERE USUARIO = 900002"));
             pagaERecarrega({931});
         },
         {931}, QString(), {kAna, QStringLiteral("22222222222")}, false, kReaberta},
        {"user gone before the run",
         [this] {
             Sql(QStringLiteral("DELETE FROM GER_USUARIO WHERE USUARIO = 900002"));
             calcula('A', {931},
                       QStringLiteral("Estes vendedores das fórmulas calculadas não têm cadastro de usuário e ficaram "
                                      "fora do cálculo:\r931 - FOLHA UM: vendedor 900002"));
         },
         {931}, QString(), {kAna}, false, kNadaPago},
        {"user gone after the payment",
         [this] {
             calcula('A', {931});
             paga('A');
             Sql(QStringLiteral("DELETE FROM GER_USUARIO WHERE USUARIO = 900002"));
             calcula('A', {931});
         },
         {931}, QString(), {kAna, QStringLiteral("22222222222")}, false, kReaberta},
        {"paid without a CPF, registered since",
         [this] {
             Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = NULL WHERE USUARIO = 900002"));
             calcula('A', {931});
             paga('A', QStringLiteral("900002 - BRUNO TESTE: sem CPF\r"));
             Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '22222222222' WHERE USUARIO = 900002"));
             calcula('A', {931});
         },
         {931},
         pagamentoSemCpf, {}, false, kReaberta, {{jaPaga, mrOk}}},
        {"ticked, not computed",
         [this] {
             pagaERecarrega({931});
         },
         {931, 932, 933},
         QStringLiteral("\rEstas fórmulas marcadas não foram enviadas:\r932 - FOLHA DOIS: não calculada no último "
                        "cálculo\r933 - FOLHA TRES: não calculada no último cálculo"),
         {kAna, QStringLiteral("22222222222")}, false,
         QStringLiteral("Execução encerrada com sucesso!\rEstas fórmulas marcadas não estão pagas no período 990301 e não "
                        "foram reabertas:\r932 - FOLHA DOIS\r933 - FOLHA TRES")},
        {"a run that failed",
         [this] {
             falha_ = 932;
             calcula('A', {931, 932}, QStringLiteral("Erro ao executar fórmula: Divisão por zero"));
         },
         {931, 932}, QStringLiteral("O último cálculo terminou com erro e seu resultado não pode ser exportado."), {},
         true, kNadaPago + QStringLiteral("\r931 - FOLHA UM\r932 - FOLHA DOIS")},
        {"paid by a colleague",
         [this] {
             calcula('A', {931});
             calcula('B', {931});
             paga('B');
         },
         {931}, QStringLiteral("931 - FOLHA UM: agora \"Comissão Paga\" (na lista, \"Calcular Período\")."), {}, false,
         QStringLiteral("nenhuma fórmula foi reaberta")},
        {"reopened by a colleague",
         [this] {
             pagaERecarrega({931});
             reabre('B', {931}, kReaberta);
         },
         {931}, QStringLiteral("931 - FOLHA UM: agora \"Calcular Período\" (na lista, \"Comissão Paga\")."), {}, false,
         QStringLiteral("nenhuma fórmula foi reaberta")},
        {"paid in this screen without a CPF",
         [this] {
             Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '' WHERE USUARIO = 900002"));
             calcula('A', {931});
             paga('A', QStringLiteral("900002 - BRUNO TESTE: sem CPF\r"));
         },
         {931}, pagamentoSemCpf, {}, false, kReaberta, {{jaPaga, mrOk}}},
        {"paid and ticked again",
         [this] {
             calcula('A', {931});
             paga('A');
         },
         {931}, QString(), {kAna, QStringLiteral("22222222222")}, false, kReaberta, {{jaPaga, mrOk}}},
        {"paid, computed again",
         [this] {
             pagaERecarrega({931});
         },
         {931}, QString(), {kAna, QStringLiteral("22222222222")}, false, kReaberta, {{jaPaga, mrOk}}},
        {"reopened in this screen",
         [this] {
             calcula('A', {931});
             paga('A');
             reabre('A', {931}, kReaberta);
         },
         {931},
         QStringLiteral("Estas fórmulas marcadas foram reabertas nesta tela depois do último cálculo, e o resultado "
                        "mostrado é o do pagamento reaberto:\r931 - FOLHA UM\rNada foi exportado. Para continuar "
                        "execute o cálculo das comissões."),
         {}, false, kNadaPago + QStringLiteral("\r931 - FOLHA UM"),
         {{QStringLiteral("Cálculo não executado"), mrOk}}},
        {"a second integration of the period with fewer schemes",
         [this] {
             pagaERecarrega({931, 932});
             tenta(Destino::Humanus, {931, 932}, QStringLiteral("Integração concluída."), false);
             EXPECT_TRUE(humanusEnviado());
             reabre('A', {931}, kReaberta);
             pagaERecarrega({931});
         },
         {931}, QString(), {kAna, QStringLiteral("22222222222")}, false, kReaberta, {{jaPaga, mrOk}}, {}, {}, {},
         // The payroll holds 932 as it was paid: kept as sent, asked again
         // each time it is not ticked.
         {{QStringLiteral("estas fórmulas estão na folha e não foram marcadas:\rCom o pagamento igual ao enviado:\r932 - "
                          "FOLHA DOIS\rSim: mantê-las na folha como foram enviadas."),
           mrYes}},
         {kAna, kAna, QStringLiteral("22222222222")},
         // 931 is in the Humanus payroll: another target is a second payroll.
         {{QStringLiteral("A folha Humanus guarda estas fórmulas marcadas do período 990301"), mrYes}}},
        {"a salesperson of 0,00 without a CPF",
         [this] {
             brunoZerado_ = true;
             Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '' WHERE USUARIO = 900002"));
             calcula('A', {931});
         },
         {931},
         QStringLiteral("\rEstes vendedores sem CPF válido (11 dígitos) só têm comissão 0,00 e ficaram de fora:\r900002 "
                        "- BRUNO TESTE"),
         {kAna}, false, kNadaPago},
        {"a scheme deleted by a colleague",
         [this] {
             calcula('A', {931});
             Sql(QStringLiteral("DELETE FROM MCC_COMISSAO WHERE EMPRESA = 7 AND REVENDA = 7 AND COD_COMISSAO = 931"));
         },
         {931},
         QStringLiteral("Estas fórmulas marcadas foram excluídas por outro usuário depois do cálculo:\r931 - FOLHA "
                        "UM\rA lista foi recarregada e nada foi exportado."),
         {}, false, kNadaPago,
         {{QStringLiteral("Confirma a execução ?"), mrYes},
          {QStringLiteral("A fórmula 931 - FOLHA UM foi excluída por outro usuário depois do cálculo.\rNenhuma comissão "
                          "foi gravada."),
           mrOk}}},
        {"a rule without a Verba",
         [this] {
             Sql(QStringLiteral("UPDATE MCC_REGRA SET VERBA = '' WHERE COD_REGRA = 9031"));
             calcula('A', {931});
         },
         {931}, semVerba, {}, false, kNadaPago,
         {{QStringLiteral("no cadastro de regras:\rregra 9031 - VEICULOS FOLHA: sem Verba\rO pagamento guarda cada "
                          "regra como ela está"),
           mrNo}}},
        {"a rule without a Verba, paid and mended since",
         [this] {
             Sql(QStringLiteral("UPDATE MCC_REGRA SET VERBA = '' WHERE COD_REGRA = 9031"));
             calcula('A', {931});
             paga('A', QStringLiteral("regra 9031 - VEICULOS FOLHA: sem Verba\r"));
             Sql(QStringLiteral("UPDATE MCC_REGRA SET VERBA = '12' WHERE COD_REGRA = 9031"));
             calcula('A', {931});
         },
         {931},
         QStringLiteral("O pagamento do período 990301, fórmula 931 - FOLHA UM guarda estas regras sem Verba válida (o "
                        "código da verba da folha):\rregra 9031 - VEICULOS FOLHA: sem Verba\rO pagamento envia a Verba "
                        "que guarda, mesmo que a regra tenha sido corrigida depois: corrija a Verba no cadastro de "
                        "regras, se preciso, reabra a fórmula, execute o cálculo das comissões e pague-a novamente."),
         {}, false, kReaberta, {{jaPaga, mrOk}}},
        // Each dealership's schemes go under its own identification: the
        // integration of 7.7 never carries 7.8's scheme.
        {"a scheme of another dealership ticked", [this] { calcula('A', {931, 934}); }, {931, 934}, QString(),
         {kAna, kAna, QStringLiteral("22222222222")}, false, kNadaPago, {},
         QStringLiteral("estas fórmulas marcadas não são da revenda do Ambiente (7.7):\rrevenda 7.8: 934 - FOLHA "
                        "OUTRA\rTroque o Ambiente para a revenda delas e integre-as de lá")},
        // The Verba written is the Verba given: the files and the import carry
        // VB01, the table (a number) refuses it; paying names it beforehand,
        // since the dealership exports to the table.
        {"a Verba that is no number",
         [this] {
             Sql(QStringLiteral(
                 "UPDATE MCC_REGRA SET VERBA = 'VB01' WHERE COD_REGRA = 9031;"
                 "INSERT INTO MCC_EXPORTACAO_FOLHA (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, CPF, VDB, "
                 "DATAVENCIMENTO, DATALANCAMENTO, VALOR, DTA_EXPORTACAO, VENDEDOR) VALUES (990201, 7, 7, 933, "
                 "'12345678901', 12, '2026-03-05 10:00:00', '2026-03-10 10:00:00', 10, '2026-03-05 10:00:00', 900001)"));
             calcula('A', {931});
         },
         {931}, QString(), {kAna, QStringLiteral("22222222222")}, false, kNadaPago,
         {{QStringLiteral("regra 9031 - VEICULOS FOLHA: Verba \"VB01\" não é um número, e a tabela da folha (Metadados "
                          "On Line), para onde a revenda 7.7 exporta, só aceita verba numérica\r"),
           mrNo}},
         {},
         QStringLiteral("Estas regras estão sem Verba válida (o código da verba da folha) no cadastro de regras:\rregra "
                        "9031 - VEICULOS FOLHA: Verba \"VB01\" não é um número\rCorrija a Verba no cadastro de regras e "
                        "execute o cálculo novamente."),
         QStringLiteral("VB01")},
    };
    for (const Caso& c : casos)
        for (const Destino d :
             {Destino::Tabela, Destino::Texto, Destino::Csv, Destino::Humanus, Destino::Reabre, Destino::Paga}) {
            const std::string onde = std::string(c.nome) + " / " + nome(d);
            if (d == Destino::Paga && c.paga.isEmpty())
                continue;
            reinicia();
            formB->CarregaFormulas(QStringLiteral("C"));
            c.prepara();
            ASSERT_EQ(dialogos.pending(), 0) << onde;
            if (d == Destino::Paga) {
                const QList<int> antes = {Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931),
                                          Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 932)};
                tentaPagar(c.marcadas, c.paga);
                EXPECT_EQ(dialogos.pending(), 0) << onde;
                EXPECT_EQ((QList<int>{Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931),
                                      Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 932)}),
                          antes)
                    << onde;
                continue;
            }
            if (d == Destino::Reabre) {
                tenta(d, c.marcadas, c.reabre, false);
                EXPECT_EQ(dialogos.pending(), 0) << onde;
                continue;
            }
            // The Humanus integration ends the export silently; every other
            // target closes with its own message.
            const QString sucesso = d == Destino::Tabela    ? QStringLiteral("Atualização Online Efetuada com Sucesso !")
                                    : d == Destino::Humanus ? QStringLiteral("Integração concluída.")
                                                            : QStringLiteral("gerado.");
            const bool soHumanus = d == Destino::Humanus && !c.humanus.isEmpty();
            const bool soTabela = d == Destino::Tabela && !c.tabela.isEmpty();
            const bool recusa = c.cpfs.isEmpty() || soHumanus || soTabela;
            const QString mensagem = soHumanus ? c.humanus : soTabela ? c.tabela : c.mensagem;
            const bool humanus = d == Destino::Humanus;
            const QList<QPair<QString, TModalResult>> perguntas = humanus ? c.humanusPergunta : c.outrasPerguntas;
            const QStringList cpfs = humanus && !c.humanusCpfs.isEmpty() ? c.humanusCpfs : c.cpfs;
            tenta(d, c.marcadas, recusa ? mensagem : mensagem.isEmpty() ? sucesso : mensagem, c.antes, perguntas);
            EXPECT_EQ(dialogos.pending(), 0) << onde;
            const QString dito = dialogos.asked().isEmpty() ? QString() : dialogos.asked().last().text;
            if (recusa) {
                EXPECT_EQ(dialogos.asked().last().type, mtWarning) << onde << "\n" << dito.toStdString();
                EXPECT_TRUE(enviados(d).isEmpty()) << onde;
                EXPECT_FALSE(humanusEnviado()) << onde;
                EXPECT_FALSE(QFile::exists(arquivo())) << onde;
                // The refusal says that nothing went.
                if (!c.antes && (mensagem.contains(QStringLiteral("CPF")) || mensagem.contains(QStringLiteral("Verba")) ||
                                 mensagem.contains(QStringLiteral("Integração Humanus")))) {
                    EXPECT_TRUE(dito.endsWith(d == Destino::Humanus ? QStringLiteral("Nada foi integrado.")
                                                                    : QStringLiteral("Nada foi exportado.")))
                        << onde << "\n" << dito.toStdString();
                }
            } else {
                EXPECT_TRUE(dito.startsWith(sucesso) || d == Destino::Texto || d == Destino::Csv)
                    << onde << "\n" << dito.toStdString();
                EXPECT_EQ(enviados(d), cpfs) << onde << "\n" << dito.toStdString();
                if (!c.verba.isEmpty()) {
                    EXPECT_EQ(verbas(d), QStringList(c.cpfs.size(), c.verba)) << onde;
                }
                // Sent again from the same result: the same entries, once, and
                // the same closing message.
                tenta(d, c.marcadas, mensagem.isEmpty() ? sucesso : mensagem, c.antes, perguntas);
                EXPECT_EQ(dialogos.pending(), 0) << onde << " / again";
                EXPECT_EQ(dialogos.asked().last().text, dito) << onde << " / again";
                EXPECT_EQ(enviados(d), cpfs) << onde << " / again";
            }
        }
}

// "Pagar Comissão" with a salesperson whose CPF is missing or malformed: the
// question names each one before anything is stored; No stores nothing, so
// the record can be fixed first; Yes pays as computed.
TEST_F(FolhaDestinos, PayingAsksAboutEverySalespersonWithoutACpf)
{
    const struct {
        const char* cpf;
        const char* linha;  // the question's line, none when the CPF is good
    } casos[] = {
        {"''", "900002 - BRUNO TESTE: sem CPF"},
        {"'00000000000'", "900002 - BRUNO TESTE: sem CPF"},
        {"'987654321'", "900002 - BRUNO TESTE: CPF \"987654321\" não tem 11 dígitos"},
        {"'987.654.321-0'", "900002 - BRUNO TESTE: CPF \"987.654.321-0\" não tem 11 dígitos"},
        // A letter is named: counting the digits would not find it.
        {"'12345678901A'", "900002 - BRUNO TESTE: CPF \"12345678901A\" tem \"A\", que não é dígito"},
        {"'987.654.321-00'", nullptr},
    };
    for (const auto& c : casos)
        for (const bool sim : {false, true}) {
            const std::string onde = std::string(c.cpf) + (sim ? " yes" : " no");
            reinicia();
            Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = %1 WHERE USUARIO = 900002").arg(QLatin1String(c.cpf)));
            calcula('A', {931});
            if (c.linha) {
                dialogos.expectMessage(QString::fromUtf8(c.linha) + u'\r', sim ? mrYes : mrNo);
                if (sim)
                    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes)
                        .expectMessage(kReaberta, mrOk);
                testsupport::clicaMouse(form->btnGravar);
                EXPECT_EQ(dialogos.asked().value(dialogos.asked().size() - (sim ? 3 : 1)).buttons,
                          (TMsgDlgButtons{mbYes, mbNo}))
                    << onde;
            } else {
                paga('A');
            }
            EXPECT_EQ(dialogos.pending(), 0) << onde;
            EXPECT_EQ(Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931), !c.linha || sim ? 1 : 0) << onde;
            if (!c.linha)
                break;
        }
}

// A salesperson of 0,00 without a CPF is left out only where nothing of his
// is replaced: the payroll table's earlier export of the scheme, or the last
// integration of the period, holds his entry, so sending the scheme again to
// that target refuses naming him, and what it holds stays as it was.
TEST_F(FolhaDestinos, ASalespersonOfZeroWithoutACpfIsRefusedWhereAnEarlierExportIsReplaced)
{
    for (const Destino d : {Destino::Tabela, Destino::Humanus}) {
        const bool tabela = d == Destino::Tabela;
        reinicia();
        calcula('A', {931});
        tenta(d, {931},
              tabela ? QStringLiteral("Atualização Online Efetuada com Sucesso !") : QStringLiteral("Integração concluída."),
              false);
        const QStringList antes = enviados(d);
        ASSERT_EQ(antes.size(), 2) << nome(d);
        const QStringList linhasAntes =
            Tabela(QStringLiteral("SELECT CPF, QUANTIDADEVALOR FROM MET_COMISSAO ORDER BY CPF"));
        brunoZerado_ = true;
        Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '' WHERE USUARIO = 900002"));
        calcula('A', {931});
        tenta(d, {931},
              QStringLiteral("Estes vendedores estão sem CPF válido (11 dígitos) no cadastro de usuários:\r900002 - "
                             "BRUNO TESTE: sem CPF\rCorrija o CPF no cadastro de usuários e execute o cálculo "
                             "novamente.\r") +
                  (tabela ? QStringLiteral("Nada foi exportado.") : QStringLiteral("Nada foi integrado.")),
              false);
        EXPECT_EQ(dialogos.pending(), 0) << nome(d);
        EXPECT_EQ(dialogos.asked().last().type, mtWarning) << nome(d);
        EXPECT_EQ(enviados(d), antes) << nome(d);
        EXPECT_EQ(Tabela(QStringLiteral("SELECT CPF, QUANTIDADEVALOR FROM MET_COMISSAO ORDER BY CPF")), linhasAntes)
            << nome(d);
    }
}

// The file targets where no temporary name fits beside the file (a name of
// 250 or 251 characters): the file, there and writable, is rewritten in
// place as in a folder that takes no new name; a new one is written under its
// own name; a rewrite the disk cuts short (a name leading to the device that
// is always full) says that the earlier file is gone, not only that this one
// was not written.
TEST_F(FolhaDestinos, AFileWithoutRoomForATemporaryNameIsRewrittenInPlace)
{
    enum class Antes { Existente, Nenhum, Cheio };
    for (const Antes antes : {Antes::Existente, Antes::Nenhum, Antes::Cheio})
        for (const Destino d : {Destino::Texto, Destino::Csv}) {
            const bool cheio = antes == Antes::Cheio;
            const std::string onde = std::string(cheio                     ? "cut rewrite / "
                                                 : antes == Antes::Nenhum ? "new file / "
                                                                          : "long name / ") +
                                     nome(d);
            const QString longo =
                pasta.file(QString(antes == Antes::Nenhum ? 246 : 247, u'f') + QStringLiteral(".txt"));
            reinicia();
            QFile::remove(longo);
            if (cheio) {
                if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
                    GTEST_SKIP() << "no /dev/full on this machine";
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), longo));
            } else if (antes == Antes::Existente) {
                QFile anterior(longo);
                ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
                anterior.write("ANTERIOR\r\n");
            }
            calcula('A', {931});
            MarcaSo(form.data(), {931});
            dialogos.expectForm(QStringLiteral("frmFolha"),
                                testsupport::clicaBotao(d == Destino::Texto ? "btnFolhaTexto" : "btnFolhaCSV"));
            dialogos.expectForm(QStringLiteral("frmArquivo"), [&](QDialog* dlg) {
                dlg->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(longo);
                return testsupport::clicaBotao("btnOkArquivo")(dlg);
            });
            dialogos.expectMessage(cheio ? QStringLiteral("Não foi possível gravar o arquivo [%1]: ").arg(longo)
                                         : QStringLiteral("[%1] gerado.").arg(longo),
                                   mrOk);
            testsupport::clicaMouse(form->btnExportarTodos);
            EXPECT_EQ(dialogos.pending(), 0) << onde;
            const QString dito = dialogos.asked().last().text;
            if (cheio) {
                EXPECT_EQ(dialogos.asked().last().type, mtError) << onde;
                EXPECT_TRUE(dito.endsWith(QStringLiteral("\rO arquivo anterior com este nome foi sobrescrito e está "
                                                         "incompleto: exporte de novo para gerá-lo inteiro.")))
                    << onde << "\n" << dito.toStdString();
                QFile::remove(longo);
                continue;
            }
            const QString escrito = QString::fromLatin1(testsupport::readFile(longo));
            EXPECT_FALSE(escrito.contains(QStringLiteral("ANTERIOR"))) << onde;
            EXPECT_EQ(escrito.count(QStringLiteral("\r\n")), 2) << onde;
            EXPECT_TRUE(escrito.contains(kAna)) << onde;
            QFile::remove(longo);
        }
}

// "Tipo de Folha" has no default button: Return presses the focused one, so
// the focus mark shows on it from the moment the dialog opens, not only
// after Tab.
TEST_F(FolhaDestinos, TheTargetDialogMarksTheButtonReturnPresses)
{
    reinicia();
    calcula('A', {931});
    MarcaSo(form.data(), {931});
    QString focado;
    bool marca = false;
    dialogos.expectForm(QStringLiteral("frmFolha"), [&](QDialog* dlg) -> TModalResult {
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        QTimer::singleShot(0, dlg, [&, dlg] {
            if (QWidget* w = QApplication::focusWidget())
                focado = w->objectName();
            marca = dlg->testAttribute(Qt::WA_KeyboardFocusChange);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, Qt::Key_Return);
            if (dlg->isVisible()) {
                ADD_FAILURE() << "Return left the target dialog open";
                dlg->reject();
            }
        });
        return TModalResult(dlg->exec());
    });
    // Return pressed the marked button: the dates of the payroll table follow.
    dialogos.expectForm(QStringLiteral("frmDatas"), testsupport::clicaBotao("btnCancelaDatas"));
    testsupport::clicaMouse(form->btnExportarTodos);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(focado, QStringLiteral("btnFolhaOnline"));
    EXPECT_TRUE(marca);
}

// "Reabrir Comissão" and "Exportar" (right after a payment, which reloads the
// list unticked) with nothing ticked say so before asking anything, as
// "Pagar Comissão" does: no target is asked for.
TEST_F(FolhaDestinos, NothingTickedIsSaidBeforeAnyQuestion)
{
    reinicia();
    calcula('A', {931});
    paga('A');
    for (QPushButton* botao : {form->btnReabrir, form->btnGravar, form->btnExportarTodos}) {
        MarcaSo(form.data(), {});
        dialogos.expectMessage(QStringLiteral("código da fórmula"), mrOk);
        testsupport::clicaMouse(botao);
        EXPECT_EQ(dialogos.pending(), 0) << botao->objectName().toStdString();
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    }
    EXPECT_EQ(Conta(QStringLiteral("MCC_COMISSAO_PERIODO"), 931), 1);
}

// A period integrated in two steps: scheme 931, later 932. The second import
// replaces the first in the payroll, so 931, held and not ticked, is asked
// about (also after the program starts again: the record is kept in the
// database): Cancel sends nothing; keeping it sends it again as it was sent,
// so the payroll holds each scheme once.
TEST_F(FolhaDestinos, APeriodIntegratedInTwoStepsHoldsEachSchemeOnce)
{
    reinicia();
    pagaERecarrega({931});
    tenta(Destino::Humanus, {931}, QStringLiteral("Integração concluída."), false);
    ASSERT_EQ(enviados(Destino::Humanus), (QStringList{kAna, QStringLiteral("22222222222")}));

    const QString pergunta = QStringLiteral("e estas fórmulas estão na folha e não foram marcadas:\rCom o pagamento igual "
                                            "ao enviado:\r931 - FOLHA UM\r");
    pagaERecarrega({932});
    integraAtePergunta({932}, pergunta, mrCancel);
    EXPECT_EQ(dialogos.asked().last().type, mtConfirmation);
    EXPECT_EQ(dialogos.asked().last().buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, QStringLiteral("22222222222")}));

    // The program started again: a new screen over the same database.
    delete form.data();
    form = ui::createForm<TfrmCalculoComissao>(nullptr, dm.get());
    form->motor().calculators() = motor->calculators();
    form->edtPeriodo->setText(QStringLiteral("990301"));
    form->edtDataIni->SetDate(calculo::dia(1));
    form->edtDataFim->SetDate(calculo::dia(31));
    form->show();
    calcula('A', {932});
    tenta(Destino::Humanus, {932}, QStringLiteral("Integração concluída."), false, {{pergunta, mrYes}});
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(web.importacoesHumanus().size(), 1);
    QStringList movimentos;
    for (const QJsonValue& m : web.importacoesHumanus().value(QStringLiteral("77990301")).movimentos)
        movimentos << m.toObject().value(QStringLiteral("cpf")).toString() + u' ' +
                          QString::number(m.toObject().value(QStringLiteral("valor")).toDouble(), 'f', 2);
    movimentos.sort();
    EXPECT_EQ(movimentos, (QStringList{kAna + QStringLiteral(" 100.25"), kAna + QStringLiteral(" 100.25"),
                                       QStringLiteral("22222222222 40.00")}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT SEQUENCIA, COD_COMISSAO, MANTIDA FROM MCC_INTEGRACAO_FOLHA_FORMULA ORDER BY "
                                    "SEQUENCIA, COD_COMISSAO")),
              (QStringList{QStringLiteral("1|931|N"), QStringLiteral("2|931|S"), QStringLiteral("2|932|N")}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT SEQUENCIA, SITUACAO, CONFIRMACAO FROM MCC_INTEGRACAO_FOLHA ORDER BY SEQUENCIA"))
                  .join(u'/')
                  .toStdString(),
              "1|A|null/2|A|mantida como enviada: 931 - FOLHA UM");
}

// A scheme paid and sent to another payroll by text file is no part of the
// Humanus import of the period: integrating another scheme neither asks for
// it nor sends its salespeople.
TEST_F(FolhaDestinos, ASchemeSentByTextFileIsNeitherAskedForNorIntegrated)
{
    reinicia();
    pagaERecarrega({933});
    tenta(Destino::Texto, {933}, QStringLiteral("gerado."), false);
    ASSERT_EQ(enviados(Destino::Texto), QStringList{kAna});
    pagaERecarrega({931});
    tenta(Destino::Humanus, {931}, QStringLiteral("Integração concluída."), false);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().last().text, QStringLiteral("Integração concluída."));
    EXPECT_EQ(enviados(Destino::Humanus), (QStringList{kAna, QStringLiteral("22222222222")}));
}

// A period integrated, then reopened and paid again with nothing (its scheme
// left without rules): the import is withdrawn from the payroll and what it
// held is named; integrating again has nothing to send nor to withdraw.
TEST_F(FolhaDestinos, AnIntegrationLeftWithNothingWithdrawsTheImportAndNamesIt)
{
    reinicia();
    pagaERecarrega({931});
    tenta(Destino::Humanus, {931}, QStringLiteral("Integração concluída."), false);
    reabre('A', {931}, kReaberta);
    Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 931"));
    pagaERecarrega({931});
    tenta(Destino::Humanus, {931},
          QStringLiteral("Integração concluída.\rEstes lançamentos que uma integração anterior enviou não são mais "
                         "devidos e foram retirados da folha:\rfórmula 931, período 990301: CPF 12345678901 (ANA TESTE) na "
                         "verba 12, valor 100,25\rfórmula 931, período 990301: CPF 22222222222 (BRUNO TESTE) na verba 12, "
                         "valor 40,00"),
          false);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().last().type, mtInformation);
    EXPECT_FALSE(web.importacoesHumanus().contains(QStringLiteral("77990301")));

    tenta(Destino::Humanus, {931}, QStringLiteral("Não há informações para integrar."), false);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(web.importacoesHumanus().contains(QStringLiteral("77990301")));
}

}  // namespace
