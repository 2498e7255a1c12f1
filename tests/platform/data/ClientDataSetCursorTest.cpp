// Cursors over shared rows, appends under an active index, and the change log of
// rows that were inserted and deleted again.
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Provider.h"

#include <gtest/gtest.h>
#include <functional>

using namespace datasettest;

namespace {

QStringList Keys(TClientDataSet& ds)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << QString("%1/%2").arg(ds.FieldByName("EMPRESA").AsInteger()).arg(ds.FieldByName("REVENDA").AsInteger());
        ds.Next();
    }
    return out;
}

}  // namespace

TEST(ClientDataSetCursors, ACursorPostingAnEditKeepsTheRowsAnotherCursorPosted)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 1, "A", 10);
    AddSale(ds, 1, 2, "B", 20);
    TClientDataSet clone;
    clone.CloneCursor(ds);
    clone.SetIndexFieldNames("NOME");
    ASSERT_TRUE(clone.Locate("NOME", "B"));
    clone.Edit();
    AddSale(ds, 2, 1, "C", 30);  // posted through the first cursor while the clone edits
    clone.FieldByName("VALOR").SetAsFloat(21);
    clone.Post();
    EXPECT_EQ(clone.RecordCount(), 3);
    EXPECT_EQ(Column(clone, "NOME"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Column(clone, "VALOR"), QStringList({"10", "21", "30"}));
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST(ClientDataSetCursors, ARowDeletedThroughAnotherCursorCannotBePostedOrEmptiedAway)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 1, "A", 10);
    AddSale(ds, 1, 2, "B", 20);
    TClientDataSet clone;
    clone.CloneCursor(ds);
    ASSERT_TRUE(clone.Locate("NOME", "B"));
    clone.Edit();
    clone.FieldByName("VALOR").SetAsFloat(99);
    ASSERT_TRUE(ds.Locate("NOME", "B"));
    ds.Delete();
    // The edited row is gone: posting it would bring a deleted row back into this cursor.
    EXPECT_THROW(clone.Post(), EDatabaseError);
    EXPECT_EQ(clone.State(), dsEdit);
    clone.Cancel();
    EXPECT_EQ(Column(clone, "NOME"), QStringList({"A"}));
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"A"}));
    // Emptying the rows while the other cursor holds a new row would leave that row nowhere.
    ds.Append();
    ds.FieldByName("NOME").SetAsString("C");
    ASSERT_THROW(clone.EmptyDataSet(), EDatabaseError);
    ds.Post();
    EXPECT_EQ(Column(clone, "NOME"), QStringList({"A", "C"}));
    // A row being edited when the rows are emptied through the other cursor is gone too.
    ASSERT_TRUE(ds.Locate("NOME", "C"));
    ds.Edit();
    clone.EmptyDataSet();
    EXPECT_EQ(clone.RecordCount(), 0);
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(ClientDataSetCursors, AFilteredOrRangedCursorKeepsItsRowWhenAnotherCursorPosts)
{
    struct Case {
        const char* name;
        bool range;
    };
    for (const Case& c : {Case{"filter", false}, Case{"range", true}}) {
        SCOPED_TRACE(c.name);
        TClientDataSet ds;
        MakeSales(ds);
        for (int i = 1; i <= 6; ++i) AddSale(ds, 1, i, QString("N%1").arg(i), i * 10);
        TClientDataSet clone;
        clone.CloneCursor(ds);
        clone.SetIndexFieldNames("REVENDA");
        if (c.range) {
            clone.SetRange({2}, {5});
        } else {
            clone.SetFilter("REVENDA >= 2 and REVENDA <= 5");
            clone.SetFiltered(true);
        }
        ASSERT_TRUE(clone.Locate("REVENDA", 4));
        ASSERT_EQ(clone.RecNo(), 3);
        // The other cursor changes a row the clone does not see.
        ASSERT_TRUE(ds.Locate("REVENDA", 6));
        ds.Edit();
        ds.FieldByName("VALOR").SetAsFloat(61);
        ds.Post();
        clone.Next();
        EXPECT_EQ(clone.FieldByName("REVENDA").AsInteger(), 5);
    }
}

// A clone taken with the source's settings sees the rows the source sees, in
// its order, whatever narrows them: a reader that maps its row n to the
// source's record n (a list over a dataset) then acts on the row it shows.
// Reset, the clone sees every row in stored order.
TEST(ClientDataSetCursors, ACloneSeesTheRowsItsSourceSees)
{
    struct Case {
        const char* name;
        std::function<void(TClientDataSet&)> narrow;
        QStringList names;
    };
    const Case cases[] = {
        {"filter handler",
         [](TClientDataSet& ds) {
             ds.OnFilterRecord = [](TClientDataSet& d, bool& accept) {
                 accept = d.FieldByName("NOME").AsString().contains("VEND");
             };
             ds.SetFiltered(true);
         },
         {"REVENDA", "VENDAS"}},
        {"filter text",
         [](TClientDataSet& ds) {
             ds.SetFilter("VALOR >= 30");
             ds.SetFiltered(true);
         },
         {"VENDAS", "OFICINA"}},
        {"range",
         [](TClientDataSet& ds) {
             ds.SetIndexFieldNames("REVENDA");
             ds.SetRange({2}, {3});
         },
         {"REVENDA", "VENDAS"}},
        {"sort", [](TClientDataSet& ds) { ds.SetIndexFieldNames("NOME"); }, {"OFICINA", "PECAS", "REVENDA", "VENDAS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClientDataSet ds;
        MakeSales(ds);
        AddSale(ds, 1, 1, "PECAS", 10);
        AddSale(ds, 1, 2, "REVENDA", 20);
        AddSale(ds, 1, 3, "VENDAS", 30);
        AddSale(ds, 1, 4, "OFICINA", 40);
        c.narrow(ds);
        ASSERT_EQ(Column(ds, "NOME"), c.names);
        TClientDataSet clone;
        clone.CloneCursor(ds);
        EXPECT_EQ(Column(clone, "NOME"), c.names);
        clone.CloneCursor(ds, true);
        EXPECT_EQ(Column(clone, "NOME"), QStringList({"PECAS", "REVENDA", "VENDAS", "OFICINA"}));
    }
}

TEST(ClientDataSetChangeLog, RowsInsertedAndDeletedBeforeAnApplyDoNotComeBack)
{
    TClientDataSet table;
    MakeSales(table);
    AddSale(table, 1, 1, "A", 10);
    table.MergeChangeLog();
    TLocalProvider provider(table, "EMPRESA;REVENDA");

    TClientDataSet ds;
    ds.Provider = &provider;
    ds.Open();
    AddSale(ds, 9, 9, "passageira", 1);
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(2);
    ds.Post();
    ds.Delete();  // inserted, modified and deleted: nothing to send
    ASSERT_TRUE(ds.Locate("NOME", "A"));
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(11);
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    // Everything in the log went to the provider: there is nothing left to undo.
    EXPECT_FALSE(ds.UndoLastChange());
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"A"}));
}

// Appends under an active index, read back between the appends in every way the cursor offers.
TEST(ClientDataSetIndexedAppend, RowsAppendedOutOfOrderAreFoundAndWalkedInKeyOrder)
{
    TClientDataSet ds;
    MakeSales(ds);
    ds.SetIndexFieldNames("EMPRESA;REVENDA");
    const int n = 300;
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys.push_back((i * 37) % n);
    for (int i = 0; i < n; ++i) {
        AddSale(ds, keys[size_t(i)] % 7, keys[size_t(i)], QString("N%1").arg(keys[size_t(i)]), i);
        // The cursor stands on the row just posted.
        ASSERT_EQ(ds.FieldByName("REVENDA").AsInteger(), keys[size_t(i)]);
        if (i % 50 == 49) {
            ASSERT_TRUE(ds.FindKey({keys[size_t(i / 2)] % 7, keys[size_t(i / 2)]}));
            ASSERT_EQ(ds.FieldByName("REVENDA").AsInteger(), keys[size_t(i / 2)]);
        }
    }
    EXPECT_EQ(ds.RecordCount(), n);
    // Walking gives key order; equal EMPRESA values keep REVENDA order.
    QStringList expected;
    for (int e = 0; e < 7; ++e)
        for (int r = 0; r < n; ++r)
            if (r % 7 == e) expected << QString("%1/%2").arg(e).arg(r);
    EXPECT_EQ(Keys(ds), expected);
    ASSERT_TRUE(ds.Locate("EMPRESA;REVENDA", QVariantList{3, 10}));
    EXPECT_EQ(ds.RecNo(), expected.indexOf("3/10") + 1);

    // A row appended and changed at once (key edited, then deleted) keeps the order whole.
    AddSale(ds, 0, 1000, "novo", 1);
    ds.Edit();
    ds.FieldByName("EMPRESA").SetAsInteger(6);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("REVENDA").AsInteger(), 1000);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("REVENDA").AsInteger(), 1000);
    AddSale(ds, 0, 2000, "apagar", 1);
    ds.Delete();
    EXPECT_FALSE(ds.FindKey({0, 2000}));
    EXPECT_EQ(ds.RecordCount(), n + 1);
    // Bookmarks, undo and clones see the appended rows.
    AddSale(ds, 2, 3000, "marca", 1);
    const TBookmark b = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "marca");
    AddSale(ds, 5, 4000, "desfazer", 1);
    EXPECT_TRUE(ds.UndoLastChange());
    EXPECT_FALSE(ds.FindKey({5, 4000}));
    TClientDataSet clone;
    clone.CloneCursor(ds);
    AddSale(ds, 1, 5000, "depois do clone", 1);
    ASSERT_TRUE(clone.FindKey({1, 5000}));
    EXPECT_EQ(clone.RecordCount(), n + 3);
}

TEST(ClientDataSetIndexedAppend, FiltersRangesAndUniqueIndexesSeeRowsAppendedUnderAnIndex)
{
    TClientDataSet ds;
    MakeSales(ds);
    ds.AddIndex("UNICO", "NOME", ixUnique);
    ds.SetIndexFieldNames("REVENDA");
    for (int i = 0; i < 40; ++i) AddSale(ds, 1, (i * 13) % 40, QString("N%1").arg(i), i);
    // A duplicate of the unique index is refused though the rows are new.
    ds.Append();
    ds.FieldByName("NOME").SetAsString("N7");
    EXPECT_THROW(ds.Post(), EKeyViolation);
    ds.Cancel();
    ds.SetRange({10}, {12});
    EXPECT_EQ(ds.RecordCount(), 3);
    AddSale(ds, 1, 11, "N40", 0);  // inside the range
    AddSale(ds, 1, 30, "N41", 0);  // outside: leaves the view
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.CancelRange();
    ds.SetFilter("REVENDA < 3");
    ds.SetFiltered(true);
    AddSale(ds, 1, 0, "N42", 0);
    AddSale(ds, 1, 39, "N43", 0);
    ds.SetFiltered(false);
    ds.SetFilter("");
    EXPECT_EQ(ds.RecordCount(), 44);
    QStringList revendas = Column(ds, "REVENDA");
    QStringList sorted = revendas;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(revendas, sorted);
}

// Rows appended under an index come out in the same order as when the index is made after
// the rows: numbers of every width, dates, descending fields and nulls.
TEST(ClientDataSetIndexedAppend, AppendedRowsTakeTheOrderTheIndexGivesAllRows)
{
    struct Case {
        const char* fields;
        const char* desc;
    };
    const Case cases[] = {
        {"I", ""}, {"S;I", ""}, {"L", "L"}, {"F;I", "F"}, {"D;B", ""}, {"B;F;L", "B;L"}, {"NOME", ""}, {"I;NOME", "NOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        auto make = [&](TClientDataSet& ds) {
            ds.FieldDefs.Add("I", ftInteger);
            ds.FieldDefs.Add("S", ftSmallint);
            ds.FieldDefs.Add("L", ftLargeint);
            ds.FieldDefs.Add("F", ftFloat);
            ds.FieldDefs.Add("D", ftDateTime);
            ds.FieldDefs.Add("B", ftBoolean);
            ds.FieldDefs.Add("NOME", ftString, 10);
            ds.CreateDataSet();
        };
        auto fill = [](TClientDataSet& ds) {
            for (int i = 0; i < 120; ++i) {
                ds.Append();
                const int k = (i * 53) % 120;
                if (k % 11) ds.FieldByName("I").SetAsInteger(k % 9 - 4);  // nulls among the values
                ds.FieldByName("S").SetAsInteger(k % 5 - 2);
                if (k % 7) ds.FieldByName("L").SetAsLargeInt((k % 2 ? -1 : 1) * (qint64(k) << 40));
                if (k % 13) ds.FieldByName("F").SetAsFloat(k % 6 == 0 ? -0.0 : (k % 10) * 1.5 - 7);
                ds.FieldByName("D").SetAsDateTime(46000 + k % 4 + (k % 3) * 0.25);
                if (k % 17) ds.FieldByName("B").SetAsBoolean(k % 2);
                ds.FieldByName("NOME").SetAsString(QString("N%1").arg(k % 30));
                ds.Post();
            }
            // An early row changes its key to one many rows share, then more rows come:
            // equal keys must still keep insertion order.
            ds.GotoBookmark(TBookmark{3});
            ds.Edit();
            for (const char* f : {"I", "S", "L", "F", "D", "B", "NOME"}) ds.FieldByName(f).Clear();
            ds.Post();
            for (int i = 0; i < 40; ++i) {
                ds.Append();
                if (i % 3) ds.FieldByName("I").SetAsInteger(i % 4);
                ds.FieldByName("S").SetAsInteger(i % 2);
                ds.Post();
            }
        };
        TClientDataSet before, after;
        make(before);
        before.AddIndex("X", c.fields, 0, c.desc);
        before.SetIndexName("X");
        fill(before);
        make(after);
        fill(after);
        after.AddIndex("X", c.fields, 0, c.desc);
        after.SetIndexName("X");
        QStringList a, b;
        for (TClientDataSet* ds : {&before, &after}) {
            QStringList& out = ds == &before ? a : b;
            ds->First();
            while (!ds->Eof()) {
                out << QString::number(ds->GetBookmark().Id);
                ds->Next();
            }
        }
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.size(), 160);
    }
}
