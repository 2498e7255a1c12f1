/*
 * Checks how TClientDataSet orders, searches and limits rows by an index, given either as a field
 * list or as a named definition. Several tests load the same five sales through FillIndexRows,
 * choose an order, and compare the column read in that order or the row the cursor lands on;
 * others build rows of their own. FindKey, FindNearest and SetRange work on the order in force,
 * while Locate and Lookup must give the same answers with and without one. The active order
 * belongs to the dataset, so changing it affects the calls that follow.
 */
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {
// Rows go in as VALOR 5, 3, 4, 1, 2, so the natural order differs from the sorted ones. VALOR is
// different in each row and so identifies it in the expected lists. Rows 3 and 2 share the key (1,
// 2), which gives ties and a duplicate for unique indexes, and two names differ just in case. A
// change here alters the expectations of several tests.
void FillIndexRows(TClientDataSet& ds)
{
    MakeSales(ds);
    AddSale(ds, 2, 1, "carlos", 5);
    AddSale(ds, 1, 2, "Ana", 3);
    AddSale(ds, 1, 1, "bruno", 4);
    AddSale(ds, 2, 2, "ANA", 1);
    AddSale(ds, 1, 2, "Beatriz", 2);
}
}  // namespace

TEST(ClientDataSetIndex, IndexFieldNamesOrdersRowsBlanksTolerated)
{
    TClientDataSet ds;
    FillIndexRows(ds);
    struct Case { const char* fields; const char* column; QStringList expected; };
    const Case cases[] = {
        {"EMPRESA; REVENDA", "VALOR", {"4", "3", "2", "5", "1"}},  // equal keys keep insertion order
        {" VALOR ", "VALOR", {"1", "2", "3", "4", "5"}},
        {"NOME", "NOME", {"ANA", "Ana", "Beatriz", "bruno", "carlos"}},  // by code unit
        {"", "VALOR", {"5", "3", "4", "1", "2"}},  // natural order
        {"EMPRESA;REVENDA;", "NOME", {"bruno", "Ana", "Beatriz", "carlos", "ANA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // The same dataset is reused, so each order must fully replace the one before: after NOME,
        // the empty list has to bring back 5, 3, 4, 1, 2.
        ds.SetIndexFieldNames(c.fields);
        EXPECT_EQ(Column(ds, c.column), c.expected);
    }
    EXPECT_THROW(ds.SetIndexFieldNames("EMPRESA;XPTO"), EDatabaseError);
}

TEST(ClientDataSetIndex, NamedIndexDefsDescendingCaseInsensitiveAndUnique)
{
    TClientDataSet ds;
    FillIndexRows(ds);
    // The last argument names the fields that run downwards, so EMPRESA still ascends: company 1
    // gives 4, 3, 2 and then company 2 gives 5, 1.
    ds.AddIndex("IDX_DESC", "EMPRESA;VALOR", 0, "VALOR");
    ds.AddIndex("IDX_NOME", "NOME", ixCaseInsensitive);
    ds.AddIndex("IDX_TUDO_DESC", "VALOR", ixDescending);
    ds.SetIndexName("IDX_DESC");
    EXPECT_EQ(Column(ds, "VALOR"), QStringList({"4", "3", "2", "5", "1"}));
    ds.SetIndexName("IDX_TUDO_DESC");
    EXPECT_EQ(Column(ds, "VALOR"), QStringList({"5", "4", "3", "2", "1"}));
    ds.SetIndexName("IDX_NOME");
    const QStringList names = Column(ds, "NOME");
    // mid(2) skips the two names that are equal without case, so their order between themselves is
    // left open.
    EXPECT_EQ(names.mid(2), QStringList({"Beatriz", "bruno", "carlos"}));
    // FindKey compares by the rules of the active index, here the case-insensitive IDX_NOME, so
    // lower-case text finds a row stored in another case.
    EXPECT_TRUE(ds.FindKey({"ana"}));
    EXPECT_EQ(ds.FieldByName("NOME").AsString().toLower(), "ana");
    EXPECT_THROW(ds.SetIndexName("NAO_HA"), EDatabaseError);

    // A unique index over existing duplicates is refused and not kept.
    EXPECT_THROW(ds.AddIndex("IDX_DUP", "EMPRESA;REVENDA", ixUnique), EKeyViolation);
    EXPECT_EQ(ds.IndexDefs.IndexOf("IDX_DUP"), -1);
    ds.AddIndex("IDX_PK", "NOME;EMPRESA", ixPrimary | ixUnique);
    ds.SetIndexFieldNames("VALOR");  // unique checks hold whatever the active order
    ds.Append();
    ds.FieldByName("NOME").SetAsString("Ana");
    ds.FieldByName("EMPRESA").SetAsInteger(1);
    ds.FieldByName("VALOR").SetAsFloat(99);
    try {
        ds.Post();
        FAIL();
    } catch (const EKeyViolation& e) {
        EXPECT_EQ(e.IndexName, "IDX_PK");
    }
    // The refused row is still pending: the state stays dsInsert and the row is not counted.
    // Changing EMPRESA to 3 is then enough for the next Post.
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.FieldByName("EMPRESA").SetAsInteger(3);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 6);
    // Editing a row into another row's key is refused; editing it onto itself is fine.
    ASSERT_TRUE(ds.Locate("NOME;EMPRESA", QVariantList{"Ana", 3}));
    ds.Edit();
    ds.FieldByName("EMPRESA").SetAsInteger(1);
    EXPECT_THROW(ds.Post(), EKeyViolation);
    ds.FieldByName("EMPRESA").SetAsInteger(3);
    ds.FieldByName("VALOR").SetAsFloat(7);
    // The key is the row's own again. The uniqueness check has to leave out the record being
    // posted, or this would clash with itself.
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 7);
}

TEST(ClientDataSetIndex, FindKeyWalksWhileTheKeyStaysEqual)
{
    // The vehicle calculator's pattern: seek company and vehicle, then read the cost lines.
    TClientDataSet ds;
    ds.FieldDefs.Add("EMPRESA", ftInteger);
    ds.FieldDefs.Add("VEICULO", ftString, 20);
    ds.FieldDefs.Add("VALOR", ftFloat);
    ds.CreateDataSet();
    ds.AddIndex("IDX_CHAVE", "EMPRESA; VEICULO");
    // With this order the rows read V1 1, V1 2, V2 10, V3 1000 and then company 2 with 100,
    // whatever order they were appended in.
    ds.SetIndexName("IDX_CHAVE");
    ds.AppendRecord({1, "V2", 10.0});
    ds.AppendRecord({1, "V1", 1.0});
    ds.AppendRecord({2, "V1", 100.0});
    ds.AppendRecord({1, "V1", 2.0});
    ds.AppendRecord({1, "V3", 1000.0});
    double total = 0;
    int rows = 0;
    ASSERT_TRUE(ds.FindKey({1, "V1"}));
    // The walk depends on FindKey landing on the first of the equal keys, with the rest directly
    // after it. It adds 1.0 and 2.0 and stops at V2. The Eof test ends the walk when the key group
    // is the last one, because Next at the end leaves the cursor on the same record.
    while (!ds.Eof() && ds.FieldByName("EMPRESA").AsInteger() == 1 && ds.FieldByName("VEICULO").AsString() == "V1") {
        total += ds.FieldByName("VALOR").AsFloat();
        ++rows;
        ds.Next();
    }
    EXPECT_EQ(rows, 2);
    EXPECT_DOUBLE_EQ(total, 3);
    EXPECT_FALSE(ds.FindKey({1, "V9"}));
    EXPECT_TRUE(ds.FindKey({2}));  // a leading part of the key
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 100);
    // No row has V25. As text it falls after V2 and before V3, so the cursor goes to the next
    // greater key.
    ds.FindNearest({1, "V25"});
    EXPECT_EQ(ds.FieldByName("VEICULO").AsString(), "V3");
    EXPECT_THROW(ds.FindKey({1, "V1", 3}), EDatabaseError);
}

TEST(ClientDataSetIndex, SetRangeAndCancelRange)
{
    TClientDataSet ds;
    FillIndexRows(ds);
    ds.SetIndexFieldNames("EMPRESA;REVENDA");
    ds.SetRange({1}, {1});
    EXPECT_EQ(ds.RecordCount(), 3);
    // The bounds compare as whole keys, not field by field: (1, 2) to (2, 1) takes in VALOR 3, 2
    // and 5, while (1, 1) lies below and (2, 2) above.
    ds.SetRange({1, 2}, {2, 1});
    EXPECT_EQ(Column(ds, "VALOR"), QStringList({"3", "2", "5"}));
    // A row posted inside the range joins it; one edited out of it leaves.
    AddSale(ds, 1, 3, "novo", 9);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.First();
    ds.Edit();
    // The first row, VALOR 3, goes from (1, 2) to (5, 2), beyond the upper bound. The count drops
    // from 4 to 3 although no record is deleted, and CancelRange shows six again.
    ds.FieldByName("EMPRESA").SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.CancelRange();
    EXPECT_EQ(ds.RecordCount(), 6);
    ds.SetIndexFieldNames("");
    EXPECT_THROW(ds.SetRange({1}, {1}), EDatabaseError);
}

TEST(ClientDataSetIndex, LocateOptionsOnOneOrMoreFieldsWithAndWithoutIndex)
{
    for (const char* index : {"", "NOME", "EMPRESA;REVENDA"}) {
        SCOPED_TRACE(index);
        TClientDataSet ds;
        FillIndexRows(ds);
        ds.SetIndexFieldNames(index);
        // A positive expected value is the VALOR of the row to land on. With -1 either spelling of
        // the name will do, and with -2 a name starting with b, since the first match depends on
        // the order.
        struct Case { const char* fields; QVariant values; TLocateOptions opts; double expected; };  // 0 = not found
        const Case cases[] = {
            {"NOME", "Ana", 0, 3},
            {"NOME", "ana", 0, 0},
            {"NOME", "ana", loCaseInsensitive, -1},  // first of Ana / ANA in the current order
            {"NOME", "B", loPartialKey, -2},
            {"NOME", "b", loPartialKey | loCaseInsensitive, -2},
            {"EMPRESA;REVENDA", QVariantList{2, 2}, 0, 1},
            {"REVENDA;EMPRESA", QVariantList{2, 1}, 0, 3},
            {"EMPRESA;REVENDA", QVariantList{3, 3}, 0, 0},
            {"VALOR", "4", 0, 4},  // text converts to the field type
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.fields);
            // Starting on the last row shows that the search begins at the first. In natural order
            // the last row, VALOR 2, also matches REVENDA 2 with EMPRESA 1, yet 3 is expected.
            ds.Last();
            const bool found = ds.Locate(c.fields, c.values, c.opts);
            EXPECT_EQ(found, c.expected != 0);
            const double v = ds.FieldByName("VALOR").AsFloat();
            if (c.expected > 0) {
                EXPECT_DOUBLE_EQ(v, c.expected);
            } else if (c.expected == -1) {
                EXPECT_EQ(ds.FieldByName("NOME").AsString().toUpper(), "ANA");
            } else if (c.expected == -2) {
                EXPECT_TRUE(ds.FieldByName("NOME").AsString().startsWith("b", Qt::CaseInsensitive));
            }
        }
        EXPECT_THROW(ds.Locate("EMPRESA;REVENDA", 1), EDatabaseError);  // one value for two fields
        EXPECT_THROW(ds.Locate("XPTO", 1), EDatabaseError);
        EXPECT_THROW(ds.Locate("EMPRESA", "abc"), EConvertError);
        EXPECT_EQ(ds.Lookup("EMPRESA;REVENDA", QVariantList{1, 1}, "NOME").toString(), "bruno");
        EXPECT_TRUE(ds.Lookup("EMPRESA", 7, "NOME").isNull());
    }
}

TEST(ClientDataSetIndex, LocateNullMatchesNull)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 1, "A", 1);
    ds.Append();
    ds.FieldByName("NOME").SetAsString("sem empresa");
    ds.Post();
    ds.SetIndexFieldNames("EMPRESA");
    EXPECT_TRUE(ds.Locate("EMPRESA", QVariant()));
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "sem empresa");
}

TEST(ClientDataSetIndex, IndexStaysSortedThroughEditsDeletesAndInserts)
{
    TClientDataSet ds;
    MakeSales(ds);
    ds.SetIndexFieldNames("VALOR");
    for (int i = 0; i < 200; ++i) AddSale(ds, i % 7, i % 3, QString::number(i), (i * 37) % 101);
    for (int i = 0; i < 50; ++i) {
        // The remainder plus one stays within 1 to RecordCount, even as deletes shrink it: for i =
        // 10 there are 196 rows left and 131 is chosen.
        ds.SetRecNo(1 + (i * 13) % ds.RecordCount());
        if (i % 3 == 0) {
            ds.Delete();
        } else {
            ds.Edit();
            ds.FieldByName("VALOR").SetAsFloat((i * 53) % 97);
            ds.Post();
        }
    }
    ds.First();
    double last = -1;
    int n = 0;
    while (!ds.Eof()) {
        EXPECT_LE(last, ds.FieldByName("VALOR").AsFloat());
        last = ds.FieldByName("VALOR").AsFloat();
        ++n;
        ds.Next();
    }
    EXPECT_EQ(n, ds.RecordCount());
    // From 0 to 49, i is divisible by 3 seventeen times, so 183 rows must remain.
    EXPECT_EQ(n, 200 - 17);
    for (double v : {0.0, 13.0, 50.0, 96.0}) {
        // The VALOR order is active on entry and restored at the end of each pass, so the first
        // Locate runs with the index and the second without.
        const bool byIndex = ds.Locate("VALOR", v);
        ds.SetIndexFieldNames("");
        const bool byScan = ds.Locate("VALOR", v);
        ds.SetIndexFieldNames("VALOR");
        EXPECT_EQ(byIndex, byScan) << v;
    }
}

// A new order keeps the cursor on its record, at neither end of the rows:
// a cursor that had run past the last row (or back before the first) moves
// on from its new place.
TEST(ClientDataSetIndex, ANewOrderLeavesTheCursorOnItsRecordAtNeitherEnd)
{
    TClientDataSet ds;
    FillIndexRows(ds);
    struct Caso {
        const char* nome;
        void (*anda)(TClientDataSet&);
        const char* proximo;  // the record after it by name
    };
    // By company and dealership: bruno, Ana, Beatriz, carlos, ANA.
    const Caso casos[] = {
        {"past the last", [](TClientDataSet& d) { d.Last(); d.Next(); }, "Ana"},
        {"before the first", [](TClientDataSet& d) { d.First(); d.Prior(); }, "carlos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ds.SetIndexFieldNames("EMPRESA;REVENDA");
        // The cursor is now flagged as past one end but still reads the record it last stood on,
        // which is the one the new order must keep.
        c.anda(ds);
        const QString nome = ds.FieldByName("NOME").AsString();
        ds.SetIndexFieldNames("NOME");
        EXPECT_EQ(ds.FieldByName("NOME").AsString(), nome);
        // In the first case the record also comes first by name, yet Bof must be false: the flag
        // tells how the cursor got there, not its position.
        EXPECT_FALSE(ds.Bof());
        EXPECT_FALSE(ds.Eof());
        ds.Next();
        EXPECT_EQ(ds.FieldByName("NOME").AsString(), QString::fromLatin1(c.proximo));
    }
}
