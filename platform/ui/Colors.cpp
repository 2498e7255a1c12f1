/*
 * Converts colours between the 32-bit value, its text and Qt's QColor. One table of names serves
 * both text directions. System colours are looked up in the palette at the moment of the call, so
 * a QColor made from one does not follow later palette changes and turns back into plain RGB.
 */
#include "platform/ui/Colors.h"

#include "platform/data/ConversionTexts.h"
#include "platform/data/Exceptions.h"

#include <QApplication>
#include <QPalette>

namespace {

struct NamedColor {
    TColor Color;
    const char* Name;
};

constexpr NamedColor kNamedColors[] = {
    {clBlack, "clBlack"},         {clMaroon, "clMaroon"},       {clGreen, "clGreen"},
    {clOlive, "clOlive"},         {clNavy, "clNavy"},           {clPurple, "clPurple"},
    {clTeal, "clTeal"},           {clGray, "clGray"},           {clSilver, "clSilver"},
    {clRed, "clRed"},             {clLime, "clLime"},           {clYellow, "clYellow"},
    {clBlue, "clBlue"},           {clFuchsia, "clFuchsia"},     {clAqua, "clAqua"},
    {clWhite, "clWhite"},         {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},         {clMedGray, "clMedGray"},     {clBtnFace, "clBtnFace"},
    {clWindow, "clWindow"},       {clWindowText, "clWindowText"}, {clHighlight, "clHighlight"},
    {clNone, "clNone"},           {clDefault, "clDefault"},
};

constexpr quint32 kSystemColorFlag = 0x80000000u;

}  // namespace

QString ColorToString(TColor color)
{
    for (const NamedColor& n : kNamedColors)
        if (n.Color == color)
            return QString::fromLatin1(n.Name);
    // The unsigned cast keeps values with the high bit set in eight digits; 0x123456 becomes
    // $00123456.
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& text)
{
    const QString t = text.trimmed();
    for (const NamedColor& n : kNamedColors)
        if (t.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0)
            return n.Color;
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = qint64(t.mid(1).toUInt(&ok, 16));
    else
        value = t.toLongLong(&ok);
    // Both signed and unsigned spellings are taken: -2147483643 and 2147483653 each give clWindow.
    if (!ok || value < INT_MIN || value > qint64(UINT_MAX))
        throw EConvertError(data::conversionMessage(data::ConversionFailure::Integer, text));
    return TColor(quint32(value));
}

QColor ColorToQColor(TColor color)
{
    // Read as RGB, clNone would come out white and clDefault black.
    if (color == clDefault || color == clNone)
        return {};
    const quint32 c = quint32(color);
    if (c & kSystemColorFlag) {
        const QPalette pal = QApplication::palette();
        // clBtnFace, index 0x0F, takes the default branch, as does an index without a case.
        switch (c & 0xFF) {
        case 0x05: return pal.color(QPalette::Base);
        case 0x08: return pal.color(QPalette::Text);
        case 0x0D: return pal.color(QPalette::Highlight);
        default: return pal.color(QPalette::Button);
        }
    }
    // Red sits in the lowest byte, so clMaroon, 0x000080, gives red 128.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color)
{
    // Alpha is not carried over: a half-transparent red gives clRed.
    if (!color.isValid())
        return clDefault;
    return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}
