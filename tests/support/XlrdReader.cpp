/*
 * Runs a Python script in a child process to read a spreadsheet through xlrd and brings the result
 * back as JSON. The availability probe and the reader pick their interpreter the same way, so a
 * successful probe speaks for the later read.
 */
#include "tests/support/XlrdReader.h"
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString Python()
{
    // The distribution's interpreter carries the distribution's xlrd package.
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Empty when PATH has no python3 either; xlrdAvailable() then answers false without starting a
    // process.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Formats need formatting_info=True; a failed format lookup leaves "" and keeps the cell. Picked
// rows are counted from 0 and keyed by strings; those past the end are left out.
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
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject readXlsWithXlrd(const QString& path, const QList<int>& pick)
{
    // {0, 5} is passed as "0,5"; an empty list becomes "", which the script takes as every row.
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

