#include "client/utils/uQVUtils.h"

#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

#include <QMessageAuthenticationCode>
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
    r.remove(retirar, Qt::CaseSensitive);
    return r;
}

namespace {

// Month count (year * 12 + month - 1) of a "YYYYMM" text.
int MesesAnoMes(const QString& anoMes)
{
    static const QRegularExpression formato(QStringLiteral("^(\\d{4})(\\d{2})$"));
    const auto m = formato.match(anoMes.trimmed());
    const int mes = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (mes < 1 || mes > 12)
        throw EConvertError(QStringLiteral("Mês/ano inválido: '%1'.").arg(anoMes));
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
    if (total < 0 || total / 12 > 9999)
        throw EConvertError(QStringLiteral("Mês/ano inválido: '%1' mais %2 meses.").arg(anoMes).arg(meses));
    return Quatro(total / 12) + Dois(total % 12 + 1);
}

// ---- Cript / DeCript ------------------------------------------------------

namespace {

constexpr int kTamanhoTag = 16;

QByteArray& ChaveAtual()
{
    static QByteArray chave;
    return chave;
}

QByteArray Hmac(const QByteArray& chave, const QByteArray& dados)
{
    return QMessageAuthenticationCode::hash(dados, chave, QCryptographicHash::Sha256);
}

QByteArray Fluxo(const QByteArray& chaveEnc, const QByteArray& tag, qsizetype tamanho)
{
    QByteArray fluxo;
    for (quint32 bloco = 0; fluxo.size() < tamanho; ++bloco) {
        QByteArray entrada = tag;
        for (int i = 3; i >= 0; --i)
            entrada.append(char((bloco >> (8 * i)) & 0xFF));
        fluxo += Hmac(chaveEnc, entrada);
    }
    fluxo.truncate(tamanho);
    return fluxo;
}

void Chaves(QByteArray& mac, QByteArray& enc)
{
    const QByteArray chave = ChaveCript();
    mac = Hmac(chave, QByteArrayLiteral("mac"));
    enc = Hmac(chave, QByteArrayLiteral("enc"));
}

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

}  // namespace

QByteArray ChaveCript()
{
    const QByteArray& chave = ChaveAtual();
    return chave.isEmpty() ? QByteArrayLiteral("QV-Utils-01/Senhas-Usuarios") : chave;
}

void DefineChaveCript(const QByteArray& chave)
{
    ChaveAtual() = chave;
}

QString Cript(const QString& texto)
{
    QByteArray mac, enc;
    Chaves(mac, enc);
    const QByteArray claro = texto.toUtf8();
    const QByteArray tag = Hmac(mac, claro).left(kTamanhoTag);
    QByteArray cifrado = claro;
    const QByteArray fluxo = Fluxo(enc, tag, claro.size());
    for (qsizetype i = 0; i < cifrado.size(); ++i)
        cifrado[i] = char(cifrado[i] ^ fluxo[i]);
    return QString::fromLatin1((tag + cifrado).toBase64(kBase64));
}

QString DeCript(const QString& texto)
{
    const auto invalida = [] { return EConvertError(QStringLiteral("Senha criptografada inválida.")); };
    const QByteArray ascii = texto.toLatin1();
    if (QString::fromLatin1(ascii) != texto)
        throw invalida();
    const auto decodificado = QByteArray::fromBase64Encoding(ascii, kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado || decodificado.decoded.size() < kTamanhoTag)
        throw invalida();
    QByteArray mac, enc;
    Chaves(mac, enc);
    const QByteArray tag = decodificado.decoded.left(kTamanhoTag);
    QByteArray claro = decodificado.decoded.mid(kTamanhoTag);
    const QByteArray fluxo = Fluxo(enc, tag, claro.size());
    for (qsizetype i = 0; i < claro.size(); ++i)
        claro[i] = char(claro[i] ^ fluxo[i]);
    // Compare the tags in constant time.
    const QByteArray esperado = Hmac(mac, claro).left(kTamanhoTag);
    unsigned char diferenca = 0;
    for (int i = 0; i < kTamanhoTag; ++i)
        diferenca |= static_cast<unsigned char>(esperado[i] ^ tag[i]);
    if (diferenca != 0)
        throw invalida();
    return QString::fromUtf8(claro);
}
