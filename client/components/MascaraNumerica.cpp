/*
 * Decides whether a text fits a numeric display mask and words the refusal, in Portuguese, when it
 * does not. maskCapacity() is the base: fitsMask() and refusalText() compare digit counts with it,
 * and calculatorText() rounds to its decimals. Masks write the decimal point as '.', while the
 * texts checked here write it as ','. refusalOf() and calculatorFit() join the check to its
 * outcome for callers. Only CtrlCounter, which recognises a double Ctrl, keeps state between
 * calls.
 */
#include "client/components/MascaraNumerica.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace components {

namespace {
const QString kMascaraLonga = QStringLiteral("############0");
constexpr int kMaxFractionChars = 10;

int countDigits(const QString& part)
{
    int n = 0;
    for (QChar c : part)
        if (c == u'#' || c == u'0')
            ++n;
    return n;
}
}  // namespace

QString normalizedMask(const QString& mask)
{
    // Only these two exact masks are replaced, and the replacement has no decimals: under ",0.##"
    // a text with a ',' no longer fits.
    if (mask == QLatin1String(",0.##") || mask == QLatin1String("0"))
        return kMascaraLonga;
    return mask;
}

MaskCapacity maskCapacity(const QString& mask)
{
    // Positions count from 1, as the split rule is written: a separator in the
    // first place does not split.
    int split = mask.indexOf(u'.');
    if (split < 1)
        split = mask.indexOf(u':');
    MaskCapacity c;
    // Covers both no separator (-1) and one in first place (0). ".00" therefore counts as two
    // integer digits and no decimals.
    if (split < 1) {
        c.integerDigits = countDigits(mask);
        return c;
    }
    c.integerDigits = countDigits(mask.left(split));
    c.fractionDigits = countDigits(mask.mid(split + 1, kMaxFractionChars));
    return c;
}

QString capacityText(const QString& mask)
{
    QString s = mask;
    s.remove(u',');
    // The grouping commas have to be gone before this, or they could not be told from the decimal
    // comma written here.
    s.replace(u'.', u',');
    for (QChar& c : s)
        if (c == u'#' || c == u'0')
            c = u'9';
    return s;
}

bool isNumericText(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    s.remove(u',');
    s.remove(u'.');
    for (QChar c : s)
        if (c != u'-' && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

bool semNumero(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }) &&
           std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == u'-' || c == u','; });
}

bool fitsMask(const QString& text, const QString& mask)
{
    const MaskCapacity cap = maskCapacity(mask);
    const bool fraction = mask.contains(u'.');
    const QString limpo = text.trimmed();
    QString numero = limpo.startsWith(u'-') ? limpo.mid(1) : limpo;
    const qsizetype virgula = numero.indexOf(u',');
    // A ',' needs a mask with a '.', and a second one is refused under every mask.
    if (virgula >= 0 && (!fraction || numero.indexOf(u',', virgula + 1) >= 0))
        return false;
    // A whole number under a mask is a count (a code, a year, an order, a
    // width): it takes no sign.
    if (!fraction && limpo.startsWith(u'-'))
        return false;
    const QString inteiro = virgula < 0 ? numero : numero.left(virgula);
    const QString decimais = virgula < 0 ? QString() : numero.mid(virgula + 1);
    for (const QString& parte : {inteiro, decimais})
        for (QChar c : parte)
            if (!(c >= u'0' && c <= u'9'))
                return false;
    // Under "##0.00", "123,4" fits (3 and 1 digits against 3 and 2) and "1234,5" does not. Leading
    // zeros count as digits, the sign does not, and either side of the ',' may be empty.
    return inteiro.size() <= cap.integerDigits && decimais.size() <= cap.fractionDigits;
}

}  // namespace components

#include "platform/data/Formats.h"

namespace components {

namespace {

bool quebraDeLinha(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

// A character the user cannot see named by what it is.
QString nomeDoCaractere(QChar c)
{
    if (quebraDeLinha(c))
        return QStringLiteral("A quebra de linha não é aceita");
    if (c == u'\t')
        return QStringLiteral("A tabulação não é aceita");
    return QStringLiteral("O caractere \"%1\" não é aceito").arg(c);
}

// The text as a refusal shows it: line breaks and tabs as blanks.
QString comoMostrado(QString text)
{
    for (QChar& c : text)
        if (quebraDeLinha(c) || c == u'\t')
            c = u' ';
    return text;
}

bool algarismo(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString withoutGrouping(const QString& text)
{
    if (!text.contains(u'.'))
        return text;
    const QString t = text.trimmed();
    const qsizetype inicio = t.startsWith(u'-') ? 1 : 0;
    const qsizetype virgula = t.indexOf(u',');
    // A '.' after the decimal comma, as in "1,234.5", is not grouping, so the text goes back
    // untouched.
    if (virgula >= 0 && t.indexOf(u'.', virgula) >= 0)
        return text;
    // For "-1.234,5" this takes "1.234", between the sign and the comma, and splits it into "1"
    // and "234". Without a comma, the length -1 takes the rest of the text.
    const QStringList grupos = t.mid(inicio, virgula < 0 ? -1 : virgula - inicio).split(u'.');
    for (qsizetype i = 0; i < grupos.size(); ++i) {
        const QString& g = grupos.at(i);
        // A group is never led by a 0 ("0.500" is a decimal point, not 500).
        const bool tamanho = i == 0 ? g.size() >= 1 && g.size() <= 3 && !g.startsWith(u'0') : g.size() == 3;
        if (!tamanho || !std::all_of(g.cbegin(), g.cend(), algarismo))
            return text;
    }
    // The dots come out of the text as given, so blanks around it stay; fitsMask() trims them
    // itself.
    return QString(text).remove(u'.');
}

QString characterRefusal(const QString& text, QChar c)
{
    return QStringLiteral("Valor não aceito: %1. ").arg(comoMostrado(text)) + nomeDoCaractere(c) +
           QStringLiteral(": o campo aceita só números.");
}

// Expects a text that fitsMask() has turned down: one that fits would run through to the last line
// and be refused for its size. The order of the tests decides which reason is named.
QString refusalText(const QString& digitado, const QString& mask)
{
    const QString text = digitado.trimmed();
    QString mostrado = text;
    for (QChar& c : mostrado)
        if (quebraDeLinha(c) || c == u'\t')
            c = u' ';
    const QString recusa = QStringLiteral("Valor não aceito: %1. ").arg(mostrado);
    const bool decimais = mask.contains(u'.');
    bool virgula = false;
    // Returns at the first character that does not belong. A text that gets past the loop holds
    // only digits, at most one ',' and perhaps a leading '-', which the size counts below rely on.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            continue;
        if (c == u'-') {
            if (i > 0)
                return recusa + QStringLiteral("O sinal \"-\" só é aceito no início do número.");
            // A leading '-' is let by even under a mask without decimals and is refused after the
            // loop, so "-1a" under "##0" names the "a" first.
            continue;
        }
        if (c == u',') {
            if (!decimais)
                return recusa + QStringLiteral("O campo não aceita casas decimais: a \",\" não é aceita.");
            if (virgula)
                return recusa + QStringLiteral("O número já tem a vírgula decimal: a segunda \",\" não é aceita.");
            virgula = true;
            continue;
        }
        if (c == u'.')
            return recusa + QStringLiteral("O caractere \".\" não é aceito: a vírgula \",\" separa os decimais.");
        return recusa + nomeDoCaractere(c) + QStringLiteral(": o campo aceita só números.");
    }
    if (!decimais && text.startsWith(u'-'))
        return recusa + QStringLiteral("O campo não aceita números negativos: o sinal \"-\" não é aceito.");
    // Too many decimals for a number whose whole part fits: the decimals are
    // what the field does not take.
    const MaskCapacity cap = maskCapacity(mask);
    const QString semSinal = text.startsWith(u'-') ? text.mid(1) : text;
    const qsizetype posVirgula = semSinal.indexOf(u',');
    const qsizetype inteiros = posVirgula < 0 ? semSinal.size() : posVirgula;
    const qsizetype casas = posVirgula < 0 ? 0 : semSinal.size() - posVirgula - 1;
    // "12,345" under "##0.00" has 2 whole digits, which fit, and 3 decimals, so the message speaks
    // of 2 decimal places. A mask ending in its '.' has no decimals to offer and falls through to
    // the largest number.
    if (inteiros <= cap.integerDigits && casas > cap.fractionDigits && cap.fractionDigits > 0)
        return recusa + (cap.fractionDigits == 1 ? QStringLiteral("O campo aceita só 1 casa decimal.")
                                                 : QStringLiteral("O campo aceita até %1 casas decimais.")
                                                       .arg(cap.fractionDigits));
    // capacityText() gives the nines without grouping; formatting them with the mask puts the
    // grouping back, "999999,99" becoming "999.999,99" under "###,##0.00".
    const QString maximo = FormatFloat(mask, StrToFloat(capacityText(mask)));
    return recusa + QStringLiteral("O campo aceita números até %1.").arg(maximo);
}

QString refusalOf(const QString& text, const QString& mask)
{
    return fitsMask(text, mask) ? QString() : refusalText(text, mask);
}

}  // namespace components

#include <QFocusEvent>
#include <Qt>

namespace components {

CalculatorFit calculatorFit(const QString& mask, const DecimalExato& result)
{
    const QString mascara = normalizedMask(mask);
    // A mask that does not reduce to digits and separators has no capacity to compare with. An
    // empty one ends here too.
    if (!isNumericText(capacityText(mascara)))
        return CalculatorFit::Dropped;
    // The rounded text is what gets tested, so surplus decimals never cause a refusal; 1000 under
    // "##0.00" is refused for its four whole digits.
    return fitsMask(calculatorText(result, mascara), mascara) ? CalculatorFit::Taken : CalculatorFit::Refused;
}

QString calculatorText(const DecimalExato& result, const QString& mask)
{
    const int decimais = maskCapacity(normalizedMask(mask)).fractionDigits;
    // Rounding comes before the digits are counted because it can add one: 999999999999999,9
    // rounded to no decimals has 16 whole digits, not 15.
    const DecimalExato arredondado = result.arredondado(decimais);
    // A number of more than 15 whole digits is written with every decimal
    // place of the mask, as the field would show it: no mask holds it, and
    // its refusal names it whole.
    constexpr int kMaisAlgarismosSemExpoente = 15;
    if (arredondado.algarismosInteiros() <= kMaisAlgarismosSemExpoente)
        return arredondado.texto();
    return arredondado.textoFixo(decimais);
}

void CtrlCounter::seen(int key)
{
    // Ctrl is left alone here because press() counts it; counting in both would make one key-down
    // look like two.
    if (key != Qt::Key_Control)
        count_ = 0;
}

bool CtrlCounter::press(int key)
{
    if (key != Qt::Key_Control) {
        count_ = 0;
        return false;
    }
    if (++count_ < 2)
        return false;
    // Starting over makes the result true at the second and fourth Ctrl in a row, not at the
    // third.
    count_ = 0;
    return true;
}

}  // namespace components

namespace components {

bool movesBetweenControls(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

}  // namespace components
