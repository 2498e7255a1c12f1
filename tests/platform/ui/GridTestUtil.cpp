/*
 * Reads a written workbook back through a Python child process, builds small models and columns to
 * feed a grid, and flattens a grid's display rows into strings a test can compare. The workbook
 * route runs the embedded script, whose JSON on standard output becomes the returned object. The
 * probe and the reader choose their interpreter through the same function, so a successful probe
 * speaks for the one the reader starts.
 */
#include "tests/platform/ui/GridTestUtil.h"
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

using namespace ui;

namespace {

QString Python()
{
    // The distribution's interpreter carries the distribution's xlrd package.
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Gives an empty string when the search path has no python3, which xlrdAvailable() reports as
    // false.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Run with -c, so argv[1] is the workbook path and argv[2] the comma-separated row list. A format
// that cannot be looked up becomes an empty string and the cell still comes through. Picked rows
// are keyed by their number as text, and numbers past the end are dropped: picks 0 and 7 on a
// five-row sheet give just "0".
const char* Script = R"PY(
import sys, json, xlrd
path = sys.argv[1]
pick = [int(x) for x in sys.argv[2].split(',')] if len(sys.argv) > 2 and sys.argv[2] else None
book = xlrd.open_workbook(path, formatting_info=True)
def cell(sh, r, c):
    x = sh.cell(r, c)
    fmt = ''
    try:
        xf = book.xf_list[sh.cell_xf_index(r, c)]
        fmt = book.format_map[xf.format_key].format_str
    except Exception:
        pass
    return [x.ctype, x.value, fmt]
out = {'sheets': []}
for sh in book.sheets():
    s = {'name': sh.name, 'nrows': sh.nrows, 'ncols': sh.ncols}
    if pick is None:
        s['rows'] = [[cell(sh, r, c) for c in range(sh.ncols)] for r in range(sh.nrows)]
    else:
        s['picked'] = {str(r): [cell(sh, r, c) for c in range(sh.ncols)] for r in pick if r < sh.nrows}
    out['sheets'].append(s)
sys.stdout.write(json.dumps(out))
)PY";

}  // namespace

bool xlrdAvailable()
{
    const QString py = Python();
    if (py.isEmpty())
        return false;
    QProcess p;
    p.start(py, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    // waitForFinished() is also false when the process could not start; a failed import ends
    // Python with a nonzero code.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject readXlsWithXlrd(const QString& path, const QList<int>& pick)
{
    // No picks join to an empty argument, which the script takes as a request for whole sheets; 0
    // and 3 become "0,3".
    QStringList picks;
    for (int r : pick)
        picks << QString::number(r);
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(Script), path, picks.join(u',')});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("xlrd: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

std::unique_ptr<QStandardItemModel> gridMakeSource(const QStringList& fields, const QList<QVariantList>& rows)
{
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(fields.size()));
    m->setHorizontalHeaderLabels(fields);
    // Short rows leave their last cells unset, and values beyond the fields are ignored.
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
        // Other row kinds add no text, so the list can be shorter than displayRowCount().
        default:
            break;
        }
    }
    return out;
}
