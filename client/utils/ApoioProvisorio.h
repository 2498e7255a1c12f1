#pragma once
// Stand-ins for text, date and year-month routines of the utility library that the
// filter builders and the string list need. Internal to this library; they give way
// to the library's own routines of the same names.
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include <QDate>
#include <QString>

namespace apoio {

// How many times `c` occurs in `s`.
inline int NumStr(const QString& s, QChar c) { return int(s.count(c)); }

// Trimmed, then one leading and one trailing "," dropped, then trimmed again.
inline QString LimpaVirgulas(const QString& texto)
{
    QString s = texto.trimmed();
    if (s.startsWith(u',')) s.remove(0, 1);
    if (s.endsWith(u',')) s.chop(1);
    return s.trimmed();
}

// A date literal of the database kind.
inline QString DataPSql(const QString& banco, TDateTime data)
{
    const QDate d = ToQDate(data);
    const QString iso = d.toString(QStringLiteral("yyyy-MM-dd"));
    const QString kind = banco.toUpper();
    if (kind == u"SQLSERVER") return QStringLiteral("convert(datetime,'%1',120)").arg(iso);
    if (kind == u"INTERBASE") return u'\'' + iso + u'\'';
    return QStringLiteral("to_date('%1','dd/mm/yyyy')").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
}

// A date typed in the session's date format; EConvertError when it is not one.
inline TDateTime LeData(const QString& texto)
{
    TDateTime d = 0;
    if (!TryStrToDate(texto, d))
        throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return d;
}

// "YYYYMM" to "MM/YYYY".
inline QString AmPMesAno(const QString& anoMes)
{
    const QString s = anoMes.trimmed();
    if (s.size() != 6) return s;
    return s.mid(4, 2) + u'/' + s.left(4);
}

// The year-month `meses` months after `anoMes`.
inline QString SomaMesAnoMes(const QString& anoMes, int meses)
{
    const QString s = anoMes.trimmed();
    bool okAno = false, okMes = false;
    const int ano = s.left(4).toInt(&okAno);
    const int mes = s.mid(4, 2).toInt(&okMes);
    if (s.size() != 6 || !okAno || !okMes) return s;
    const int total = ano * 12 + (mes - 1) + meses;
    return QStringLiteral("%1%2").arg(total / 12, 4, 10, QChar(u'0')).arg(total % 12 + 1, 2, 10, QChar(u'0'));
}

}  // namespace apoio
