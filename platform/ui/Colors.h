#pragma once
// The platform's colour values: a 32-bit TColor holding 00BBGGRR for an RGB
// colour, or a system colour (high byte 0x80, low byte the system colour's
// index) or clNone/clDefault. Their text form is the constant's name where the
// colour has one ("clWhite", "clBtnFace", "clDefault"), else "$" followed by
// eight hexadecimal digits.
#include <QColor>
#include <QString>

using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clWindow = TColor(0x80000005);
constexpr TColor clWindowText = TColor(0x80000008);
constexpr TColor clHighlight = TColor(0x8000000D);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The text form of a colour.
QString ColorToString(TColor color);
// The colour of a text form; EConvertError when the text is neither a known
// name nor a number ("$" hexadecimal or decimal).
TColor StringToColor(const QString& text);
// A Qt colour for painting: system colours from the application's palette;
// clDefault and clNone give an invalid colour (the widget's own palette).
QColor ColorToQColor(TColor color);
// The TColor of an RGB Qt colour (an invalid one gives clDefault).
TColor QColorToColor(const QColor& color);
