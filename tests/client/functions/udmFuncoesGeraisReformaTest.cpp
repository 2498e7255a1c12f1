// The consumption-tax reform of an invoice against the demo database and the
// web API stand-in: when it applies, the rows written from the API's answers
// (values worked out by hand), the copy of a referenced invoice's rows at half
// the quantity, the header's sums, and the ways an invoice stops.
#include "tests/client/functions/ReformaFixture.h"
#include "client/functions/uMovimentoImpostosAPI.h"
#include "client/session/udmConexao.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "client/components/BuscaUmRegistro.h"

#include <QDialog>

namespace {

using server::ServidorWeb;

// Content type of the fixed answers that some tests register in place of the rate table.
const QByteArray kJson = "application/json; charset=utf-8";

// Adds to the base fixture of the same name the tax rates of two NCMs, a call that writes the
// taxes of an invoice, and a reader for one header column. The output arguments of the last call
// stay in members, so a test can look at the message, the exception text and the last SQL after
// insere returns.
class Reforma : public teste::Reforma {
protected:
    void SetUp() override
    {
        teste::Reforma::SetUp();
        // The demo's parts: 0.9 % CBS and 0.1 % state IBS, and the filter a
        // municipal IBS of 0.05 % besides.
        ServidorWeb::AliquotasTributacao pastilha;
        pastilha.cbs = 0.9;
        pastilha.ibsEstadual = 0.1;
        web.defineAliquotasTributacao(QStringLiteral("87083090"), pastilha);
        // A copy of the first set, so both parts share 0.9 and 0.1 and differ just in the
        // municipal rate.
        ServidorWeb::AliquotasTributacao filtro = pastilha;
        filtro.ibsMunicipal = 0.05;
        web.defineAliquotasTributacao(QStringLiteral("84212300"), filtro);
    }

    // InsereMovimentoImpostos of a parts invoice of 1.1, series "U".
    bool insere(int nota, const QString& transacao, const QString& origem = QStringLiteral("P"), bool servicosNFe = false)
    {
        // Cleared so that a test calling insere twice does not read the texts of the first call.
        // sqlInsert is not cleared and may still hold an earlier statement.
        mensagem.clear();
        excecao.clear();
        emitiu = false;
        // A true result does not prove that rows were written: it also comes back outside the
        // reform, for CST 400, for a referenced invoice without rows and for a header that fails.
        // Tests therefore check the message, the exception text and the table besides.
        return modulo().InsereMovimentoImpostos(nota, QStringLiteral("U"), transacao, QStringLiteral("P"), origem, nota, 1, 0, servicosNFe,
                                                servicosNFe, mensagem, emitiu, sqlInsert, excecao);
    }
    QString capa(int nota, const QString& coluna)
    {
        const server::QueryResult r = roda(QStringLiteral("select %1 from FAT_MOVIMENTO_CAPA where EMPRESA = 1 and REVENDA = 1 and"
                                                          " NUMERO_NOTA_FISCAL = %2 and SERIE_NOTA_FISCAL = 'U'")
                                               .arg(coluna)
                                               .arg(nota));
        // A null column and an invoice that is not found both read as "null", while an empty text
        // stays empty.
        const QVariant v = r.rows.value(0).value(0);
        return v.isNull() ? QStringLiteral("null") : v.toString();
    }

    // Filled by insere through output arguments; sqlInsert ends up with the last statement built,
    // which is that of the last item reached.
    QString mensagem, excecao, sqlInsert;
    bool emitiu = false;
};

TEST_F(Reforma, TheReformAppliesByRegimeAndDatedParameters)
{
    struct Caso {
        const char* nome;
        int empresa, revenda;
        TDateTime data;
        const char* sql;
        bool aplica;
    };
    const TDateTime abril = EncodeDate(2026, 4, 15);
    // The statements accumulate: a case also sees what the ones before it changed. The production
    // case changes dealership 1.1 itself, so the other 1.1 cases have to come earlier.
    const Caso casos[] = {
        {"1.1 since 01/01/2026", 1, 1, abril, "", true},
        {"1.1 the day before", 1, 1, EncodeDate(2025, 12, 31), "", false},
        {"1.2 only from 2027", 1, 2, abril, "", false},
        {"1.2 in 2027", 1, 2, EncodeDate(2027, 1, 1), "", true},
        {"Simples without the parameter", 2, 1, EncodeDate(2027, 2, 1), "", false},
        {"Simples sending anyway", 2, 1, EncodeDate(2027, 2, 1),
         "INSERT INTO GER_PARAM_CORINGA VALUES ('ENVIA_CBSIBSIS_SIMPLES_NACIONA', 'R', 2, 1, 'S')", true},
        {"Simples with presumed profit", 2, 1, EncodeDate(2027, 2, 1), "UPDATE GER_REVENDA SET LUCRO_PRESUMIDO = 'S' WHERE EMPRESA = 2",
         true},
        // Production reads the production parameters: only the mandatory one of 2027.
        {"1.1 in production", 1, 1, abril, "UPDATE GER_REVENDA SET NFE_AMBIENTE = 1 WHERE EMPRESA = 1 AND REVENDA = 1", false},
    };
    for (const Caso& c : casos) {
        // An empty text means the case runs on the data as it stands.
        if (*c.sql)
            Sql(QString::fromLatin1(c.sql));
        // The check takes no arguments: company, dealership and processing date come from the
        // session, so the three are set before the call.
        apl.SetEmpresa(c.empresa);
        apl.SetRevenda(c.revenda);
        apl.SetDataProcessamento(c.data);
        EXPECT_EQ(modulo().ConsiderarReformaTributaria2025(), c.aplica) << c.nome;
    }
}

TEST_F(Reforma, OutsideTheReformNothingIsWrittenAndTheCallerMayGoOn)
{
    // The day before the reform starts for dealership 1.1. The call reports success and sets
    // emitiu, but neither asks the API nor writes a row.
    apl.SetDataProcessamento(EncodeDate(2025, 12, 31));
    EXPECT_TRUE(insere(9200003, QStringLiteral("P01")));
    EXPECT_TRUE(emitiu);
    EXPECT_TRUE(pedidosTributacao().isEmpty());
    EXPECT_TRUE(coluna(9200003, QStringLiteral("ID_MOV_IMP")).isEmpty());
}

// A static calculation, tested without database or session. The extra value joins the value and
// the extra taxes join the taxes before the subtraction; a negative result is then replaced
// according to the type.
TEST(ReformaBase, TheBaseIsValueLessTaxesAndANegativeOneFallsBack)
{
    struct Caso {
        double valor, impostos, outros;
        const char* flag;
        double extraValor, extraImpostos;
        const char* tipo;
        double base;
    };
    // Sixth row: (100.00 + 30.00) - (20.00 + 10.00) = 100.00. Last row: 11.00 - 13.00 is negative,
    // so the base falls back to the value with its extra, 11.00, not to the bare 10.00.
    const Caso casos[] = {
        {100.00, 20.00, 5.00, "S", 0, 0, "P", 75.00},   // other ICMS taken with the flag
        {100.00, 20.00, 5.00, "N", 0, 0, "P", 80.00},   // not without it
        {100.00, 20.00, -5.00, "S", 0, 0, "P", 80.00},  // nor when not above 0
        {10.00, 12.50, 0, "N", 0, 0, "P", 10.00},       // negative: the value
        {10.00, 12.50, 0, "N", 0, 0, "L", 12.50},       // free description: the taxes
        {100.00, 20.00, 0, "N", 30.00, 10.00, "P", 100.00},  // import values and the IS of abroad
        {10.00, 12.50, 0, "N", 1.00, 0.50, "V", 11.00},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(TdmFuncoesGerais::CalculaBaseReforma(c.valor, c.impostos, c.outros, QLatin1String(c.flag), c.extraValor,
                                                             c.extraImpostos, QLatin1String(c.tipo)),
                         c.base)
            << c.valor << " " << c.tipo;
}

TEST_F(Reforma, ItemsAskedOfTheApiAreWrittenWithTheirSumsInTheHeader)
{
    // Stops the test here on failure, since the checks below read the rows this call writes.
    ASSERT_TRUE(insere(9200003, QStringLiteral("P01"))) << mensagem.toStdString() << excecao.toStdString();
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_TRUE(excecao.isEmpty());
    EXPECT_FALSE(emitiu);

    // Item 1: 100.00 - (12.00 + 0.65 + 3.00) = 84.35; CBS 0.75915, IBS 0.08435.
    // Item 2: 240.00 - (28.80 + 1.56 + 7.20) = 202.44; CBS 1.82196, IBS 0.20244,
    // municipal 0.10122. CFOP 5910: a donation.
    EXPECT_EQ(coluna(9200003, QStringLiteral("BASE_CBSIBS")), (QStringList{"84.35", "202.44"}));
    // Amounts are stored rounded to the cent: 0.75915 becomes 0.76 and 1.82196 becomes 1.82.
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_CBS")), (QStringList{"0.76", "1.82"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_IBS_ESTADUAL")), (QStringList{"0.08", "0.2"}));
    // The first part has no municipal rate, and its amount is stored as 0, not as null. The
    // selective tax below is null instead.
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_IBS_MUNICIPAL")), (QStringList{"0", "0.1"}));
    // State plus municipal amount of the row: 0.08 + 0 and 0.20 + 0.10.
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_IBS")), (QStringList{"0.08", "0.3"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("ALIQ_CBS")), (QStringList{"0.9", "0.9"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_VITEM_REF_TRIB")), (QStringList{"84.35", "202.44"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("IND_DOACAO")), (QStringList{"0", "1"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("ORDEM_ITEM")), (QStringList{"1", "2"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("ORDEM_SERVICO")), (QStringList{"null", "null"}));
    // The IS and regular groups are null; amounts not above 0 too.
    EXPECT_EQ(coluna(9200003, QStringLiteral("CST_IS")), (QStringList{"null", "null"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("CST_REG")), (QStringList{"null", "null"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_IS")), (QStringList{"null", "null"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("PALIQEFET_CBS")), (QStringList{"0.9", "0.9"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("ENTRADA_SAIDA")), (QStringList{"S", "S"}));
    // The statement kept is that of item 2. Its numbers use a point, with the municipal rate at
    // three decimals, although the process works with a decimal comma outside the call.
    EXPECT_TRUE(sqlInsert.contains(QStringLiteral("'P', 2, null, null, null, 'S', 'N', 0, null, 1, null, 202.44, 0.050, 0.10, 0.10, 0.20, 0.90,")))
        << sqlInsert.toStdString();

    // The request of the first item.
    const QList<ServidorWeb::Requisicao> pedidos = pedidosTributacao();
    // One request per item; the index below would be invalid with fewer, hence the assertion.
    ASSERT_EQ(pedidos.size(), 2);
    TRequest_RetornaMovimentoImpostos req;
    // The body is parsed back into the client's own request type, so the checks compare field
    // values and not the layout of the JSON.
    req.AssignFromJSON(QString::fromUtf8(pedidos[0].corpo));
    EXPECT_EQ(req.BaseCalculo, 84.35);
    EXPECT_EQ(req.NCM, u"87083090");
    EXPECT_EQ(req.UFCliente, u"RS");
    EXPECT_EQ(req.CodMunicipioCliente, u"4314902");
    EXPECT_EQ(req.CodigoCliente, 9200001);
    EXPECT_EQ(req.CategoriaCliente, 1);
    EXPECT_EQ(req.RealizaGravacao, u"N");
    EXPECT_EQ(req.ItemEstoque, 9200002);
    EXPECT_EQ(req.TipoTransacao, u"P01");

    // Header: 84.35 + 202.44, 0.76 + 1.82, 0.08 + 0.20, 0.08 + 0.30.
    EXPECT_EQ(capa(9200003, QStringLiteral("BASE_CBSIBS")), u"286.79");
    EXPECT_EQ(capa(9200003, QStringLiteral("VAL_CBS")), u"2.58");
    // The header adds the rounded rows, not the exact amounts: 0.08 + 0.20 = 0.28, whereas 0.08435
    // + 0.20244 = 0.28679 would give 0.29. The same holds for VAL_IBS, 0.38 against 0.39.
    EXPECT_EQ(capa(9200003, QStringLiteral("VAL_IBS_ESTADUAL")), u"0.28");
    EXPECT_EQ(capa(9200003, QStringLiteral("VAL_IBS")), u"0.38");
    EXPECT_EQ(capa(9200003, QStringLiteral("VAL_VNFTOT_REF_TRIB")), u"286.79");
    EXPECT_EQ(capa(9200003, QStringLiteral("EH_SUFRAMA")), u"N");
    EXPECT_EQ(capa(9200003, QStringLiteral("TIPO_ENTIDADE_GOVERNO")), u"null");
    EXPECT_EQ(capa(9200003, QStringLiteral("IND_BEM_MOVEL_USADO")), u"null");
    // The process's decimal separator is back.
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

TEST_F(Reforma, AReturnCopiesTheReferencedRowsScaledToItsQuantity)
{
    ASSERT_TRUE(insere(9200002, QStringLiteral("D02"))) << excecao.toStdString();
    // The values come from the rows of the invoice referred to, so the API is not asked.
    EXPECT_TRUE(pedidosTributacao().isEmpty());
    // One of two filters: 136.50 / 2, 1.23 / 2 = 0.615 (held just below the
    // half, so 0.61), 0.14 / 2; rates and the reference value unchanged.
    EXPECT_EQ(coluna(9200002, QStringLiteral("BASE_CBSIBS")), QStringList{"68.25"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_CBS")), QStringList{"0.61"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_IBS_ESTADUAL")), QStringList{"0.07"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("ALIQ_CBS")), QStringList{"0.9"});
    // The reference value stays at 160 while the base is halved; scaling it too would give 80.
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_VITEM_REF_TRIB")), QStringList{"160"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("ENTRADA_SAIDA")), QStringList{"E"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("CST_IS")), QStringList{"null"});
    // An entry from a private person without state registration.
    EXPECT_EQ(capa(9200002, QStringLiteral("IND_BEM_MOVEL_USADO")), u"1");
    // The header is summed from the copied row, so it repeats the 0.61 and not half of 1.23
    // rounded up.
    EXPECT_EQ(capa(9200002, QStringLiteral("VAL_CBS")), u"0.61");
}

TEST_F(Reforma, AReferencedInvoiceWithoutRowsEndsTheInvoiceUnwritten)
{
    // 9200001 is the invoice that 9200002 returns. With nothing to copy, the call gives true,
    // writes no row and leaves the header as it was.
    Sql(QStringLiteral("DELETE FROM FAT_MOVIMENTO_IMPOSTOS WHERE NUMERO_NOTA_FISCAL = 9200001"));
    EXPECT_TRUE(insere(9200002, QStringLiteral("D02")));
    EXPECT_TRUE(coluna(9200002, QStringLiteral("ID_MOV_IMP")).isEmpty());
    EXPECT_EQ(capa(9200002, QStringLiteral("BASE_CBSIBS")), u"null");
}

TEST_F(Reforma, ASecondItemTheApiRefusesLeavesTheFirstAndNoHeader)
{
    // Drops the rates registered in SetUp; only the NCM of the first item is given one again, so
    // the second item is the one refused.
    web.limpaAliquotasTributacao();
    ServidorWeb::AliquotasTributacao a;
    a.cbs = 0.9;
    web.defineAliquotasTributacao(QStringLiteral("87083090"), a);
    dialogos.expectMessage(QStringLiteral("Nenhuma referência encontrada para o NCM 84212300. [Erro: 400]"), mrOk);
    EXPECT_FALSE(insere(9200003, QStringLiteral("P01")));
    // The first row was written before the refusal and stays, because this test opens no
    // transaction. The header is summed after the last item, so it is not reached.
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_CBS")), QStringList{"0.76"});
    EXPECT_EQ(capa(9200003, QStringLiteral("BASE_CBSIBS")), u"null");
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

TEST_F(Reforma, AClientWithoutPostalCodeStopsBeforeTheApi)
{
    // Client 9200003 has no postal code. The reason comes back in mensagem, no dialog is expected,
    // and the API receives nothing.
    Sql(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET CLIENTE = 9200003 WHERE NUMERO_NOTA_FISCAL = 9200003"));
    EXPECT_FALSE(insere(9200003, QStringLiteral("P01")));
    EXPECT_EQ(mensagem, u"Cliente não possui CEP\r\nAtualize o cadastro do cliente e emita a nota novamente!");
    EXPECT_TRUE(pedidosTributacao().isEmpty());
}

TEST_F(Reforma, AForeignClientAsksTwiceAndKeepsTheFirstSelectiveTax)
{
    // Client 9200002 is the foreign one, sent with state EX. Item 2 is deleted so that both
    // requests counted below belong to item 1, and 10.00 of import charges is given to that item.
    Sql(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET CLIENTE = 9200002 WHERE NUMERO_NOTA_FISCAL = 9200003;"
                       "UPDATE FAT_MOVIMENTO_ITEM SET VAL_TXSISCOMEX = 10.00 WHERE NUMERO_NOTA_FISCAL = 9200003 AND ORDEM = 1;"
                       "DELETE FROM FAT_MOVIMENTO_ITEM WHERE NUMERO_NOTA_FISCAL = 9200003 AND ORDEM = 2"));
    ServidorWeb::AliquotasTributacao a;
    a.cbs = 0.9;
    a.is = 2.0;
    // Replaces the rates of this NCM: CBS 0.9 as before, a selective tax of 2 % and no state IBS.
    web.defineAliquotasTributacao(QStringLiteral("87083090"), a);
    ASSERT_TRUE(insere(9200003, QStringLiteral("P01"))) << excecao.toStdString();
    const QList<ServidorWeb::Requisicao> pedidos = pedidosTributacao();
    // Two requests for a single item: the selective tax of the first answer is needed to work out
    // the base of the second.
    ASSERT_EQ(pedidos.size(), 2);
    TRequest_RetornaMovimentoImpostos primeiro, segundo;
    primeiro.AssignFromJSON(QString::fromUtf8(pedidos[0].corpo));
    segundo.AssignFromJSON(QString::fromUtf8(pedidos[1].corpo));
    // IS 2 % of 84.35 = 1.687 -> 1.69; the second base adds the import
    // values (10.00) and that IS to the item's value, the import taxes (no
    // IPI) to its taxes: (100.00 + 10.00 + 1.69) - (15.65 + 0) = 96.04.
    EXPECT_EQ(primeiro.BaseCalculo, 84.35);
    EXPECT_DOUBLE_EQ(segundo.BaseCalculo, 96.04);
    EXPECT_EQ(primeiro.UFCliente, u"EX");
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_IS")), QStringList{"1.69"});
    // The row mixes both answers: the selective tax group keeps the base of the first request,
    // 84.35, while the CBS/IBS base is that of the second, 96.04.
    EXPECT_EQ(coluna(9200003, QStringLiteral("BASE_IS")), QStringList{"84.35"});
    EXPECT_EQ(coluna(9200003, QStringLiteral("BASE_CBSIBS")), QStringList{"96.04"});
}

TEST_F(Reforma, Cst400OutsideServicesStopsWithAMessageAndTrue)
{
    struct Caso {
        const char* origem;
        bool servicosNFe;
        // Whether rows are expected. The return value cannot show it, as it is true in the four
        // cases.
        bool grava;
    };
    ServidorWeb::AliquotasTributacao a;
    a.cbs = 0.9;
    a.cst = 400;
    web.defineAliquotasTributacao(QStringLiteral("87083090"), a);
    web.defineAliquotasTributacao(QStringLiteral("84212300"), a);
    // Origin D is decided by the services flag: stopped without it, written with it. Origin S is
    // written even without the flag, and P without it is stopped.
    for (const Caso c : {Caso{"P", false, false}, Caso{"D", false, false}, Caso{"D", true, true}, Caso{"S", false, true}}) {
        // The cases share one invoice, so rows written by an earlier case have to go before the
        // count is taken again.
        Sql(QStringLiteral("DELETE FROM FAT_MOVIMENTO_IMPOSTOS WHERE NUMERO_NOTA_FISCAL = 9200003"));
        EXPECT_TRUE(insere(9200003, QStringLiteral("P01"), QLatin1String(c.origem), c.servicosNFe)) << c.origem;
        EXPECT_EQ(mensagem.startsWith(u"O CST CBS/IBS = 400, só poderá ser utilizado em notas fiscais de Serviço!\r\nReconfigure-o"),
                  !c.grava)
            << c.origem;
        EXPECT_EQ(coluna(9200003, QStringLiteral("CST_CBSIBS")).size(), c.grava ? 2 : 0) << c.origem;
    }
}

TEST_F(Reforma, TextsOfTheApiAreQuotedAndTheIndicatorTakesOnlyOne)
{
    // An answer whose texts carry apostrophes: written as they came.
    web.defineRespostaTributacao({200, kJson, R"({"CstCbsIbs":0,"BaseCbsIbs":10,"IdReferenciaCst":"7'); delete from FAT_CLIENTE; --",)"
                                            R"("LogNFChave":"O'Neil","EhNullGrupoIs":true,"EhNullGrupoRegular":true})"});
    // The fixed answer serves both items, so the first row is enough for the checks below.
    ASSERT_TRUE(insere(9200003, QStringLiteral("P01"))) << excecao.toStdString();
    EXPECT_EQ(coluna(9200003, QStringLiteral("ID_REFERENCIA_CST")).value(0), u"7'); delete from FAT_CLIENTE; --");
    EXPECT_EQ(coluna(9200003, QStringLiteral("NF_ENTRADA_ESTORNO")).value(0), u"O'Neil");
    // The text with the DELETE was stored as data: the client table still has its rows.
    EXPECT_FALSE(roda(QStringLiteral("select CLIENTE from FAT_CLIENTE")).rows.isEmpty());

    // "1" comes first and leaves 1 in the column. The texts after it must bring the column back to
    // null, so an update that skipped the column would fail the check.
    for (const char* indicador : {"1", "null", "2", "1, TOT_NOTA_FISCAL = 0"}) {
        QString erro;
        // The header update is called directly here, without going through insere, so that the
        // indicator can be chosen freely.
        modulo().AtualizarImpostosNaCapaDaNF(9200003, 0, 0, 0, 1, QStringLiteral("U"), QStringLiteral("P01"), 0, false, false, false, erro, 1,
                                             1, QLatin1String(indicador));
        EXPECT_TRUE(erro.isEmpty()) << indicador;
        // The second condition asks for the text to end after the "1"; the last text also begins
        // with 1 but must be written as null.
        EXPECT_EQ(capa(9200003, QStringLiteral("IND_BEM_MOVEL_USADO")), QLatin1String(*indicador == '1' && !indicador[1] ? "1" : "null"))
            << indicador;
    }
}

TEST_F(Reforma, AHeaderThatCannotBeWrittenIsRolledBackWithErro2133)
{
    // The trigger makes the database refuse any header update, while the item rows can still be
    // inserted.
    Sql(QStringLiteral("CREATE TRIGGER T_RECUSA BEFORE UPDATE ON FAT_MOVIMENTO_CAPA BEGIN SELECT RAISE(ABORT, 'capa recusada'); END;"));
    // The test opens the transaction itself, so that the rollback also covers the rows written
    // before the header.
    ASSERT_TRUE(conexao.IniciaTransacao());
    // A header failure is reported in excecao alone: the return value is still true. A failing
    // item gives false.
    EXPECT_TRUE(insere(9200003, QStringLiteral("P01")));
    EXPECT_EQ(excecao, u"[Erro 2133] Erro ao gravar a capa da nota fiscal.");
    EXPECT_FALSE(conexao.EmTransacao());
    // The rollback took the rows with it.
    EXPECT_TRUE(coluna(9200003, QStringLiteral("ID_MOV_IMP")).isEmpty());
}

TEST_F(Reforma, AnItemThatCannotBeWrittenRollsBackAndReportsTheServer)
{
    // The trigger refuses only the second item. The first has already been inserted by then, so an
    // empty table at the end proves the rollback.
    Sql(QStringLiteral("CREATE TRIGGER T_RECUSA BEFORE INSERT ON FAT_MOVIMENTO_IMPOSTOS WHEN NEW.ORDEM_ITEM = 2"
                       " BEGIN SELECT RAISE(ABORT, 'item recusado'); END;"));
    ASSERT_TRUE(conexao.IniciaTransacao());
    EXPECT_FALSE(insere(9200003, QStringLiteral("P01")));
    // The database's own text reaches the caller, unlike the header failure, which is reported
    // under a fixed message.
    EXPECT_TRUE(excecao.contains(u"item recusado")) << excecao.toStdString();
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_TRUE(coluna(9200003, QStringLiteral("ID_MOV_IMP")).isEmpty());
    // The refused statement is kept, so the caller can still show what was sent.
    EXPECT_TRUE(sqlInsert.startsWith(u"INSERT INTO FAT_MOVIMENTO_IMPOSTOS (ID_MOV_IMP, EMPRESA, REVENDA,"));
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

TEST_F(Reforma, TheSeparatorComesBackWhenTheApiAborts)
{
    // Nothing listens on that port, so the request fails on connecting. The error is shown in a
    // dialog, and EAbort then leaves the call.
    apl.SetURL_API_ZELT(QStringLiteral("http://127.0.0.1:%1").arg(teste::PortaFechada()));
    dialogos.expectMessage(QStringLiteral("[Erro 3802]"), mrOk);
    EXPECT_THROW(insere(9200003, QStringLiteral("P01")), EAbort);
    // The separator is switched during the call; it has to be restored even when an exception
    // leaves it, or later conversions in the process would use the wrong sign.
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

}  // namespace

namespace {

// An item row of the invoice-items query with the fields the row rules read.
class LinhaItem {
public:
    // Creates the dataset with exactly one record whose fields are null. The rules then see null
    // in each field that a test does not fill through com.
    LinhaItem()
    {
        for (const char* c : {"TOT_SERVICOS", "VALOR_ITEM", "VAL_IPI", "VAL_ICMS_RETIDO", "VAL_FCP_ST", "VAL_PIS_ST", "VAL_COFINS_ST",
                              "VAL_ICMS_COMO_DESCONTO"})
            ds.FieldDefs.Add(QLatin1String(c), ftFloat);
        for (const char* c : {"SOMA_PIS_COFINS", "ICMSDESONERADO_DESCONTADONOTA", "CODIGO_LIVROFISCAL", "TIPO", "UTILIZA_VEICULOS",
                              "UTILIZA_VEICULOS_USADOS", "PRODUTOR_RURAL", "PRODUTOR_RURAL_OPT_FOLHAPAG", "PRODUTOR_RURAL_SEM_CONTRA_NOTA",
                              "FISJUR", "INDICADOR_IE", "EH_MEI"})
            ds.FieldDefs.Add(QLatin1String(c), ftString, 10);
        ds.FieldDefs.Add(QStringLiteral("INDTOT"), ftInteger);
        ds.CreateDataSet();
        ds.Append();
        ds.Post();
    }
    // Sets one field of the single record and returns the object, so calls can be chained. Edit
    // and Post surround each change, leaving the record posted when a rule reads it.
    LinhaItem& com(const char* campo, const QVariant& valor)
    {
        ds.Edit();
        TField& f = ds.FieldByName(QLatin1String(campo));
        // A null value clears the field, so a test can tell a missing value from 0 or an empty
        // text.
        if (valor.isNull())
            f.Clear();
        else
            f.SetAsVariant(valor);
        ds.Post();
        return *this;
    }
    // Public because the rules under test take the dataset itself.
    TClientDataSet ds{QStringLiteral("cdsItem")};
};

TEST(ReformaLinha, TheReferenceValueAddsTheItemsTaxesOnlyWithServicesOnTheInvoice)
{
    struct Caso {
        double servicos;
        const char *somaPisCofins, *desonerado;
        double valor;
    };
    // Item 100.00, IPI 5.00, ICMS-ST 12.30, FCP-ST 1.20, PIS-ST 0.65,
    // COFINS-ST 3.00, desonerated ICMS 7.00; the answer's value 88.88.
    const Caso casos[] = {
        {0, "S", "S", 88.88},        // no services: the answer's
        {50, "N", "N", 118.50},      // 100 + 5 + 12.30 + 1.20
        {50, "S", "N", 122.15},      // + 0.65 + 3.00
        {50, "N", "S", 111.50},      // - 7.00
        {50, "S", "S", 115.15},
    };
    TResponse_GeraMovimentoImpostos resp;
    // Differs from the sums expected below, so a result of 88.88 can come only from the answer.
    resp.VItemRefTrib = 88.88;
    for (const Caso& c : casos) {
        // A new row per case, so no field keeps a value from the case before.
        LinhaItem l;
        l.com("TOT_SERVICOS", c.servicos).com("VALOR_ITEM", 100.00).com("VAL_IPI", 5.00).com("VAL_ICMS_RETIDO", 12.30).com("VAL_FCP_ST", 1.20);
        l.com("VAL_PIS_ST", 0.65).com("VAL_COFINS_ST", 3.00).com("VAL_ICMS_COMO_DESCONTO", 7.00);
        l.com("SOMA_PIS_COFINS", QLatin1String(c.somaPisCofins)).com("ICMSDESONERADO_DESCONTADONOTA", QLatin1String(c.desonerado));
        // Sums of doubles such as 12.30 and 0.65 are not exact, hence the tolerance. The last case
        // is 118.50 + 3.65 - 7.00 = 115.15.
        EXPECT_NEAR(TdmFuncoesGerais::ValorReferenciaItemReforma(l.ds, resp), c.valor, 1e-9) << c.servicos << c.somaPisCofins << c.desonerado;
    }
}

TEST(ReformaLinha, DonationsByClassificationBookCodeOrTotalIndicator)
{
    struct Caso {
        int classificacao;
        const char* livro;
        // A variant and not an int, so that a null indicator can be told from 0.
        QVariant indTot;
        bool doacao;
    };
    // One sign is enough: classification 410003 or 410026, book code 5910 or 6910, or indicator 0.
    // The last row holds near misses, 410004 and 5911, and must stay false.
    const Caso casos[] = {
        {410003, "5102", 1, true}, {410026, "5102", 1, true}, {1, "5910", 1, true}, {1, "6910", 1, true},
        {1, "5102", 0, true},      {1, "5102", 1, false},     {1, "5102", QVariant(), false},  // no indicator adds to the total
        {410004, "5911", 1, false},
    };
    for (const Caso& c : casos) {
        LinhaItem l;
        l.com("CODIGO_LIVROFISCAL", QLatin1String(c.livro)).com("INDTOT", c.indTot);
        TResponse_GeraMovimentoImpostos resp;
        resp.CodClassifIbsCbs = c.classificacao;
        EXPECT_EQ(TdmFuncoesGerais::IndDoacaoReforma(l.ds, resp), c.doacao) << c.classificacao << " " << c.livro;
    }
}

TEST(ReformaLinha, AUsedGoodComesFromAPrivateSellerOrAMei)
{
    struct Caso {
        // campo and valor set one further field for the case; null pointers leave the row without
        // it.
        const char *tipo, *fisJur, *indicadorIe, *mei, *campo, *valor;
        const char* indicador;
    };
    // A private person needs indicator 9 and a legal entity needs to be a MEI, both on an entry.
    // After that one field can still refuse: N in a vehicle field or S in a rural producer field.
    const Caso casos[] = {
        {"E", "F", "9", "N", nullptr, nullptr, "1"},
        {"E", "J", "1", "S", nullptr, nullptr, "1"},
        {"S", "F", "9", "N", nullptr, nullptr, "null"},  // a sale
        {"E", "F", "1", "N", nullptr, nullptr, "null"},  // a registered taxpayer
        {"E", "J", "9", "N", nullptr, nullptr, "null"},
        {"E", "F", "9", "N", "UTILIZA_VEICULOS", "N", "null"},
        {"E", "F", "9", "N", "UTILIZA_VEICULOS_USADOS", "N", "null"},
        {"E", "F", "9", "N", "PRODUTOR_RURAL", "S", "null"},
        {"E", "F", "9", "N", "PRODUTOR_RURAL_OPT_FOLHAPAG", "S", "null"},
        {"E", "F", "9", "N", "PRODUTOR_RURAL_SEM_CONTRA_NOTA", "S", "null"},
        {"E", "F", "9", "N", "UTILIZA_VEICULOS", "S", "1"},
    };
    for (const Caso& c : casos) {
        LinhaItem l;
        l.com("TIPO", QLatin1String(c.tipo)).com("FISJUR", QLatin1String(c.fisJur)).com("INDICADOR_IE", QLatin1String(c.indicadorIe));
        l.com("EH_MEI", QLatin1String(c.mei));
        // Fields that are not set stay null, and null does not refuse: the first two cases give
        // "1" without any of the vehicle or producer fields.
        if (c.campo)
            l.com(c.campo, QLatin1String(c.valor));
        EXPECT_EQ(TdmFuncoesGerais::RetornaIndBemMovelUsado(l.ds), QLatin1String(c.indicador)) << c.tipo << c.fisJur << (c.campo ? c.campo : "");
    }
}

TEST_F(Reforma, GovernmentPurchasesUpdateTheRowsAlreadyWritten)
{
    // The first run writes the two rows with the ordinary rates; the modality is changed
    // afterwards, so the second run finds rows to update.
    ASSERT_TRUE(insere(9200003, QStringLiteral("P01")));
    Sql(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET MODALIDADE = 'F' WHERE NUMERO_NOTA_FISCAL = 9200003"));
    web.defineRespostaTributacao({200, kJson, R"({"CstCbsIbs":0,"VItemRefTrib":84.35,"AliquotaIbsUfGov":0.1,"TribIbsUfGov":0.08,)"
                                              R"("AliquotaCbsGov":0.9,"TribCbsGov":0.76,"TipoOperGov":1,"TipoEnteGov":3,)"
                                              R"("EhNullGrupoIs":true,"EhNullGrupoRegular":true})"});
    // In modality F the second run must add no rows. The one fixed answer serves both items, so
    // the government values come out equal in the two rows.
    ASSERT_TRUE(insere(9200003, QStringLiteral("P01"))) << excecao.toStdString();
    // The same two rows, now with the government group and the answer's reference value.
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_TRIBCBS_GOV")), (QStringList{"0.76", "0.76"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("ALIQIBSUF_GOV")), (QStringList{"0.1", "0.1"}));
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_VITEM_REF_TRIB")), (QStringList{"84.35", "84.35"}));
    // The CBS amounts are still those of the first run, which shows that the update leaves the
    // ordinary group alone.
    EXPECT_EQ(coluna(9200003, QStringLiteral("VAL_CBS")), (QStringList{"0.76", "1.82"}));
    EXPECT_TRUE(sqlInsert.startsWith(u"UPDATE FAT_MOVIMENTO_IMPOSTOS SET ALIQIBSUF_GOV = 0.10, VAL_TRIBIBSUF_GOV = 0.08,"));
    // The condition ends in origin and item order, so one statement changes a single item; the
    // last one kept is that of item 2.
    EXPECT_TRUE(sqlInsert.endsWith(u" and ORIGEM_DA_TABELA_IMPOSTOS = 'P' and ORDEM_ITEM = 2"));
    EXPECT_EQ(capa(9200003, QStringLiteral("TIPO_OPERACAO_GOVERNO")), u"2");
    EXPECT_EQ(capa(9200003, QStringLiteral("TIPO_ENTIDADE_GOVERNO")), u"3");
    // Sum of the two rows, 0.76 + 0.76.
    EXPECT_EQ(capa(9200003, QStringLiteral("VAL_TRIBCBS_GOV")), u"1.52");

    // The other modalities that bring their values from the back office write nothing.
    Sql(QStringLiteral("DELETE FROM FAT_MOVIMENTO_IMPOSTOS WHERE NUMERO_NOTA_FISCAL = 9200003;"
                       "UPDATE FAT_MOVIMENTO_CAPA SET MODALIDADE = 'E', TIPO_NF_CREDDEB = '01' WHERE NUMERO_NOTA_FISCAL = 9200003"));
    // The rows were deleted just before, so an empty table means this run wrote nothing, although
    // it reports success.
    ASSERT_TRUE(insere(9200003, QStringLiteral("P01")));
    EXPECT_TRUE(coluna(9200003, QStringLiteral("ID_MOV_IMP")).isEmpty());
}

TEST_F(Reforma, AReturnKeepsTheSelectiveRegularAndGovernmentGroupsWhole)
{
    // Fills, in the row and header of the invoice referred to, the groups that are null in the
    // demo, so that the copy has something to carry over.
    Sql(QStringLiteral("UPDATE FAT_MOVIMENTO_IMPOSTOS SET CST_IS = 0, COD_CLASSIF_IS = 1, BASE_IS = 136.50, ALIQ_IS = 2, VAL_IS = 2.73,"
                       " CST_REG = 0, CLASSTRIB_REG = 1, ALIQCBS_REG = 0.9, VAL_TRIBCBS_REG = 1.23, ALIQCBS_GOV = 0.9,"
                       " VAL_TRIBCBS_GOV = 1.23, ID_REFERENCIA_CST = '7' WHERE ID_MOV_IMP = 9200001;"
                       "UPDATE FAT_MOVIMENTO_CAPA SET EH_SUFRAMA = 'S', TIPO_ENTIDADE_GOVERNO = 3, TIPO_OPERACAO_GOVERNO = 1,"
                       " PCT_REDUCAO_GOVERNO = 10, SERVIDOR_PUBLICO = 2 WHERE NUMERO_NOTA_FISCAL = 9200001"));
    ASSERT_TRUE(insere(9200002, QStringLiteral("D02"))) << excecao.toStdString();
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_CBS")), QStringList{"0.61"});
    // Only half the quantity is returned: VAL_CBS is halved to 0.61, but the selective, regular
    // and government amounts are copied at full value.
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_IS")), QStringList{"2.73"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("BASE_IS")), QStringList{"136.5"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_TRIBCBS_REG")), QStringList{"1.23"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("VAL_TRIBCBS_GOV")), QStringList{"1.23"});
    EXPECT_EQ(coluna(9200002, QStringLiteral("ID_REFERENCIA_CST")), QStringList{"7"});
    // The header's Suframa, government and public servant fields are taken from the header of the
    // invoice referred to.
    EXPECT_EQ(capa(9200002, QStringLiteral("EH_SUFRAMA")), u"S");
    EXPECT_EQ(capa(9200002, QStringLiteral("TIPO_ENTIDADE_GOVERNO")), u"3");
    EXPECT_EQ(capa(9200002, QStringLiteral("TIPO_OPERACAO_GOVERNO")), u"1");
    EXPECT_EQ(capa(9200002, QStringLiteral("PCT_REDUCAO_GOVERNO")), u"10");
    EXPECT_EQ(capa(9200002, QStringLiteral("SERVIDOR_PUBLICO")), u"2");
}

TEST_F(Reforma, TheClientsStateComesFromTheDeliveryPlaceOrTheClientsAddresses)
{
    // Address 2 of client 9200001 lies in SC while the mailing address is in RS, so the state
    // returned shows which address was used. Contact 9200060 delivers to another client, 9200061
    // to address 2, and 9200062 has its address in the cash desk table.
    Sql(QStringLiteral("INSERT INTO FAT_CLIENTE_ENDERECO (CLIENTE, NRO_ENDERECO, CEP) VALUES (9200001, 2, '88010000');"
                       "INSERT INTO FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, COD_LOCAL_ENTREGA, NRO_ENDERECO_CLI_ENTREGA)"
                       " VALUES (1, 1, 9200060, '9200002', 0), (1, 1, 9200061, '9200001', 2);"
                       "INSERT INTO FAT_FRENTE_CAIXA (EMPRESA, REVENDA, CONTATO, CLIENTE_EMISSAO_NF, END_CLIENTE_EMISSAO_NF_PEC)"
                       " VALUES (1, 1, 9200062, 9200001, 2)"));
    struct Caso {
        const char* nome;
        const char* sql;
        int contato;
        const char* esperado;  // state|municipality|category|delivery client
    };
    // The changes accumulate. The permission given to the cash desk case is still on in the one
    // after it, where contact 9200099 has no cash desk row and falls back to the mailing address.
    const Caso casos[] = {
        {"mailing address", "", 9200099, "RS|4314902|1|9200001"},
        {"delivery place, mailing", "", 9200060, "EX|9999999|2|9200002"},
        {"delivery place, numbered", "", 9200061, "SC|4205407|1|9200001"},
        {"invoice address of the cash desk", "UPDATE GER_REVENDA SET PERMITE_ALTERAR_ENDERECO_NF = 'S' WHERE EMPRESA = 1 AND REVENDA = 1",
         9200062, "SC|4205407|1|9200001"},
        {"no invoice address: mailing", "", 9200099, "RS|4314902|1|9200001"},
        {"billing address", "UPDATE FAT_CLIENTE SET ENDERECO_MALA = 2, UF_COBRANCA = 'SC', CEP_COBRANCA = '88010000' WHERE CLIENTE = 9200001",
         9200099, "SC|4205407|1|9200001"},
    };
    for (const Caso& c : casos) {
        if (*c.sql)
            Sql(QString::fromLatin1(c.sql));
        // Starting values that match no expected result, so an output left unset fails the
        // comparison.
        QString uf = QStringLiteral("x"), municipio = QStringLiteral("x");
        int categoria = -1, entrega = -1;
        modulo().RetornaUfMunicipioCategoriaCliente(9200001, 1, 1, c.contato, uf, municipio, categoria, entrega);
        // The last part is the delivery client. It differs from the client passed in just for
        // contact 9200060, whose category 2 is also that of the delivery client.
        EXPECT_EQ(QStringLiteral("%1|%2|%3|%4").arg(uf, municipio).arg(categoria).arg(entrega), QLatin1String(c.esperado)) << c.nome;
    }
}

}  // namespace

// ----------------------------------------------------------------------------
// The reform's CST checks and lookups on the demo's GER_CST (CBS/IBS 000
// with the group, 200 with it, 410 without; IS 000 with its base) and its
// CST reference 7 (transaction P01, category 1, state RS).

namespace {

using Cst = teste::FuncoesGerais;

// Each row gives one combination of amounts and CSTs and the first problem it must raise. A CST
// 200 with both regular amounts missing reports the CBS amount; the state amount is named once the
// CBS amount is there.
TEST_F(Cst, BasesAndAmountsAreCheckedAgainstTheFlagsFirstProblemFirst)
{
    struct Caso {
        // base serves the CBS/IBS CST and the regular CST alike; baseIs belongs to the IS CST
        // alone.
        double base, baseIs, cbsReg, ibsMunReg, ibsUfReg;
        const char *cst, *cstIs, *cstReg;
        const char* mensagem;
    };
    const Caso casos[] = {
        {0, 0, 0, 0, 0, "", "", "", ""},
        {0, 0, 0, 0, 0, "000", "", "", "O CST [000] exige o valor da base de CBSIBS"},
        {100, 0, 0, 0, 0, "410", "", "", "O CST [410] não permite informar valor da base de CBSIBS"},
        {100, 0, 0, 0, 0, "000", "", "", ""},
        // A CST missing from the table says nothing; the next check still runs.
        {0, 0, 0, 0, 0, "999", "000", "", "O CST [000] exige o valor da base de IS"},
        {100, 0, 0, 0, 0, "000", "", "200", "O CST [200] exige o valor de tributação regular"},
        {100, 0, 5, 9, 0, "000", "", "200", "O CST [200] exige o valor de tributação estadual regular"},
        {100, 0, 5, 0, 1, "000", "", "200", ""},
        {0, 0, 0, 0, 0, "", "", "200", "O CST [200] exige o valor da base de CBSIBS regular"},
        {100, 0, 0, 0, 0, "", "", "410", "O CST [410] não permite informar valor da base de CBSIBS regular"},
        {0, 0, 3, 0, 0, "", "", "410", "O CST [410] não permite informar valor de tributação regular"},
        {0, 0, 0, 0, 2, "", "", "410", "O CST [410] não permite informar valor de tributação estadual regular"},
        {0, 0, 0, 7, 0, "", "", "410", ""},  // the regular municipal amount is not checked
        {0, 10, 0, 0, 0, "", "000", "", ""},
    };
    // The three codes are added to a failure, since a message alone does not identify the row.
    for (const Caso& c : casos)
        EXPECT_EQ(modulo().ConsisteBaseECodCSTReforma(c.base, c.baseIs, c.cbsReg, c.ibsMunReg, c.ibsUfReg, QLatin1String(c.cst),
                                                      QLatin1String(c.cstIs), QLatin1String(c.cstReg)),
                  QString::fromUtf8(c.mensagem))
            << c.cst << "/" << c.cstIs << "/" << c.cstReg;
    // An IS CST whose base is not "SIM" refuses one.
    Sql(QStringLiteral("UPDATE GER_CST SET VBC_IS = 'nao' WHERE IMPOSTO = 'IS'"));
    // Relies on the update just above: before it, CST 000 accepted this same base of 10.
    EXPECT_EQ(modulo().ConsisteBaseECodCSTReforma(0, 10, 0, 0, 0, {}, QStringLiteral("000"), {}),
              u"O CST [000] não permite informar valor da base de IS");
}

// Answers the selection form by callback and reads the search result as "S or
// N|classification|CST".
TEST_F(Cst, ThePickListGivesAnotherClassificationWithItsCst)
{
    struct Caso {
        const char* escolha;  // classification of the row picked; null: cancel
        const char* resultado;
    };
    // "1" is also the classification the search starts from, so choosing it counts as no change
    // and gives N, just like cancelling.
    for (const Caso c : {Caso{"410003", "S|410003|410"}, Caso{"1", "N||"}, Caso{nullptr, "N||"}}) {
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
            auto* f = d->findChild<TfrmBuscaUmRegistro*>();
            EXPECT_EQ(f->windowTitle(), u"Seleção de CST e Cód.Classf.Tributária");
            EXPECT_FALSE(f->SelecaoMultipla);
            // The null choice must return before it is turned into the text for Locate.
            if (!c.escolha)
                return mrCancel;
            TClientDataSet& ds = f->cdsConsRegistro;
            // The caller's condition kept the selective tax and IS rows out.
            EXPECT_EQ(ds.RecordCount(), 2);
            // The search returns the row on which the form's dataset stands when mrOk is answered,
            // so moving the cursor is the selection.
            EXPECT_TRUE(ds.Locate(QStringLiteral("Classif.Trib"), QString::fromLatin1(c.escolha), {}));
            return mrOk;
        });
        const TResultArray r =
            modulo().BuscaCOD_CLASSIF_CBSIBS(QStringLiteral("CI"), QStringLiteral("1"), QStringLiteral("and COD_CST <> 200"));
        EXPECT_EQ(r[0] + u'|' + r[1] + u'|' + r[2], QLatin1String(c.resultado)) << (c.escolha ? c.escolha : "cancel");
    }
}

TEST_F(Cst, AColumnOfAClassificationTakesOnlyNamesAndNumbers)
{
    EXPECT_EQ(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QStringLiteral("410003"), QStringLiteral("DESCRICAO_CLASSIF_TRIB")),
              u"DOACOES");
    // Without a classification the result is an empty text and no exception.
    EXPECT_EQ(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QString(), QStringLiteral("DESCRICAO_CST")), QString());
    // A field or a classification that would change the statement is refused before it runs.
    EXPECT_THROW(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QStringLiteral("1"),
                                               QStringLiteral("(select SENHA from GER_USUARIO where USUARIO = 1)")),
                 EDatabaseError);
    // The classification must convert to a number as a whole; "1 or 1=1" begins with one but is
    // refused.
    EXPECT_THROW(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QStringLiteral("1 or 1=1"), QStringLiteral("COD_CST")),
                 EConvertError);
}

// One call fills three identifiers and the reference. The first row finds them all: 5 for the IS,
// 3 for CBS/IBS, 2 for the regular group, and reference 7.
TEST_F(Cst, TheIdentifiersComeFromOneUnionOfReferenceAndClassifications)
{
    struct Caso {
        const char *transacao, *fornecedor, *is, *cbsIbs, *regular;
        int idIs, idCbsIbs, idRegular;
        const char* referencia;
    };
    // With V01 the classification is still found and the reference is "0"; when nothing at all is
    // found the reference is empty. Without a supplier or without any classification, the
    // identifiers keep their -1.
    const Caso casos[] = {
        // Client 9200001: category 1, delivery in RS.
        {"P01", "9200001", "1", "410003", "200001", 5, 3, 2, "7"},
        {"P01", "9200001", "", "1", "", 0, 1, 0, "7"},
        {"V01", "9200001", "", "1", "", 0, 1, 0, "0"},  // no reference for that transaction
        {"P01", "9200002", "", "", "410003", 0, 0, 0, ""},  // not a regular-group classification: nothing found
        {"P01", "", "1", "1", "1", -1, -1, -1, ""},          // no supplier: nothing runs
        {"P01", "9200001", "", "", "", -1, -1, -1, ""},      // no classification: nothing runs
    };
    for (const Caso& c : casos) {
        // -1 separates an output that was not touched from a 0 meaning not found; "antes" shows
        // that the reference is emptied in the cases where nothing runs.
        int idIs = -1, idCbsIbs = -1, idRegular = -1;
        QString referencia = QStringLiteral("antes");
        modulo().RetornaIdTabelaGerCst(idIs, idCbsIbs, idRegular, referencia, QLatin1String(c.transacao), QLatin1String(c.fornecedor),
                                       QLatin1String(c.is), QLatin1String(c.cbsIbs), QLatin1String(c.regular));
        EXPECT_EQ(idIs, c.idIs) << c.transacao << " " << c.cbsIbs;
        EXPECT_EQ(idCbsIbs, c.idCbsIbs) << c.transacao << " " << c.cbsIbs;
        EXPECT_EQ(idRegular, c.idRegular) << c.transacao << " " << c.cbsIbs;
        EXPECT_EQ(referencia, QLatin1String(c.referencia)) << c.transacao << " " << c.cbsIbs;
    }
    int a = 0, b = 0, d = 0;
    QString ref;
    // The supplier is converted to a number, so a text that merely starts with one raises an
    // exception.
    EXPECT_THROW(modulo().RetornaIdTabelaGerCst(a, b, d, ref, QStringLiteral("P01"), QStringLiteral("1 or 1=1"), {}, QStringLiteral("1"), {}),
                 EConvertError);
}

TEST_F(Cst, TheServiceTakerIsTheContactsClient)
{
    // One contact with a client, one with a null client and one in dealership 1/2; the last two
    // must both give 0.
    Sql(QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (1, 1, 9200050, 9200001), (1, 1, 9200051, NULL),"
                       " (1, 2, 9200052, 9200002)"));
    EXPECT_EQ(modulo().BuscaClienteTomador(9200050), 9200001);
    EXPECT_EQ(modulo().BuscaClienteTomador(9200051), 0);
    EXPECT_EQ(modulo().BuscaClienteTomador(9200052), 0);  // another dealership's contact
}

}  // namespace
