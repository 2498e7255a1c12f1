// Paying and reopening the schemes of a period against the stand-in: the value
// formats of the statements, the rows stored per kind, the probe, scheduling
// without documents, parts item by item, display filters, the one transaction
// (a failure at a middle row or a dropped connection leaves the database as it
// was, and pressing again stores everything), reopening exactly the marked
// schemes and the reload of a paid scheme.
#include "tests/client/commissions/PagamentoFixture.h"

#include <thread>

namespace {

using commissions::RunResult;
using namespace pagamento;

const QString kSucesso = QStringLiteral("Execução encerrada com sucesso!");

// ---------------------------------------------------------------------------
// Value formats.

struct CasoValor {
    const char* descricao;
    TFieldType tipo;
    QVariant valor;  // invalid: null
    QString (*formata)(const TField&);
    const char* esperado;  // null: EConvertError
};

TEST(ValoresPagamento, EachKindIsWrittenAsTheStatementsNeedIt)
{
    const CasoValor casos[] = {
        {"decimal comma becomes a point", ftFloat, 1234.5, commissions::sqlNumero, "1234.50"},
        {"negative below one", ftFloat, -0.5, commissions::sqlNumero, "-0.50"},
        {"no thousands separator", ftFloat, 1234567.891, commissions::sqlNumero, "1234567.89"},
        {"null number counts as zero", ftFloat, QVariant(), commissions::sqlNumero, "0.00"},
        {"optional number present", ftFloat, 10.0, commissions::sqlNumeroOpcional, "10.00"},
        {"optional number empty", ftFloat, QVariant(), commissions::sqlNumeroOpcional, "null"},
        {"code keeps its text", ftInteger, 905, commissions::sqlCodigo, "905"},
        {"code from a text field", ftString, QStringLiteral(" 55 "), commissions::sqlCodigo, "55"},
        {"empty code is null", ftString, QString(), commissions::sqlCodigo, "null"},
        {"code that is not a number", ftString, QStringLiteral("1) or (1=1"), commissions::sqlCodigo, nullptr},
        {"integer value", ftInteger, 7, commissions::sqlInteiro, "7"},
        {"null integer value", ftInteger, QVariant(), commissions::sqlInteiro, "0"},
        {"apostrophe doubled", ftString, QStringLiteral("D'AVILA"), commissions::sqlTexto, "'D''AVILA'"},
        {"leading zeros kept", ftString, QStringLiteral("0001000010"), commissions::sqlTexto, "'0001000010'"},
        {"optional text empty", ftString, QString(), commissions::sqlTextoOpcional, "null"},
        {"optional text present", ftString, QStringLiteral("A"), commissions::sqlTextoOpcional, "'A'"},
    };
    for (const CasoValor& c : casos) {
        SCOPED_TRACE(c.descricao);
        TClientDataSet cds;
        cds.FieldDefs.Add(QStringLiteral("CAMPO"), c.tipo, c.tipo == ftString ? 40 : 0);
        cds.CreateDataSet();
        cds.Append();
        if (c.valor.isValid())
            cds.FieldByName(QStringLiteral("CAMPO")).SetAsVariant(c.valor);
        cds.Post();
        const TField& f = cds.FieldByName(QStringLiteral("CAMPO"));
        if (!c.esperado) {
            try {
                c.formata(f);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message, QStringLiteral("Valor inválido para o campo CAMPO: '1) or (1=1'."));
            }
            continue;
        }
        EXPECT_EQ(c.formata(f), QString::fromUtf8(c.esperado));
    }
}


TEST_F(Pagamento, PaysTheMarkedComputedSchemesWithTheirDocuments)
{
    Calcula({911, 912, 901});
    MarcaSo({911, 912, 905});  // 901 computed but unmarked; 905 paid before, so not computed
    const RunResult r = motor->Paga();
    ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
    EXPECT_EQ(r.message, kSucesso);

    // Per scheme: marker, one summary row per salesperson, one rule row per
    // salesperson and rule (scheduling included: 2 x 6), documents of V, P
    // (each under its own rule), O and B, none for scheduling.
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
    EXPECT_EQ(Pagos(901), kNada);
    EXPECT_EQ(Conta(QStringLiteral("MCC_RESUMO_PERIODO"), 905), 1);  // untouched
    EXPECT_EQ(Tabela(QStringLiteral("SELECT VENDEDOR FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 911 "
                                    "AND TIPO_REGRA = 'A'")),
              QStringList{QStringLiteral("900001")});

    // The marker: description and the processing date.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT DES_COMISSAO, DTA_PAGAMENTO FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 911")),
              QStringList{QStringLiteral("FORMULA D'OURO|%1").arg(calculo::dia(31))});
    // A name with an apostrophe and a functional code with leading zeros.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT NOME, COD_FUNCIONAL, CPF, TOTAL_SALARIO FROM MCC_RESUMO_PERIODO "
                                    "WHERE COD_COMISSAO = 912")),
              QStringList{QStringLiteral("JOANA D'ARC|0001000010|987.654.321-00|3")});
    // Vehicle rows: amounts to the cent, the apostrophe, and the nulls of a
    // row without title, duplicate, payment date and value.
    const QString venda = QString::number(calculo::dia(5) + 0.5, 'g', 17);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT ORDEM, CLIENTE, VAL_VENDA, VAL_COMISSAO, TITULO, DUPLICATA, DTA_PAGAMENTO, "
                                    "VAL_PAGAMENTO, DTA_VENDA FROM MCC_VEICULOS_PERIODO WHERE COD_COMISSAO = 911 "
                                    "AND VENDEDOR = 900001 ORDER BY ORDEM")),
              (QStringList{QStringLiteral("1|D'AVILA|1234.5|-0.5|null|null|null|null|") + venda,
                           QStringLiteral("2|CLIENTE 900001|2000|20|77|A|%1|1000|").arg(calculo::dia(20)) + venda}));
    const QStringList insercoes = Insercoes();
    const auto veiculo = std::find_if(insercoes.begin(), insercoes.end(), [](const QString& s) {
        return s.contains(QStringLiteral("MCC_VEICULOS_PERIODO")) && s.contains(QStringLiteral("D''AVILA"));
    });
    ASSERT_NE(veiculo, insercoes.end());
    EXPECT_TRUE(veiculo->contains(QStringLiteral(", 1234.50, 0.00, 0.00, -0.50, 0.00, ")));
    EXPECT_TRUE(veiculo->endsWith(QStringLiteral(", null, null, null, null) ")));
    // Parts item by item: the stock item as text, the contact as a number.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_REGRA, ITEM_ESTOQUE, CONTATO FROM MCC_PECAS_PERIODO "
                                    "WHERE COD_COMISSAO = 911 ORDER BY COD_REGRA")),
              (QStringList{QStringLiteral("9004|PC000123|55"), QStringLiteral("9014|PC000123|55")}));
    // Workshop and counter rows with the in-memory names.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT VENDEDOR, NRO_OS, VAL_VENDA FROM MCC_OFICINA_PERIODO WHERE COD_COMISSAO = 911 "
                                    "ORDER BY VENDEDOR")),
              (QStringList{QStringLiteral("900001|OS-1|800"), QStringLiteral("900002|null|400")}));

    // The list is reloaded: the paid schemes show as paid, nothing is left to
    // store, and the stored workshop and counter rows left the change log.
    EXPECT_EQ(TipoCalculo(911), QStringLiteral("R"));
    EXPECT_EQ(TipoCalculo(912), QStringLiteral("R"));
    EXPECT_EQ(TipoCalculo(901), QStringLiteral("C"));
    EXPECT_FALSE(Gravar(911));
    EXPECT_EQ(motor->cdsAnaliticoOficina.ChangeCount(), 0);
    EXPECT_EQ(motor->cdsAnaliticoBoqueta.ChangeCount(), 0);
}

TEST_F(Pagamento, PartsRowsStoreTheirOwnItemWhateverTheLastRule)
{
    // The run ended on a parts rule over the totals: each row still stores
    // its own item (a row without one, null), its operation and its units.
    Calculadores(QStringLiteral("T"));
    Calcula({911});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_REGRA, ITEM_ESTOQUE, FATOPERACAO, QUANTIDADE FROM MCC_PECAS_PERIODO "
                                    "WHERE COD_COMISSAO = 911 ORDER BY COD_REGRA")),
              (QStringList{QStringLiteral("9004|PC000123|5001|2.5"), QStringLiteral("9014|PC000123|5001|2.5")}));
}

TEST_F(Pagamento, DisplayFiltersDoNotKeepRowsFromBeingStored)
{
    // Only vehicles, with no commission at all: every row is hidden.
    for (const char* k : {"P", "O", "B", "A"})
        motor->calculators().remove(QString::fromLatin1(k));
    Documentos(QStringLiteral("V"), {{900001, 1000, 0, {}}, {900002, 1000, 0, {}}});
    motor->inputs.chkMostrarZerados = false;
    motor->inputs.chkMostrarRegrasZeradas = false;
    Calcula({911});
    ASSERT_EQ(motor->cdsResumo.RecordCount(), 0);
    ASSERT_EQ(motor->cdsRegraComissao.RecordCount(), 0);
    ASSERT_EQ(motor->cdsAnaliticoVeiculo.RecordCount(), 0);
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(911), (QList<int>{1, 2, 2, 2, 0, 0, 0}));
}

// Paying when nothing is both marked and computed for the period says why in
// the screen's words and stores nothing; the success message is kept for a
// payment that stored something.
TEST_F(Pagamento, NothingToPayIsSaidAndNothingIsStored)
{
    const QString naoExecutado = QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões.");
    struct Caso {
        const char* descricao;
        std::function<void()> prepara;
        QString aviso;
    };
    const Caso casos[] = {
        {"no period", [this] { motor->inputs.periodo.clear(); },
         QStringLiteral("O campo período  deve ser preenchido.")},
        {"no scheme marked", [this] { MarcaSo({}); }, QStringLiteral("O campo código da fórmula  deve ser preenchido.")},
        {"marked but not computed", [this] { MarcaSo({912}); }, naoExecutado},
        // Reloaded paid, it is said paid: computing again would not help.
        {"paid already by the first press", [this] { MarcaSo({911}); },
         QStringLiteral("Estas fórmulas marcadas já estão pagas no período 990301:\r911 - FORMULA D'OURO\rNenhuma "
                        "comissão foi gravada. Para pagá-las de novo, reabra-as, execute o cálculo das comissões e pague.")},
        {"computed for another period", [this] {
             MarcaSo({901});
             motor->inputs.periodo = QStringLiteral("990302");
         },
         naoExecutado},
    };
    Calcula({911});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        Calcula({911, 901});  // 911 reloaded as paid, 901 computed
        const int antes = int(Insercoes().size());
        c.prepara();
        const RunResult r = motor->Paga();
        EXPECT_EQ(r.kind, RunResult::Warning);
        EXPECT_EQ(r.message, c.aviso);
        EXPECT_EQ(int(Insercoes().size()), antes);
        EXPECT_EQ(Pagos(911), kPaga911);
        EXPECT_EQ(Pagos(901), kNada);
        motor->inputs.periodo = QStringLiteral("990301");
    }
}

// A refused row in the middle of a payment: nothing of either scheme stays,
// the schemes keep GRAVAR, and once the cause is gone a second press stores
// everything.
TEST_F(Pagamento, FailureAtAMiddleRowLeavesNothingAndASecondPressPays)
{
    struct Caso {
        const char* tabela;
        const char* condicao;
        const char* prefixo;
    };
    const Caso casos[] = {
        {"MCC_VEICULOS_PERIODO", "NEW.ORDEM = 2", "Erro na atualização da comissão analítica de veículos.\r\nErro: "},
        {"MCC_PECAS_PERIODO", "NEW.COD_REGRA = 9014", "Erro na atualização da comissão analítica de peças.\r\nErro: "},
        {"MCC_OFICINA_PERIODO", "NEW.VENDEDOR = 900002", "Erro na atualização da comissão analítica de oficina.\r\nErro: "},
        {"MCC_BOQUETA_PERIODO", "1", "Erro na atualização da comissão analítica de boqueta.\r\nErro: "},
        {"MCC_REGRA_COMISSAO_PERIODO", "NEW.COD_REGRA = 9013",
         "Erro na atualização das regras de comissão do período.\r\nErro: "},
        {"MCC_RESUMO_PERIODO", "NEW.VENDEDOR = 900002", ""},
        {"MCC_COMISSAO_PERIODO", "NEW.COD_COMISSAO = 912", ""},
    };
    Calcula({911, 912});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        Sql(QStringLiteral("CREATE TRIGGER FALHA_TESTE BEFORE INSERT ON %1 WHEN %2 "
                           "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END;")
                .arg(QString::fromLatin1(c.tabela), QString::fromLatin1(c.condicao)));
        const RunResult r = motor->Paga();
        EXPECT_EQ(r.kind, RunResult::Error);
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.prefixo))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("falha de teste"))) << r.message.toStdString();
        EXPECT_EQ(Pagos(911), kNada);
        EXPECT_EQ(Pagos(912), kNada);
        EXPECT_TRUE(Gravar(911));
        EXPECT_TRUE(Gravar(912));
        EXPECT_EQ(TipoCalculo(911), QStringLiteral("C"));
        Sql(QStringLiteral("DROP TRIGGER FALHA_TESTE;"));
    }
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
}

TEST_F(Pagamento, ConnectionDroppedMidwayLeavesNothing)
{
    Calcula({911, 912});
    gravador->derrubaEm = QStringLiteral("MCC_PECAS_PERIODO");
    const RunResult r = motor->Paga();
    EXPECT_EQ(r.kind, RunResult::Error);
    ASSERT_TRUE(gravador->Comandos().last().contains(QStringLiteral("MCC_PECAS_PERIODO")));
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_EQ(Pagos(912), kNada);
    EXPECT_TRUE(Gravar(911));

    // Connected again, the same results are paid whole.
    teste::ConectaDireto(apl2, conexao2, servidorPagamento->port());
    const RunResult again = motor->Paga();
    ASSERT_EQ(again.kind, RunResult::Ok) << again.message.toStdString();
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
}

TEST_F(Pagamento, ProbeSkipsARuleRowAlreadyStoredWithItsDocuments)
{
    // Another payment stored this rule row meanwhile (nothing else of it).
    Calcula({912});
    Sql(QStringLiteral("INSERT INTO MCC_REGRA_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, "
                       "COD_REGRA, TIPO_REGRA) VALUES (990301, 7, 7, 912, 900003, 9001, 'V')"));
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(912), (QList<int>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT DES_REGRA FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 912")),
              QStringList{QStringLiteral("null")});
}

TEST_F(Pagamento, SecondClientPayingTheSameSchemeFailsOnTheKeysAndRollsBack)
{
    Calcula({911, 912});
    // Another client paid scheme 912 with the same results.
    Sql(QStringLiteral("INSERT INTO MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR) "
                       "VALUES (990301, 7, 7, 912, 900003)"));
    const RunResult r = motor->Paga();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_TRUE(Gravar(911));
}

// Two sessions pay scheme 912 at the same instant: both have computed it and
// meet at the paid marker (neither has written before the other comes). One
// stores it, once; the other is told in Portuguese that it is paid and
// stores nothing, never a key text of the database.
TEST_F(Pagamento, TwoSessionsPayingOneSchemeTogetherPayItOnce)
{
    TAplicacao aplB;
    TdmConexao conexaoB{&aplB};
    teste::ConectaDireto(aplB, conexaoB, servidorPagamento->port());
    aplB.SetEmpresa(7);
    aplB.SetRevenda(7);
    aplB.SetDataProcessamento(calculo::dia(31));
    TdmVazozidizIzovezodazor dmB(&conexaoB, &aplB);
    commissions::CalculationEngine motorB(&conexaoB, &aplB, &dmB);
    motorB.inputs = motor->inputs;
    motorB.calculators() = motor->calculators();
    // The process's connection module, through which each session reads the
    // server's clock: a third session, used by one payer after the other.
    TAplicacao aplRelogio;
    TdmConexao relogio{&aplRelogio};
    teste::ConectaDireto(aplRelogio, relogio, servidorPagamento->port());

    Calcula({912});
    motorB.CarregaFormulas(QStringLiteral("C"));
    ASSERT_TRUE(motorB.cdsFormula.Locate(QStringLiteral("EMPRESA;FORMULA"), QVariantList{7, 912}));
    motorB.cdsFormula.Edit();
    motorB.cdsFormula.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
    motorB.cdsFormula.Post();
    ASSERT_TRUE(motorB.Executar().ok());

    auto encontro = std::make_shared<EncontroNoMarcador>();
    {
        std::lock_guard l(gravador->m);
        gravador->encontro = encontro;
    }
    dmConexao = &relogio;
    RunResult a, b;
    std::thread primeira([&] {
        a = motor->Paga();
        encontro->desiste();
    });
    // The second starts once the first waits at the marker (the clock's
    // module is never used by both at once).
    encontro->esperaPrimeira();
    std::thread segunda([&] { b = motorB.Paga(); });
    primeira.join();
    segunda.join();
    dmConexao = &conexao2;

    const QString jaPaga = QStringLiteral("A fórmula 912 - FORMULA SEGUNDA já está paga no período 990301.\r"
                                          "Nenhuma comissão foi gravada.");
    const QList<std::pair<RunResult::Kind, QString>> respostas = {{a.kind, a.message}, {b.kind, b.message}};
    EXPECT_EQ(respostas.count({RunResult::Ok, kSucesso}), 1) << a.message.toStdString() << " / " << b.message.toStdString();
    EXPECT_EQ(respostas.count({RunResult::Warning, jaPaga}), 1) << a.message.toStdString() << " / " << b.message.toStdString();
    EXPECT_EQ(Pagos(912), kPaga912);
    EXPECT_EQ(TipoCalculo(912), QStringLiteral("R"));
    EXPECT_TRUE(motorB.cdsFormula.Locate(QStringLiteral("EMPRESA;FORMULA"), QVariantList{7, 912}));
    EXPECT_EQ(motorB.cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString(), QStringLiteral("R"));
}

TEST_F(Pagamento, ReopeningDeletesExactlyTheMarkedPaidSchemes)
{
    Calcula({911, 912});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    ASSERT_EQ(Pagos(911), kPaga911);
    // 911 marked and paid; 912 paid but unmarked; 901 marked but not paid.
    MarcaSo({911, 901});
    const RunResult r = motor->Reabre();
    // 901, passed over, is named.
    ASSERT_EQ(r.kind, RunResult::Warning) << r.message.toStdString();
    EXPECT_EQ(r.message, kSucesso + QStringLiteral("\rEstas fórmulas marcadas não estão pagas no período 990301 e não "
                                                   "foram reabertas:\r901 - FORMULA TESTE"));
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_EQ(Pagos(912), kPaga912);
    EXPECT_EQ(Conta(QStringLiteral("MCC_VEICULOS_PERIODO"), 905), 2);
    EXPECT_EQ(TipoCalculo(911), QStringLiteral("C"));
    EXPECT_EQ(TipoCalculo(912), QStringLiteral("R"));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_COMISSAO FROM MCC_COMISSAO_PERIODO WHERE COD_PERIODO = 990301 "
                                    "ORDER BY COD_COMISSAO")),
              (QStringList{QStringLiteral("905"), QStringLiteral("912")}));
}

TEST_F(Pagamento, ReopeningIsAllOrNothing)
{
    Calcula({911, 912});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    MarcaSo({911, 912});
    Sql(QStringLiteral("CREATE TRIGGER FALHA_TESTE BEFORE DELETE ON MCC_COMISSAO_PERIODO WHEN OLD.COD_COMISSAO = 912 "
                       "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END;"));
    const RunResult r = motor->Reabre();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_TRUE(r.message.contains(QStringLiteral("falha de teste"))) << r.message.toStdString();
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
    Sql(QStringLiteral("DROP TRIGGER FALHA_TESTE;"));
    ASSERT_EQ(motor->Reabre().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_EQ(Pagos(912), kNada);
}

TEST_F(Pagamento, TheRunReloadsAPaidScheme)
{
    Calcula({911});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    MarcaSo({911});
    // No calculator may run for a paid scheme.
    for (const char* k : {"V", "P", "O", "B", "A"})
        motor->calculators().add(QString::fromLatin1(k), [](commissions::CalculationEngine&, int) {
            throw Exception(QStringLiteral("calculado"));
        });
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_FALSE(Gravar(911));
    EXPECT_EQ(Valor(motor->cdsFormula, QStringLiteral("EMPRESA;FORMULA"), {7, 911}, QStringLiteral("DES_TIPO_CALCULO")),
              QStringLiteral("Comissão Paga"));
    EXPECT_EQ(Valor(motor->cdsResumo, QStringLiteral("COD_COMISSAO;VENDEDOR"), {911, 900001},
                    QStringLiteral("TOTAL_SALARIO")),
              40.5);  // vehicles -0.50 + 20.00, parts 2.00 twice, workshop 8.00, scheduling 9.00
    EXPECT_EQ(motor->cdsAnaliticoVeiculo.RecordCount(), 3);
    EXPECT_EQ(motor->cdsAnaliticoOficina.RecordCount(), 2);
    EXPECT_EQ(motor->cdsAnaliticoAgendamento.Active() ? motor->cdsAnaliticoAgendamento.RecordCount() : 0, 0);
}

}  // namespace
