/*
 * Turns a grid's layout into a versioned byte stream and back. Saving walks the levels and writes
 * the columns, sort, grouping, filters and summaries of each, then the find text and the expansion
 * state. Restoring reads the same sequence into plain LevelLayout values and applies them to the
 * model once the stream has been read without error. Writer and reader share no common description
 * of the format, so a change to one must be made in the other, in the same order.
 */
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridModel.h"
#include <QDataStream>
#include <QIODevice>

namespace ui {

namespace {
// QDataStream writes big-endian unless told otherwise, so a layout starts with these four letters
// in this order.
constexpr quint32 Magic = 0x5A475244;  // "ZGRD"
constexpr quint16 Version = 1;

void WriteSummaries(QDataStream& s, const QList<GridSummaryItem>& items)
{
    s << qint32(items.size());
    for (const GridSummaryItem& i : items)
        s << i.fieldName << qint32(i.kind) << i.format;
}

// Mirrors WriteSummaries. A negative count gives an empty list; a count larger than the data ends
// the loop at the first failed read, and restore() then rejects the layout by the stream status.
QList<GridSummaryItem> ReadSummaries(QDataStream& s)
{
    qint32 n = 0;
    s >> n;
    QList<GridSummaryItem> out;
    for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        GridSummaryItem i;
        qint32 kind = 0;
        s >> i.fieldName >> kind >> i.format;
        // Brings a number outside the enum into range: -1 becomes 0, and a value above Average
        // becomes Average.
        i.kind = GridSummaryKind(qBound(0, int(kind), int(GridSummaryKind::Average)));
        out << i;
    }
    return out;
}

// One level as read from the bytes. Sort orders and the footer mode stay raw integers here;
// applyLevel() turns them into enums and drops the fields the level lacks.
struct LevelLayout {
    QString name;
    struct Col {
        QString field;
        qint32 width;
        bool visible;
    };
    QList<Col> columns;
    QList<std::pair<QString, qint32>> sort;
    QStringList groupBy;
    QList<std::pair<QString, QString>> filters;
    QList<GridSummaryItem> footer, group;
    qint32 groupFooters = 0;
};

}  // namespace

class GridLayoutIo {
public:
    static QByteArray save(const GridModel& m)
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        // Pins the encoding of strings and lists, so that bytes written under a later Qt 6 still
        // read the same. restore() has to set the same version.
        s.setVersion(QDataStream::Qt_6_0);
        s << Magic << Version;
        const QList<GridLevel*> levels = m.levels();
        s << qint32(levels.size());
        for (const GridLevel* l : levels) {
            s << l->name << qint32(l->columns.size());
            for (const GridColumn& c : l->columns)
                s << c.fieldName << qint32(c.width) << c.visible;
            s << qint32(l->sort.size());
            for (const auto& [f, o] : l->sort)
                s << f << qint32(o);
            s << l->groupBy;
            s << qint32(l->columnFilters.size());
            for (auto it = l->columnFilters.cbegin(); it != l->columnFilters.cend(); ++it)
                s << it.key() << it.value();
            WriteSummaries(s, l->footerSummaries);
            WriteSummaries(s, l->groupSummaries);
            s << qint32(l->groupFooters);
        }
        s << m.findText_ << m.expand_.defaultGroups << m.expand_.defaultMasters;
        // A QSet iterates in no fixed order; sorting gives the same keys the same sequence in the
        // bytes.
        QStringList toggled(m.expand_.toggled.begin(), m.expand_.toggled.end());
        toggled.sort();
        s << toggled;
        return out;
    }

    static bool restore(GridModel& m, const QByteArray& bytes)
    {
        QDataStream s(bytes);
        s.setVersion(QDataStream::Qt_6_0);
        quint32 magic = 0;
        quint16 version = 0;
        s >> magic >> version;
        if (s.status() != QDataStream::Ok || magic != Magic || version < 1 || version > Version)
            return false;
        qint32 nLevels = 0;
        s >> nLevels;
        // A count outside 0 to 1000 is treated as damaged data.
        if (nLevels < 0 || nLevels > 1000)
            return false;
        QList<LevelLayout> levels;
        for (qint32 i = 0; i < nLevels && s.status() == QDataStream::Ok; ++i)
            levels << readLevel(s);
        QString find;
        bool defGroups = false, defMasters = false;
        QStringList toggled;
        s >> find >> defGroups >> defMasters >> toggled;
        if (s.status() != QDataStream::Ok)
            return false;

        // Everything was read: only now does the grid change.
        m.beginUpdate();
        // Levels match by exact name. A saved level the grid lacks is skipped, and a grid level
        // the layout does not name keeps its settings.
        for (const LevelLayout& layout : levels)
            if (GridLevel* l = m.findLevel(layout.name))
                applyLevel(*l, layout);
        m.findText_ = find;
        m.expand_.defaultGroups = defGroups;
        m.expand_.defaultMasters = defMasters;
        m.expand_.toggled = QSet<QString>(toggled.begin(), toggled.end());
        // Within the update this only marks a refresh as pending; endUpdate() runs it once, or
        // leaves it to an outer update that is still open.
        m.refresh();
        m.endUpdate();
        return true;
    }

private:
    static LevelLayout readLevel(QDataStream& s)
    {
        LevelLayout L;
        qint32 n = 0;
        s >> L.name >> n;
        for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
            LevelLayout::Col c;
            s >> c.field >> c.width >> c.visible;
            L.columns << c;
        }
        s >> n;
        for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
            QString f;
            qint32 o = 0;
            s >> f >> o;
            L.sort.append({f, o});
        }
        s >> L.groupBy >> n;
        for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
            QString f, t;
            s >> f >> t;
            L.filters.append({f, t});
        }
        L.footer = ReadSummaries(s);
        L.group = ReadSummaries(s);
        s >> L.groupFooters;
        return L;
    }

    // Columns by field name in the saved order (those the layout does not name
    // follow, hidden in a table view); sort, grouping, filters and summaries
    // keep only the fields the level still has, filters only those shown.
    static void applyLevel(GridLevel& l, const LevelLayout& L)
    {
        QList<GridColumn> ordered;
        // Columns not yet placed. Taking each match out keeps a field named twice in the layout
        // from placing one column twice. With columns A, B, C and a layout naming C, A the result
        // is C, A, B.
        QList<GridColumn> rest = l.columns;
        for (const LevelLayout::Col& c : L.columns) {
            for (int k = 0; k < rest.size(); ++k)
                if (rest[k].fieldName.compare(c.field, Qt::CaseInsensitive) == 0) {
                    GridColumn col = rest.takeAt(k);
                    // Width and visibility are all the layout changes in a column; the rest comes
                    // from the level as it is now. A width of 0 becomes 4, one of 9000 becomes
                    // 4000.
                    col.width = qBound(4, int(c.width), 4000);
                    col.visible = c.visible;
                    ordered << col;
                    break;
                }
        }
        for (GridColumn col : rest) {
            if (!l.banded)
                col.visible = false;
            ordered << col;
        }
        // Must come before the filters are restored, since their check reads the visible flags
        // just set.
        l.columns = ordered;
        auto known = [&](const QString& f) { return l.columnIndex(f) >= 0; };
        l.sort.clear();
        // A stored order other than DescendingOrder counts as ascending.
        for (const auto& [f, o] : L.sort)
            if (known(f))
                l.sort.append({f, o == qint32(Qt::DescendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder});
        l.groupBy.clear();
        for (const QString& g : L.groupBy)
            if (known(g))
                l.groupBy << g;
        // A filter holds only in a column shown, where its cell shows it.
        l.columnFilters.clear();
        for (const auto& [f, t] : L.filters)
            if (const int c = l.columnIndex(f); c >= 0 && l.columns[c].visible)
                l.columnFilters.insert(f, t);
        auto keep = [&](const QList<GridSummaryItem>& items) {
            QList<GridSummaryItem> out;
            for (const GridSummaryItem& i : items)
                if (known(i.fieldName))
                    out << i;
            return out;
        };
        l.footerSummaries = keep(L.footer);
        l.groupSummaries = keep(L.group);
        l.groupFooters = GridGroupFooterMode(qBound(0, int(L.groupFooters), 2));
    }
};

QByteArray gridSaveLayout(const GridModel& model)
{
    return GridLayoutIo::save(model);
}

bool gridRestoreLayout(GridModel& model, const QByteArray& bytes)
{
    return GridLayoutIo::restore(model, bytes);
}

}  // namespace ui
