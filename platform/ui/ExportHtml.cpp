#include "platform/ui/ExportHtml.h"
#include "platform/ui/ExportFile.h"

namespace ui {

namespace {

QString AlignAttr(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (a & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

QString CellHtml(const GridSheetCell& cell, const char* tag)
{
    QString span = cell.span > 1 ? QStringLiteral(" colspan=\"%1\"").arg(cell.span) : QString();
    QString text = cell.text.toHtmlEscaped();
    text.replace(u'\n', QLatin1String("<br>"));
    if (text.isEmpty())
        text = QStringLiteral("&nbsp;");
    return QStringLiteral("<%1%2%3>%4</%1>").arg(QLatin1String(tag), span, AlignAttr(cell.alignment), text);
}

}  // namespace

QByteArray exportHtmlBytes(const GridSheet& sheet)
{
    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
        "<style>\ntable{border-collapse:collapse;font-family:sans-serif;font-size:9pt}\n"
        "td,th{border:1px solid #c0c0c0;padding:2px 4px}\nth{background:#e0e0e0}\n"
        "tr.group td{background:#e8e8e8;font-weight:bold}\n"
        "tr.groupfooter td,tr.footer td{background:#f0f0f0;font-weight:bold}\n</style>\n"
        "</head>\n<body>\n<table>\n")
             .arg(sheet.title.toHtmlEscaped());
    for (const GridSheetRow& row : sheet.rows) {
        const char* cls = "";
        const char* tag = "td";
        switch (row.kind) {
        case GridRowKind::BandHeader:
        case GridRowKind::ColumnHeader: tag = "th"; break;
        case GridRowKind::GroupHeader: cls = " class=\"group\""; break;
        case GridRowKind::GroupFooter: cls = " class=\"groupfooter\""; break;
        case GridRowKind::Footer: cls = " class=\"footer\""; break;
        case GridRowKind::Data: break;
        }
        h += QStringLiteral("<tr%1>").arg(QLatin1String(cls));
        if (row.indent > 0)
            h += QStringLiteral("<td colspan=\"%1\"></td>").arg(row.indent);
        for (const GridSheetCell& cell : row.cells)
            h += CellHtml(cell, tag);
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    return h.toUtf8();
}

void exportHtml(const GridSheet& sheet, const QString& fileName)
{
    exportWriteFile(fileName, exportHtmlBytes(sheet));
}

}  // namespace ui
