#include "tests/platform/ui/GridTestUtil.h"

using namespace ui;

std::unique_ptr<QStandardItemModel> gridMakeSource(const QStringList& fields, const QList<QVariantList>& rows)
{
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(fields.size()));
    m->setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size() && c < rows[r].size(); ++c)
            if (rows[r][c].isValid())
                m->setData(m->index(r, c), rows[r][c], Qt::EditRole);
    return m;
}

GridColumn gridCol(const QString& field, const QString& caption, const QString& format, int band)
{
    GridColumn c;
    c.fieldName = field;
    c.caption = caption;
    c.displayFormat = format;
    c.band = band;
    if (!format.isEmpty())
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

QStringList gridShown(const GridModel& m)
{
    QStringList out;
    for (int i = 0; i < m.displayRowCount(); ++i) {
        const GridDisplayRow& r = m.displayRowAt(i);
        const QString indent(r.depth, u'>');
        QStringList cells;
        switch (r.kind) {
        case GridRowKind::GroupHeader:
            out << indent + QStringLiteral("[") + m.groupRowText(i) + QStringLiteral("]");
            break;
        case GridRowKind::Data:
            for (int c : r.level->visibleColumns())
                cells << r.level->displayText(r.sourceRow, r.level->columns[c]);
            out << indent + cells.join(u'|');
            break;
        case GridRowKind::GroupFooter:
            for (int c : r.level->visibleColumns())
                cells << m.groupSummaryText(r.group, r.level->columns[c].fieldName);
            out << indent + QStringLiteral("{") + cells.join(u'|') + QStringLiteral("}");
            break;
        case GridRowKind::ColumnHeader:
            for (int c : r.level->visibleColumns())
                cells << r.level->columns[c].caption;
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
