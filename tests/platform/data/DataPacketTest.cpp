/*
 * Takes the contents of a dataset out as a packet, turns it into bytes and back, and expects
 * nothing to be lost. Data() feeds packetToBytes, and packetFromBytes feeds SetData on another
 * dataset, so nulls, empty text, field definitions and the change log all have to survive the
 * trip. Further tests set copied rows against the rows a cloned cursor shares, feed in damaged
 * bytes, open packets into predefined fields and put a ceiling on the encoded size. The tests
 * share no state, as each builds its own datasets.
 */
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"

#include <QCborArray>
#include <QCborValue>
#include <gtest/gtest.h>

using namespace datasettest;

namespace {

// Gives ds one column of each type under test and three rows chosen for their edges. The first has
// a value in every column, with 3000000000 in LI because it does not fit in 32 bits. The second is
// mostly null but holds an empty string in S, and the third brings non-ASCII text, negative
// numbers and zeros.
void FillAllTypes(TClientDataSet& ds)
{
    ds.FieldDefs.Add("S", ftString, 10);
    ds.FieldDefs.Add("I", ftInteger, 0, true);
    ds.FieldDefs.Add("SI", ftSmallint);
    ds.FieldDefs.Add("LI", ftLargeint);
    ds.FieldDefs.Add("F", ftFloat);
    ds.FieldDefs.Add("B", ftBCD, 2);
    ds.FieldDefs.Add("BO", ftBoolean);
    ds.FieldDefs.Add("DT", ftDateTime);
    ds.FieldDefs.Add("M", ftMemo);
    ds.FieldDefs.Add("BL", ftBlob);
    ds.CreateDataSet();
    ds.AppendRecord({"um", 1, 2, 3000000000LL, 1.5, 2.25, true, 46000.5, "memo", QByteArray("\x01\x02", 2)});
    ds.AppendRecord({"", 2, QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant(), QByteArray()});
    ds.AppendRecord({QString::fromUtf8("três"), 3, -1, -1, -0.5, 0, QVariant(), 0.0, "", QVariant()});
}

// Flattens the rows to text so that two datasets can be compared in one assertion. Nulls are
// written as "<null>" because toString() on a null would look the same as empty text. The walk
// moves the cursor of ds, so callers must position it again before reading a particular row.
QStringList Dump(TClientDataSet& ds)
{
    QStringList rows;
    ds.First();
    while (!ds.Eof()) {
        QStringList cells;
        for (int i = 0; i < ds.FieldCount(); ++i)
            cells << (ds.Fields(i).IsNull() ? QString("<null>") : ds.Fields(i).AsVariant().toString());
        rows << cells.join('|');
        ds.Next();
    }
    return rows;
}

}  // namespace

TEST(DataPacket, RoundTripKeepsFieldsRowsNullsAndTheChangeLog)
{
    TClientDataSet ds;
    FillAllTypes(ds);
    // Empties the change log, so the three rows become the base state and only the steps below
    // count as changes.
    ds.MergeChangeLog();
    ds.First();
    // One edit, one deletion and one insertion follow, which is where the ChangeCount of 3 comes
    // from. The visible rows stay at three: 3 - 1 + 1.
    ds.Edit();
    ds.FieldByName("F").SetAsFloat(9);
    ds.Post();
    ds.Last();
    ds.Delete();
    ds.AppendRecord({"novo", 4});

    const QByteArray bytes = data::packetToBytes(ds.Data());
    const TDataPacket back = data::packetFromBytes(bytes);
    TClientDataSet copy;
    copy.SetData(back);
    EXPECT_TRUE(copy.Active());
    EXPECT_EQ(Dump(copy), Dump(ds));
    EXPECT_EQ(copy.ChangeCount(), 3);
    EXPECT_TRUE(copy.FieldByName("I").Required);
    EXPECT_EQ(copy.FieldByName("S").Size, 10);
    EXPECT_EQ(copy.FieldByName("B").ClassName(), "TBCDField");
    EXPECT_TRUE(copy.FieldByName("S").AsVariant().toString().isEmpty() == false);
    // Record 2 is the row with the empty string in S and a null in SI, so both cases are checked
    // on the same row.
    copy.SetRecNo(2);
    EXPECT_TRUE(copy.FieldByName("SI").IsNull());
    EXPECT_FALSE(copy.FieldByName("S").IsNull());  // empty text survives as empty, not null
    // The copy's change log is the original's: its delta is the same and it can be undone.
    EXPECT_EQ(data::packetToBytes(copy.Delta()), data::packetToBytes(ds.Delta()));
    // Undoing needs the old values and the deleted row, so this passes only if the bytes carried
    // them too: F goes from 9 back to 1.5, "novo" disappears and the deleted third row returns.
    copy.CancelUpdates();
    EXPECT_EQ(copy.RecordCount(), 3);
    copy.First();
    EXPECT_DOUBLE_EQ(copy.FieldByName("F").AsFloat(), 1.5);
    EXPECT_EQ(ds.ChangeCount(), 3);  // the copy is independent
}

TEST(DataPacket, DataCopiesAreIndependentAndCloneCursorSharesTheRows)
{
    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 1, 1, "A", 1);
    AddSale(ds, 1, 2, "B", 2);
    // The snapshot is taken before the edit and the append below, so it must go on showing A and
    // B.
    TClientDataSet snapshot;
    snapshot.SetData(ds.Data());
    snapshot.SetRecNo(2);
    EXPECT_EQ(snapshot.FieldByName("NOME").AsString(), "B");

    TClientDataSet clone;
    clone.CloneCursor(ds);
    EXPECT_EQ(clone.RecordCount(), 2);
    ds.First();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("A2");
    ds.Post();
    AddSale(ds, 1, 3, "C", 3);
    EXPECT_EQ(Column(clone, "NOME"), QStringList({"A2", "B", "C"}));  // shared rows
    EXPECT_EQ(Column(snapshot, "NOME"), QStringList({"A", "B"}));     // copied rows
    // In VALOR order the last row is C with 3, so the deletion through the clone must remove C
    // from ds as well.
    clone.SetIndexFieldNames("VALOR");  // its own order
    clone.Last();
    clone.Delete();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(Column(ds, "NOME"), QStringList({"A2", "B"}));
}

TEST(DataPacket, MalformedBytesRaiseAndLeaveTheDatasetAsItWas)
{
    TClientDataSet good;
    MakeSales(good);
    AddSale(good, 1, 1, "A", 1);
    const QByteArray bytes = data::packetToBytes(good.Data());

    TClientDataSet ds;
    MakeSales(ds);
    AddSale(ds, 7, 7, "keep", 7);

    // Decodes the good bytes afresh, lets the callback spoil one element and encodes the result,
    // so each case differs from a valid packet in one respect. As the cases use it, element 0 is
    // the magic, 1 the version, 2 the field list and 3 the rows.
    auto packetWith = [&](const std::function<void(QCborArray&)>& change) {
        QCborArray top = QCborValue::fromCbor(bytes).toArray();
        change(top);
        return QCborValue(top).toCbor();
    };
    struct Case { const char* what; QByteArray bytes; };
    // In a row, element 0 is the status and the field values start at 1. toArray() returns a copy,
    // so every nested change is written back level by level up to t. The "duplicate field" case
    // overwrites the second field instead of adding one, which keeps the field count in step with
    // the row length. The "not cbor" bytes need an explicit length because they contain a zero
    // byte.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not cbor", QByteArray("\xff\xff\x00garbage", 10)},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"not an array", QCborValue(42).toCbor()},
        {"wrong magic", packetWith([](QCborArray& t) { t[0] = "XYZ"; })},
        {"future version", packetWith([](QCborArray& t) { t[1] = 99; })},
        {"no fields", packetWith([](QCborArray& t) { t[2] = QCborArray(); })},
        {"unknown type", packetWith([](QCborArray& t) {
             QCborArray f = t[2].toArray(); QCborArray f0 = f[0].toArray(); f0[1] = 999; f[0] = f0; t[2] = f; })},
        {"short row", packetWith([](QCborArray& t) {
             QCborArray rows = t[3].toArray(); QCborArray r = rows[0].toArray(); r.removeLast(); rows[0] = r; t[3] = rows; })},
        {"wrong value type", packetWith([](QCborArray& t) {
             QCborArray rows = t[3].toArray(); QCborArray r = rows[0].toArray(); r[1] = "texto"; rows[0] = r; t[3] = rows; })},
        {"bad status", packetWith([](QCborArray& t) {
             QCborArray rows = t[3].toArray(); QCborArray r = rows[0].toArray(); r[0] = 7; rows[0] = r; t[3] = rows; })},
        {"duplicate field", packetWith([](QCborArray& t) {
             QCborArray f = t[2].toArray(); f[1] = f[0]; t[2] = f; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Either call may raise. FAIL() returns from the test body, so a case that is accepted
        // also stops the cases after it.
        try {
            ds.SetData(data::packetFromBytes(c.bytes));
            FAIL();
        } catch (const EMalformedPacket& e) {
            EXPECT_TRUE(e.Message.startsWith("Malformed data packet: ")) << e.Message.toStdString();
        }
        // ds is reused for all the cases, so a row lost or replaced by one failed load would show
        // here.
        EXPECT_EQ(ds.RecordCount(), 1);
        EXPECT_EQ(ds.FieldByName("NOME").AsString(), "keep");
    }
}

TEST(DataPacket, PersistentFieldsMustMatchThePacket)
{
    TClientDataSet source;
    MakeSales(source);
    AddSale(source, 1, 1, "A", 1);

    TClientDataSet ds;
    ds.AddField("EMPRESA", ftInteger);
    ds.AddField("NOME", ftString, 20);
    // A calculated field has no counterpart in the packet and must not count as a mismatch.
    ds.AddField("TOTAL", ftFloat, 0, fkCalculated);
    ds.SetData(source.Data());
    // The packet has five fields; REVENDA, VALOR and DATA were not declared here and are left out.
    EXPECT_EQ(ds.FieldCount(), 3);  // only the persistent fields
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "A");

    TClientDataSet wrong;
    wrong.AddField("NAO_EXISTE", ftInteger);
    EXPECT_THROW(wrong.SetData(source.Data()), EDatabaseError);
    EXPECT_FALSE(wrong.Active());
    // The name exists in the packet, but as a string, so the type alone must cause the refusal.
    TClientDataSet mismatch;
    mismatch.AddField("NOME", ftInteger);
    EXPECT_THROW(mismatch.SetData(source.Data()), EDatabaseError);
}

TEST(DataPacket, BytesAreCompact)
{
    TClientDataSet ds;
    MakeSales(ds);
    // The date is passed because AddSale leaves DATA null when it is 0, and a null would make the
    // rows smaller than the case intends.
    for (int i = 0; i < 1000; ++i) AddSale(ds, 1, i % 10, "NOME", i * 1.5, 46000);
    ds.MergeChangeLog();
    // A CBOR double takes at most 9 bytes, "NOME" takes 5 and an integer below 24 takes 1, so the
    // values need up to 18 + 5 + 2 = 25 bytes. The limit of 32 leaves 7 per row for the framing
    // and the field list.
    const QByteArray bytes = data::packetToBytes(ds.Data());
    // Five values per row: small integers, a short text, two doubles.
    EXPECT_LT(bytes.size(), 1000 * 32);
    EXPECT_EQ(data::packetFromBytes(bytes).RowCount(), 1000);
}
