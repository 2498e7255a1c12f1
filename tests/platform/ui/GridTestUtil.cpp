#include "tests/platform/ui/GridTestUtil.h"

std::unique_ptr<QStandardItemModel> GridMakeSource(const QStringList& fields, const QList<QVariantList>& rows)
{
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(fields.size()));
    m->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size() && c < rows[r].size(); ++c)
            if (rows[r][c].isValid())
                m->setData(m->index(r, c), rows[r][c], Qt::EditRole);
    return m;
}

GridColumn GridCol(const QString& field, const QString& caption, const QString& format, int band)
{
    GridColumn c;
    c.FieldName = field;
    c.Caption = caption;
    c.DisplayFormat = format;
    c.Band = band;
    if (!format.isEmpty())
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

QStringList GridShown(const GridModel& m)
{
    QStringList out;
    for (int i = 0; i < m.DisplayRowCount(); ++i) {
        const GridDisplayRow& r = m.DisplayRow(i);
        const QString indent(r.Depth, u'>');
        QStringList cells;
        switch (r.Kind) {
        case GridRowKind::GroupHeader:
            out << indent + QStringLiteral("[") + m.GroupRowText(i) + QStringLiteral("]");
            break;
        case GridRowKind::Data:
            for (int c : r.Level->VisibleColumns())
                cells << r.Level->DisplayText(r.SourceRow, r.Level->Columns[c]);
            out << indent + cells.join(u'|');
            break;
        case GridRowKind::GroupFooter:
            for (int c : r.Level->VisibleColumns())
                cells << m.GroupSummaryText(r.Group, r.Level->Columns[c].FieldName);
            out << indent + QStringLiteral("{") + cells.join(u'|') + QStringLiteral("}");
            break;
        case GridRowKind::ColumnHeader:
            for (int c : r.Level->VisibleColumns())
                cells << r.Level->Columns[c].Caption;
            out << indent + QStringLiteral("#") + cells.join(u'|');
            break;
        case GridRowKind::Footer:
            out << indent + QStringLiteral("=footer");
            break;
        default:
            break;
        }
    }
    return out;
}
