// Payment conditions of the billing module on the stand-in: defaults, the
// origin pair and the two ranges, the day rows following the current
// condition, and the delete that takes the day rows along in one transaction.
#include "tests/client/billing/CondicoesRateioFixture.h"

namespace {

using teste::CondicoesRateio;

// Used twice for each refused case: queued as the dialog to expect and compared with the last
// dialog shown. The comparison is by equality, so the text must match in full.
const QString kErroFaixa = QStringLiteral("[Erro 2324] Valor mínimo não pode ser superior ao valor máximo");
// Company 1's condition 4 starts with three day rows, so 3 means untouched and 0 means all gone.
// The company is part of the filter because company 2 has a condition 4 too.
const QString kDiasCondicao4 = QStringLiteral(
    "select count(*) from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 1 and CONDICAO = 4");

// Gives each test the condition dataset already open for company 1. Tests pick a condition with
// VaiPara, read its detail with Dias and check the stored rows with Conta, so what the dataset
// shows and what the database holds are tested separately.
class Condicoes : public CondicoesRateio {
protected:
    // The parameter has to be set before Open, since it selects the company whose conditions are
    // read.
    Condicoes()
    {
        dm->cdsCondicaoPagto.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
        dm->cdsCondicaoPagto.Open();
    }
    // A failed ASSERT_TRUE leaves only this helper: the test is marked as failed, but its body
    // runs on with the cursor wherever Locate left it.
    void VaiPara(int condicao)
    {
        ASSERT_TRUE(dm->cdsCondicaoPagto.Locate(QStringLiteral("CONDICAO"), condicao));
    }
    // The QTDE_DIAS of the day rows the detail shows, in order.
    QList<int> Dias()
    {
        QList<int> out;
        // The walk moves the detail's own cursor and leaves it at the end. Only rows passing the
        // current filter are seen, so the result depends on the condition VaiPara chose before.
        TClientDataSet& d = dm->cdsCondicaoDias;
        for (d.First(); !d.Eof(); d.Next())
            out << d.FieldByName(QStringLiteral("QTDE_DIAS")).AsInteger();
        return out;
    }
    // Also serves to read a single number, not just a count. toInt gives 0 for a value that is no
    // number.
    int Conta(const QString& sql) { return Valor(sql).toInt(); }
};

TEST_F(Condicoes, NewConditionsStartWithTheirDefaults)
{
    TClientDataSet& c = dm->cdsCondicaoPagto;
    c.Append();
    EXPECT_EQ(c.FieldByName(QStringLiteral("BLOQUEIA_CREDITO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("SOLICITA_APROVACAO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("RESTRICAO_NFE")).AsInteger(), 0);
    EXPECT_EQ(c.FieldByName(QStringLiteral("ENVIA_DROVIX")).AsString(), QStringLiteral("N"));
    // The defaults are there right after Append, before any Post, so the row can be dropped
    // without reaching the database.
    c.Cancel();

    TClientDataSet& r = dm->cdsRefCondicaoPagto;
    r.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    r.Open();
    r.Append();
    EXPECT_EQ(r.FieldByName(QStringLiteral("BLOQUEIA_CREDITO")).AsString(), QStringLiteral("N"));
    // The two datasets differ here: the condition starts with N in this field, the reference
    // leaves it null.
    EXPECT_TRUE(r.FieldByName(QStringLiteral("ENVIA_DROVIX")).IsNull());
    r.Cancel();
}

// Each case posts a new condition 20 of company 1 with its bounds and origin
// (-1: left null) and says whether error 2324 stops it and what the row holds
// afterwards (the adjustments stay, also on a refused post).
TEST_F(Condicoes, OriginPairAndRangesAreCheckedBeforeThePost)
{
    // The first six numbers are what the case enters, the esperado values what the row must hold
    // after Post was tried. The adjusted card maximum has no expected value and is not compared.
    struct Caso {
        const char* nome;
        int diasMin, diasMax, cartaoMin, cartaoMax, origem, revendaOrigem;
        bool recusa;
        QVariant esperadoDiasMin, esperadoDiasMax, esperadoCartaoMin, esperadoOrigem;
    };
    const QVariant nulo;
    // A missing bound counts as 0 once the other one is given. Minimum 5 without a maximum becomes
    // 5 to 0 and is refused; maximum 10 without a minimum becomes 0 to 10 and passes. With
    // neither, both stay null. Origin 2 is cleared when its dealership is missing and kept when
    // dealership 1 comes with it.
    const Caso casos[] = {
        {"minimum without maximum", 5, -1, -1, -1, -1, -1, true, 5, 0, nulo, nulo},
        {"no bounds at all", -1, -1, -1, -1, -1, -1, false, nulo, nulo, nulo, nulo},
        {"maximum without minimum", -1, 10, -1, -1, -1, -1, false, 0, 10, nulo, nulo},
        {"minimum above maximum", 30, 10, -1, -1, -1, -1, true, 30, 10, nulo, nulo},
        {"card minimum without maximum", -1, -1, 3, -1, -1, -1, true, nulo, nulo, 3, nulo},
        {"card maximum without minimum", -1, -1, -1, 6, -1, -1, false, nulo, nulo, 0, nulo},
        {"origin without its dealership", -1, -1, -1, -1, 2, -1, false, nulo, nulo, nulo, nulo},
        {"origin with its dealership", -1, -1, -1, -1, 2, 1, false, nulo, nulo, nulo, 2},
    };
    TClientDataSet& c = dm->cdsCondicaoPagto;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Skips negative values, so the field is never touched and stays null; a 0 would be
        // written as a real value.
        const auto poe = [&c](const char* campo, int v) {
            if (v >= 0)
                c.FieldByName(QLatin1String(campo)).SetAsInteger(v);
        };
        c.Append();
        c.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        c.FieldByName(QStringLiteral("CONDICAO")).SetAsInteger(20);
        poe("DIAS_MINIMO", caso.diasMin);
        poe("DIAS_MAXIMO", caso.diasMax);
        poe("QTDE_PARCELAS_CARTAO_MIN", caso.cartaoMin);
        poe("QTDE_PARCELAS_CARTAO_MAX", caso.cartaoMax);
        poe("ORIGEM", caso.origem);
        poe("REVENDA_ORIGEM", caso.revendaOrigem);
        if (caso.recusa) {
            dialogos.expectMessage(kErroFaixa, mrOk);
            EXPECT_THROW(c.Post(), EAbort);
        } else {
            c.Post();
        }
        // A refused row is still being inserted, so the field checks below read the pending
        // values; for an accepted one they read the posted row.
        EXPECT_EQ(c.State(), caso.recusa ? dsInsert : dsBrowse);
        if (caso.recusa) {
            EXPECT_EQ(UltimoDialogo(), kErroFaixa);
        }
        EXPECT_EQ(c.FieldByName(QStringLiteral("DIAS_MINIMO")).AsVariant(), caso.esperadoDiasMin);
        EXPECT_EQ(c.FieldByName(QStringLiteral("DIAS_MAXIMO")).AsVariant(), caso.esperadoDiasMax);
        EXPECT_EQ(c.FieldByName(QStringLiteral("QTDE_PARCELAS_CARTAO_MIN")).AsVariant(), caso.esperadoCartaoMin);
        EXPECT_EQ(c.FieldByName(QStringLiteral("ORIGEM")).AsVariant(), caso.esperadoOrigem);
        if (caso.recusa) {
            // Both branches must get rid of condition 20, here by dropping the pending row and
            // below by deleting the stored one, because the next case uses the same key.
            c.Cancel();
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 20")), 0);
        } else {
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 20")), 1);
            // Makes sure the delete hits condition 20 and not another row of the company; if it is
            // not found the test ends here.
            ASSERT_TRUE(c.Locate(QStringLiteral("CONDICAO"), 20));
            c.Delete();
        }
    }
    EXPECT_FALSE(conexao.EmTransacao());
}

// The day rows follow the current condition; moving within the company reads
// nothing again; a new day row belongs to the current condition.
TEST_F(Condicoes, TheDayRowsFollowTheCurrentCondition)
{
    int aberturas = 0;
    auto antes = dm->cdsCondicaoDias.BeforeOpen;
    // Counts the openings and then calls the handler that was there before, so the module's own
    // preparation still runs.
    dm->cdsCondicaoDias.BeforeOpen = [&](TClientDataSet& d) {
        ++aberturas;
        antes(d);
    };
    VaiPara(4);
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    // May be 0 or 1, depending on whether the detail was opened before the counter was in place.
    // What matters is that later moves do not raise it.
    const int primeira = aberturas;
    VaiPara(1);
    EXPECT_TRUE(Dias().isEmpty());
    EXPECT_EQ(dm->cdsCondicaoDias.Filter(), QStringLiteral("CONDICAO = 1"));
    VaiPara(9);
    EXPECT_EQ(Dias(), (QList<int>{30}));
    EXPECT_EQ(aberturas, primeira);
    EXPECT_LE(primeira, 1);

    // Neither EMPRESA nor CONDICAO is set here. The query below finds the row under 1 and 9 only
    // if the module filled them in from the current condition.
    dm->cdsCondicaoDias.Append();
    dm->cdsCondicaoDias.FieldByName(QStringLiteral("SEQUENCIA")).SetAsInteger(2);
    dm->cdsCondicaoDias.FieldByName(QStringLiteral("QTDE_DIAS")).SetAsInteger(60);
    dm->cdsCondicaoDias.Post();
    EXPECT_EQ(Conta(QStringLiteral("select QTDE_DIAS from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 1 and CONDICAO = 9 "
                                   "and SEQUENCIA = 2")),
              60);
}

TEST_F(Condicoes, DeletingAConditionTakesItsDayRowsAndLogsIt)
{
    VaiPara(4);
    dm->cdsCondicaoPagto.Delete();

    EXPECT_EQ(Conta(kDiasCondicao4), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 4")), 0);
    // Company 2's condition 4 keeps its days.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 2 and CONDICAO = 4")), 3);
    // The logged key joins company and condition, here 1 and 4.
    EXPECT_EQ(logs, QStringList{QStringLiteral("E FAT_CONDICAO_PAGAMENTO 1-4")});
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'FAT_CONDICAO_PAGAMENTO'")), 1);
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Deleting through the lookup dataset takes the day rows of the condition it
// deletes, not those of the condition current in the maintenance dataset.
TEST_F(Condicoes, DeletingThroughTheLookupTakesTheDeletedConditionsDays)
{
    // The maintenance dataset stands on 4 while the lookup opens 9, so a delete that took its key
    // from the wrong dataset would remove condition 4's days.
    VaiPara(4);
    TClientDataSet& busca = dm->cdsBuscaCondicao;
    busca.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    busca.Params.ParamByName(QStringLiteral("Condicao")).SetAsInteger(9);
    busca.Open();
    busca.Delete();

    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = 1 and CONDICAO = 9")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 9")), 0);
    EXPECT_EQ(Conta(kDiasCondicao4), 3);
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    EXPECT_TRUE(logs.isEmpty());  // the lookup's deletes are not logged
    EXPECT_FALSE(conexao.EmTransacao());
}

// The server refuses the second day row: one reconcile dialog, the first day
// row comes back with the rest, the condition stays.
TEST_F(Condicoes, ARefusedDayRowRollsBackAndStopsTheDelete)
{
    // The when clause lets the first day row be deleted, so there is something to undo. In SQLite,
    // raise(abort) undoes only the failing statement and keeps the transaction open; the first row
    // returns only if the module rolls back.
    Sql(QStringLiteral("create trigger DIA_EM_USO before delete on FAT_CONDICAO_PAGAMENTO_DIAS when old.SEQUENCIA = 2 "
                       "begin select raise(abort, 'parcela em uso'); end;"));
    VaiPara(4);
    dialogos.expectReconcile(raCancel);
    // The exception stops the delete before the condition itself is removed, which is why the
    // cursor is still on 4 below.
    EXPECT_THROW(dm->cdsCondicaoPagto.Delete(), EAbort);

    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(Conta(kDiasCondicao4), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1 and CONDICAO = 4")), 1);
    EXPECT_EQ(dm->cdsCondicaoPagto.FieldByName(QStringLiteral("CONDICAO")).AsInteger(), 4);
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_FALSE(conexao.EmTransacao());
}

// The server refuses the condition itself: its day rows, already deleted in
// the same transaction, come back with it, and no delete is logged.
TEST_F(Condicoes, ARefusedConditionGetsItsDayRowsBack)
{
    Sql(QStringLiteral("create trigger CONDICAO_EM_USO before delete on FAT_CONDICAO_PAGAMENTO "
                       "begin select raise(abort, 'condicao em uso'); end;"));
    VaiPara(4);
    dialogos.expectReconcile(raCancel);
    // Unlike a refused day row, a refusal of the condition itself raises nothing here: the
    // reconcile dialog is answered and Delete returns.
    dm->cdsCondicaoPagto.Delete();

    EXPECT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(Conta(kDiasCondicao4), 3);
    // The restored condition is looked up again instead of relying on the cursor; the day rows are
    // then read for it.
    ASSERT_TRUE(dm->cdsCondicaoPagto.Locate(QStringLiteral("CONDICAO"), 4));
    EXPECT_EQ(Dias(), (QList<int>{30, 60, 90}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'FAT_CONDICAO_PAGAMENTO'")), 0);
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Condicoes, CrossReferencesAreLoggedWithTheirKey)
{
    TClientDataSet& r = dm->cdsRefCruzadaPagto;
    r.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(1);
    r.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(1);
    r.Open();
    r.Append();
    r.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    r.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    r.FieldByName(QStringLiteral("TIPO_TRANSACAO")).SetAsString(QStringLiteral("P01"));
    r.FieldByName(QStringLiteral("CONDICAO")).SetAsInteger(9);
    r.Post();
    // The row just posted is still the current one, so it is the one deleted.
    r.Delete();
    // The key has four parts, EMPRESA, REVENDA, TIPO_TRANSACAO and CONDICAO, giving 1-1-P01-9. The
    // delete logs the same key as the insertion, and the list also fixes their order.
    EXPECT_EQ(logs, (QStringList{QStringLiteral("I FAT_REFCRUZADA_PAGTO 1-1-P01-9"),
                                 QStringLiteral("E FAT_REFCRUZADA_PAGTO 1-1-P01-9")}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_REFCRUZADA_PAGTO where CONDICAO = 9")), 0);
}

}  // namespace
