/*
 * Exercises the change log of TClientDataSet: what edits, inserts and deletes leave in it, how
 * undo, cancel and merge shrink it, and how it is sent to a provider. `Fill` supplies three rows
 * with an empty log, so the change counts start from zero, and `Summary` condenses a delta into
 * text that can be compared. In the provider tests rows travel from a second in-memory table into
 * the client dataset at `Open`, and the changes travel back at `ApplyUpdates`. Rows refused there
 * reach `OnReconcileError`, whose action decides whether a change stays in the log.
 */
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Provider.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

// A table with three rows whose change log is merged.
void Fill(TClientDataSet& ds)
{
    MakeSales(ds);
    AddSale(ds, 1, 1, "A", 10);
    AddSale(ds, 1, 2, "B", 20);
    AddSale(ds, 1, 3, "C", 30);
    // Without the merge the three rows would count as inserts and every `ChangeCount` below would
    // be 3 too high.
    ds.MergeChangeLog();
}

// Writes each delta row as a status letter and its current NOME, in delta order: a row renamed
// from B to B2 gives "M:B2".
QString Summary(const TDataPacket& p)
{
    QStringList parts;
    const int nome = p.FieldIndex("NOME");
    for (int r = 0; r < p.RowCount(); ++r) {
        // The letters are picked by the number in Status, so their order must follow it:
        // unmodified 0, modified 1, inserted 2, deleted 3.
        const char* st[] = {"U", "M", "I", "D"};
        parts << QString("%1:%2").arg(st[p.Rows[size_t(r)].Status], p.Value(r, nome).toString());
    }
    return parts.join(' ');
}

}  // namespace

TEST(ClientDataSetChangeLog, DeltaHoldsInsertsModificationsWithOldValuesAndDeletes)
{
    TClientDataSet ds;
    Fill(ds);
    EXPECT_EQ(ds.ChangeCount(), 0);
    ASSERT_TRUE(ds.Locate("NOME", "B"));
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(21);
    ds.Post();
    ds.Edit();  // a second edit of the same row keeps the first original
    ds.FieldByName("NOME").SetAsString("B2");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").OldValue().toDouble(), 20);
    EXPECT_EQ(ds.FieldByName("NOME").OldValue().toString(), "B");
    EXPECT_EQ(ds.FieldByName("NOME").NewValue().toString(), "B2");
    ASSERT_TRUE(ds.Locate("NOME", "C"));
    ds.Delete();
    AddSale(ds, 2, 1, "D", 40);
    EXPECT_EQ(ds.UpdateStatus(), usInserted);
    EXPECT_TRUE(ds.FieldByName("NOME").OldValue().isNull());
    AddSale(ds, 2, 2, "E", 50);
    ds.Delete();  // inserted then deleted: no trace
    // B counts once despite two posts, C is a delete and D an insert; E left nothing, which makes
    // 3.
    EXPECT_EQ(ds.ChangeCount(), 3);

    const TDataPacket delta = ds.Delta();
    EXPECT_EQ(Summary(delta), "M:B2 D:C I:D");
    const int valor = delta.FieldIndex("VALOR"), nome = delta.FieldIndex("NOME"), emp = delta.FieldIndex("EMPRESA");
    EXPECT_DOUBLE_EQ(delta.OldValue(0, valor).toDouble(), 20);
    EXPECT_DOUBLE_EQ(delta.Value(0, valor).toDouble(), 21);
    EXPECT_TRUE(delta.FieldChanged(0, valor));
    EXPECT_TRUE(delta.FieldChanged(0, nome));
    EXPECT_FALSE(delta.FieldChanged(0, emp));
    EXPECT_DOUBLE_EQ(delta.Value(1, valor).toDouble(), 30);  // the deleted row's values

    // The log can be switched off for rows edited only in memory.
    ds.SetLogChanges(false);
    // The row is added, but the count stays at the 3 changes logged before.
    AddSale(ds, 3, 3, "F", 60);
    EXPECT_EQ(ds.ChangeCount(), 3);
}

TEST(ClientDataSetChangeLog, UndoLastChangeStepsBackAndCancelUpdatesRestoresAll)
{
    TClientDataSet ds;
    Fill(ds);
    // Lists the rows by name, so renaming A to Z moves that row from first to last.
    ds.SetIndexFieldNames("NOME");
    ASSERT_TRUE(ds.Locate("NOME", "A"));
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Z");
    ds.Post();
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(11);
    ds.Post();
    ASSERT_TRUE(ds.Locate("NOME", "B"));
    ds.Delete();
    AddSale(ds, 9, 9, "N", 1);
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"C", "N", "Z"}));

    // With true the cursor moves to the row the undo touched: the checks after the second and
    // third undo read the current row without a Locate.
    EXPECT_TRUE(ds.UndoLastChange(true));  // the insert
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"C", "Z"}));
    EXPECT_TRUE(ds.UndoLastChange(true));  // the delete
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "B");
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"B", "C", "Z"}));
    EXPECT_TRUE(ds.UndoLastChange(true));  // the second edit only
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Z");
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 10);
    // The rename to Z is still logged, so the row remains modified and is the one change left.
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    EXPECT_EQ(ds.ChangeCount(), 1);

    // New changes go on top of the surviving rename, so `CancelUpdates` has to take back a row
    // edited before and after an undo, a delete and an insert.
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(99);
    ds.Post();
    ASSERT_TRUE(ds.Locate("NOME", "C"));
    ds.Delete();
    AddSale(ds, 5, 5, "X", 5);
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Column(ds, "VALOR"), QStringList({"10", "20", "30"}));
    EXPECT_FALSE(ds.UndoLastChange(true));
}

TEST(ClientDataSetChangeLog, MergeChangeLogMakesChangesTheBaseData)
{
    TClientDataSet ds;
    Fill(ds);
    ds.First();
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(1);
    ds.Post();
    ds.Last();
    ds.Delete();
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    ds.First();
    // The merged 1 is now the old value; the 10 from `Fill` is forgotten.
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").OldValue().toDouble(), 1);
    // Nothing is logged, so nothing comes back: the 1 stays and the deleted third row stays away.
    ds.CancelUpdates();
    EXPECT_EQ(Column(ds, "VALOR"), QStringList({"1", "20"}));
    EXPECT_EQ(ds.Delta().RowCount(), 0);
}

TEST(ClientDataSetChangeLog, ApplyUpdatesThroughALocalProvider)
{
    TClientDataSet table;
    Fill(table);
    table.AddIndex("PK", "EMPRESA;REVENDA", ixPrimary | ixUnique);
    TLocalProvider provider(table, "EMPRESA;REVENDA");

    TClientDataSet ds;
    ds.Provider = &provider;
    int beforeOpen = 0, afterOpen = 0;
    ds.BeforeOpen = [&](TClientDataSet&) { ++beforeOpen; };
    ds.AfterOpen = [&](TClientDataSet&) { ++afterOpen; };
    ds.Open();
    EXPECT_EQ(beforeOpen, 1);
    EXPECT_EQ(afterOpen, 1);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.ChangeCount(), 0);
    ASSERT_TRUE(ds.Locate("REVENDA", 2));
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(22);
    ds.Post();
    ASSERT_TRUE(ds.Locate("REVENDA", 3));
    ds.Delete();
    AddSale(ds, 2, 1, "D", 40);
    // The argument is the number of refusals tolerated and the result the number that occurred.
    // With all three changes accepted, the log ends empty.
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Fixes the order of the comparison by key: 1/1, 1/2 and 2/1 give 10, 22 and 40.
    table.SetIndexFieldNames("EMPRESA;REVENDA");
    EXPECT_EQ(Column(table, "VALOR"), QStringList({"10", "22", "40"}));
    EXPECT_EQ(ds.ApplyUpdates(0), 0);  // nothing left to send
}

TEST(ClientDataSetChangeLog, RefusedRowsStayInTheLogAndTheLimitRollsBack)
{
    // Each case sends the same two edits, one accepted and one refused, and varies only the limit
    // and the handler's answer.
    struct Case {
        int maxErrors;
        TReconcileAction action;
        int errors;
        int changesLeft;
        QStringList tableValues;  // VALOR of the provider's table after the call
        QStringList clientValues;
    };
    const Case cases[] = {
        // No limit: the good rows are applied, the refused one stays in the log.
        {-1, raSkip, 1, 1, {"10", "22", "30"}, {"10", "22", "33"}},
        // Limit 0: one refusal undoes everything on the provider's side; all stays in the log.
        {0, raSkip, 1, 2, {"10", "20", "30"}, {"10", "22", "33"}},
        // The handler cancels the refused row: its old values come back.
        {-1, raCancel, 1, 0, {"10", "22", "30"}, {"10", "22", "30"}},
        // The handler merges it, but the provider sent no stored row to merge
        // with: the change is not taken as done, it stays in the log.
        {-1, raMerge, 1, 1, {"10", "22", "30"}, {"10", "22", "33"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxErrors << " action " << int(c.action));
        TClientDataSet table;
        Fill(table);
        TLocalProvider provider(table, "EMPRESA;REVENDA");
        // An empty string lets the row through; any text refuses it and reaches the handler as
        // `e.Message`. Here only a modification of REVENDA 3 is refused.
        provider.OnApplyRow = [](const TDataPacket& delta, int row, TUpdateKind kind) {
            const int rev = delta.OldValue(row, delta.FieldIndex("REVENDA")).toInt();
            return kind == ukModify && rev == 3 ? QString("ORA-02290: check constraint violated") : QString();
        };
        TClientDataSet ds;
        ds.Provider = &provider;
        ds.Open();
        int handlerCalls = 0;
        // The action arrives as raSkip, so a handler that leaves it alone keeps the refused change
        // in the log.
        ds.OnReconcileError = [&](TClientDataSet& d, EReconcileError& e, TUpdateKind kind, TReconcileAction& action) {
            ++handlerCalls;
            EXPECT_EQ(kind, ukModify);
            EXPECT_EQ(e.Message, "ORA-02290: check constraint violated");
            EXPECT_EQ(d.FieldByName("REVENDA").AsInteger(), 3);  // the failed row is current
            EXPECT_EQ(action, raSkip);
            action = c.action;
        };
        // Record numbers start at 1, so these are REVENDA 2 and 3. The good row is edited first;
        // under limit 0 its change must be missing from the table as well.
        ds.SetRecNo(2);
        ds.Edit();
        ds.FieldByName("VALOR").SetAsFloat(22);
        ds.Post();
        ds.SetRecNo(3);
        ds.Edit();
        ds.FieldByName("VALOR").SetAsFloat(33);
        ds.Post();
        EXPECT_EQ(ds.ApplyUpdates(c.maxErrors), c.errors);
        // The handler hears of the refusal once in every case, also when the limit rolls
        // everything back.
        EXPECT_EQ(handlerCalls, 1);
        EXPECT_EQ(ds.ChangeCount(), c.changesLeft);
        EXPECT_EQ(Column(table, "VALOR"), c.tableValues);
        EXPECT_EQ(Column(ds, "VALOR"), c.clientValues);
    }
}

TEST(ClientDataSetChangeLog, KeyViolationOnTheProviderSideIsReportedPerRow)
{
    TClientDataSet table;
    Fill(table);
    // The refusal comes from this index on the provider's table, not from a handler as in the test
    // above.
    table.AddIndex("PK", "EMPRESA;REVENDA", ixUnique);
    TLocalProvider provider(table);
    TClientDataSet ds;
    ds.Provider = &provider;
    ds.Open();
    // The key 1/1 is already in the table. The client dataset is given no unique index, so the row
    // is accepted here and refused only when applied.
    AddSale(ds, 1, 1, "dup", 1);
    AddSale(ds, 1, 4, "ok", 2);
    QString message;
    ds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind kind, TReconcileAction&) {
        message = e.Message;
        EXPECT_EQ(kind, ukInsert);
    };
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    EXPECT_TRUE(message.contains("Key violation"));
    EXPECT_EQ(ds.ChangeCount(), 1);
    // The three original rows plus 1/4: one refused row does not hold back the other under limit
    // -1.
    EXPECT_EQ(table.RecordCount(), 4);
    ds.CancelUpdates();  // drops the refused insert
    // Of the 5 client rows only the refused one is dropped; 1/4 was applied and left the log, so
    // cancelling does not touch it.
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(ClientDataSetChangeLog, ApplyWithoutProviderIsAnError)
{
    TClientDataSet ds;
    Fill(ds);
    // With an empty log the missing provider does not matter; with one change the call throws, and
    // the change stays logged.
    EXPECT_EQ(ds.ApplyUpdates(0), 0);  // nothing to apply
    AddSale(ds, 4, 4, "x", 1);
    EXPECT_THROW(ds.ApplyUpdates(0), EDatabaseError);
    EXPECT_EQ(ds.ChangeCount(), 1);
}
