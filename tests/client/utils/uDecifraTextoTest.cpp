#include "client/utils/uDecifraTexto.h"

#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(DecifraTexto, ReadsBackWhatCifraTextoWrites)
{
    QString todos;
    for (char16_t c = 33; c < 127 && todos.size() < 40; c += 2)
        todos += QChar(c);
    for (const QString& valor : {QString(), QStringLiteral("a"), QStringLiteral("masterkey"), QStringLiteral("Zz09!~\"\\'"),
                                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"), todos}) {
        const QString linha = utils::cifraTexto(valor);
        EXPECT_EQ(linha.size(), 255) << valor.toStdString();
        EXPECT_FALSE(linha.contains(valor.isEmpty() ? QStringLiteral("\n") : valor)) << valor.toStdString();
        EXPECT_EQ(utils::cifraTexto(valor), linha);
        EXPECT_EQ(DecifraTexto(linha), valor);
        EXPECT_EQ(DecifraTexto(linha + QStringLiteral("\r\n")), valor);  // the line break of the file
    }
}

TEST(DecifraTexto, ShortLineFailsClearly)
{
    EXPECT_THROW(DecifraTexto(QString()), EConvertError);
    EXPECT_THROW(DecifraTexto(QStringLiteral("masterkey")), EConvertError);
    EXPECT_THROW(DecifraTexto(utils::cifraTexto(QStringLiteral("x")).mid(1)), EConvertError);
}

TEST(DecifraTexto, KeyCharacterGivesTheLength)
{
    const QString linha = utils::cifraTexto(QStringLiteral("abcdef"));
    // Changing the key character to the one of a shorter value keeps the last characters met.
    const QString curta = utils::cifraTexto(QStringLiteral("abc"));
    EXPECT_EQ(DecifraTexto(linha.left(254) + curta.back()), u"def");
    // A key character outside the key alphabet stands for the empty value.
    EXPECT_EQ(DecifraTexto(linha.left(254) + utils::cifraTexto(QString()).back()), u"");
}

TEST(CifraTexto, RefusesWhatCannotBeWritten)
{
    EXPECT_THROW(utils::cifraTexto(QString(41, u'a')), EConvertError);
    EXPECT_THROW(utils::cifraTexto(QStringLiteral("com espaço")), EConvertError);
    EXPECT_THROW(utils::cifraTexto(QStringLiteral("ação")), EConvertError);
}

}  // namespace
