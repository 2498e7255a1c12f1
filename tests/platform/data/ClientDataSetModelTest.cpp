// The dataset against a plain model of its rows under a long, fixed sequence of
// appends, inserts, edits, deletes, undos and cancels, with an index and a filter
// switched on and off along the way.
#include "DatasetFixture.h"
#include "platform/data/ClientDataSet.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct ModelRow {
    int id;
    int a;
    QString s;
    bool operator==(const ModelRow&) const = default;
};

// The rows as the dataset shows them in its natural order.
std::vector<ModelRow> Read(TClientDataSet& ds)
{
    std::vector<ModelRow> out;
    ds.First();
    while (!ds.Eof()) {
        out.push_back({ds.FieldByName("ID").AsInteger(), ds.FieldByName("A").AsInteger(), ds.FieldByName("S").AsString()});
        ds.Next();
    }
    return out;
}

}  // namespace

TEST(ClientDataSetModel, LongSequenceOfChangesMatchesAPlainModel)
{
    TClientDataSet ds;
    ds.FieldDefs.Add("ID", ftInteger);
    ds.FieldDefs.Add("A", ftInteger);
    ds.FieldDefs.Add("S", ftString, 12);
    ds.CreateDataSet();
    std::vector<ModelRow> model;
    // Undo history of the model: the whole row list before each change.
    std::vector<std::vector<ModelRow>> history;
    QRandomGenerator rnd(20260131);
    int nextId = 1;
    auto text = [&](int n) { return QString("t%1").arg(n % 997, 3, 10, QChar('0')).repeated(1 + n % 3).left(12); };
    auto positionOf = [&](int id) {
        return int(std::find_if(model.begin(), model.end(), [&](const ModelRow& r) { return r.id == id; }) - model.begin());
    };

    for (int step = 0; step < 6000; ++step) {
        const int op = int(rnd.bounded(100));
        if (op < 45 || model.empty()) {  // append
            history.push_back(model);
            const ModelRow r{nextId++, int(rnd.bounded(50)), text(int(rnd.bounded(100000)))};
            ds.Append();
            ds.FieldByName("ID").SetAsInteger(r.id);
            ds.FieldByName("A").SetAsInteger(r.a);
            ds.FieldByName("S").SetAsString(r.s);
            ds.Post();
            model.push_back(r);
        } else if (op < 55) {  // insert before a row
            history.push_back(model);
            const int at = int(rnd.bounded(quint32(model.size())));
            ds.SetRecNo(at + 1);
            const ModelRow r{nextId++, int(rnd.bounded(50)), text(int(rnd.bounded(100000)))};
            ds.Insert();
            ds.FieldByName("ID").SetAsInteger(r.id);
            ds.FieldByName("A").SetAsInteger(r.a);
            ds.FieldByName("S").SetAsString(r.s);
            ds.Post();
            model.insert(model.begin() + at, r);
        } else if (op < 75) {  // edit a row, longer or shorter text
            history.push_back(model);
            const int at = int(rnd.bounded(quint32(model.size())));
            ds.SetRecNo(at + 1);
            ASSERT_EQ(ds.FieldByName("ID").AsInteger(), model[size_t(at)].id);
            ds.Edit();
            model[size_t(at)].a = int(rnd.bounded(50));
            model[size_t(at)].s = text(int(rnd.bounded(100000)));
            ds.FieldByName("A").SetAsInteger(model[size_t(at)].a);
            ds.FieldByName("S").SetAsString(model[size_t(at)].s);
            ds.Post();
        } else if (op < 87) {  // delete a row
            history.push_back(model);
            const int at = int(rnd.bounded(quint32(model.size())));
            ds.SetRecNo(at + 1);
            ds.Delete();
            model.erase(model.begin() + at);
        } else if (op < 92) {  // undo the last change
            if (history.empty()) continue;
            ASSERT_TRUE(ds.UndoLastChange(true));
            model = history.back();
            history.pop_back();
        } else if (op < 96) {  // start a row and give it up
            ds.Append();
            ds.FieldByName("S").SetAsString("rascunho");
            ds.Cancel();
        } else {  // look through an index and a filter, then back
            ds.SetIndexFieldNames("A;S");
            std::vector<ModelRow> sorted = model;
            std::stable_sort(sorted.begin(), sorted.end(), [](const ModelRow& x, const ModelRow& y) {
                return x.a != y.a ? x.a < y.a : x.s < y.s;
            });
            const auto viaIndex = Read(ds);
            ASSERT_EQ(viaIndex.size(), sorted.size());
            for (size_t i = 0; i < sorted.size(); ++i) {
                ASSERT_EQ(viaIndex[i].a, sorted[i].a);
                ASSERT_EQ(viaIndex[i].s, sorted[i].s);
            }
            const int probe = int(rnd.bounded(50));
            ds.SetFilter(QString("A = %1").arg(probe));
            ds.SetFiltered(true);
            EXPECT_EQ(ds.RecordCount(), int(std::count_if(model.begin(), model.end(), [&](const ModelRow& r) { return r.a == probe; })));
            const bool found = ds.FindKey({probe});
            EXPECT_EQ(found, ds.RecordCount() > 0);
            ds.SetFiltered(false);
            ds.SetIndexFieldNames("");
        }
        if (step % 500 == 0 || step == 5999) {
            ASSERT_EQ(Read(ds), model) << "after step " << step;
            if (!model.empty()) {
                const ModelRow& r = model[size_t(rnd.bounded(quint32(model.size())))];
                ASSERT_TRUE(ds.Locate("ID", r.id));
                EXPECT_EQ(ds.RecNo(), positionOf(r.id) + 1);
            }
        }
    }
    EXPECT_GT(model.size(), 2048u);  // rows span several storage blocks
    // The change log still knows every row as inserted; cancelling it empties the dataset.
    EXPECT_EQ(ds.ChangeCount(), int(model.size()));
    const TDataPacket packet = data::packetFromBytes(data::packetToBytes(ds.Data()));
    TClientDataSet copy;
    copy.SetData(packet);
    EXPECT_EQ(Read(copy), model);
    ds.MergeChangeLog();
    ds.CancelUpdates();
    EXPECT_EQ(Read(ds), model);
    copy.CancelUpdates();
    EXPECT_EQ(copy.RecordCount(), 0);
}
