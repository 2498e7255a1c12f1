// The two buttons of the calculation screen that pay and reopen, driven by
// clicks: the confirmation and the answer, a failure, the figures a paid
// scheme reloads with, two sessions paying one scheme, and a colleague's
// payment, reopening or period deletion met by Reabrir, Exportar and Pagar.
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>

#include "client/components/cxDBGridVKR.h"
#include "client/utils/UVariaveis.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/DuasSessoesFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Mouse.h"
#include "tests/support/TestSupport.h"

namespace {

using commissions::RunResult;
using namespace pagamento;

const QString kSucesso = QStringLiteral("Execução encerrada com sucesso!");

TEST_F(PagamentoTela, ButtonsAskFirstAndAnswerWhenDone)
{
    MarcaNaTela(912);
    form->btnExecutarClick();

    // "No" leaves everything as it was.
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrNo);
    form->btnGravarClick();
    EXPECT_EQ(Pagos(912), kNada);

    dialogos.expectMessage(QStringLiteral("Não será mais possível efetuar ajustes"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    form->btnGravarClick();
    EXPECT_EQ(Pagos(912), kPaga912);
    const auto& pergunta = dialogos.asked()[1];
    EXPECT_EQ(pergunta.type, mtConfirmation);
    EXPECT_EQ(pergunta.buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_TRUE(pergunta.text.startsWith(QStringLiteral(
        "Ao executar este processo, todas as comissões calculadas serão marcadas como \"Comissão Paga\".\r")));
    EXPECT_EQ(dialogos.asked()[2].type, mtInformation);

    MarcaNaTela(912);
    dialogos.expectMessage(QStringLiteral("todas as fórmulas marcadas serão reabertas.\rSerão processadas apenas as "
                                          "fórmulas marcadas e com o Tipo de Cálculo igual a \"Comissão Paga\". \r"
                                          "Confirma a execução ?"),
                           mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    form->btnReabrirClick();
    EXPECT_EQ(Pagos(912), kNada);
}

TEST_F(PagamentoTela, AFailureIsShownAsAnError)
{
    MarcaNaTela(912);
    form->btnExecutarClick();
    Sql(QStringLiteral("CREATE TRIGGER FALHA_TESTE BEFORE INSERT ON MCC_VEICULOS_PERIODO "
                       "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END;"));
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(QStringLiteral("Erro na atualização da comissão analítica de veículos.\r\nErro: "), mrOk);
    form->btnGravarClick();
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    EXPECT_EQ(Pagos(912), kNada);
}

// "Pagar" after "Todos" with only 912 computed names the marked schemes the
// run left out (not 912, computed, nor 905, paid) and stores nothing. Paying
// 912 alone, and then reopening it, each reload the list unmarked.
TEST_F(PagamentoTela, PayingNamesTheSchemesNotComputedAndPayingOrReopeningLeavesNoMark)
{
    const auto marcadas = [this] {
        QList<int> out;
        TClientDataSet& f = form->motor().cdsFormula;
        for (f.First(); !f.Eof(); f.Next())
            if (f.FieldByName(QStringLiteral("EXECUTA")).AsString() == u"S")
                out << f.FieldByName(QStringLiteral("FORMULA")).AsInteger();
        return out;
    };
    MarcaNaTela(912);
    testsupport::clicaMouse(form->btnExecutar);
    testsupport::clicaMouse(form->btnTodos);
    dialogos.expectMessage(QStringLiteral("Cálculo não executado para estas fórmulas marcadas:\r"), mrOk);
    testsupport::clicaMouse(form->btnGravar);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    const QString aviso = dialogos.asked().last().text;
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_TRUE(aviso.contains(QStringLiteral("\r901 - FORMULA TESTE\r"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("\r911 - FORMULA D'OURO\r"))) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("912 - "))) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("905 - "))) << aviso.toStdString();
    EXPECT_TRUE(aviso.endsWith(QStringLiteral("Nenhuma comissão foi gravada."))) << aviso.toStdString();
    EXPECT_EQ(Pagos(912), kNada);

    const struct {
        const char* acao;
        QPushButton* TfrmCalculoComissao::*botao;
        QString pergunta;
        QList<int> pagos;
    } passos[] = {
        {"Pagar", &TfrmCalculoComissao::btnGravar, QStringLiteral("Não será mais possível efetuar ajustes"), kPaga912},
        {"Reabrir", &TfrmCalculoComissao::btnReabrir, QStringLiteral("todas as fórmulas marcadas serão reabertas"), kNada},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.acao);
        testsupport::clicaMouse(form->btnDesmarca);
        MarcaNaTela(912);
        dialogos.expectMessage(p.pergunta, mrYes);
        dialogos.expectMessage(kSucesso, mrOk);
        testsupport::clicaMouse(form.data()->*p.botao);
        EXPECT_EQ(dialogos.asked().last().text, kSucesso);
        EXPECT_EQ(Pagos(912), p.pagos);
        EXPECT_EQ(marcadas(), QList<int>{});
    }
}

// The paid weekly rest and a vehicle rule's profit percentage, computed and
// then reloaded from the paid tables, as the screen shows them. One vehicle
// sale of 3.000,00 with 281,79 of profit and 800,00 of commission for
// 900001, in 903 (rest on top) and 904 (rest embedded); 26 working days and
// 5 rest days:
//   rest      800 / 26 * 5 = 153,846153... shown 153,85
//   903       commission 800,00, pay 800 + 153,846 = 953,85
//   904       commission 800 - 153,846 = 646,15, pay 800,00
//   footers   rest 153,85 + 153,85 = 307,70 (the amounts shown; the
//             unrounded sum 307,69 is a cent the rows do not show),
//             commission 1.446,15, pay 1.753,85
//   profit    281,79 / 3.000,00 * 100 = 9,393 %
// Paid, the summary keeps the commission and the pay to the cent, and the rule
// its sales and profit; the reloaded screen shows the same figures.
TEST_F(PagamentoTela, APaidSchemeReloadedShowsItsRestAndProfitAsComputed)
{
    form->motor().calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 3000, 281.79, 0, 0, 1, 0, 0, 0, 0);
        m.FechaRegra([](TClientDataSet& r) {
            r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).SetAsFloat(800);
            // As the vehicle calculator leaves it: the totals' quotient.
            r.FieldByName(QStringLiteral("PER_LUCRO"))
                .SetAsFloat(r.FieldByName(QStringLiteral("TOTAL_LUCRO")).AsFloat() /
                            r.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat() * 100);
        });
    });
    form->show();
    const auto mostrado = [this] {
        QStringList out;
        ui::GridLevel* resumo = form->vwResumo->Level();
        ui::GridModel* m = form->vwResumo->gridWidget()->model();
        for (const char* campo : {"TOTAL_DSR", "TOTAL_COMISSAO", "TOTAL_SALARIO"}) {
            const ui::GridColumn& col = resumo->columns[resumo->columnIndex(QString::fromLatin1(campo))];
            QStringList linhas;
            for (int r = 0; r < resumo->source->rowCount(); ++r)
                linhas << resumo->displayText(r, col);
            linhas.sort();
            out << QString::fromLatin1(campo) + u'=' + linhas.join(u' ') + QStringLiteral(" / ") +
                       m->footerText(QString::fromLatin1(campo));
        }
        ui::GridLevel* regras = form->vwRegraComissao;
        const ui::GridColumn& lucro = regras->columns[regras->columnIndex(QStringLiteral("PER_LUCRO"))];
        for (int r = 0; r < regras->source->rowCount(); ++r)
            out << QStringLiteral("PER_LUCRO=") + regras->displayText(r, lucro);
        return out;
    };
    const QStringList esperado = {"TOTAL_DSR=153,85 153,85 / 307,70", "TOTAL_COMISSAO=646,15 800,00 / 1.446,15",
                                  "TOTAL_SALARIO=800,00 953,85 / 1.753,85", "PER_LUCRO=9,393", "PER_LUCRO=9,393"};
    const auto calcula = [this] {
        MarcaNaTela(903);
        MarcaNaTela(904);
        testsupport::clicaMouse(form->btnExecutar);
        ASSERT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);
    };
    calcula();
    EXPECT_EQ(mostrado(), esperado);

    QTabBar* abas = form->pgeCalculo->tabBar();
    testsupport::clicaMouse(abas, abas->tabRect(form->pgeCalculo->indexOf(form->tabCalculo)).center());
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnGravar);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_COMISSAO, TOTAL_COMISSAO, TOTAL_SALARIO FROM MCC_RESUMO_PERIODO "
                                    "WHERE COD_COMISSAO IN (903, 904) ORDER BY COD_COMISSAO")),
              (QStringList{"903|800|953.85", "904|646.15|800"}));

    calcula();
    EXPECT_EQ(mostrado(), esperado);
}

// A scheme paid reloads with the commission by kind it was computed with, and
// a row paid before those figures were kept shows them empty, never 0. Scheme
// 912 gives 900003 a vehicle commission of 3.376,80 on new cars sold normally
// and 442,84 on used cars: 3.376,80 + 442,84 = 3.819,64 in "Comissão Vendas"
// and in "Comissão Total" (no extra, no rest); every other kind 0,00. Scheme
// 905 was paid before (fixture rows): parts 50,00, commission and pay 300,25.
TEST_F(PagamentoTela, APaidSchemeReloadsItsCommissionByKind)
{
    form->motor().calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        m.GravaRegraComissao(QStringLiteral("NN"), 900003, 50000, 0, 0, 0, 1, 0, 0, 0, 0);
        m.FechaRegra([&m](TClientDataSet& r) {
            r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).SetAsFloat(3819.64);
            m.AcumulaResumo(900003, QStringLiteral("TOTAL_VENDA_NORMAL"), 3376.80, QStringLiteral("N"));
            m.AcumulaResumo(900003, QStringLiteral("TOTAL_USADOS"), 442.84, QStringLiteral("N"));
        });
    });
    form->show();
    const char* const campos[] = {"TOTAL_VENDA_NORMAL", "TOTAL_VENDA_DIRETA", "TOTAL_USADOS", "TOTAL_COMPRA_USADOS",
                                  "TOTAL_PECAS", "TOTAL_PECAS_OFICINA", "TOTAL_SERVICOS", "TOTAL_BOQUETA",
                                  "TOTAL_AGENDAMENTO", "TOTAL_COMISSAO", "TOTAL_SALARIO"};
    // "scheme/field=text" of every summary row as shown.
    const auto mostrado = [&] {
        QStringList out;
        ui::GridLevel* resumo = form->vwResumo->Level();
        const ui::GridColumn& formula = resumo->columns[resumo->columnIndex(QStringLiteral("DES_COMISSAO"))];
        for (int r = 0; r < resumo->source->rowCount(); ++r)
            for (const char* campo : campos)
                out << resumo->displayText(r, formula) + u'/' + QString::fromLatin1(campo) + u'=' +
                           resumo->displayText(r, resumo->columns[resumo->columnIndex(QString::fromLatin1(campo))]);
        out.sort();
        return out.join(u'\n');
    };
    const auto calcula = [this](std::initializer_list<int> formulas) {
        for (int f : formulas)
            MarcaNaTela(f);
        testsupport::clicaMouse(form->btnExecutar);
        ASSERT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);
        QTabBar* abas = form->pgeCalculo->tabBar();
        testsupport::clicaMouse(abas, abas->tabRect(form->pgeCalculo->indexOf(form->tabCalculo)).center());
    };
    QStringList computado;
    for (const char* campo : campos) {
        const QString c = QString::fromLatin1(campo);
        const QString valor = c == u"TOTAL_VENDA_NORMAL" ? QStringLiteral("3.376,80")
                              : c == u"TOTAL_USADOS"     ? QStringLiteral("442,84")
                              : c == u"TOTAL_COMISSAO" || c == u"TOTAL_SALARIO" ? QStringLiteral("3.819,64")
                                                                                  : QStringLiteral("0,00");
        computado << QStringLiteral("FORMULA SEGUNDA/") + c + u'=' + valor;
    }
    computado.sort();
    calcula({912});
    EXPECT_EQ(mostrado(), computado.join(u'\n'));

    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnGravar);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT TOTAL_VENDA_NORMAL, TOTAL_VENDA_DIRETA, TOTAL_USADOS, TOTAL_COMPRA_USADOS, "
                                    "TOTAL_PECAS_OFICINA, TOTAL_SERVICOS, TOTAL_BOQUETA, TOTAL_AGENDAMENTO, "
                                    "TOTAL_COMISSAO, TOTAL_SALARIO FROM MCC_RESUMO_PERIODO WHERE COD_COMISSAO = 912")),
              QStringList{QStringLiteral("3376.8|0|442.84|0|0|0|0|0|3819.64|3819.64")});

    // Computed again with the scheme paid before: both come from the paid tables.
    calcula({912, 905});
    QStringList esperado = computado;
    for (const char* campo : campos) {
        const QString c = QString::fromLatin1(campo);
        const QString valor = c == u"TOTAL_PECAS"                             ? QStringLiteral("50,00")
                              : c == u"TOTAL_COMISSAO" || c == u"TOTAL_SALARIO" ? QStringLiteral("300,25")
                                                                                  : QString();
        esperado << QStringLiteral("FORMULA PAGA/") + c + u'=' + valor;
    }
    esperado.sort();
    EXPECT_EQ(mostrado(), esperado.join(u'\n'));
}

// A paid month is its payment, whatever today's rules and users say. 911 and
// 912 are computed and paid (911: 900001 on vehicles 9001, parts 9004 and
// 9014, workshop 9011 and scheduling 9013; 900002 on 9001, 9011 and counter
// 9012; 912: 900003 on 9001 alone), then reloaded. Afterwards the workshop
// rule is deactivated, the counter rule detached from 911, the scheduling
// rule made kind "D", the vehicle rule moved to another item and detached
// from 912 (its only rule), 900001's CPF changed and functional code cleared,
// 900003's CPF cleared: reloaded again, each scheme shows the same summary,
// rule rows (with the CPF, functional code and name paid) and documents, and
// the payroll table takes exactly the paid entries, under the paid CPFs.
TEST_F(PagamentoTela, APaidMonthReloadsItsPaymentWhateverTodaysRulesAndUsersSay)
{
    form->show();
    const auto calcula = [this] {
        MarcaNaTela(911);
        MarcaNaTela(912);
        testsupport::clicaMouse(form->btnExecutar);
        ASSERT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);
        QTabBar* abas = form->pgeCalculo->tabBar();
        testsupport::clicaMouse(abas, abas->tabRect(form->pgeCalculo->indexOf(form->tabCalculo)).center());
    };
    // The result as rows of text: summary, rule rows with their identity,
    // documents of each kind.
    const auto resultado = [this] {
        commissions::CalculationEngine& m = form->motor();
        QStringList l;
        const auto linhas = [&l](TClientDataSet& cds, const QString& nome, const QStringList& campos) {
            if (!cds.Active())
                return;
            const QString filtro = cds.Filter();
            const bool filtrado = cds.Filtered();
            cds.SetFiltered(false);
            for (cds.First(); !cds.Eof(); cds.Next()) {
                QStringList v{nome};
                for (const QString& c : campos)
                    v << cds.FieldByName(c).AsString();
                l << v.join(u'|');
            }
            cds.SetFilter(filtro);
            cds.SetFiltered(filtrado);
        };
        linhas(m.cdsResumo, QStringLiteral("resumo"),
               {QStringLiteral("COD_COMISSAO"), QStringLiteral("VENDEDOR"), QStringLiteral("TOTAL_COMISSAO"),
                QStringLiteral("TOTAL_SALARIO")});
        linhas(m.cdsRegraComissao, QStringLiteral("regra"),
               {QStringLiteral("COD_COMISSAO"), QStringLiteral("VENDEDOR"), QStringLiteral("COD_REGRA"),
                QStringLiteral("TIPO_REGRA"), QStringLiteral("VERBA"), QStringLiteral("TOTAL_COMISSAO"),
                QStringLiteral("CPF"), QStringLiteral("COD_FUNCIONAL"), QStringLiteral("NOME")});
        for (const auto& [d, nome] : {std::pair{&m.cdsAnaliticoVeiculo, "V"}, std::pair{&m.cdsAnaliticoPecas, "P"},
                                      std::pair{&m.cdsAnaliticoOficina, "O"}, std::pair{&m.cdsAnaliticoBoqueta, "B"}})
            linhas(*d, QString::fromLatin1(nome),
                   {QStringLiteral("COD_COMISSAO"), QStringLiteral("VENDEDOR"), QStringLiteral("COD_REGRA"),
                    QStringLiteral("VAL_VENDA")});
        l.sort();
        return l;
    };
    Sql(QStringLiteral("UPDATE GER_USUARIO SET CPF = '11122233344' WHERE USUARIO = 900002;"));
    calcula();
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnGravar);
    ASSERT_EQ(Pagos(911), kPaga911);
    calcula();
    const QStringList pago = resultado();
    // 911's eight rule rows and 912's one, each with its salesperson as
    // paid (900002 without functional code); 911's eight documents and 912's
    // one.
    ASSERT_EQ(pago.filter(QStringLiteral("regra|")).size(), 9) << pago.join(u'\n').toStdString();
    EXPECT_EQ(pago.filter(QRegularExpression(QStringLiteral("^[VPOB]\\|"))).size(), 9) << pago.join(u'\n').toStdString();
    for (const auto& [regra, identidade] :
         {std::pair{"regra|911|900001|9011|O|OF01|", "|12345678901|F1|ANA TESTE"},
          std::pair{"regra|911|900002|9012|B|BQ01|", "|11122233344||BRUNO TESTE"},
          std::pair{"regra|911|900001|9013|A|AG01|", "|12345678901|F1|ANA TESTE"},
          std::pair{"regra|912|900003|9001|V|VB01|", "|98765432100|0001000010|JOANA D'ARC"}}) {
        const QStringList l = pago.filter(QString::fromUtf8(regra));
        ASSERT_EQ(l.size(), 1) << regra;
        EXPECT_TRUE(l.first().endsWith(QString::fromUtf8(identidade))) << l.first().toStdString();
    }

    Sql(QStringLiteral(
        "UPDATE MCC_REGRA SET ATIVA = 'N' WHERE COD_REGRA = 9011;"
        "DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 911 AND COD_REGRA = 9012;"
        "UPDATE MCC_REGRA SET TIPO_REGRA = 'D' WHERE COD_REGRA = 9013;"
        "UPDATE MCC_REGRA SET VERBA = 'VB09' WHERE COD_REGRA = 9001;"
        "DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 912;"
        "UPDATE GER_USUARIO SET CPF = '55566677788', CODIGO_FUNCIONAL = NULL WHERE USUARIO = 900001;"
        "UPDATE GER_USUARIO SET CPF = NULL WHERE USUARIO = 900003;"));
    calcula();
    EXPECT_EQ(resultado(), pago);

    // The payroll table takes the paid entries under the paid identities. Its
    // items are whole numbers: the payment's are made the rule's code less
    // its first digit (9001 -> 1, 9014 -> 14).
    //   900001 (12345678901, F1): 1 -0,50 + 20,00 = 19,50; 4 2,00; 14 2,00; 11 8,00; 13 9,00
    //   900002 (11122233344, none): 1 5,00; 11 4,00; 12 2,50
    //   900003 (98765432100, 0001000010: unit 0001, contract 10): 1 3,00
    Sql(QStringLiteral("UPDATE MCC_REGRA_COMISSAO_PERIODO SET VERBA = substr(COD_REGRA, 2) WHERE COD_COMISSAO IN (911, 912);"));
    calcula();
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
    dialogos.expectForm(QStringLiteral("frmDatas"), testsupport::clicaBotao("btnOkDatas"));
    dialogos.expectMessage(QStringLiteral("Atualização Online Efetuada com Sucesso !"), mrOk);
    testsupport::clicaMouse(form->btnExportarTodos);
    QStringList folha = Tabela(QStringLiteral("SELECT CPF, VDB, printf('%.2f', QUANTIDADEVALOR), UNIDADE, CONTRATO "
                                              "FROM MET_COMISSAO"));
    folha.sort();
    QStringList esperada{QStringLiteral("11122233344|1|5.00|null|0"), QStringLiteral("11122233344|11|4.00|null|0"),
                         QStringLiteral("11122233344|12|2.50|null|0"), QStringLiteral("12345678901|1|19.50|F1|0"),
                         QStringLiteral("12345678901|11|8.00|F1|0"),   QStringLiteral("12345678901|13|9.00|F1|0"),
                         QStringLiteral("12345678901|14|2.00|F1|0"),   QStringLiteral("12345678901|4|2.00|F1|0"),
                         QStringLiteral("98765432100|1|3.00|0001|10")};
    esperada.sort();
    EXPECT_EQ(folha.join(u'\n').toStdString(), esperada.join(u'\n').toStdString());
}

// Both compute scheme 912 for 990301; the first pays it. The second one's
// payment is told, in Portuguese, that the scheme is paid already, stores
// nothing and shows the scheme as paid. After the first reopens it, the
// second's list still has it paid and not computed: paying stores nothing and
// says to compute, never "success".
TEST_F(DuasSessoes, TheSecondPaymentOfASchemeIsToldItIsPaidAndStoresNothing)
{
    usaA();
    Marca(form, 912);
    testsupport::clicaMouse(form->btnExecutar);
    usaB();
    Marca(formB, 912);
    testsupport::clicaMouse(formB->btnExecutar);
    ASSERT_EQ(formB->pgeCalculo->currentWidget(), formB->tabResultado);

    usaA();
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnGravar);
    ASSERT_EQ(Pagos(912), kPaga912);
    const int inseridas = int(Insercoes().size());

    usaB();
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(QStringLiteral("A fórmula 912 - FORMULA SEGUNDA já está paga no período 990301.\r"
                                          "Nenhuma comissão foi gravada."),
                           mrOk);
    testsupport::clicaMouse(formB->btnGravar);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Pagos(912), kPaga912);
    // Only the marker was tried, and refused: it is the payment's first write.
    const QStringList tentadas = Insercoes().mid(inseridas);
    ASSERT_EQ(tentadas.size(), 1);
    EXPECT_TRUE(tentadas[0].startsWith(QStringLiteral("insert into MCC_COMISSAO_PERIODO values (990301, 7, 7, 912,")));
    EXPECT_EQ(Tipo(formB, 912), QStringLiteral("Comissão Paga"));

    usaA();
    Marca(form, 912);
    dialogos.expectMessage(QStringLiteral("serão reabertas"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnReabrir);
    ASSERT_EQ(Pagos(912), kNada);

    usaB();
    Marca(formB, 912);
    const int perguntas = int(dialogos.asked().size());
    dialogos.expectMessage(QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões."), mrOk);
    testsupport::clicaMouse(formB->btnGravar);
    EXPECT_EQ(int(dialogos.asked().size()), perguntas + 1);  // nothing asked before the warning
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Pagos(912), kNada);
}

// A colleague's reopen and a colleague's payment made while this user's list
// was loaded. B reopens 905 (paid by the fixture: 300,25) and pays 912; A's
// list still shows 905 paid and 912 to compute. A ticks both and presses
// Calcular: told which schemes changed, A gets the list reloaded (both still
// ticked) and a result of what is stored now, never an empty one:
//   905 computed   900001 vehicles -0,50 + 20,00 = 19,50, parts 2,00: 21,50
//                  900002 vehicles 5,00
//   912 reloaded   900003 vehicles 3,00, as B stored it
//   footer         21,50 + 5,00 + 3,00 = 29,50
// Paying then stores 905 alone, with those figures.
TEST_F(DuasSessoes, ASchemeReopenedOrPaidMeanwhileIsSaidAndComputedAsStoredNow)
{
    usaB();
    MarcaNaGrade(formB, 905);
    dialogos.expectMessage(QStringLiteral("serão reabertas"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(formB->btnReabrir);
    ASSERT_EQ(Pagos(905), kNada);
    MarcaNaGrade(formB, 912);
    testsupport::clicaMouse(formB->btnExecutar);
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(formB->btnGravar);
    ASSERT_EQ(Pagos(912), kPaga912);

    usaA();
    ASSERT_EQ(Tipo(form, 905), QStringLiteral("Comissão Paga"));
    ASSERT_EQ(Tipo(form, 912), QStringLiteral("Calcular Período"));
    MarcaNaGrade(form, 905);
    MarcaNaGrade(form, 912);
    const int perguntas = int(dialogos.asked().size());
    dialogos.expectMessage(
        QStringLiteral("A situação de pagamento destas fórmulas no período 990301 mudou desde que a lista foi carregada:\r"
                       "905 - FORMULA PAGA: agora \"Calcular Período\" (na lista, \"Comissão Paga\").\r"
                       "912 - FORMULA SEGUNDA: agora \"Comissão Paga\" (na lista, \"Calcular Período\").\r"
                       "A lista foi recarregada e o cálculo usou a situação gravada agora."),
        mrOk);
    testsupport::clicaMouse(form->btnExecutar);
    ASSERT_EQ(int(dialogos.asked().size()), perguntas + 1);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);

    ui::GridLevel* resumo = form->vwResumo->Level();
    const ui::GridColumn& formula = resumo->columns[resumo->columnIndex(QStringLiteral("DES_COMISSAO"))];
    const ui::GridColumn& nome = resumo->columns[resumo->columnIndex(QStringLiteral("NOME"))];
    const ui::GridColumn& comissao = resumo->columns[resumo->columnIndex(QStringLiteral("TOTAL_COMISSAO"))];
    QStringList mostrado;
    for (int r = 0; r < resumo->source->rowCount(); ++r)
        mostrado << resumo->displayText(r, formula) + u'/' + resumo->displayText(r, nome) + u'=' +
                        resumo->displayText(r, comissao);
    mostrado.sort();
    EXPECT_EQ(mostrado, (QStringList{"FORMULA PAGA/ANA TESTE=21,50", "FORMULA PAGA/BRUNO TESTE=5,00",
                                     "FORMULA SEGUNDA/JOANA D'ARC=3,00"}));
    EXPECT_EQ(form->vwResumo->gridWidget()->model()->footerText(QStringLiteral("TOTAL_COMISSAO")), QStringLiteral("29,50"));
    EXPECT_EQ(Tipo(form, 905), QStringLiteral("Calcular Período"));
    EXPECT_EQ(Tipo(form, 912), QStringLiteral("Comissão Paga"));
    for (int f : {905, 912}) {
        ASSERT_TRUE(form->motor().cdsFormula.Locate(QStringLiteral("EMPRESA;FORMULA"), QVariantList{7, f}));
        EXPECT_EQ(form->motor().cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString(), QStringLiteral("S")) << f;
    }

    // BRUNO has no CPF: paying asks first, and goes on when told so.
    dialogos.expectMessage(QStringLiteral("900002 - BRUNO TESTE: sem CPF\r"), mrYes);
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnGravar);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT VENDEDOR, TOTAL_COMISSAO FROM MCC_RESUMO_PERIODO WHERE COD_PERIODO = 990301 "
                                    "AND COD_COMISSAO = 905 ORDER BY VENDEDOR")),
              (QStringList{"900001|21.5", "900002|5"}));
    EXPECT_EQ(Pagos(912), kPaga912);
}

// ---------------------------------------------------------------------------
// A colleague's payment, reopening or period deletion met by Reabrir,
// Exportar and Pagar.

const QString kReabrir = QStringLiteral("serão reabertas");

// What the user reads when the list is stale: the changed schemes, then what
// the action did about it.
QString avisoMudou(const QString& linhas, const QString& conclusao)
{
    return QStringLiteral("A situação de pagamento destas fórmulas no período 990301 mudou desde que a lista foi "
                          "carregada:\r") +
           linhas + u'\r' + conclusao;
}

const QString kPagaAgora =
    QStringLiteral("912 - FORMULA SEGUNDA: agora \"Comissão Paga\" (na lista, \"Calcular Período\").");
const QString kCalcularAgora =
    QStringLiteral("912 - FORMULA SEGUNDA: agora \"Calcular Período\" (na lista, \"Comissão Paga\").");

class ColegaNoMeio : public DuasSessoes {
protected:
    // One layout of two fields: the salesperson (6 digits) and the commission
    // (10 places, 2 implied decimals).
    void SetUp() override
    {
        DuasSessoes::SetUp();
        Sql(QStringLiteral("delete from MCC_LAYOUT_ARQUIVO;"
                           "insert into MCC_LAYOUT_ARQUIVO (COD_CAMPO, NOME_CAMPO, DES_CAMPO, SELECIONADO, ORDEM, "
                           "TAMANHO, TIPO, DECIMAIS) values (1, 'VENDEDOR', 'VENDEDOR', 'S', 1, 6, 'N', 0), "
                           "(2, 'TOTAL_COMISSAO', 'TOTAL_COMISSAO', 'S', 2, 10, 'D', 2);"));
    }
    // A computes and pays 912 through the buttons.
    void APagaA912()
    {
        usaA();
        MarcaNaGrade(form, 912);
        testsupport::clicaMouse(form->btnExecutar);
        ASSERT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);
        QTabBar* abas = form->pgeCalculo->tabBar();
        testsupport::clicaMouse(abas, abas->tabRect(form->pgeCalculo->indexOf(form->tabCalculo)).center());
        dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
        dialogos.expectMessage(kSucesso, mrOk);
        testsupport::clicaMouse(form->btnGravar);
        ASSERT_EQ(Pagos(912), kPaga912);
    }
    // "Exportar" of A's screen to the text file `arquivo`; the dialogs up to
    // the closing message `mensagem`. Without `comArquivo` the export stops
    // at its first message.
    void exporta(const QString& arquivo, const QString& mensagem, bool comArquivo = true)
    {
        if (comArquivo) {
            dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaTexto"));
            dialogos.expectForm(QStringLiteral("frmArquivo"), [arquivo](QDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(arquivo);
                return testsupport::clicaBotao("btnOkArquivo")(d);
            });
        }
        dialogos.expectMessage(mensagem, mrOk);
        testsupport::clicaMouse(form->btnExportarTodos);
    }
    static QByteArray conteudo(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }

    testsupport::TempDir pasta;
};

// B's list was loaded before A paid 912: it still shows "Calcular Período".
// B's Reabrir names the scheme, reopens nothing and reloads the list (912
// still marked, now shown paid); a second Reabrir then reopens it.
TEST_F(ColegaNoMeio, ReopeningOnAListAColleaguePaidMeanwhileSaysSoAndReopensNothing)
{
    APagaA912();

    usaB();
    ASSERT_EQ(Tipo(formB, 912), QStringLiteral("Calcular Período"));
    MarcaNaGrade(formB, 912);
    dialogos.expectMessage(kReabrir, mrYes);
    dialogos.expectMessage(avisoMudou(kPagaAgora, QStringLiteral("A lista foi recarregada e nenhuma fórmula foi "
                                                                  "reaberta: confira as fórmulas marcadas e execute "
                                                                  "novamente.")),
                           mrOk);
    testsupport::clicaMouse(formB->btnReabrir);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Pagos(912), kPaga912);
    EXPECT_EQ(Tipo(formB, 912), QStringLiteral("Comissão Paga"));

    dialogos.expectMessage(kReabrir, mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(formB->btnReabrir);
    EXPECT_EQ(Pagos(912), kNada);
}

// B's list shows 912 paid (3,00 for 900003). Before B presses Reabrir, A
// reopens 912 and pays it again, with a new figure (4,00) or with the same
// figures on the same day: the list still reads "Comissão Paga", but B saw
// another payment. B's Reabrir names the scheme, deletes nothing of A's
// payment and reloads the list; a second Reabrir, on the payment B now sees,
// reopens it.
class ColegaPagaDeNovo : public ColegaNoMeio {
protected:
    void reabreAposColegaPagarDeNovo(bool outraFigura)
    {
        APagaA912();
        usaB();
        formB->CarregaFormulas(QStringLiteral("C"));
        ASSERT_EQ(Tipo(formB, 912), QStringLiteral("Comissão Paga"));

        usaA();
        MarcaNaGrade(form, 912);  // paying left the list unmarked
        dialogos.expectMessage(kReabrir, mrYes);
        dialogos.expectMessage(kSucesso, mrOk);
        testsupport::clicaMouse(form->btnReabrir);
        ASSERT_EQ(Pagos(912), kNada);
        if (outraFigura) {
            Documentos(QStringLiteral("V"), {{900003, 400, 4, {}}});
            form->motor().calculators() = motor->calculators();
        }
        APagaA912();
        const QString resumoPago = QStringLiteral(
            "SELECT VENDEDOR, TOTAL_COMISSAO FROM MCC_RESUMO_PERIODO WHERE COD_PERIODO = 990301 AND COD_COMISSAO = 912");
        const QStringList pagoDeNovo{outraFigura ? QStringLiteral("900003|4") : QStringLiteral("900003|3")};
        ASSERT_EQ(Tabela(resumoPago), pagoDeNovo);

        usaB();
        ASSERT_EQ(Tipo(formB, 912), QStringLiteral("Comissão Paga"));
        MarcaNaGrade(formB, 912);
        dialogos.expectMessage(kReabrir, mrYes);
        dialogos.expectMessage(
            avisoMudou(QStringLiteral("912 - FORMULA SEGUNDA: agora \"Comissão Paga\" por outro pagamento (na lista, "
                                      "\"Comissão Paga\")."),
                       QStringLiteral("A lista foi recarregada e nenhuma fórmula foi reaberta: confira as fórmulas "
                                      "marcadas e execute novamente.")),
            mrOk);
        testsupport::clicaMouse(formB->btnReabrir);
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_EQ(Pagos(912), kPaga912);
        EXPECT_EQ(Tabela(resumoPago), pagoDeNovo);

        dialogos.expectMessage(kReabrir, mrYes);
        dialogos.expectMessage(kSucesso, mrOk);
        testsupport::clicaMouse(formB->btnReabrir);
        EXPECT_EQ(Pagos(912), kNada);
    }
};

TEST_F(ColegaPagaDeNovo, ReopeningAPaymentAColleagueMadeAgainMeanwhileReopensNothing)
{
    reabreAposColegaPagarDeNovo(true);
}

TEST_F(ColegaPagaDeNovo, ReopeningAPaymentAColleagueMadeAgainTheSameDayWithTheSameFiguresReopensNothing)
{
    reabreAposColegaPagarDeNovo(false);
}

// A pays 912, ticks it again (paying left the list unmarked) and exports:
// the file holds the paid figures (900003,
// commission 3,00: "900003" and 3,00 in 10 places with 2 implied decimals,
// "0000000300"). B then reopens 912; A's next export names the scheme at OK
// and makes no file, and every export after it asks for a new calculation.
TEST_F(ColegaNoMeio, ExportingRightAfterPayingSendsThePaidFiguresAndAfterAReopeningSaysSo)
{
    APagaA912();
    MarcaNaGrade(form, 912);
    const QString primeiro = pasta.file(QStringLiteral("pago.txt"));
    exporta(primeiro, QStringLiteral("Arquivo Texto [%1] gerado.").arg(primeiro));
    EXPECT_EQ(conteudo(primeiro), QByteArray("9000030000000300\r\n"));

    usaB();
    formB->CarregaFormulas(QStringLiteral("C"));
    MarcaNaGrade(formB, 912);
    dialogos.expectMessage(kReabrir, mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(formB->btnReabrir);
    ASSERT_EQ(Pagos(912), kNada);

    usaA();
    const QString segundo = pasta.file(QStringLiteral("reaberto.txt"));
    // Refused once the file name is given, before the file is made.
    exporta(segundo,
            avisoMudou(kCalcularAgora, QStringLiteral("A lista foi recarregada e nada foi exportado: execute o cálculo "
                                                       "das comissões novamente para exportar.")));
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Tipo(form, 912), QStringLiteral("Calcular Período"));
    exporta(segundo, QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões."), false);
    EXPECT_FALSE(QFile::exists(segundo));
}

// A computes 912 for 990301; B deletes the period (nothing is paid in it
// for 912); A's payment is refused and stores nothing.
TEST_F(ColegaNoMeio, APaymentIntoAPeriodDeletedMeanwhileIsRefusedAndStoresNothing)
{
    usaA();
    MarcaNaGrade(form, 912);
    testsupport::clicaMouse(form->btnExecutar);
    ASSERT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);

    ASSERT_TRUE(conexaoB.ExecutaDML(QStringLiteral("delete from MCC_PERIODO where COD_PERIODO = 990301")));

    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(QStringLiteral("O período 990301 não existe mais: foi excluído depois do cálculo.\r"
                                          "Nenhuma comissão foi gravada."),
                           mrOk);
    testsupport::clicaMouse(form->btnGravar);
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    EXPECT_EQ(Pagos(912), kNada);
}

// Another process holding the database's lock: the payment's refusal says the
// database is busy and to try again, never the engine's "database is locked".
TEST_F(PagamentoTela, APaymentRefusedByABusyDatabaseSaysToTryAgain)
{
    MarcaNaTela(912);
    form->btnExecutarClick();
    Sql(QStringLiteral("CREATE TRIGGER OCUPADO_TESTE BEFORE INSERT ON MCC_VEICULOS_PERIODO "
                       "BEGIN SELECT RAISE(ABORT, 'database is locked'); END;"));
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(QStringLiteral("Erro na atualização da comissão analítica de veículos.\r\nErro: "
                                          "O banco de dados está ocupado com outro processo. Tente novamente."),
                           mrOk);
    form->btnGravarClick();
    EXPECT_EQ(Pagos(912), kNada);
}

}  // namespace
