/*
 * Builds the Portuguese messages for typed values that are refused, taking the conversion failures
 * from one table by kind and composing the texts for length and earliest year in place.
 */
#include "platform/data/ConversionTexts.h"
#include "platform/data/EntryRefusals.h"

namespace data {

namespace {

struct ConversionText {
    ConversionFailure kind;
    const char* text;  // %1 the value as typed, %2 the field's name
};

// clang-format off
const ConversionText Table[] = {
    {ConversionFailure::Integer,    "'%1' não é um número inteiro válido"},
    {ConversionFailure::Float,      "'%1' não é um número válido"},
    {ConversionFailure::Date,       "'%1' não é uma data válida"},
    {ConversionFailure::Time,       "'%1' não é uma hora válida"},
    {ConversionFailure::DateTime,   "'%1' não é uma data e hora válida"},
    {ConversionFailure::Boolean,    "'%1' não é um valor válido para o campo '%2'"},
    {ConversionFailure::OutOfRange, "%1 não é um valor válido: fora do intervalo permitido"},
    };
// clang-format on

}  // namespace

QString conversionMessage(ConversionFailure kind, const QString& value, const QString& fieldName)
{
    for (const ConversionText& t : Table)
        if (t.kind == kind) {
            const QString text = QString::fromUtf8(t.text);
            // The name is passed only to a text with a place for it, since Qt warns about an
            // argument without a marker. Both are replaced in one pass, so a "%2" typed by the
            // user stays as typed.
            return text.contains(QLatin1String("%2")) ? text.arg(value, fieldName) : text.arg(value);
        }
    // A kind without a row in the table answers with the typed value alone.
    return value;
}

QString tooLongMessage(int size)
{
    return QStringLiteral("Texto não aceito: o campo aceita até %1 caracteres.").arg(size);
}

QString dateBefore1900Message(const QString& value)
{
    return QStringLiteral("'%1' não é uma data válida: o ano deve ser de %2 em diante").arg(value).arg(kFirstYear);
}

}  // namespace data
