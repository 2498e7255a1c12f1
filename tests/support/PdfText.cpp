/*
 * Runs pdftotext on a file and picks pages and words out of the marked-up text it prints. The
 * output is cut into pages first and each page is then searched for words, so a word lands on its
 * own page. Word texts pass through unescape last.
 */
#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString unescape(QString t)
{
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last: done first, "&amp;lt;" would end as "<" instead of the literal
    // "&lt;".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

}  // namespace

bool pdfTextAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QList<PdfPage> readPdfWords(const QString& path)
{
    QProcess p;
    // The final "-" sends the result to standard output, so no file is left behind.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // The wait also returns false when the program could not start.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    const QStringList parts = html.split(QStringLiteral("</page>"));
    for (const QString& part : parts) {
        const QRegularExpressionMatch m = page.match(part);
        // The piece after the last closing tag has no page tag and is dropped here.
        if (!m.hasMatch())
            continue;
        PdfPage pg;
        pg.width = m.captured(1).toDouble();
        pg.height = m.captured(2).toDouble();
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            pg.words << PdfWord{unescape(w.captured(5)), w.captured(1).toDouble(),
                                w.captured(2).toDouble(), w.captured(3).toDouble(), w.captured(4).toDouble()};
        }
        // A page without words is still added, so list positions match page order.
        pages << pg;
    }
    return pages;
}
