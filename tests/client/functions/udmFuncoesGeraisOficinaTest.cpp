// Workshop and vehicle checks: the DTC grid in memory, the rest against the
// stand-in on the demo database (rows of DemoOficinaPagamentos).
#include "platform/data/Formats.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

// ---------------------------------------------------------------------------
// DTC grid (in memory; the module only reads the session)

class GradeDTCServidor : public teste::FuncoesGerais {};

// Three source rows are laid out and the cursor is put on the second before the call. The checks
// then cover three things at once: a row for each type 1 to 7 whether or not it has codes, codes
// landing in the row of their type, and the rows before the source cursor staying unread.
TEST_F(GradeDTCServidor, GridBuiltWithTheSevenTypesAndFilledFromTheSourcesPosition)
{
    // Only field definitions are given to grade. Unlike fonte it never gets a CreateDataSet here,
    // so the rows counted below exist only if CarregaGridDTC opens it.
    TClientDataSet grade{QStringLiteral("cdsGrid")}, fonte{QStringLiteral("cdsFonte")};
    grade.FieldDefs.Add(QStringLiteral("TIPO_DTC"), ftInteger);
    grade.FieldDefs.Add(QStringLiteral("DESCRICAO"), ftString, 60);
    for (int n = 1; n <= 6; ++n)
        grade.FieldDefs.Add(QStringLiteral("DTC%1").arg(n), ftString, 20);
    fonte.FieldDefs.Add(QStringLiteral("TIPO_DTC"), ftInteger);
    for (int n = 1; n <= 6; ++n)
        fonte.FieldDefs.Add(QStringLiteral("COD_DTC_%1").arg(n), ftString, 20);
    fonte.CreateDataSet();
    const std::pair<int, const char*> linhas[] = {{2, "P0300"}, {4, "B1318"}, {9, "U0000"}};
    for (const auto& [tipo, codigo] : linhas) {
        fonte.Append();
        fonte.FieldByName(QStringLiteral("TIPO_DTC")).SetAsInteger(tipo);
        fonte.FieldByName(QStringLiteral("COD_DTC_1")).SetAsString(QString::fromLatin1(codigo));
        // COD_DTC_2 stays empty between two filled columns. For type 4 the grid must show B1318 in
        // DTC1 and X4 in DTC3, which fails if the codes are packed to the left instead of copied
        // column by column.
        fonte.FieldByName(QStringLiteral("COD_DTC_3")).SetAsString(QStringLiteral("X%1").arg(tipo));
        fonte.Post();
    }
    // The caller has already read the first source row: it is not loaded.
    fonte.First();
    // The cursor now stands on type 4, so types 4 and 9 are what is left to load.
    fonte.Next();

    modulo().CarregaGridDTC(grade, fonte, true);

    ASSERT_EQ(grade.RecordCount(), 7);
    // The grid must be handed back on its first row, not on the one filled last.
    EXPECT_EQ(grade.RecNo(), 1);
    QStringList descricoes;
    for (grade.First(); !grade.Eof(); grade.Next())
        descricoes << QStringLiteral("%1 %2").arg(grade.FieldByName(QStringLiteral("TIPO_DTC")).AsInteger()).arg(grade.Fields(1).AsString());
    EXPECT_EQ(descricoes, (QStringList{"1 Motor & Câmbio (PCM) - KOEO", "2 Motor & Câmbio (PCM) - KOEC", "3 Motor & Câmbio (PCM) - KOER",
                                       "4 Carroceria", "5 Chassis", "6 Comunicação", "7 Outros"}));
    ASSERT_TRUE(grade.Locate(QStringLiteral("TIPO_DTC"), 2));
    EXPECT_EQ(grade.FieldByName(QStringLiteral("DTC1")).AsString(), QString());  // skipped row
    ASSERT_TRUE(grade.Locate(QStringLiteral("TIPO_DTC"), 4));
    EXPECT_EQ(grade.FieldByName(QStringLiteral("DTC1")).AsString(), QStringLiteral("B1318"));
    EXPECT_EQ(grade.FieldByName(QStringLiteral("DTC3")).AsString(), QStringLiteral("X4"));
    // Loading has to run to the end of the source. The last row has type 9, which is none of the
    // seven grid types: it adds no grid row and must not stop the loop either.
    EXPECT_TRUE(fonte.Eof());
}

namespace {

// Grid rows by type for AtualizaDTC and VerificaDTC.
void PreparaGrade(TClientDataSet& grade, const QMap<int, QStringList>& codigos)
{
    // The columns have to match those the module reads by name, TIPO_DTC and DTC1 to DTC6, so a
    // list in codigos may hold six codes at the most; a seventh would ask for a column that is not
    // defined.
    grade.FieldDefs.Add(QStringLiteral("TIPO_DTC"), ftInteger);
    grade.FieldDefs.Add(QStringLiteral("DESCRICAO"), ftString, 60);
    for (int n = 1; n <= 6; ++n)
        grade.FieldDefs.Add(QStringLiteral("DTC%1").arg(n), ftString, 20);
    grade.CreateDataSet();
    // All seven rows are written even when codigos names only some types. value() gives an empty
    // list for a missing type, so that row keeps its type and has no codes, which is how a type
    // emptied in the grid is represented.
    for (int tipo = 1; tipo <= 7; ++tipo) {
        grade.Append();
        grade.FieldByName(QStringLiteral("TIPO_DTC")).SetAsInteger(tipo);
        const QStringList c = codigos.value(tipo);
        for (int n = 1; n <= c.size(); ++n)
            grade.FieldByName(QStringLiteral("DTC%1").arg(n)).SetAsString(c[n - 1]);
        grade.Post();
    }
}

void PreparaGravados(TClientDataSet& gravados, const QMap<int, QStringList>& codigos)
{
    for (const char* c : {"EMPRESA", "REVENDA", "NRO_OS", "TIPO_DTC", "LINHA", "SEQUENCIA"})
        gravados.FieldDefs.Add(QString::fromLatin1(c), ftInteger);
    for (int n = 1; n <= 6; ++n)
        gravados.FieldDefs.Add(QStringLiteral("COD_DTC_%1").arg(n), ftString, 20);
    gravados.CreateDataSet();
    for (auto it = codigos.cbegin(); it != codigos.cend(); ++it) {
        gravados.Append();
        gravados.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        gravados.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        gravados.FieldByName(QStringLiteral("NRO_OS")).SetAsInteger(77);
        gravados.FieldByName(QStringLiteral("TIPO_DTC")).SetAsInteger(it.key());
        gravados.FieldByName(QStringLiteral("LINHA")).SetAsInteger(3);
        for (int n = 1; n <= it.value().size(); ++n)
            gravados.FieldByName(QStringLiteral("COD_DTC_%1").arg(n)).SetAsString(it.value()[n - 1]);
        gravados.Post();
    }
}

// "TIPO: LINHA SEQUENCIA codes..." of every stored row, by type.
QStringList Linhas(TClientDataSet& gravados)
{
    QStringList out;
    // Sorting by type makes the result independent of the order in which rows were appended or
    // edited. The index stays set and the cursor ends past the last row, so a caller must position
    // the dataset again before reading a field.
    gravados.SetIndexFieldNames(QStringLiteral("TIPO_DTC"));
    for (gravados.First(); !gravados.Eof(); gravados.Next()) {
        QStringList c;
        for (int n = 1; n <= 6; ++n)
            c << gravados.FieldByName(QStringLiteral("COD_DTC_%1").arg(n)).AsString();
        // The text starts with the order number and then the type, as in "77/4: 3
        // B1000,B2000,,,,". Blank LINHA or SEQUENCIA leaves its spaces in place, and the six codes
        // always give five commas, so an empty column still shows.
        out << QStringLiteral("%1/%2: %3 %4 %5")
                   .arg(gravados.FieldByName(QStringLiteral("NRO_OS")).AsInteger())
                   .arg(gravados.FieldByName(QStringLiteral("TIPO_DTC")).AsInteger())
                   .arg(gravados.FieldByName(QStringLiteral("LINHA")).AsString(), gravados.FieldByName(QStringLiteral("SEQUENCIA")).AsString(),
                        c.join(u','));
    }
    return out;
}

}  // namespace

// Covers the three outcomes of comparing the grid with the stored rows by type: a row whose type
// has no codes left is removed, one whose codes differ is rewritten, and a type that only the grid
// has is added. Types empty on both sides must not produce rows.
TEST_F(GradeDTCServidor, StoredRowsFollowTheGrid)
{
    // Stored: type 1 (emptied in the grid), type 4 (changed); grid adds type 6.
    TClientDataSet grade{QStringLiteral("cdsGrid")}, gravados{QStringLiteral("cdsDTC")};
    PreparaGrade(grade, {{4, {"B1000", "B2000"}}, {6, {"", "U0100"}}});
    PreparaGravados(gravados, {{1, {"P0101"}}, {4, {"B0001"}}});

    // The last argument is the line number, and -1 stands for none.
    modulo().AtualizaDTC(grade, gravados, 77, -1);
    EXPECT_EQ(Linhas(gravados), (QStringList{"77/4: 3  B1000,B2000,,,,", "77/6:   ,U0100,,,,"}));
    EXPECT_EQ(grade.RecNo(), 1);

    // With a line number the new rows carry it and sequence 1.
    TClientDataSet grade2{QStringLiteral("cdsGrid2")}, gravados2{QStringLiteral("cdsDTC2")};
    PreparaGrade(grade2, {{7, {"Z1"}}});
    PreparaGravados(gravados2, {});
    modulo().AtualizaDTC(grade2, gravados2, 88, 2);
    EXPECT_EQ(Linhas(gravados2), QStringList{"88/7: 2 1 Z1,,,,,"});
    // Linhas left the cursor past the last row, so the row is looked up again. The call receives
    // no company, so the 1 checked next has to be filled in by the module.
    ASSERT_TRUE(gravados2.Locate(QStringLiteral("TIPO_DTC"), 7));
    EXPECT_EQ(gravados2.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
}

// A code in a row of type 1, 3 or 6 makes the answer true, while codes only in types 4, 5 and 7 do
// not. Two cases put the code in DTC6 alone, so a check that looks at the first column only would
// fail the type 3 case.
TEST_F(GradeDTCServidor, OnlyEngineAndCommunicationCodesCount)
{
    const struct {
        QMap<int, QStringList> codigos;
        bool esperado;
    } casos[] = {
        {{}, false},
        {{{4, {"B1"}}, {5, {"C1"}}, {7, {"", "", "", "", "", "Z"}}}, false},
        {{{1, {"P0101"}}}, true},
        {{{3, {"", "", "", "", "", "P0300"}}}, true},
        {{{6, {"U0001"}}}, true},
    };
    for (const auto& c : casos) {
        TClientDataSet grade{QStringLiteral("cdsGrid")};
        PreparaGrade(grade, c.codigos);
        EXPECT_EQ(modulo().VerificaDTC(grade), c.esperado) << c.codigos.keys().size();
        // The return to the first row is required only when nothing was found; where the cursor
        // rests after a hit is left open.
        if (!c.esperado) {
            EXPECT_EQ(grade.RecNo(), 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Workshop and vehicle queries on the demo database

namespace {

// Adds nothing to the base fixture and serves to group these tests. Those that rename a table to
// force a query failure do not rename it back, so within a test the queries that need the table
// must come before the rename.
class Oficina : public teste::FuncoesGerais {};

}  // namespace

TEST_F(Oficina, NextEntryOfRequestedParts)
{
    EXPECT_EQ(modulo().BuscaProximoNroLancamento(9000300), 6);
    // The first number is 1, the same value the failed query gives further down, so the return
    // value alone cannot tell the two apart; only the dialog does.
    EXPECT_EQ(modulo().BuscaProximoNroLancamento(9000301), 1);
    // A failed query shows the refusal in the user's words (never the
    // engine's "no such table") and gives 1.
    Sql(QStringLiteral("ALTER TABLE OFI_PECA_SOLICITADA RENAME TO OFI_PECA_SOLICITADA_X"));
    // The expected message has to be registered before the call that shows it, together with the
    // answer the dialog gives.
    dialogos.expectMessage(QStringLiteral("O banco de dados recusou a operação."), mrOk);
    EXPECT_EQ(modulo().BuscaProximoNroLancamento(9000300), 1);
    EXPECT_EQ(dialogos.asked().value(0).type, mtError);
}

TEST_F(Oficina, LinkedTransactionsAgainstTheVehiclesLastClosedInvoice)
{
    // Starting from a leftover text shows that an allowed transaction clears the message instead
    // of leaving the old one.
    QString msg = QStringLiteral("antiga");
    // Last closed invoice a sale: the return is allowed.
    EXPECT_TRUE(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("ZS000001"), QStringLiteral("D01"), msg));
    EXPECT_EQ(msg, QString());
    // No linked types, or no closed invoice: allowed.
    EXPECT_TRUE(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("ZS000001"), QStringLiteral("V01"), msg));
    EXPECT_TRUE(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("ZS000002"), QStringLiteral("D01"), msg));
    EXPECT_EQ(msg, QString());

    // ZS000003: the purchase processed on 09/06 is the last closed one (the
    // cancelled sale after it does not count).
    EXPECT_FALSE(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("ZS000003"), QStringLiteral("D01"), msg));
    // The whole text is compared, including the CRLF line ends, the closing line break and the
    // day/month/year date, so any change of wording or layout in the module has to be repeated
    // here.
    EXPECT_EQ(msg, QStringLiteral("Nota do tipo [D01] está vinculada as seguintes transações:\r\n"
                                  "\r\n"
                                  "[V01] VENDA VEICULO NOVO\r\n"
                                  "[V02] VENDA VEICULO USADO\r\n"
                                  "\r\n"
                                  "Última nota emitida para o veículo [ZS000003]:\r\n"
                                  "-Nota: 9000003\r\n"
                                  "-Série: U\r\n"
                                  "-Transação: C01\r\n"
                                  "-Data: 09/06/2025\r\n"
                                  "\r\n"
                                  "*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*\r\n"));

    // A quote in the vehicle or transaction stays a value.
    EXPECT_TRUE(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("X' or '1'='1"), QStringLiteral("D01"), msg));
    EXPECT_TRUE(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("ZS000003"), QStringLiteral("D01' or 'a'='a"), msg));
}

TEST_F(Oficina, LinkedTransactionsRaiseWhenTheQueryFails)
{
    // Read as "nothing found", a failed query would allow any transaction.
    Sql(QStringLiteral("ALTER TABLE FAT_MOVIMENTO_VEICULO RENAME TO FAT_MOVIMENTO_VEICULO_X"));
    QString msg;
    // Unlike BuscaProximoNroLancamento, which shows a message and returns a default, this check
    // must let the exception through to its caller.
    EXPECT_THROW(modulo().VerificaTransacoesVinculadas(1, QStringLiteral("ZS000003"), QStringLiteral("D01"), msg), Exception);
}

// The cases share one database and their preparo statements are not undone, so each starts from
// what the earlier ones left. The fourth deletes ZS000003 and ZS000007, for example, and the fifth
// runs without them. Reordering or inserting cases changes the expected vehicles.
TEST_F(Oficina, OlderIdenticalVehicleInStock)
{
    const struct {
        const char* preparo;
        const char* veiculo;
        int proposta;
        const char* esperado;
    } casos[] = {
        // ZS000007's proposal is cancelled; ZS000004 is in transit; ZS000002 reserved.
        {"", "ZS000005", 9000005, "ZS000007"},
        // A live proposal on ZS000007 reserves it: next is ZS000003.
        {"UPDATE VEI_PROPOSTA SET SITUACAO = '1' WHERE PROPOSTA = 9000007", "ZS000005", 9000005, "ZS000003"},
        // The proposal being checked does not reserve against itself.
        {"UPDATE VEI_PROPOSTA SET SITUACAO = '1', VEICULO = 'ZS000007' WHERE PROPOSTA = 9000007", "ZS000005", 9000007, "ZS000007"},
        // A reservation of another dealership does not count.
        {"UPDATE VEI_PROPOSTA SET REVENDA = 2 WHERE PROPOSTA = 9000002; DELETE FROM VEI_VEICULO WHERE VEICULO IN ('ZS000003', 'ZS000007')",
         "ZS000005", 9000005, "ZS000002"},
        // The oldest has nothing older.
        {"", "ZS000001", 9000005, ""},
    };
    for (const auto& c : casos) {
        if (*c.preparo)
            Sql(QString::fromLatin1(c.preparo));
        // The "?" makes sure the call writes the result itself: in the last case the text must
        // come back empty, not merely untouched.
        QString antigo = QStringLiteral("?");
        // The expected answer comes from the expected vehicle: an empty esperado begins with the
        // terminating zero and means false, any other text means true.
        EXPECT_EQ(modulo().ExisteVeiculosMaisAntigos(1, 1, c.proposta, QString::fromLatin1(c.veiculo), antigo), *c.esperado != 0)
            << c.preparo;
        EXPECT_EQ(antigo, QString::fromLatin1(c.esperado)) << c.preparo;
    }
}

TEST_F(Oficina, OlderVehiclesRaiseWhenTheQueryFails)
{
    Sql(QStringLiteral("ALTER TABLE VEI_SITUACAO RENAME TO VEI_SITUACAO_X"));
    QString antigo;
    // A plain false would read as "no older vehicle in stock", so the failure has to reach the
    // caller as an exception.
    EXPECT_THROW(modulo().ExisteVeiculosMaisAntigos(1, 1, 9000005, QStringLiteral("ZS000005"), antigo), Exception);
}

// DesconsideraServicos returns SQL text, not an amount. The caller passes the column names to
// correlate with and places the text in its own select; with the option off the text is the
// literal 0, which still fits in such a select.
TEST_F(Oficina, ServicesTakenOffTheVehicleSinceItsLastEntry)
{
    modulo().bPvDesconsideraServicos = false;
    EXPECT_EQ(modulo().DesconsideraServicos(QStringLiteral("VV.EMPRESA"), QStringLiteral("VV.REVENDA_ORIGEM"), QStringLiteral("VV.CHASSI")),
              QStringLiteral("0"));

    modulo().bPvDesconsideraServicos = true;
    const QString soma =
        modulo().DesconsideraServicos(QStringLiteral("VV.EMPRESA"), QStringLiteral("VV.REVENDA_ORIGEM"), QStringLiteral("VV.CHASSI"));
    // Runs the expression for one vehicle. The alias VV in this query has to match the prefix of
    // the column names passed above, or the expression would refer to an unknown table.
    const auto valor = [&](const char* veiculo) {
        return conexao.ExecutaSQLFloat(QStringLiteral("select ") + soma + QStringLiteral(" from VEI_VEICULO VV where VV.EMPRESA = 1 and VV.VEICULO = '") +
                                       QString::fromLatin1(veiculo) + u'\'');
    };
    // Issue dates: 2 x 150.00 + 80.50; the order of 01/05 predates the entry of 13/05.
    EXPECT_DOUBLE_EQ(valor("ZS000005"), 380.50);
    EXPECT_DOUBLE_EQ(valor("ZS000001"), 0.0);
    // Closing dates: the order issued on 01/05 closed on 20/05 counts, the one closed on 16/05 too.
    Sql(QStringLiteral("UPDATE VEI_PARAMETRO SET DTA_INVENTARIO_VEICULO = 'N' WHERE EMPRESA = 1 AND REVENDA = 1"));
    // soma was built before the parameter changed and is not rebuilt, so the choice between issue
    // and closing date is made inside the SQL each time it runs. The two orders that now count add
    // 300.00 to the earlier 380.50.
    EXPECT_DOUBLE_EQ(valor("ZS000005"), 680.50);
}

// The delivery date is reported apart from the release: 9000011 is held back because one of its
// records is "N", yet its date still comes out. Only the unknown proposal has no date and gives 0.
TEST_F(Oficina, GateRelease)
{
    const struct {
        int proposta;
        bool liberada;
        TDateTime entrega;
    } casos[] = {
        {9000010, true, EncodeDate(2025, 6, 20)},   // record "S"
        {9000011, false, EncodeDate(2025, 6, 21)},  // records "S" and "N"
        {9000012, true, EncodeDate(2025, 6, 22)},   // invoiced, no record
        {9000013, true, EncodeDate(2025, 6, 23)},   // not invoiced
        {9000099, false, 0},                        // unknown proposal
    };
    for (const auto& c : casos) {
        TDateTime entrega = 0;
        EXPECT_EQ(modulo().PortariaLiberada(c.proposta, 1, 1, entrega), c.liberada) << c.proposta;
        EXPECT_EQ(entrega, c.entrega) << c.proposta;
        // The call without the date argument must reach the same decision as the one with it.
        EXPECT_EQ(modulo().PortariaLiberada(c.proposta, 1, 1), c.liberada) << c.proposta;
    }
}

// "Entrega" is not stored as given: it becomes the status Billed with STATUS_ENVIO A, and the
// delivery date is filled in. The date must be 01/07, from dealership 1, although another
// dealership's schedule for the same proposal number was entered earlier.
TEST_F(Oficina, SalesForceOrderTakesTheDeliveryOfItsOwnDealership)
{
    // Another dealership scheduled proposal 9000014 first, on 30/07.
    modulo().AtualizaPedidoSalesFord(1, 1, 9000014, QStringLiteral("Entrega"));
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select STATUS || '/' || STATUS_ENVIO from FOR_SALES_PEDIDO where NUMERO_PEDIDO_DMS = '9000014'")),
              QStringLiteral("Billed/A"));
    // The date is read as a number because TDateTime counts days, which lets it be compared
    // directly with EncodeDate.
    EXPECT_EQ(conexao.ExecutaSQLFloat(QStringLiteral("select DATA_ENTREGA from FOR_SALES_PEDIDO where NUMERO_PEDIDO_DMS = '9000014'")),
              EncodeDate(2025, 7, 1));

    // Another status goes as given, quotes included as text.
    modulo().AtualizaPedidoSalesFord(1, 1, 9000014, QStringLiteral("Can'celled"));
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select STATUS from FOR_SALES_PEDIDO where NUMERO_PEDIDO_DMS = '9000014'")),
              QStringLiteral("Can'celled"));

    // A dealership without the sales force changes nothing.
    modulo().AtualizaPedidoSalesFord(1, 2, 9000014, QStringLiteral("Entrega"));
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select STATUS from FOR_SALES_PEDIDO where NUMERO_PEDIDO_DMS = '9000014'")),
              QStringLiteral("Can'celled"));
}

// ----------------------------------------------------------------------------
// The inspection checklist of a workshop order on the stand-in: which kinds of
// service order count for the printing flags and the brand, the lines and
// their order, and an order without checklist lines.

namespace {

// Builds order 990001 so that each kind of service order can be recognised in the result by its
// kit number alone, and order 990002 for the empty case. The tests fill the module's dataset
// through GravaCheckListInspecao and read it back with linhas().
class CheckList : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since Sql below runs on what it provides.
        FuncoesGerais::SetUp();
        // Order 990001: one part or service per kind of order, each with its
        // own kit; kit 9906 (kind X) has two lines, given out of order.
        QString script;
        const char* tipos = "EIGCRX";
        for (int i = 0; i < 6; ++i) {
            const QString tipo = QString(QLatin1Char(tipos[i]));
            const QString kit = QString::number(9901 + i);
            // The order lines carry the code K9E, while the letter E is only in TIPO_SERVICO_OS,
            // so the kind can be found only by going through this table.
            script += QStringLiteral("INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, DES_TIPO_SERVICO, TIPO_SERVICO_OS)"
                                     " VALUES (1, 1, 'K9%1', 'Tipo %1', '%1');")
                          .arg(tipo);
            // A part line carries its key (request and entry number).
            const bool peca = i % 2 == 0;
            // Kinds E, G and R become part lines and I, C and X service lines, so both tables must
            // be read to get all six kits. For E the values end in 9901, 'K9E', 9901, 1, 9901, the
            // last two being the part's request and entry number.
            script += QStringLiteral("INSERT INTO %1 (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, KIT%4)"
                                     " VALUES (1, 1, 990001, %2, 'K9%3', %2%5);")
                          .arg(peca ? QStringLiteral("OFI_PECA_OS") : QStringLiteral("OFI_SERVICO_OS"), kit, tipo,
                               peca ? QStringLiteral(", NRO_SOLICITACAO, NRO_LANCAMENTO") : QString(),
                               peca ? QStringLiteral(", 1, ") + kit : QString());
            script += QStringLiteral("INSERT INTO PEC_KIT (EMPRESA, KIT, DES_KIT, VERSAO_CHECKLIST) VALUES (1, %1, 'Kit %1', 'v%1');"
                                     "INSERT INTO PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) VALUES (1, 'CK%1', 'Item %1', '%2');"
                                     "INSERT INTO PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) VALUES (1, '%1', 'CK%1', 2);")
                          .arg(kit, QString::number(i));
        }
        // CK0 is inserted after CK9906 but has the lower kind and the lower ORDEM, so it must come
        // out first; reading in insertion order would reverse the two.
        script += QStringLiteral("INSERT INTO PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) VALUES (1, 'CK0', 'Primeiro', '0');"
                                 "INSERT INTO PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) VALUES (1, '9906', 'CK0', 1);"
                                 // Order 990002 uses a kit without checklist lines.
                                 "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, KIT, "
                                 "NRO_SOLICITACAO, NRO_LANCAMENTO) VALUES (1, 1, 990002, 1, 'K9X', 9977, 1, 1);");
        Sql(script);
    }

    // Gives each dataset row as "kit/checklist/kind name". A null name becomes empty text, as in
    // "9906/CK9906/". The walk leaves the cursor past the last row.
    QStringList linhas()
    {
        QStringList out;
        TClientDataSet& ds = modulo().cdsRelCheckListInspecao;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("KIT")).AsString() + QLatin1Char('/') +
                       ds.FieldByName(QStringLiteral("CHECKLIST")).AsString() + QLatin1Char('/') +
                       ds.FieldByName(QStringLiteral("DES_TIPO")).AsString();
        return out;
    }
};

// Each flag governs one letter: ext E, inte I, gar G and rev R. An empty flag counts as yes, as
// the FIAT case shows, and X is included even with every flag at N. C appears for SCA with all
// flags on but not for FORD with the same flags.
TEST_F(CheckList, TheFlagsAndTheBrandChooseTheKindsOfOrder)
{
    struct Caso {
        const char* marca;
        const char* ext;
        const char* inte;
        const char* gar;
        const char* rev;
        const char* tipos;
        QStringList kits;
    } casos[] = {
        {"FORD", "S", "S", "S", "S", "'E','I','G','R','X'", {"9901", "9902", "9903", "9905", "9906"}},
        {"SCA", "S", "S", "S", "S", "'E','I','G','C','R','X'", {"9901", "9902", "9903", "9904", "9905", "9906"}},
        {"SCA", "N", "N", "N", "N", "'X'", {"9906"}},
        {"SCA", "N", "S", "N", "S", "'I','R','X'", {"9902", "9905", "9906"}},
        {"FIAT", "", "N", "", "N", "'E','G','X'", {"9901", "9903", "9906"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + c.tipos);
        // The brand is not an argument of the calls below, so it has to be set before them.
        apl.SetMarca(QString::fromUtf8(c.marca));
        const auto f = [](const char* s) { return QString::fromUtf8(s); };
        EXPECT_EQ(modulo().tiposServicoCheckList(f(c.ext), f(c.inte), f(c.gar), f(c.rev)), f(c.tipos));
        // The same dataset is filled again for each case. The third case expects kit 9906 alone
        // right after one with six kits, so each call must replace the earlier rows.
        EXPECT_TRUE(modulo().GravaCheckListInspecao(990001, f(c.ext), f(c.inte), f(c.gar), f(c.rev)));
        QStringList kits;
        // Kit 9906 has two lines, so repeated kits are dropped. The first appearance decides the
        // position, which means the comparison also checks the order of the kits.
        for (const QString& l : linhas())
            if (!kits.contains(l.section(QLatin1Char('/'), 0, 0)))
                kits << l.section(QLatin1Char('/'), 0, 0);
        EXPECT_EQ(kits, c.kits);
    }
}

TEST_F(CheckList, LinesComeByKitKindAndOrderWithTheKindNamesAndTheOrderNumber)
{
    apl.SetMarca(QStringLiteral("SCA"));
    ASSERT_TRUE(modulo().GravaCheckListInspecao(990001, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                                QStringLiteral("S")));
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("9901/CK9901/INSPEÇÃO INTERNA"), QStringLiteral("9902/CK9902/INSPEÇÃO EXTERNA"), QStringLiteral("9903/CK9903/VEÍCULO ELEVADO"),
                                     QStringLiteral("9904/CK9904/VEÍCULO NO SOLO"), QStringLiteral("9905/CK9905/VIAGEM DE TESTE"), QStringLiteral("9906/CK0/INSPEÇÃO INTERNA"),
                                     QStringLiteral("9906/CK9906/")}));
    TClientDataSet& ds = modulo().cdsRelCheckListInspecao;
    // linhas() ended past the last row, so the cursor is moved back to the CK9906 line. Its kind 5
    // has no name, and DES_TIPO must be null there, which the text comparison above cannot
    // distinguish from an empty name.
    ds.Last();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("DES_TIPO")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NRO_OS")).AsInteger(), 990001);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_KIT")).AsString(), u"Kit 9906");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VERSAO_CHECKLIST")).AsString(), u"v9906");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_CHECKLIST")).AsString(), u"Item 9906");
}

TEST_F(CheckList, AnOrderWithoutChecklistLinesLeavesTheDatasetEmpty)
{
    // The dataset is first filled from another order, so the emptiness checked below proves that
    // the second call removed those rows. It must also leave the dataset open. Order 990002 is of
    // kind X, which no flag excludes, so only the missing checklist lines can empty it.
    ASSERT_TRUE(modulo().GravaCheckListInspecao(990001, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                                QStringLiteral("S")));
    EXPECT_FALSE(modulo().GravaCheckListInspecao(990002, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                                 QStringLiteral("S")));
    EXPECT_TRUE(modulo().cdsRelCheckListInspecao.Active());
    EXPECT_TRUE(modulo().cdsRelCheckListInspecao.IsEmpty());
}

}  // namespace
