/*
 * Writes dates as SQL literals for three database kinds, shifts and compares calendar months,
 * tests texts for dates and numbers, and encrypts passwords. Both literal functions resolve the
 * database kind first and then pick a format. The year-month functions turn "YYYYMM" into one
 * month count and back. Cript and DeCript fetch the shared key on each call, so DefineChaveCript
 * must run before the first of them when the installation has its own key.
 */
#include "client/utils/uQVUtils.h"

#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/PasswordCipher.h"

#include <QRegularExpression>

#include <cmath>

namespace {

enum class Banco { Oracle, SqlServer, InterBase };

Banco TipoBanco(const QString& bancoDados)
{
    const QString b = bancoDados.trimmed().toUpper();
    if (b == u"ORACLE")
        return Banco::Oracle;
    if (b == u"SQLSERVER")
        return Banco::SqlServer;
    if (b == u"INTERBASE")
        return Banco::InterBase;
    throw Exception(QStringLiteral("Banco de dados não suportado: '%1'.").arg(bancoDados));
}

QString Dois(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }
QString Quatro(int v) { return QStringLiteral("%1").arg(v, 4, 10, QChar(u'0')); }

}  // namespace

QString DataPSql(const QString& bancoDados, TDateTime data)
{
    const Banco banco = TipoBanco(bancoDados);
    int a, m, d;
    DecodeDate(data, a, m, d);
    switch (banco) {
    case Banco::Oracle:
        return QStringLiteral("to_date('%1/%2/%3','dd/mm/yyyy')").arg(Dois(d), Dois(m), Quatro(a));
    case Banco::SqlServer:
        return QStringLiteral("convert(datetime,'%1-%2-%3',120)").arg(Quatro(a), Dois(m), Dois(d));
    // InterBase leaves the switch for the return below; a new Banco value without its own case
    // would get that literal too.
    case Banco::InterBase:
        break;
    }
    return QStringLiteral("'%1-%2-%3'").arg(Quatro(a), Dois(m), Dois(d));
}

QString DataHoraPSql(const QString& bancoDados, TDateTime dataHora)
{
    const Banco banco = TipoBanco(bancoDados);
    int a, m, d, h, n, s, ms;
    DecodeDateTime(dataHora, a, m, d, h, n, s, ms);
    const QString hora = Dois(h) + u':' + Dois(n) + u':' + Dois(s);
    switch (banco) {
    case Banco::Oracle:
        return QStringLiteral("to_date('%1/%2/%3 %4','dd/mm/yyyy hh24:mi:ss')").arg(Dois(d), Dois(m), Quatro(a), hora);
    case Banco::SqlServer:
        return QStringLiteral("convert(datetime,'%1-%2-%3 %4',120)").arg(Quatro(a), Dois(m), Dois(d), hora);
    case Banco::InterBase:
        break;
    }
    return QStringLiteral("'%1-%2-%3 %4'").arg(Quatro(a), Dois(m), Dois(d), hora);
}

TDateTime SomaMes(int meses, TDateTime data)
{
    return IncMonth(data, meses);
}

TDateTime SomaAno(int anos, TDateTime data)
{
    return SomaMes(12 * anos, data);
}

int DifMes(TDateTime data1, TDateTime data2)
{
    // Year and month become one running count: January 2026 against December 2025 is 24313 - 24312
    // = 1.
    return (Ano(data1) * 12 + Mes(data1)) - (Ano(data2) * 12 + Mes(data2));
}

int Ano(TDateTime data)
{
    return YearOf(data);
}

int Mes(TDateTime data)
{
    return MonthOf(data);
}

TDateTime UltimoDiaTdt(TDateTime data)
{
    int a, m, d;
    DecodeDate(data, a, m, d);
    return EncodeDate(a, m, DaysInAMonth(a, m));
}

int Juliano(TDateTime data)
{
    return static_cast<int>(FromQDate(ToQDate(data)));
}

bool IsDate(const QString& texto)
{
    TDateTime d = 0;
    return TryStrToDate(texto.trimmed(), d);
}

bool IsNumber(const QString& texto)
{
    // Escaped because a separator such as "." would otherwise match any character, letting "1x5"
    // pass.
    const QString dec = QRegularExpression::escape(QString(FormatSettings().DecimalSeparator));
    const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)$").arg(dec));
    return numero.match(texto.trimmed()).hasMatch();
}

int NumStr(const QString& texto, QChar caracter)
{
    return int(texto.count(caracter));
}

QString RetiraStrings(const QString& retirar, const QString& texto)
{
    if (retirar.isEmpty())
        return texto;
    QString r = texto;
    // The result is not searched again from its start: taking "ab" out of "aabb" leaves "ab".
    r.remove(retirar, Qt::CaseSensitive);
    return r;
}

namespace {

// Month count (year * 12 + month - 1) of a "YYYYMM" text.
int MesesAnoMes(const QString& anoMes)
{
    static const QRegularExpression formato(QStringLiteral("^(\\d{4})(\\d{2})$"));
    const auto m = formato.match(anoMes.trimmed());
    // A text of the wrong shape gets month 0, so the range test below rejects it together with
    // months such as 13.
    const int mes = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (mes < 1 || mes > 12)
        throw EConvertError(QStringLiteral("Mês/ano inválido: '%1'.").arg(anoMes));
    // Month minus 1 makes / 12 and % 12 split the count cleanly: "202612" gives 24323, which
    // splits back into 2026 and 11.
    return m.captured(1).toInt() * 12 + mes - 1;
}

}  // namespace

QString AmPMesAno(const QString& anoMes)
{
    const int meses = MesesAnoMes(anoMes);
    return Dois(meses % 12 + 1) + u'/' + Quatro(meses / 12);
}

QString SomaMesAnoMes(const QString& anoMes, int meses)
{
    const int total = MesesAnoMes(anoMes) + meses;
    // A negative total would split wrongly, since -1 % 12 is -1 and the month would read 00; a
    // year above 9999 would not fit four digits.
    if (total < 0 || total / 12 > 9999)
        throw EConvertError(QStringLiteral("Mês/ano inválido: '%1' mais %2 meses.").arg(anoMes).arg(meses));
    return Quatro(total / 12) + Dois(total % 12 + 1);
}

// ---- Cript / DeCript ------------------------------------------------------

namespace {

QByteArray& ChaveAtual()
{
    static QByteArray chave;
    return chave;
}

}  // namespace

QByteArray ChaveCript()
{
    const QByteArray& chave = ChaveAtual();
    // Returned by value, so a later DefineChaveCript does not change a key already handed out.
    return chave.isEmpty() ? data::defaultPasswordKey() : chave;
}

void DefineChaveCript(const QByteArray& chave)
{
    ChaveAtual() = chave;
}

QString Cript(const QString& texto)
{
    return data::encryptPassword(texto, ChaveCript());
}

QString DeCript(const QString& texto)
{
    return data::decryptPassword(texto, ChaveCript());
}
