#include "platform/ui/GridLayout.h"
#include "platform/ui/GridModel.h"
#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 Magic = 0x5A475244;  // "ZGRD"
constexpr quint16 Version = 1;

void WriteSummaries(QDataStream& s, const QList<GridSummaryItem>& items)
{
    s << qint32(items.size());
    for (const GridSummaryItem& i : items)
        s << i.FieldName << qint32(i.Kind) << i.Format;
}

QList<GridSummaryItem> ReadSummaries(QDataStream& s)
{
    qint32 n = 0;
    s >> n;
    QList<GridSummaryItem> out;
    for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        GridSummaryItem i;
        qint32 kind = 0;
        s >> i.FieldName >> kind >> i.Format;
        i.Kind = GridSummaryKind(qBound(0, int(kind), int(GridSummaryKind::Average)));
        out << i;
    }
    return out;
}

struct LevelLayout {
    QString Name;
    struct Col {
        QString Field;
        qint32 Width;
        bool Visible;
    };
    QList<Col> Columns;
    QList<std::pair<QString, qint32>> Sort;
    QStringList GroupBy;
    QList<std::pair<QString, QString>> Filters;
    QList<GridSummaryItem> Footer, Group;
    qint32 GroupFooters = 0;
};

}  // namespace

class GridLayoutIo {
public:
    static QByteArray Save(const GridModel& m)
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << Magic << Version;
        const QList<GridLevel*> levels = m.Levels();
        s << qint32(levels.size());
        for (const GridLevel* l : levels) {
            s << l->Name << qint32(l->Columns.size());
            for (const GridColumn& c : l->Columns)
                s << c.FieldName << qint32(c.Width) << c.Visible;
            s << qint32(l->Sort.size());
            for (const auto& [f, o] : l->Sort)
                s << f << qint32(o);
            s << l->GroupBy;
            s << qint32(l->ColumnFilters.size());
            for (auto it = l->ColumnFilters.cbegin(); it != l->ColumnFilters.cend(); ++it)
                s << it.key() << it.value();
            WriteSummaries(s, l->FooterSummaries);
            WriteSummaries(s, l->GroupSummaries);
            s << qint32(l->GroupFooters);
        }
        s << m.findText_ << m.expand_.DefaultGroups << m.expand_.DefaultMasters;
        QStringList toggled(m.expand_.Toggled.begin(), m.expand_.Toggled.end());
        toggled.sort();
        s << toggled;
        return out;
    }

    static bool Restore(GridModel& m, const QByteArray& bytes)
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
        if (nLevels < 0 || nLevels > 1000)
            return false;
        QList<LevelLayout> levels;
        for (qint32 i = 0; i < nLevels && s.status() == QDataStream::Ok; ++i) {
            LevelLayout L;
            qint32 n = 0;
            s >> L.Name >> n;
            for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
                LevelLayout::Col c;
                s >> c.Field >> c.Width >> c.Visible;
                L.Columns << c;
            }
            s >> n;
            for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
                QString f;
                qint32 o = 0;
                s >> f >> o;
                L.Sort.append({f, o});
            }
            s >> L.GroupBy >> n;
            for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
                QString f, t;
                s >> f >> t;
                L.Filters.append({f, t});
            }
            L.Footer = ReadSummaries(s);
            L.Group = ReadSummaries(s);
            s >> L.GroupFooters;
            levels << L;
        }
        QString find;
        bool defGroups = false, defMasters = false;
        QStringList toggled;
        s >> find >> defGroups >> defMasters >> toggled;
        if (s.status() != QDataStream::Ok)
            return false;

        m.BeginUpdate();
        for (const LevelLayout& L : levels) {
            GridLevel* l = m.FindLevel(L.Name);
            if (!l)
                continue;
            QList<GridColumn> ordered;
            QList<GridColumn> rest = l->Columns;
            for (const LevelLayout::Col& c : L.Columns) {
                for (int k = 0; k < rest.size(); ++k)
                    if (rest[k].FieldName.compare(c.Field, Qt::CaseInsensitive) == 0) {
                        GridColumn col = rest.takeAt(k);
                        col.Width = qBound(4, int(c.Width), 4000);
                        col.Visible = c.Visible;
                        ordered << col;
                        break;
                    }
            }
            for (GridColumn col : rest) {
                if (!l->Banded)
                    col.Visible = false;
                ordered << col;
            }
            l->Columns = ordered;
            auto known = [&](const QString& f) { return l->ColumnIndex(f) >= 0; };
            l->Sort.clear();
            for (const auto& [f, o] : L.Sort)
                if (known(f))
                    l->Sort.append({f, o == qint32(Qt::DescendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder});
            l->GroupBy.clear();
            for (const QString& g : L.GroupBy)
                if (known(g))
                    l->GroupBy << g;
            l->ColumnFilters.clear();
            for (const auto& [f, t] : L.Filters)
                if (known(f))
                    l->ColumnFilters.insert(f, t);
            auto keep = [&](const QList<GridSummaryItem>& items) {
                QList<GridSummaryItem> out;
                for (const GridSummaryItem& i : items)
                    if (known(i.FieldName))
                        out << i;
                return out;
            };
            l->FooterSummaries = keep(L.Footer);
            l->GroupSummaries = keep(L.Group);
            l->GroupFooters = GridGroupFooterMode(qBound(0, int(L.GroupFooters), 2));
        }
        m.findText_ = find;
        m.expand_.DefaultGroups = defGroups;
        m.expand_.DefaultMasters = defMasters;
        m.expand_.Toggled = QSet<QString>(toggled.begin(), toggled.end());
        m.Refresh();
        m.EndUpdate();
        return true;
    }
};

QByteArray GridSaveLayout(const GridModel& model)
{
    return GridLayoutIo::Save(model);
}

bool GridRestoreLayout(GridModel& model, const QByteArray& bytes)
{
    return GridLayoutIo::Restore(model, bytes);
}
