#include "client/utils/uFuncoes.h"

#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The fixed-point writer keeps at most 18 decimals; TruncaDecimais writes one
// more than it keeps.
constexpr int kMaxDecimaisTrunca = 17;

}  // namespace

QString ExtraiCampo(const QString& texto, int campo, QChar separador)
{
    if (campo < 1)
        return {};
    qsizetype inicio = 0;
    for (int i = 1; i < campo; ++i) {
        const qsizetype sep = texto.indexOf(separador, inicio);
        if (sep < 0)
            return {};
        inicio = sep + 1;
    }
    const qsizetype fim = texto.indexOf(separador, inicio);
    return texto.mid(inicio, fim < 0 ? -1 : fim - inicio);
}

QString LimpaVirgulas(const QString& texto)
{
    QString s = texto.trimmed();
    if (s.startsWith(u','))
        s.remove(0, 1);
    if (s.endsWith(u','))
        s.chop(1);
    return s.trimmed();
}

int ContaOcorrencias(const QString& texto, const QString& parte)
{
    if (parte.isEmpty())
        return 0;
    int n = 0;
    for (qsizetype p = texto.indexOf(parte); p >= 0; p = texto.indexOf(parte, p + 1))
        ++n;
    return n;
}

void SubstituiTexto(const QString& antigo, const QString& novo, QString& texto)
{
    if (antigo.isEmpty() || !texto.contains(antigo))
        return;
    texto.replace(antigo, novo, Qt::CaseSensitive);
}

QString AjustaTamanho(const QString& texto, const QString& modo, int tamanho)
{
    const int largura = std::max(tamanho, 0);
    if (texto.size() >= largura)
        return texto.left(largura);
    if (modo == u"A")
        return texto.leftJustified(largura, u' ');
    if (modo == u"N")
        return texto.rightJustified(largura, u'0');
    return {};
}

QString TextoCampoArquivo(const QString& texto, const QString& separador)
{
    static const QString kQuebrasLinha = QStringLiteral("\n\v\f\r\u0085\u2028\u2029");
    QString r = texto;
    for (QChar& c : r)
        if (kQuebrasLinha.contains(c))
            c = u' ';
    if (!separador.isEmpty())
        r.replace(separador, QStringLiteral(" "));
    return Win1252Text(r);
}

QString PreencheTexto(const QString& texto, int tamanho, bool esquerda, QChar caracter)
{
    const int largura = std::max(tamanho, 0);
    const QChar preenche = caracter.isNull() ? QChar(u' ') : caracter;
    const QString s = texto.left(largura);
    return esquerda ? s.rightJustified(largura, preenche) : s.leftJustified(largura, preenche);
}

QString AplicaMascara(const QString& valor, const QString& mascara)
{
    QString resultado = mascara;
    QString v = valor.trimmed().left(mascara.size());

    if (mascara.contains(u'#')) {
        qsizetype j = 0;
        for (qsizetype i = 0; i < resultado.size() && j < v.size(); ++i)
            if (resultado[i] == u'#')
                resultado[i] = v[j++];
        resultado.replace(u'#', u' ');
        return resultado;
    }

    if (mascara.contains(u'9')) {
        resultado.replace(u'9', u' ');
        qsizetype j = v.size() - 1;
        for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
            if (resultado[i] == u' ')
                resultado[i] = v[j--];
        return resultado;
    }

    if (mascara.contains(u'0')) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        const bool negativo = ok && n < 0;
        if (negativo)
            v = v.mid(1);  // the digits without the sign: the absolute value as written
        qsizetype j = v.size() - 1;
        for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
            if (resultado[i] == u'0')
                resultado[i] = v[j--];
        if (negativo && !resultado.isEmpty())
            resultado[0] = u'-';
        return resultado;
    }

    return resultado;
}

QString AplicaMascaraDireita(const QString& valor, const QString& mascara)
{
    QString resultado = mascara;
    const QString v = valor.trimmed();
    if (!mascara.contains(u'#'))
        return resultado;
    qsizetype j = v.size() - 1;
    for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
        if (resultado[i] == u'#')
            resultado[i] = v[j--];
    resultado.replace(u'#', u' ');
    return resultado;
}

QString FormataCPF(const QString& cpf)
{
    QString s = cpf;
    if (s.size() < 11)
        s = s.rightJustified(11, u'0');
    return AplicaMascaraDireita(s, QStringLiteral("###.###.###-##"));
}

static int DigitoCNPJ(const QString& digitos)
{
    // Weights 2..9 and again from 2, starting at the rightmost digit.
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool ValidaCNPJ(const QString& cnpj)
{
    if (cnpj.size() > 14)
        return false;
    const QString s = cnpj.rightJustified(14, u'0');
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    const int d1 = DigitoCNPJ(s.left(12));
    const int d2 = DigitoCNPJ(s.left(12) + QString::number(d1));
    return QString::number(d1) == s.mid(12, 1) && QString::number(d2) == s.mid(13, 1);
}

double StrParaFloat(const QString& texto)
{
    if (texto.isEmpty())
        return 0;
    const QString s = FormatSettings().DecimalSeparator == u'.' ? RetiraStrings(QStringLiteral(","), texto)
                                                                 : RetiraStrings(QStringLiteral("."), texto);
    return StrToFloat(s);
}

bool StrParaBoolean(const QString& texto)
{
    return texto == u"True";
}

double Arredonda(int expoente, double valor)
{
    const double p = std::pow(10.0, expoente);
    // The value counted in units of p; for a negative exponent multiplied by
    // the exact 10^-expoente (for cents the product is exact), where dividing
    // by the double 0.01, a hair above a hundredth, would take 2 x 10^-17 of
    // the value off (two thousandths of a cent at 10^12).
    long double unidades = valor;
    if (expoente < 0 && expoente >= -27) {
        long double escala = 1;  // 10^27 still holds exactly
        for (int i = 0; i < -expoente; ++i)
            escala *= 10;
        unidades *= escala;
    } else {
        unidades /= p;
    }
    // The addend p * 0.0001 lifts a half that the double holds a hair below
    // it. A double stands up to half its last place off the decimal it was
    // read from, and beyond 10^8 (with cents) that is more than the addend: so
    // the addend is never less than the value's whole last place in units
    // (its size times the double's precision). 999,999,999.995 still goes up
    // to 1,000,000,000.00, and a value not on a half stays on its side.
    const long double acrescimo = std::max(static_cast<long double>(p) * 0.0001L,
                                           std::fabs(unidades) * std::numeric_limits<double>::epsilon());
    const long double q = unidades + acrescimo;
    // The 64-bit whole number the platform's Round goes through.
    constexpr long double limite = 9223372036854775807.0L;
    if (!std::isfinite(static_cast<double>(q)) || std::fabs(q) >= limite)
        throw EMathError(QStringLiteral("Valor fora do intervalo para arredondamento: %1").arg(valor));
    const long double inteiro = std::nearbyintl(q);  // the default mode: halves to even
    // Dividing the whole number by an exact power of ten gives the double nearest the
    // decimal (1001 / 1000 is 1.001 as typed); multiplying by an inexact 0.001 could be
    // one unit off in the last place.
    if (expoente < 0 && expoente >= -22)
        return static_cast<double>(inteiro) / std::pow(10.0, -expoente);
    return static_cast<double>(inteiro * static_cast<long double>(p));
}

double TruncaDecimais(int decimais, double valor)
{
    const int n = std::clamp(decimais, 0, kMaxDecimaisTrunca);
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e15)
        return valor;  // no fraction a double can hold at this size
    if (std::signbit(valor)) {
        const double r = -TruncaDecimais(n, -valor);
        return r == 0 ? 0.0 : r;  // no negative zero from -0.001
    }
    // The fraction is written with one decimal more than kept, rounded there
    // ("0,350" for 2.3499 to two decimals, "1,000" for 0.9996), and that text is
    // cut after the kept decimals. The fiscal amounts rely on the carry: a value
    // computed a hair below a cent boundary lands on it.
    const double inteiro = std::trunc(valor);
    const QString fracao = FloatToStrF2(valor - inteiro, n + 1);
    const qsizetype separador = fracao.indexOf(FormatSettings().DecimalSeparator);
    const qint64 parteInteira = qint64(inteiro) + (fracao.startsWith(u'1') ? 1 : 0);
    const QString decimaisMantidos = fracao.mid(separador + 1, n);
    // Read back as one decimal text, so the result is the double nearest it.
    const QString texto = n == 0 ? QString::number(parteInteira)
                                 : QString::number(parteInteira) + u'.' + decimaisMantidos;
    return texto.toDouble();
}

QString RetiraAcentos(const QString& texto)
{
    static const QString comAcento = QStringLiteral("àáâãÀÁÂÃéêÉÊíÍóôõÓÔÕúÚçÇ");
    static const QString semAcento = QStringLiteral("aaaaAAAAeeEEiIoooOOOuUcC");
    static const QString mantidos = QStringLiteral(".:;-\\/[]()*,_@");
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || mantidos.contains(c))
            continue;
        const qsizetype i = comAcento.indexOf(c);
        c = i >= 0 ? semAcento[i] : QChar(u' ');
    }
    return r;
}

QString MaiusculaComAcento(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFC && u != 0xF7))
            c = QChar(char16_t(u - 32));
    }
    return r;
}

static bool Contem(const QString& texto, bool (*teste)(char16_t))
{
    for (QChar c : texto)
        if (teste(c.unicode()))
            return true;
    return false;
}

bool TemCaracterEspecial(const QString& texto)
{
    static const QString especiais = QStringLiteral("!-,.@#$%\u00A8&*()_;:?/\\[]{}=+");
    for (QChar c : texto)
        if (especiais.contains(c))
            return true;
    return false;
}

bool TemNumero(const QString& texto)
{
    return Contem(texto, [](char16_t u) { return u >= u'0' && u <= u'9'; });
}

bool TemMaiuscula(const QString& texto)
{
    return Contem(texto, [](char16_t u) { return u >= u'A' && u <= u'Z'; });
}

bool TemMinuscula(const QString& texto)
{
    return Contem(texto, [](char16_t u) { return u >= u'a' && u <= u'z'; });
}

int AvaliaForcaSenha(const QString& senha)
{
    if (senha.size() <= 6)
        return 0;
    int pontos = senha.size() == 7 ? 10 : 20;
    for (bool tem : {TemCaracterEspecial(senha), TemNumero(senha), TemMaiuscula(senha), TemMinuscula(senha)})
        if (tem)
            pontos += 20;
    if (pontos == 100)
        return 2;
    return pontos > 69 ? 1 : 0;
}

bool VerificaMarcaLeap(const QString& marca, bool incluiFiat)
{
    return marca == u"LEAP" || (incluiFiat && marca == u"FIAT");
}
