// The tax amounts of a parts movement prorated into the text fields of a
// detail line: every slot, rounding to cents, zero and negative amounts, the
// unprorated rates and a movement without quantity.
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "tests/client/functions/LinhaDeFiltroFixture.h"

#include <QDir>
#include <QFile>
#include <array>
#include <tuple>

#include "client/components/BuscaUmRegistro.h"

namespace {

// Fixture for the proration routine. The inputs go in as one array so a test can name them by
// position: e[0] is the quantity moved, e[1] the quantity taken, and from there output s[i]
// belongs to input e[i + 2]. For example, the text of e[7] comes back in s[5].
class ExportaTexto : public teste::FuncoesGerais {
protected:
    // The 16 texts for the 18 inputs, in the order of the outputs.
    std::array<QString, 16> gera(const std::array<double, 18>& e)
    {
        std::array<QString, 16> s;
        // The texts are output parameters, so the order of s[0] to s[15] must follow that of e[2]
        // to e[17]. Two arguments swapped here would still compile and would only show as a wrong
        // slot in the test below.
        modulo().GeraCamposParaTabelaDetalhe(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12],
                                             e[13], e[14], e[15], e[16], e[17], s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
                                             s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15]);
        return s;
    }
};

// Nearly every input has a different value, so an amount written to the wrong slot is noticed. The
// rates in slots 1 and 6 would become 4.25 and 4.63 if they were prorated like their neighbours.
TEST_F(ExportaTexto, EveryAmountIsProratedAndTheRatesPassUnchanged)
{
    // 4 moved, 1 taken: each amount a quarter, rounded to cents.
    const std::array<QString, 16> s = gera({4, 1,
                                            10,      // ICMS outros -> 2.50
                                            17,      // rate -> 17.00
                                            4938,    // base outros -> 1234.50
                                            0.05,    // outros 0.0125 -> 0.01
                                            -8,      // isento, negative -> 0.00
                                            10.02,   // ICMS 2.505 -> 2.51
                                            18.5,    // rate -> 18.50
                                            0,       // base ICMS -> 0.00
                                            0.1,     // ICMS ret 0.025 -> 0.03
                                            100,     // base ret -> 25.00
                                            3,       // base PIS -> 0.75
                                            1.65,    // PIS 0.4125 -> 0.41
                                            4,       // base COFINS -> 1.00
                                            7.6,     // COFINS -> 1.90
                                            400,     // cost with ret -> 100.00
                                            399.99}); // cost without ret 99.9975 -> 100.00
    const std::array<const char*, 16> esperado = {"2.50", "17.00", "1234.50", "0.01", "0.00", "2.51", "18.50", "0.00",
                                                  "0.03", "25.00", "0.75",  "0.41",    "1.00", "1.90", "100.00", "100.00"};
    // The index is printed with a failure because the values alone do not tell which of the 16
    // slots is wrong.
    for (size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(esperado[i])) << i;
}

TEST_F(ExportaTexto, ProrationTable)
{
    // Each row gives valor * tomada / movto rounded to cents, as in 100 * 2 / 3 = 66.67. The row
    // with 0.05 halves to 0.025 and expects 0.03: an exact half goes up, where rounding to even
    // would give 0.02. A negative amount becomes 0.00 and does not keep its sign.
    struct Caso {
        double movto, tomada, valor;
        const char* esperado;
    } casos[] = {
        {4, 1, 10, "2.50"},    {2, 1, 0.05, "0.03"}, {1, 1, 1234.5, "1234.50"}, {3, 2, 0, "0.00"},
        {3, 2, -5, "0.00"},    {3, 1, 100, "33.33"}, {3, 2, 100, "66.67"},     
    };
    for (const Caso& c : casos) {
        // Only e[7] carries a value, so the result is read from s[5]; the other amounts stay zero.
        const auto s = gera({c.movto, c.tomada, 0, 0, 0, 0, 0, c.valor, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(s[5], QString::fromLatin1(c.esperado)) << c.movto << " " << c.tomada << " " << c.valor;
    }
}

TEST_F(ExportaTexto, AMovementWithoutQuantityIsAnError)
{
    // The quantity moved is the divisor. Zero has to raise an Exception and not let an infinite or
    // undefined amount reach the text fields.
    EXPECT_THROW(gera({0, 1, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Exception);
}

}  // namespace

namespace {

// Fixture for the text export and for the choice of its fields. It holds a master of customers and
// a detail of their notes, linked by CLIENTE. Each test gets a new fixture object, so records a
// test appends are not seen by the next one.
class Texto : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // The braced list needs elements of one single type, so every tuple must stay text, field
        // type and int; integer fields pass 0 as their size.
        for (const auto& [nome, tipo, tam] : {std::tuple{"CLIENTE", ftInteger, 0}, std::tuple{"NOME", ftString, 40},
                                              std::tuple{"QUEBRA1", ftString, 10}, std::tuple{"CIDADE", ftString, 40},
                                              std::tuple{"CPF", ftString, 14}})
            master.FieldDefs.Add(QString::fromLatin1(nome), tipo, tam);
        // The fields exist only after this call, so the messages set on them and the records have
        // to come later.
        master.CreateDataSet();
        // The report keeps CPF out of its file; NOME's message is a plain one.
        master.FieldByName(QStringLiteral("CPF")).ConstraintErrorMessage = QStringLiteral("NAO MOSTRA");
        master.FieldByName(QStringLiteral("NOME")).ConstraintErrorMessage = QStringLiteral("Nome inválido");
        // Values are given in the order of the field definitions. This record has a ";" and a "ç"
        // in NOME and an empty CIDADE, to exercise the separator, the encoding and an empty
        // column.
        master.AppendRecord({12, QStringLiteral("Açougue a;b"), QStringLiteral("X"), QString(), QStringLiteral("123")});
        master.AppendRecord({15, QStringLiteral("Padaria"), QStringLiteral("Y"), QStringLiteral("Curitiba"), QStringLiteral("456")});
        detalhe.FieldDefs.Add(QStringLiteral("CLIENTE"), ftInteger);
        detalhe.FieldDefs.Add(QStringLiteral("NOTA"), ftInteger);
        detalhe.CreateDataSet();
        // Customer 12 has two notes and customer 15 has one, so a detail row placed under the
        // wrong master shows in the file.
        detalhe.AppendRecord({12, 100});
        detalhe.AppendRecord({12, 101});
        detalhe.AppendRecord({15, 200});
        // Date and user make up the automatic file name: 15/03/2025 and user 7 give 150320257.txt.
        // Changing either one changes the path the tests read.
        apl.SetDataProcessamento(EncodeDate(2025, 3, 15));
        apl.SetUsuario(7);
        apl.SetDirArquivosExportacao(dirBanco.path() + QLatin1Char('/'));
    }

    // The detail loader's work: the rows of the master's current customer.
    void detalheDoCliente(TClientDataSet& linhas)
    {
        // The filter text takes the customer's number at the time of the call and does not follow
        // the master, so the loader has to run again for each master record.
        linhas.SetFilter(QStringLiteral("CLIENTE = ") + master.FieldByName(QStringLiteral("CLIENTE")).AsString());
        linhas.SetFiltered(true);
        linhas.First();
    }

    QByteArray le(const QString& arquivo)
    {
        // The file is opened without text mode, so the line ends and the encoded bytes are
        // compared exactly as written. If it cannot be opened the result is empty and the
        // comparison fails.
        QFile f(arquivo);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    TClientDataSet master{QStringLiteral("cdsMaster")};
    TClientDataSet detalhe{QStringLiteral("cdsDetalhe")};
};

TEST_F(Texto, TheChosenFieldsAreWrittenInWindows1252WithCrLfUnderTheAutomaticName)
{
    // The names are chosen as NOME, CLIENTE but the columns come out as CLIENTE, NOME: the order
    // is that of the dataset, not of the choice.
    modulo().CamposTabelaMaster = QStringLiteral("'NOME','CLIENTE'");
    const QString arquivo = dirBanco.path() + QStringLiteral("/150320257.txt");
    // The expected dialog is registered before the call that shows it. Other tests give only the
    // end of this text, so a fragment is enough for a match.
    dialogos.expectMessage(QStringLiteral("Arquivo Texto [") + arquivo + QStringLiteral("] gerado."), mrOk);
    modulo().GeraTextoRelatorios(master, false, false);
    EXPECT_EQ(le(arquivo), QByteArray("CLIENTE;NOME;\r\n12;A\xe7ougue ab;\r\n15;Padaria;\r\n"));
}

// A record is one line whatever its values hold: each line break of a value
// (CR LF, a lone LF, a lone CR) becomes one blank, as ";" is removed, in the
// master's lines and in the detail's.
TEST_F(Texto, AValueWithLineBreaksStaysOnItsRecordsLine)
{
    master.AppendRecord({20, QStringLiteral("Oficina\r\nCentral;"), QStringLiteral("Z"), QStringLiteral("Porto\nAlegre\r"),
                         QString()});
    TClientDataSet notas;
    notas.FieldDefs.Add(QStringLiteral("CLIENTE"), ftInteger);
    notas.FieldDefs.Add(QStringLiteral("OBS"), ftMemo);
    notas.CreateDataSet();
    // Only customer 20 has a row here, so customers 12 and 15 are followed by no detail line at
    // all.
    notas.AppendRecord({20, QStringLiteral("entrega\r\n\r\namanhã")});
    modulo().CamposTabelaMaster = QStringLiteral("'CLIENTE','NOME','CIDADE'");
    modulo().CamposTabelaDetalhe = QStringLiteral("'OBS'");
    const auto carrega = [&] { detalheDoCliente(notas); };
    dialogos.expectMessage(QStringLiteral("gerado."), mrOk);
    modulo().GeraTextoRelatorios(master, true, notas, carrega);
    // Two line breaks in a row give two blanks; "ã" is one Windows-1252 byte.
    EXPECT_EQ(le(dirBanco.path() + QStringLiteral("/150320257.txt")),
              QByteArray("CLIENTE;NOME;CIDADE;\r\nOBS;\r\n12;A\xe7ougue ab;;\r\n15;Padaria;Curitiba;\r\n"
                         "20;Oficina Central;Porto Alegre ;\r\nentrega  amanh\xe3;\r\n"));
}

TEST_F(Texto, DetailRowsFollowTheirMasterRecord)
{
    modulo().CamposTabelaMaster = QStringLiteral("'CLIENTE','CIDADE'");
    modulo().CamposTabelaDetalhe = QStringLiteral("'NOTA'");
    int chamadas = 0;
    const auto carrega = [&] {
        ++chamadas;
        detalheDoCliente(detalhe);
    };
    dialogos.expectMessage(QStringLiteral("gerado."), mrOk);
    modulo().GeraTextoRelatorios(master, true, detalhe, carrega);
    EXPECT_EQ(le(dirBanco.path() + QStringLiteral("/150320257.txt")),
              QByteArray("CLIENTE;CIDADE;\r\nNOTA;\r\n12;;\r\n100;\r\n101;\r\n15;Curitiba;\r\n200;\r\n"));
    // Two master records lead to three calls, so a loader must tolerate being run once more than
    // there are records.
    EXPECT_EQ(chamadas, 3);
    // The loader stays set in the module after the export has finished.
    EXPECT_TRUE(bool(modulo().vGetFuncaoCarregaTabelaDetalhe));
}

TEST_F(Texto, TheGivenFileIsUsedAndOneThatCannotBeCreatedIsReportedWithNothingWritten)
{
    modulo().CamposTabelaMaster = QStringLiteral("'CLIENTE'");
    // A path set here takes the place of the automatic name, and its extension is kept.
    modulo().CaminhoeNomeArquivo = dirBanco.path() + QStringLiteral("/clientes.csv");
    dialogos.expectMessage(QStringLiteral("clientes.csv] gerado."), mrOk);
    modulo().GeraTextoRelatorios(master, false);
    EXPECT_EQ(le(modulo().CaminhoeNomeArquivo), QByteArray("CLIENTE;\r\n12;\r\n15;\r\n"));

    // A folder stands where the file should be: it exists and cannot be
    // created as a file.
    QDir(dirBanco.path()).mkdir(QStringLiteral("pasta.txt"));
    modulo().CaminhoeNomeArquivo = dirBanco.path() + QStringLiteral("/pasta.txt");
    dialogos.expectMessage(QStringLiteral("[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita"), mrOk);
    // The user is told by the message first and EAbort then ends the export, so a caller has to
    // expect the exception as well as the dialog.
    EXPECT_THROW(modulo().GeraTextoRelatorios(master, false), EAbort);
    // No expected dialog is left over, which proves that both messages were really shown.
    EXPECT_EQ(dialogos.pending(), 0);
}

TEST_F(Texto, TheFieldChoiceSkipsBreakAndHiddenColumnsAndKeepsThePreviousChoiceTicked)
{
    modulo().CamposTabelaMaster = QStringLiteral("'CIDADE'");
    // The list of fields is built anew before each selection; the choice already held in
    // CamposTabelaMaster decides which rows start ticked.
    modulo().CriaDatasetCamposArquivo();
    dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [](QDialog* d) {
        auto* frm = d->findChild<TfrmBuscaUmRegistro*>();
        EXPECT_EQ(frm->windowTitle(), u"Selecione os CamposClientes");
        TClientDataSet& ds = frm->cdsConsRegistro;
        QStringList campos, marcados;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            campos << ds.FieldByName(QStringLiteral("Campo")).AsString();
            if (ds.FieldByName(QStringLiteral("Sel")).AsBoolean())
                marcados << ds.FieldByName(QStringLiteral("Campo")).AsString();
        }
        // QUEBRA1 and CPF are absent: the first is a break column, the second carries the "NAO
        // MOSTRA" message. NOME also has a message and stays, so it is the text that hides a
        // field, not merely having one.
        EXPECT_EQ(campos, (QStringList{QStringLiteral("CLIENTE"), QStringLiteral("NOME"), QStringLiteral("CIDADE")}));
        EXPECT_EQ(marcados, QStringList{QStringLiteral("CIDADE")});
        // Ticking the first row, CLIENTE, adds it to the ticked CIDADE, and the result lists both
        // in dataset order.
        ds.First();
        ds.Edit();
        ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
        ds.Post();
        return mrOk;
    });
    modulo().SelecionaCamposArquivo(master, true, QStringLiteral("Clientes"));
    EXPECT_EQ(modulo().CamposTabelaMaster, u"'CLIENTE','CIDADE'");

    modulo().CriaDatasetCamposArquivo();
    dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [](QDialog*) { return mrCancel; });
    modulo().SelecionaCamposArquivo(detalhe, false, QStringLiteral("Notas"));
    // Cancelling stores the word "Cancelou" in place of a field list, so code that uses the list
    // must test for it. The second argument, false here, selects the detail's list and leaves the
    // master's untouched.
    EXPECT_EQ(modulo().CamposTabelaDetalhe, u"Cancelou");
    EXPECT_EQ(modulo().CamposTabelaMaster, u"'CLIENTE','CIDADE'");
}

// "Todos" and "Nenhum" of the field choice act on the fields the filter row
// leaves on screen; the fields it hides keep their previous choice.
TEST_F(Texto, TodosAndNenhumOfTheFieldChoiceActOnTheFieldsTheFilterRowShows)
{
    // The button is a pointer to a member because the form does not exist yet when the table is
    // built.
    struct Caso {
        QPushButton* TfrmBuscaUmRegistro::*botao;
        const char* filtro;
        const char* antes;
        const char* esperado;
    } casos[] = {
        {&TfrmBuscaUmRegistro::btnMarcaTodos, "NO", "'CIDADE'", "'NOME','CIDADE'"},
        {&TfrmBuscaUmRegistro::btnNenhum, "CID", "'CLIENTE','CIDADE'", "'CLIENTE'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        modulo().CamposTabelaMaster = QString::fromLatin1(c.antes);
        modulo().CriaDatasetCamposArquivo();
        // The filter and the click are queued first, since the form opens inside the selection
        // call that follows.
        teste::marcaPelaLinhaDeFiltro(dialogos, QStringLiteral("Campo"), QString::fromLatin1(c.filtro), 1, c.botao);
        modulo().SelecionaCamposArquivo(master, true, QStringLiteral("Clientes"));
        EXPECT_EQ(modulo().CamposTabelaMaster, QString::fromLatin1(c.esperado));
    }
}

}  // namespace
