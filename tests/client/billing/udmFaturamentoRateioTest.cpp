// Expense apportionment of the billing module on the stand-in: the checks of
// each apportionment row with their messages, the management shares with the
// last share taking what is left, the budget view of an expense process and
// the checks of its payment lines. Amounts are worked out by hand in the
// comments.
#include "tests/client/billing/CondicoesRateioFixture.h"

#include "platform/data/DataPacket.h"
#include "tests/client/billing/ChamadasModulos.h"

namespace {

using teste::CondicoesRateio;

// The row check on FAT_RATEIO_DESPESA adds the sum and the invoice amount on two further lines
// after this text, while the purchase and management rows are refused with this text alone, so
// tests compare either the bare constant or the constant plus those lines.
const QString kErroSoma = QStringLiteral("[Erro 2231] A soma dos lançamentos é maior que o valor da nota fiscal.");
const QString kJaLancado = QStringLiteral("Já lançado valor para este Centro de Custo/Origem.");
const QString kValorInvalido = QStringLiteral("Valor do lançamento não é válido.");

// Shared helpers for the tests below: open a dataset on one contact or process, append a row, and
// post it through Posta, which turns a refusal into its text so that a table of cases can compare
// strings. A test that expects a dialog must announce it with dialogos.expectMessage before the
// post.
class Rateio : public CondicoesRateio {
protected:
    // Opens the apportionment of one contact; a new row takes the session's
    // company and dealership and that contact, as a caller fills them.
    void AbreContato(TClientDataSet& ds, const char* tabela, int contato)
    {
        // ManagementSharesAgainstTheInvoice calls this several times on one dataset with different
        // contacts, so it is closed first and the Open below fetches the rows of the new contact.
        ds.Close();
        ds.CommandText = QStringLiteral("select * from %1 where EMPRESA = 1 and REVENDA = 1 and CONTATO = %2 order by SEQUENCIA")
                             .arg(QLatin1String(tabela))
                             .arg(contato);
        // The handler stays on the dataset after this method has returned, so contato must be
        // captured by value; a reference would point to a dead parameter at the next Append.
        ds.OnNewRecord = [contato](TClientDataSet& d) {
            d.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
            d.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
            d.FieldByName(QStringLiteral("CONTATO")).SetAsInteger(contato);
        };
        ds.Open();
    }
    // Appends a row of cdsRateioDespesa and posts it; the refusal's text, or
    // empty when it was posted (the refused row is cancelled).
    QString Lanca(int centroCusto, QVariant origem, double valor)
    {
        // Company, dealership and contact come from the handler set by AbreContato, which must
        // have run before. SEQUENCIA is not set here either: the tests read it back to check the
        // numbering. A null origem is stored as "no origin", which counts as a value of its own in
        // the duplicate check.
        TClientDataSet& ds = dm->cdsRateioDespesa;
        ds.Append();
        ds.FieldByName(QStringLiteral("REVENDA_CENTRO_CUSTO")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("CENTRO_CUSTO")).SetAsInteger(centroCusto);
        ds.FieldByName(QStringLiteral("ORIGEM")).SetAsVariant(origem);
        ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).SetAsFloat(valor);
        return Posta(ds);
    }
    // Posts the pending row and returns an empty string on success, or the text of the dialog that
    // refused it. Only EAbort is taken as a refusal; another exception leaves the method and fails
    // the test.
    QString Posta(TClientDataSet& ds)
    {
        // The count before the post tells a new dialog from an old one. If two dialogs were asked
        // earlier and the post aborts without a third, the result is "(silent)" and not the text
        // of the second, which could otherwise pass for the expected refusal.
        const qsizetype antes = dialogos.asked().size();
        try {
            ds.Post();
            return {};
        } catch (const EAbort&) {
            // Without the Cancel the refused row would stay in insert or edit state, and the next
            // Append would first try to post it again.
            ds.Cancel();
            return dialogos.asked().size() > antes ? UltimoDialogo() : QStringLiteral("(silent)");
        }
    }
    double Soma(const QString& sql) { return Valor(sql).toDouble(); }
    // Appends a management share of the open contact with the module's
    // percentage and amount, from cost centre 10 of a dealership of company 1.
    void NovaParcela(double percentual, double valor, int revendaOrigem)
    {
        // The share's percentage and amount travel through these two members of the module, not
        // through the row, so they must be set before the row is posted. The row itself gets just
        // its origin here; posting is left to the caller, who may change fields first, as the
        // 999.99 in TheLastManagementShareTakesWhatIsLeft does.
        dm->dPbPerLancamento = percentual;
        dm->dPbValLancamento = valor;
        TClientDataSet& ds = dm->cdsRateioDespesaGerencial;
        ds.Append();
        ds.FieldByName(QStringLiteral("EMPRESA_ORIGEM")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("REVENDA_ORIGEM")).SetAsInteger(revendaOrigem);
        ds.FieldByName(QStringLiteral("CENTRO_CUSTO_ORIGEM")).SetAsInteger(10);
    }
    // Opens the rows of one expense process of company 1; a new row belongs to it.
    void AbreProcesso(TClientDataSet& ds, int revenda, int processo)
    {
        // The parameters must hold their values before Open runs the query. Unlike AbreContato
        // there is no Close, so this is for a dataset that is not open yet; the tests here call it
        // once for their dataset.
        ds.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
        ds.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(revenda);
        ds.Params.ParamByName(QStringLiteral("Nro_Processo")).SetAsInteger(processo);
        ds.OnNewRecord = [revenda, processo](TClientDataSet& d) {
            d.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
            d.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(revenda);
            d.FieldByName(QStringLiteral("NRO_PROCESSO")).SetAsInteger(processo);
        };
        ds.Open();
    }
};

// Invoice 100.00 of contact 7001 holds 60.00 (cost centre 10) and 40.00 (20).
TEST_F(Rateio, ApportionmentRowsAreCheckedAgainstTheInvoice)
{
    // The sum check compares the rows with this member, so it must be set before the first post.
    dm->ValorNota = 100.00;
    AbreContato(dm->cdsRateioDespesa, "FAT_RATEIO_DESPESA", 7001);
    TClientDataSet& ds = dm->cdsRateioDespesa;

    // An empty recusa means that the row must be posted; otherwise it is the full text of the
    // expected refusal.
    struct Caso {
        const char* nome;
        int centroCusto;
        QVariant origem;
        double valor;
        QString recusa;
    };
    // The order matters. The refused rows leave the sum at 100.00, which the cent case needs to go
    // over; the credit comes last because it is stored and brings the sum down to 95.00, after
    // which 0.01 more would fit.
    const Caso casos[] = {
        // 60.00 + 40.00 + 0.01 = 100.01 > 100.00
        {"a cent above the invoice", 30, QVariant(), 0.01,
         kErroSoma + QStringLiteral("\r\nSoma dos Lançamentos: 100,01\r\nValor da Nota Fiscal: 100,00")},
        {"a tenth of a cent is no amount", 30, QVariant(), 0.0005, kValorInvalido},
        {"zero is no amount", 30, QVariant(), 0.0, kValorInvalido},
        {"the same cost centre without origin", 10, QVariant(), -5.00, kJaLancado},
        // A negative amount passes: 100.00 - 5.00 leaves room, as a credit.
        {"a credit on another cost centre and origin", 10, QVariant(4), -5.00, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A dialog is announced just for the cases that are refused. The announcement holds the
        // first 20 characters, such as "[Erro 2231] A soma d"; the whole text with its amounts is
        // compared below through what Lanca returns.
        if (!caso.recusa.isEmpty())
            dialogos.expectMessage(caso.recusa.left(20), mrOk);
        EXPECT_EQ(Lanca(caso.centroCusto, caso.origem, caso.valor), caso.recusa);
    }
    // The credit took the next sequence.
    EXPECT_EQ(Valor(QStringLiteral("select max(SEQUENCIA) from FAT_RATEIO_DESPESA where CONTATO = 7001")).toInt(), 3);

    // Posting the 60.00 again leaves its own row out of the sum (35.00 + 60.00 <= 100.00).
    ASSERT_TRUE(ds.Locate(QStringLiteral("SEQUENCIA"), 1));
    // If the stored 60.00 were counted as well, the sum would be 35.00 + 60.00 + 60.00 = 155.00
    // and this unchanged row would be refused.
    ds.Edit();
    ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).SetAsFloat(60.00);
    EXPECT_EQ(Posta(ds), QString());
    // Moving the 40.00 onto cost centre 10 (no origin) meets the 60.00 there.
    ASSERT_TRUE(ds.Locate(QStringLiteral("SEQUENCIA"), 2));
    // The credit also sits on cost centre 10, but with origin 4, so the clash comes from the 60.00
    // row, which has no origin, as has this one.
    ds.Edit();
    ds.FieldByName(QStringLiteral("CENTRO_CUSTO")).SetAsInteger(10);
    dialogos.expectMessage(kJaLancado, mrOk);
    EXPECT_EQ(Posta(ds), kJaLancado);
    // Read from the server, so this shows that the refused move did not reach the stored row.
    EXPECT_EQ(Valor(QStringLiteral("select CENTRO_CUSTO from FAT_RATEIO_DESPESA where CONTATO = 7001 and SEQUENCIA = 2")).toInt(), 20);
    // 60.00 + 40.00 - 5.00 = 95.00: the credit is the only change that the whole test leaves
    // behind.
    EXPECT_DOUBLE_EQ(Soma(QStringLiteral("select sum(VAL_LANCAMENTO) from FAT_RATEIO_DESPESA where CONTATO = 7001")), 95.00);
}

// A new contact: 60.00 and 40.00 of 100.00 both go in, numbered 1 and 2.
TEST_F(Rateio, ANewApportionmentFillsTheInvoiceExactly)
{
    dm->ValorNota = 100.00;
    AbreContato(dm->cdsRateioDespesa, "FAT_RATEIO_DESPESA", 7050);
    // Both rows use cost centre 10. They do not count as duplicates because one has no origin and
    // the other has origin 2: the pair is compared, not the cost centre alone. The second row
    // brings the sum to exactly 100.00, and a sum equal to the invoice is accepted.
    EXPECT_EQ(Lanca(10, QVariant(), 60.00), QString());
    EXPECT_EQ(Lanca(10, QVariant(2), 40.00), QString());
    // The text shows number and amount of both rows in one comparison. The order inside listagg
    // keeps it stable, and the numbers 1 and 2 must come from the module, since nothing in the
    // test sets SEQUENCIA.
    EXPECT_EQ(Valor(QStringLiteral("select listagg(SEQUENCIA || '=' || VAL_LANCAMENTO, ';') within group (order by SEQUENCIA) "
                                   "from FAT_RATEIO_DESPESA where CONTATO = 7050"))
                  .toString(),
              QStringLiteral("1=60;2=40"));
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// The purchase invoice 4455/1/C01 of 250.00 is apportioned in full: one cent
// more is refused without the detail lines.
TEST_F(Rateio, APurchaseInvoiceIsRefusedWithoutDetailLines)
{
    // The stored apportionment already reaches 250.00, so the 0.01 below makes 250.01 and goes
    // over.
    dm->ValorNota = 250.00;
    TClientDataSet& ds = dm->cdsRateioDespesaCOMPRA;
    ds.CommandText = QStringLiteral("select * from GMA_RATEIO_DESPESA where NUMERO_NOTA_FISCAL = 4455");
    // Purchase rows are keyed by invoice number, series and transaction type instead of a contact,
    // so AbreContato does not fit and the new row gets its key here.
    ds.OnNewRecord = [](TClientDataSet& d) {
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).SetAsInteger(4455);
        d.FieldByName(QStringLiteral("SERIE_NOTA_FISCAL")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(QStringLiteral("C01"));
    };
    ds.Open();
    ds.Append();
    // Checked straight after Append, before any field is filled: the next sequence is given when
    // the row is created, not when it is posted.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SEQUENCIA")).AsInteger(), 2);
    ds.FieldByName(QStringLiteral("REVENDA_CENTRO_CUSTO")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("CENTRO_CUSTO")).SetAsInteger(20);
    ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).SetAsFloat(0.01);
    dialogos.expectMessage(kErroSoma, mrOk);
    EXPECT_EQ(Posta(ds), kErroSoma);
}

// Management shares of 1,234.57 for a new contact, worked by hand:
//   1.07 %  = 13.209899  -> 13.21
//   68.60 % = 846.91502  -> 846.92
//   30.33 % = 374.445081 -> 374.45, but only 1,234.57 - 860.13 = 374.44 is left.
// The shares make 100 % to the cent (the sum 1.07 + 68.60 read back from the
// server is 69.66999999999999), so the last one takes the 374.44.
TEST_F(Rateio, TheLastManagementShareTakesWhatIsLeft)
{
    dm->ValorNota = 1234.57;
    TClientDataSet& ds = dm->cdsRateioDespesaGerencial;
    AbreContato(ds, "FAT_RATEIO_DESPESA_GER", 7150);
    // valor is the amount handed to the module, gravado the amount that must be found in the row
    // after the post; they differ in the last share alone.
    struct Parcela {
        int revendaOrigem;
        double percentual, valor, gravado;
    };
    // The order is part of the test, since the share that closes 100 % takes the rest. After 13.21
    // + 846.92 = 860.13 the asked 374.45 would make 1,234.58, one cent over the invoice, so 374.44
    // must be stored. The three dealerships of origin differ so that no share is refused as a
    // duplicate.
    const Parcela parcelas[] = {{1, 1.07, 13.21, 13.21}, {2, 68.60, 846.92, 846.92}, {3, 30.33, 374.45, 374.44}};
    for (const Parcela& p : parcelas) {
        SCOPED_TRACE(p.percentual);
        NovaParcela(p.percentual, p.valor, p.revendaOrigem);
        ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).SetAsFloat(999.99);  // the module's values win
        // An ASSERT, because the later shares are worked out from the ones already stored; going
        // on after a refusal would only produce misleading failures.
        ASSERT_EQ(Posta(ds), QString());
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).AsFloat(), p.gravado);
        // The test sets no percentage in the row, so the value read here can only have come from
        // dPbPerLancamento.
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("PER_LANCAMENTO")).AsFloat(), p.percentual);
    }
    // Rounded on the server, because adding the stored amounts may leave binary noise like that of
    // the percentages described above.
    EXPECT_DOUBLE_EQ(Soma(QStringLiteral("select round(sum(VAL_LANCAMENTO), 2) from FAT_RATEIO_DESPESA_GER where CONTATO = 7150")),
                     1234.57);
}

// Contact 7102 holds 50 % (50.00) of 100.01; contact 7101 holds 1.07 % and
// 68.60 % of 1,234.57 (860.13).
TEST_F(Rateio, ManagementSharesAgainstTheInvoice)
{
    // gravado is read only for rows that are posted, so the refused cases carry a plain 0.
    struct Caso {
        const char* nome;
        int contato;
        double valorNota, percentual, valor;
        int revendaOrigem;
        QString recusa;
        double gravado;
    };
    // Contact 7101 starts each of its cases with 860.13. With 374.45 the sum is 1,234.58 and is
    // refused; with 246.91, which is 20 % of 1,234.57, it is 1,107.04 and fits. The last case
    // would fit as well, at 870.13, so its refusal can only come from the origin, dealership 1,
    // that is already there.
    const Caso casos[] = {
        // 50 + 50 = 100: the second half is 100.01 - 50.00 = 50.01, whatever was asked.
        {"the second half takes the odd cent", 7102, 100.01, 50.00, 50.00, 2, QString(), 50.01},
        // 69.67 + 20 is not 100: 374.45 stays and exceeds the 374.44 left.
        {"a share that does not close 100 % may not pass the invoice", 7101, 1234.57, 20.00, 374.45, 3, kErroSoma, 0},
        {"a share that does not close 100 % within the invoice", 7101, 1234.57, 20.00, 246.91, 3, QString(), 246.91},
        {"the same origin twice", 7101, 1234.57, 10.00, 10.00, 1, kJaLancado, 0},
    };
    TClientDataSet& ds = dm->cdsRateioDespesaGerencial;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Opened again for each case, because the cases switch between two contacts.
        AbreContato(ds, "FAT_RATEIO_DESPESA_GER", caso.contato);
        dm->ValorNota = caso.valorNota;
        NovaParcela(caso.percentual, caso.valor, caso.revendaOrigem);
        if (!caso.recusa.isEmpty())
            dialogos.expectMessage(caso.recusa, mrOk);
        const QString recusa = Posta(ds);
        EXPECT_EQ(recusa, caso.recusa);
        // A posted share is deleted again, so that the next case and the edit after the loop start
        // from the shares the contact had before. After the post it is still the current row, so
        // Delete needs no Locate.
        if (recusa.isEmpty()) {
            EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).AsFloat(), caso.gravado);
            ds.Delete();
        }
    }
    // Editing a share checks the others only: 7101's second share moved onto
    // the first one's origin is refused.
    AbreContato(ds, "FAT_RATEIO_DESPESA_GER", 7101);
    dm->ValorNota = 1234.57;
    // Set to the second share's own figures, since the last case of the loop left 10.00 and 10.00
    // in these members.
    dm->dPbPerLancamento = 68.60;
    dm->dPbValLancamento = 846.92;
    // If the share's own amount were counted among the others, the sum would be 860.13 + 846.92 =
    // 1,707.05 and the first post below would be refused.
    ASSERT_TRUE(ds.Locate(QStringLiteral("SEQUENCIA"), 2));
    ds.Edit();
    EXPECT_EQ(Posta(ds), QString());  // its own origin is no duplicate
    ds.Edit();
    ds.FieldByName(QStringLiteral("REVENDA_ORIGEM")).SetAsInteger(1);
    dialogos.expectMessage(kJaLancado, mrOk);
    EXPECT_EQ(Posta(ds), kJaLancado);
}

// Process 501 of dealership 1 (which checks its budget): cost centre 10 /
// origin 1 has 1,800.00 here and 700.00 in process 502, budget 5,000.00:
// posted 2,500.00, balance 5,000.00 - 700.00 - 1,800.00 = 2,500.00. Cost
// centre 20 / origin 2: 1,200.00 of 1,500.00, balance 300.00.
TEST_F(Rateio, TheBudgetViewOfAnExpenseProcess)
{
    TClientDataSet& ds = dm->cdsDespesaRateio;
    AbreProcesso(ds, 1, 501);

    // Turns the calculated view into one line of text for each row. DisplayText is used so that
    // the shown format, with its decimal comma, is checked too, and the lines are sorted so that
    // the row order is not part of the expectation. The lambda does not refresh the view: the
    // module must have rebuilt it by the time it is called.
    const auto vista = [this] {
        QStringList linhas;
        TClientDataSet& calc = dm->cdsDespesaRateioCalc;
        for (calc.First(); !calc.Eof(); calc.Next())
            linhas << QStringLiteral("%1/%2 %3 %4 %5")
                          .arg(calc.FieldByName(QStringLiteral("CENTRO_CUSTO")).AsString(),
                               calc.FieldByName(QStringLiteral("ORIGEM")).AsString(),
                               calc.FieldByName(QStringLiteral("VAL_LANCADO")).DisplayText(),
                               calc.FieldByName(QStringLiteral("VAL_ORCADO")).DisplayText(),
                               calc.FieldByName(QStringLiteral("VAL_SALDO")).DisplayText());
        linhas.sort();
        return linhas;
    };
    EXPECT_EQ(vista(), (QStringList{QStringLiteral("10/1 2500,00 5000,00 2500,00"), QStringLiteral("20/2 1200,00 1500,00 300,00")}));

    // A row without origin is refused; one with origin rebuilds the view.
    ds.Append();
        ds.FieldByName(QStringLiteral("CENTRO_CUSTO")).SetAsInteger(30);
    // ORIGEM is left empty on purpose, which is what the first post is refused for.
    ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).SetAsFloat(100.00);
    dialogos.expectMessage(QStringLiteral("Falta informar o campo [Origem]."), mrOk);
    // Posted directly and not through Posta, which would cancel the row. Here the refused row
    // stays in insert state with its cost centre and amount, so filling in the origin is enough
    // for the second Post.
    EXPECT_THROW(ds.Post(), EAbort);
    ds.FieldByName(QStringLiteral("ORIGEM")).SetAsInteger(2);
    ds.Post();
    // The new pair 30/2 shows no budgeted amount, so its balance is 0.00 - 100.00 = -100.00; the
    // lines of the other two pairs must not change.
    EXPECT_EQ(vista(), (QStringList{QStringLiteral("10/1 2500,00 5000,00 2500,00"), QStringLiteral("20/2 1200,00 1500,00 300,00"),
                                    QStringLiteral("30/2 100,00 0,00 -100,00")}));
}

// Dealership 2 does not check its budget: no origin needed, no budget figures.
TEST_F(Rateio, WithoutBudgetCheckTheViewHasNoFigures)
{
    // The dealership is switched before the process is opened, so that opening and posting both
    // run under dealership 2.
    apl.SetRevenda(2);
    TClientDataSet& ds = dm->cdsDespesaRateio;
    AbreProcesso(ds, 2, 601);
    ds.Append();
        ds.FieldByName(QStringLiteral("CENTRO_CUSTO")).SetAsInteger(20);
    ds.FieldByName(QStringLiteral("VAL_LANCAMENTO")).SetAsFloat(20.00);
    ds.Post();
    TClientDataSet& calc = dm->cdsDespesaRateioCalc;
    // The rows are still listed, the stored one and the new one; what is missing is their figures,
    // which must be null and not 0.00.
    EXPECT_EQ(calc.RecordCount(), 2);
    for (calc.First(); !calc.Eof(); calc.Next())
        for (const char* campo : {"VAL_LANCADO", "VAL_ORCADO", "VAL_SALDO"})
            EXPECT_TRUE(calc.FieldByName(QLatin1String(campo)).IsNull()) << campo;
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Payment lines of process 501 (client 1). Cross-references of dealership 1:
// P01 with conditions 1 and 4. Advance titles of client 1: 900001 open,
// 900002 paid.
TEST_F(Rateio, PaymentLinesAreCheckedBeforeTheyArePosted)
{
    TClientDataSet& ds = dm->cdsProcessoDespesaPagto;
    AbreProcesso(ds, 1, 501);
    // titulo is used only when duplicata is filled; an empty recusa means that the line must be
    // posted.
    struct Caso {
        const char* nome;
        QString tipo;
        QVariant condicao;
        double percentual;
        QVariant titulo;
        QString duplicata;
        QString recusa;
    };
    const QString falta = QStringLiteral("[Erro 2385] É necessário preencher o(s) campo(s) [%1].");
    // The refused cases differ from the good last one by what they test. Condition 9 replaces 4,
    // title 900002 replaces 900001, duplicate A02 replaces A01. The two percentages enclose the
    // limit: 0.04 counts as not filled in, while 0.06 is accepted.
    const Caso casos[] = {
        {"no transaction type", QString(), 4, 10.0, QVariant(), QString(), falta.arg(QStringLiteral("Tipo de Transação"))},
        {"no condition", QStringLiteral("P01"), QVariant(), 10.0, QVariant(), QString(), falta.arg(QStringLiteral("Condição"))},
        {"a share of 0.04 is none", QStringLiteral("P01"), 4, 0.04, QVariant(), QString(), falta.arg(QStringLiteral("Percentual"))},
        {"no cross-reference", QStringLiteral("P01"), 9, 10.0, QVariant(), QString(),
         QStringLiteral("Referência cruzada de pagamento não cadastrada.")},
        {"a paid advance", QStringLiteral("P01"), 4, 10.0, 900002, QStringLiteral("A01"),
         QStringLiteral("Título [900002]-[A01] não encontrado.")},
        {"an advance of another duplicate", QStringLiteral("P01"), 4, 10.0, 900001, QStringLiteral("A02"),
         QStringLiteral("Título [900001]-[A02] não encontrado.")},
        {"a share of 0.06 against the open advance", QStringLiteral("P01"), 4, 0.06, 900001, QStringLiteral("A01"), QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ds.Append();
                ds.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(caso.tipo);
        ds.FieldByName(QStringLiteral("CONDICAO")).SetAsVariant(caso.condicao);
        ds.FieldByName(QStringLiteral("PERCENTUAL")).SetAsFloat(caso.percentual);
        // The three fields name the advance together, so they are set together or left untouched;
        // lines without an advance are checked without them.
        if (!caso.duplicata.isEmpty()) {
            ds.FieldByName(QStringLiteral("REVENDA_TITULO")).SetAsInteger(1);
            ds.FieldByName(QStringLiteral("TITULO")).SetAsVariant(caso.titulo);
            ds.FieldByName(QStringLiteral("DUPLICATA")).SetAsString(caso.duplicata);
        }
        if (!caso.recusa.isEmpty())
            dialogos.expectMessage(caso.recusa, mrOk);
        EXPECT_EQ(Posta(ds), caso.recusa);
        // Holds after a refusal, because Posta cancels the row, and after a success, because the
        // post applies it to the server at once. A change left over here would be sent along with
        // the next line.
        EXPECT_EQ(ds.ChangeCount(), 0);  // nothing waits for the next apply
    }
    // Only the good line reached the server, beside the line of the demo.
    EXPECT_EQ(Valor(QStringLiteral("select listagg(CONDICAO || ':' || coalesce(TITULO, 0), ',') within group (order by CONDICAO) "
                                   "from FAT_PROCESSO_DESPESA_PAGTO where NRO_PROCESSO = 501"))
                  .toString(),
              QStringLiteral("1:0,4:900001"));
}

// Dealership 2 takes its payment cross-references from dealership 1.
TEST_F(Rateio, PaymentLinesUseTheAccountingIntegrationDealership)
{
    apl.SetRevenda(2);
    TClientDataSet& ds = dm->cdsProcessoDespesaPagto;
    AbreProcesso(ds, 2, 601);
    ds.Append();
        ds.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(QStringLiteral("P01"));
    ds.FieldByName(QStringLiteral("CONDICAO")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("PERCENTUAL")).SetAsFloat(100.0);
    // The same transaction type and condition exist as a cross-reference of dealership 1, so
    // acceptance here shows that the look-up did not use dealership 2.
    EXPECT_EQ(Posta(ds), QString());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from FAT_PROCESSO_DESPESA_PAGTO where NRO_PROCESSO = 601")).toInt(), 1);
}

}  // namespace

// --- The forwarders, on a server class that records what it receives ---------------

namespace {

// Fixed two decimals with a point, whatever the locale, so that recorded calls can be compared as
// text: 150.5 becomes "150.50".
QString n2(double v) { return QString::number(v, 'f', 2); }
QString b(bool v) { return v ? QStringLiteral("T") : QStringLiteral("F"); }

// Stands in for the billing server class. Its overrides write the received arguments to the shared
// log before anything else, then answer with fixed or flipped values, so that a test can check
// both what arrived and what came back.
class FaturamentoGravado : public server::TdmFaturamentoServer {
public:
    FaturamentoGravado(server::Session& s, std::shared_ptr<teste::Gravacao> g) : TdmFaturamentoServer(s), g_(std::move(g)) {}
    void RetornaValDespesa(int e, int r, int d, int o, int cc, int p, double& lanc, double& orc, double& saldo) override
    {
        g_->anota(QStringLiteral("RetornaValDespesa(%1|%2|%3|%4|%5|%6|%7|%8|%9)")
                      .arg(e).arg(r).arg(d).arg(o).arg(cc).arg(p).arg(n2(lanc), n2(orc), n2(saldo)));
        // Assigned after the log entry, which therefore shows the values the caller sent. The
        // answers differ from the 1, 2 and 3 that the test passes in, so a value that is not
        // copied back is noticed.
        lanc = 10.50;
        orc = 20.25;
        saldo = 9.75;
    }
    QString VerificaPercentual(int e, int r, int o, int p, double v, double orc) override
    {
        g_->anota(QStringLiteral("VerificaPercentual(%1|%2|%3|%4|%5|%6)").arg(e).arg(r).arg(o).arg(p).arg(n2(v), n2(orc)));
        return QStringLiteral("S");
    }
    double AcumularDeducoesRateioDespesa(int e, int r, int c, bool a1, bool a2, bool a3, bool a4, bool a5, bool a6, double ir,
                                         double inss, double iss, double issqn, double pis, double cofins, double csll,
                                         double desconto) override
    {
        // The six flags are written as one block, such as TFTFTF, and the eight amounts follow
        // separated by bars, so a swapped pair changes the text.
        g_->anota(QStringLiteral("AcumularDeducoesRateioDespesa(%1|%2|%3|%4%5%6%7%8%9|")
                      .arg(e).arg(r).arg(c).arg(b(a1), b(a2), b(a3), b(a4), b(a5), b(a6)) +
                  QStringList{n2(ir), n2(inss), n2(iss), n2(issqn), n2(pis), n2(cofins), n2(csll), n2(desconto)}.join(u'|') +
                  QLatin1Char(')'));
        return 12.34;
    }
    void VerificaSeContabilizaPeloConciliador(int e, int r, int c, bool& retencao, bool& conciliador) override
    {
        g_->anota(QStringLiteral("VerificaSeContabilizaPeloConciliador(%1|%2|%3|%4|%5)").arg(e).arg(r).arg(c).arg(b(retencao), b(conciliador)));
        // Flipping the flags shows that they travel both ways: false and true go in, true and
        // false must come out. A fixed answer would hide a flag that was not sent.
        retencao = !retencao;
        conciliador = !conciliador;
    }
    QString EnviaMensagemPoliticaAlcada(int e, int r, const QVariant& pacote, int d, int p, int o, double v, bool completa) override
    {
        // The packet is loaded into a dataset and its rows are counted, so the log shows that the
        // data sent can be read again and is not empty.
        TClientDataSet linhas;
        linhas.SetData(TDataPacket::FromBytes(pacote.toByteArray()));
        g_->anota(QStringLiteral("EnviaMensagemPoliticaAlcada(%1|%2|%3 linhas|%4|%5|%6|%7|%8)")
                      .arg(e).arg(r).arg(linhas.RecordCount()).arg(d).arg(p).arg(o).arg(n2(v), b(completa)));
        return QStringLiteral("Mensagem enviada");
    }
    void GravaAprovadores(int e, int r, int p, int cc, int s, int u, int rcc, const QString& situacao) override
    {
        // There is no return value, so this entry is the test's evidence that the call arrived.
        g_->anota(QStringLiteral("GravaAprovadores(%1|%2|%3|%4|%5|%6|%7|%8)").arg(e).arg(r).arg(p).arg(cc).arg(s).arg(u).arg(rcc).arg(situacao));
    }
    bool TodosUsuariosAprovaram(int e, int rcc, int cc, int p, double v) override
    {
        g_->anota(QStringLiteral("TodosUsuariosAprovaram(%1|%2|%3|%4|%5)").arg(e).arg(rcc).arg(cc).arg(p).arg(n2(v)));
        return true;
    }
    QString BuscaUsuarioPorAlcada(int e, int r, int cc, double v, bool valida) override
    {
        g_->anota(QStringLiteral("BuscaUsuarioPorAlcada(%1|%2|%3|%4|%5)").arg(e).arg(r).arg(cc).arg(n2(v), b(valida)));
        return QStringLiteral("5;7");
    }

private:
    // Shared with the fixture, because server instances are made by the factory and the log must
    // outlive them.
    std::shared_ptr<teste::Gravacao> g_;
};

class Alcadas : public CondicoesRateio {
protected:
    // Assigned inside the argument of the base class constructor, which runs before the members of
    // this class exist; a normal member could not be written there yet. Each fixture object makes
    // a new log, so tests do not see each other's calls.
    static inline std::shared_ptr<teste::Gravacao> gravacao;
    Alcadas()
        : CondicoesRateio([g = (gravacao = std::make_shared<teste::Gravacao>())](server::ServerClassRegistry& r) {
              // Registered under the class name of the real server class, so the module's calls
              // reach the recording class without any change in the module. The factory keeps its
              // own reference to the log.
              r.add(server::TdmFaturamentoServer::className(), [g](server::Session& s) {
                  return std::unique_ptr<server::ServerClass>(std::make_unique<FaturamentoGravado>(s, g));
              });
          })
    {
    }
};

// Each forwarder runs the member of its name with its values in order and
// hands back what the server answered, var values included; the approval
// message carries the dataset's rows.
TEST_F(Alcadas, EachForwarderSendsItsValuesAndReadsTheAnswerBack)
{
    TdmFaturamento& m = *dm;
    double lanc = 1, orc = 2, saldo = 3;
    m.RetornaValDespesa(1, 2, -1, 4, 5, 501, lanc, orc, saldo);
    EXPECT_EQ(QStringList({n2(lanc), n2(orc), n2(saldo)}), QStringList({"10.50", "20.25", "9.75"}));
    EXPECT_EQ(m.VerificaPercentual(1, 2, 3, 501, 150.5, 1000), QStringLiteral("S"));
    // The flags alternate and the eight amounts are all different, so two neighbouring arguments
    // passed in the wrong order would show in the recorded text.
    EXPECT_DOUBLE_EQ(m.AcumularDeducoesRateioDespesa(1, 2, 7001, true, false, true, false, true, false, 1.5, 2.5, 3.5, 4.5,
                                                     5.5, 6.5, 7.5, 8.5),
                     12.34);
    bool retencao = false, conciliador = true;
    m.VerificaSeContabilizaPeloConciliador(1, 2, 7001, retencao, conciliador);
    EXPECT_TRUE(retencao);
    EXPECT_FALSE(conciliador);
    // Contact 7001 holds two rows, which the log must report as "2 linhas".
    m.cdsRateioDespesa.CommandText = QStringLiteral("select * from FAT_RATEIO_DESPESA where CONTATO = 7001");
    m.cdsRateioDespesa.Open();
    EXPECT_EQ(m.EnviaMensagemPoliticaAlcada(1, 1, m.cdsRateioDespesa, 3, 501, 1, 1500.5, true), QStringLiteral("Mensagem enviada"));
    m.GravaAprovadores(1, 1, 501, 10, 2, 7, 1, QStringLiteral("A"));
    EXPECT_TRUE(m.TodosUsuariosAprovaram(1, 1, 10, 501, 1800));
    EXPECT_EQ(m.BuscaUsuarioPorAlcada(1, 1, 10, 1800, true), QStringLiteral("5;7"));

    // Comparing the whole list also proves that each forwarder made exactly one call and in the
    // order above.
    EXPECT_EQ(gravacao->chamadas,
              (QStringList{QStringLiteral("RetornaValDespesa(1|2|-1|4|5|501|1.00|2.00|3.00)"),
                           QStringLiteral("VerificaPercentual(1|2|3|501|150.50|1000.00)"),
                           QStringLiteral("AcumularDeducoesRateioDespesa(1|2|7001|TFTFTF|1.50|2.50|3.50|4.50|5.50|6.50|7.50|8.50)"),
                           QStringLiteral("VerificaSeContabilizaPeloConciliador(1|2|7001|F|T)"),
                           QStringLiteral("EnviaMensagemPoliticaAlcada(1|1|2 linhas|3|501|1|1500.50|T)"),
                           QStringLiteral("GravaAprovadores(1|1|501|10|2|7|1|A)"),
                           QStringLiteral("TodosUsuariosAprovaram(1|1|10|501|1800.00)"),
                           QStringLiteral("BuscaUsuarioPorAlcada(1|1|10|1800.00|T)")}))
        << gravacao->lidas();
}

// A server that refuses the budget call leaves the caller's values as they were.
TEST_F(Rateio, ARefusedBudgetCallWritesNothingBack)
{
    double lanc = 1, orc = 2, saldo = 3;
    // Without its table the budget calculation of the real server class fails, and the module must
    // raise the error before it writes any of the three var values back.
    Sql(QStringLiteral("drop table FAT_ORCAMENTO_DESPESA;"));
    EXPECT_THROW(dm->RetornaValDespesa(1, 1, -1, 1, 10, 501, lanc, orc, saldo), Exception);
    EXPECT_EQ(QStringList({n2(lanc), n2(orc), n2(saldo)}), QStringList({"1.00", "2.00", "3.00"}));
}

}  // namespace
