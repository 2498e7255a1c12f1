// Checks and reshaping of typed values: chassis numbers, CEPs by state, dealer
// codes by brand, year-month texts, CPF/CNPJ masks, forbidden characters and
// the character removers.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "platform/data/Exceptions.h"

namespace {

using Validacao = teste::FuncoesGerais;

// Decodes UTF-8, so an accented letter becomes one character; fromLatin1, used below for plain
// ASCII entries, would turn it into two.
QString U(const char* s) { return QString::fromUtf8(s); }

// The results met here are 0 for accepted, 2 for a length other than 17 (empty text included) and
// 3 for a forbidden character.
TEST_F(Validacao, ChassiValidoRefusesTheWrongLengthAndEachForbiddenCharacter)
{
    const QString base = QStringLiteral("9BWZZZ377VT004251");
    // The cases below cut this number to 16 and add one character, so it must be exactly 17 long
    // or they would test the length rule instead.
    ASSERT_EQ(base.size(), 17);
    EXPECT_EQ(modulo().ChassiValido(base), 0);
    EXPECT_EQ(modulo().ChassiValido(QStringLiteral("9bwzzz377vt0ioq51")), 0);  // any case; I, O and Q pass
    EXPECT_EQ(modulo().ChassiValido(base.left(16)), 2);
    EXPECT_EQ(modulo().ChassiValido(base + QLatin1Char('1')), 2);
    EXPECT_EQ(modulo().ChassiValido(QString()), 2);
    // The space stands in place of the V, so the length is still 17 and only the character rule
    // can refuse it.
    EXPECT_EQ(modulo().ChassiValido(QStringLiteral("9BWZZZ377 T004251")), 3);

    // Every one of the 36 characters, at the end of an otherwise good number.
    const QString proibidos = U("!@#$%\"&\u00A8*()<>,.;:] }[{?/\u00B0\u00AA=\u00A7\u00B4`^~+-_|");
    // Counts characters, not bytes: the five non-ASCII signs take two bytes each in UTF-8, so 41
    // bytes must decode to 36. A badly decoded literal stops the test here.
    ASSERT_EQ(proibidos.size(), 36);
    // With 16 good characters in front, code 3 can only come from the last one, which also shows
    // that the check reaches the end of the text.
    for (QChar c : proibidos)
        EXPECT_EQ(modulo().ChassiValido(base.left(16) + c), 3) << QString(c).toStdString();
    // Characters outside the set pass: apostrophe, backslash, accented letters, the ordinal "º".
    for (const char* c : {"'", "\\", "\u00C7", "\u00E3", "\u00BA"})
        EXPECT_EQ(modulo().ChassiValido(base.left(16) + U(c)), 0) << c;
}

TEST_F(Validacao, ChassiValidoSkipsTheBrandTypesQAndT)
{
    // For these types both rules are off: "X" would otherwise fail on length and the second text
    // on its space.
    for (const char* tipo : {"Q", "T"}) {
        apl.SetTipoMarca(QString::fromLatin1(tipo));
        EXPECT_EQ(modulo().ChassiValido(QStringLiteral("X")), 0) << tipo;
        EXPECT_EQ(modulo().ChassiValido(QStringLiteral("9BWZZZ377 T004251")), 0) << tipo;
    }
    // The same "X" is refused under type A, so the zeros above come from the brand type and not
    // from the text.
    apl.SetTipoMarca(QStringLiteral("A"));
    EXPECT_EQ(modulo().ChassiValido(QStringLiteral("X")), 2);
}

// The CEP comes as a number, so a leading zero is lost: 1234567 stands for 01234-567 and its
// prefix is 012, within São Paulo's range.
TEST_F(Validacao, ChecaCEPByStatePrefix)
{
    struct Caso {
        int cep;
        const char* uf;
        bool valido;
    };
    // Neighbouring values step over the borders: prefix 727 is DF and 728 is GO, and RR's 693 lies
    // between AM's 692 and 694. EX takes positive numbers, even one of nine digits, but refuses
    // -5. State codes are case-sensitive, so "sp" fails like the unknown "XX".
    const Caso casos[] = {
        {1000000, "SP", false},  {1000001, "SP", true},   {0, "SP", false},        {-5, "EX", false},
        {19999999, "SP", true},  {20000000, "SP", false}, {20000000, "RJ", true},  {28999999, "RJ", true},
        {29000000, "ES", true},  {69300000, "AM", false}, {69300000, "RR", true},  {69299999, "AM", true},
        {69400000, "AM", true},  {68900000, "AP", true},  {68899999, "PA", true},  {69900000, "AC", true},
        {72799999, "DF", true},  {72800000, "DF", false}, {72800000, "GO", true},  {73000000, "DF", true},
        {73699999, "DF", true},  {73700000, "GO", true},  {76799999, "GO", true},  {76800000, "RO", true},
        {77000000, "TO", true},  {78899999, "MT", true},  {78900000, "MT", false}, {79000000, "MS", true},
        {80000000, "PR", true},  {88000000, "SC", true},  {90000000, "RS", true},  {99999999, "RS", true},
        {12345678, "EX", true},  {12345678, "XX", false}, {12345678, "sp", false}, {1234567, "SP", true},
        {50000000, "PE", true},  {57000000, "AL", true},  {58000000, "PB", true},  {59000000, "RN", true},
        {60000000, "CE", true},  {64000000, "PI", true},  {65000000, "MA", true},  {40000000, "BA", true},
        {49000000, "SE", true},  {30000000, "MG", true},  {66000000, "PA", true},  {70000000, "DF", true},
        // Nine digits are no CEP: its first three would pass as São Paulo's.
        {123456789, "SP", false}, {123456789, "EX", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(modulo().ChecaCEP(c.cep, QString::fromLatin1(c.uf)), c.valido) << c.cep << " " << c.uf;
}

// A state whose range is split gets both parts joined by " e ". EX has a fixed text instead of a
// range, while an unknown, lower-case or empty state gives an empty text.
TEST_F(Validacao, FaixaCEPValidosTextsForMessages)
{
    const std::pair<const char*, const char*> casos[] = {
        {"SP", "01000-000 a 19999-999"},
        {"AM", "69000-000 a 69299-999 e 69400-000 a 69899-999"},
        {"DF", "70000-000 a 72799-999 e 73000-000 a 73699-999"},
        {"GO", "72800-000 a 72999-999 e 73700-000 a 76799-999"},
        {"RS", "90000-000 a 99999-999"},
        {"EX", "Intervalo não definido"},
        {"XX", ""},
        {"sp", ""},
        {"", ""},
    };
    for (const auto& [uf, texto] : casos)
        EXPECT_EQ(modulo().FaixaCEPValidos(QString::fromLatin1(uf)), U(texto)) << uf;
}

// The result is the text of the problems, empty when there are none. Each line starts with a line
// feed and ends with the suffix passed in. The fourth argument, false here, asks for the message
// to be shown.
TEST_F(Validacao, ValidarNumeroDNLinesByBrand)
{
    const QString sufixo = QStringLiteral("(Revenda)");
    struct Caso {
        const char* marca;
        const char* numero;
        const char* digito;
        const char* linhas;  // "|" between the lines
    };
    // Brands match in any case, but the closing letter does not: "12345p" fails for PEUG. The
    // first digit must be 9 for FIAT, 7 for JEEP and CHRY, 8 for LEAP. The rules add up, so one
    // empty code can give several lines; VW has only the two checks for missing values.
    const Caso casos[] = {
        {"FIAT", "912345", "1", ""},
        {"FIAT", "812345", "1", "    Código DN deve começar com dígito 9. "},
        {"FIAT", "", "1", "    Código DN deve começar com dígito 9. |    Código DN "},
        {"fiat", "912345", "", "    Digito DN "},
        {"JEEP", "712345", "2", ""},
        {"CHRY", "912345", "2", "    Código DN deve começar com dígito 7. "},
        {"leap", "712", "", "    Código DN deve começar com dígito 8. "},  // no digit line: LEAP has none
        {"LEAP", "812", "", ""},
        {"PEUG", "12345P", "", "    Digito DN "},
        {"PEUG", "12345p", "1", "    Código DN SINCOM deve terminar com a letra \"P\". "},
        {"CITR", "12345P", "1", "    Código DN SINCOM deve terminar com a letra \"C\". "},
        {"CITR", "12345C", "1", ""},
        // An empty code breaks the letter rule as well as being missing.
        {"CITR", "", "1", "    Código DN SINCOM deve terminar com a letra \"C\". |    Código DN "},
        {"PEUG", "", "", "    Código DN SINCOM deve terminar com a letra \"P\". |    Código DN |    Digito DN "},
        {"VW", "", "", "    Código DN |    Digito DN "},
        {"VW", "123", "4", ""},
    };
    for (const Caso& c : casos) {
        QString esperado;
        // Skipping empty parts matters for the cases without problems: splitting "" would
        // otherwise yield one empty part and the expected text would be a lone suffix line.
        for (const QString& linha : U(c.linhas).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            esperado += QLatin1Char('\n') + linha + sufixo;
        EXPECT_EQ(modulo().ValidarNumeroDN(U(c.numero), U(c.digito), U(c.marca), false, sufixo), esperado)
            << c.marca << " " << c.numero << " " << c.digito;
    }
}

TEST_F(Validacao, ValidarNumeroDNShowsTheLinesOnlyForTheBrandsThatRequireTheCode)
{
    // The brand asked (JEEP, CHRY, PEUG) or the session's (LEAP, FIAT) decides.
    dialogos.expectMessage(U("Informações Obrigatórias no Módulo: \n    Código DN deve começar com dígito 7. "), mrOk);
    EXPECT_FALSE(modulo().ValidarNumeroDN(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("JEEP"), true, QString()).isEmpty());
    // "1P" satisfies the letter rule, so the missing digit is the only problem left to show.
    dialogos.expectMessage(U("\n    Digito DN "), mrOk);
    modulo().ValidarNumeroDN(QStringLiteral("1P"), QString(), QStringLiteral("PEUG"), true, QString());

    // Not shown: CITR or another brand, no problem, or not asked.
    modulo().ValidarNumeroDN(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("CITR"), true, QString());
    // Both values are missing, which does produce lines for VW, so it is the brand that keeps the
    // message away.
    modulo().ValidarNumeroDN(QString(), QString(), QStringLiteral("VW"), true, QString());
    // "712" starts with 7 and the digit is given, so there is nothing to show even for a brand
    // that requires the code.
    modulo().ValidarNumeroDN(QStringLiteral("712"), QStringLiteral("1"), QStringLiteral("JEEP"), true, QString());
    modulo().ValidarNumeroDN(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("JEEP"), false, QString());

    // The CITR call that stayed silent above now shows its message, because the session's brand is
    // FIAT.
    apl.SetMarca(QStringLiteral("FIAT"));
    dialogos.expectMessage(U("\n    Código DN SINCOM deve terminar com a letra \"C\". "), mrOk);
    modulo().ValidarNumeroDN(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("CITR"), true, QString());
    // Three scripted messages were asked; the four silent calls must not have added to them.
    EXPECT_EQ(dialogos.asked().size(), 3);
}

TEST_F(Validacao, DealerCodeFormattingAndTheBrandDigit)
{
    struct Formata {
        const char* marca;
        const char* numero;
        bool formata;
        const char* esperado;
    };
    // The four brands listed with padding fill the code with zeros to six digits, so an empty one
    // becomes "000000". A longer code is kept whole, and VW or a false flag leaves the text as it
    // is.
    const Formata casos[] = {
        {"FIAT", "123", true, "000123"}, {"JEEP", "12345", true, "012345"}, {"CHRY", "1", true, "000001"},
        {"LEAP", "123456", true, "123456"}, {"LEAP", "1234567", true, "1234567"}, {"FIAT", "123", false, "123"},
        {"VW", "123", true, "123"}, {"FIAT", "", true, "000000"},
    };
    for (const Formata& c : casos) {
        // The formatter takes no brand argument; it depends on the one set in the session.
        apl.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(modulo().FormataNumeroDN(QString::fromLatin1(c.numero), QStringLiteral("9"), c.formata), QString::fromLatin1(c.esperado))
            << c.marca << " " << c.numero;
    }

    // Blanks and leading zeros go first, then one leading 7 or 8: " 0712345" becomes 712345 and
    // then "12345". "912" has neither digit and stays, while "007" ends up empty.
    const std::pair<const char*, const char*> extrai[] = {
        {" 0712345", "12345"}, {"812", "12"}, {"912", "912"}, {"  ", ""}, {"", ""}, {"007", ""}, {"70", "0"},
    };
    for (const auto& [numero, esperado] : extrai)
        EXPECT_EQ(modulo().ExtraiDigito7DoNumeroDN(QString::fromLatin1(numero)), QString::fromLatin1(esperado)) << numero;
    // Text that is not a number raises an exception instead of coming back unchanged.
    EXPECT_THROW(modulo().ExtraiDigito7DoNumeroDN(QStringLiteral("71A")), EConvertError);

    // The second argument picks the digit, 7 or 8, and must match in case: the lower-case name
    // adds nothing and the code is only trimmed.
    EXPECT_EQ(modulo().IncluiDigito7NoNumeroDN(QStringLiteral(" 12345 "), QStringLiteral("CHR_PARAMETROS")), QStringLiteral("712345"));
    EXPECT_EQ(modulo().IncluiDigito7NoNumeroDN(QStringLiteral("12345"), QStringLiteral("LEAPMOTOR")), QStringLiteral("812345"));
    EXPECT_EQ(modulo().IncluiDigito7NoNumeroDN(QStringLiteral(" 12345"), QStringLiteral("chr_parametros")), QStringLiteral("12345"));
    // The pair round-trips a stored code.
    EXPECT_EQ(modulo().ExtraiDigito7DoNumeroDN(modulo().IncluiDigito7NoNumeroDN(QStringLiteral("4321"), QStringLiteral("LEAPMOTOR"))),
              QStringLiteral("4321"));
}

// The session's brand must match in upper case here, unlike in ValidarNumeroDN, which accepts
// "fiat".
TEST_F(Validacao, ValidaMarcaKnowsTheBrandsWithDealerCodes)
{
    const std::pair<const char*, bool> casos[] = {
        {"LEAP", true}, {"FIAT", true}, {"CHRY", true}, {"JEEP", true}, {"PEUG", true}, {"CITR", true},
        {"VW", true},   {"vw", false},  {"AUDI", false}, {"ZLT", false}, {"", false},
    };
    for (const auto& [marca, valida] : casos) {
        apl.SetMarca(QString::fromLatin1(marca));
        EXPECT_EQ(modulo().ValidaMarca(), valida) << marca;
    }
}

TEST_F(Validacao, ValidarFormatoAnoMesLooksOnlyAtTheFifthCharacter)
{
    const QString erro = U("Formato inválido [%1].\rO formato correto é AAAA-MM");
    // Only a hyphen in fifth place counts, so "abcd-" passes and success does not prove a real
    // year and month. Empty text passes too, but "2024" is too short to have the hyphen.
    const std::pair<const char*, bool> casos[] = {
        {"", true}, {"2024-05", true}, {"2024-5", true}, {"abcd-", true}, {"2024/05", false}, {"202405", false}, {"2024", false},
    };
    for (const auto& [texto, aceito] : casos)
        EXPECT_EQ(modulo().ValidarFormatoAnoMes(QString::fromLatin1(texto)), aceito ? QString() : erro.arg(QString::fromLatin1(texto)))
            << texto;
}

TEST_F(Validacao, FormataCNPJCPFKeepsTheFifteenDigitLayout)
{
    // Up to 11 digits are filled with zeros to 11 and masked as a CPF; longer texts are filled or
    // cut to 15. Twelve digits thus gain three zeros: 000123456789012 becomes
    // "000.123.456/7890-12". The text already masked is cut to 15 characters and loses "-90".
    // Blank text stays empty rather than becoming zeros.
    const std::pair<const char*, const char*> casos[] = {
        {"12345678000190", "012.345.678/0001-90"},
        {"123456789012345", "123.456.789/0123-45"},
        {"1234567890123456", "123.456.789/0123-45"},  // cut to 15
        {"123456789012", "000.123.456/7890-12"},
        {"12.345.678/0001-90", "12.345.678/0001"},    // holds a "." already: only fitted
        {"12345678901", "123.456.789-01"},
        {"123", "000.000.001-23"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(modulo().FormataCNPJCPF(QString::fromLatin1(texto)), QString::fromLatin1(esperado)) << texto;
}

TEST_F(Validacao, ProcuraStringEmStringWarnsWhenTheFieldHoldsTheText)
{
    dialogos.expectMessage(U("Campo não pode conter o(s) caracter(es) [;]."), mrOk);
    EXPECT_TRUE(modulo().ProcuraStringEmString(QStringLiteral("A;B"), QStringLiteral(";")));
    dialogos.expectMessage(U("Campo não pode conter o(s) caracter(es) [||]."), mrOk);
    EXPECT_TRUE(modulo().ProcuraStringEmString(QStringLiteral("A||B"), QStringLiteral("||")));
    // The search text must occur whole: a single bar does not match "||".
    EXPECT_FALSE(modulo().ProcuraStringEmString(QStringLiteral("A|B"), QStringLiteral("||")));
    // An empty search text finds nothing, although QString itself counts it as contained in every
    // text.
    EXPECT_FALSE(modulo().ProcuraStringEmString(QStringLiteral("AB"), QString()));
    EXPECT_FALSE(modulo().ProcuraStringEmString(QString(), QStringLiteral(";")));
}

TEST_F(Validacao, TheRemovers)
{
    EXPECT_EQ(modulo().RetiraBarras(QStringLiteral("12/05/2024")), QStringLiteral("12052024"));
    EXPECT_EQ(modulo().RetiraEspacos(QStringLiteral(" A B  C ")), QStringLiteral("ABC"));
    EXPECT_EQ(modulo().RetiraPontos(QStringLiteral("123.456.789-01")), QStringLiteral("123456789-01"));
    EXPECT_EQ(modulo().Retiratraco(QStringLiteral("123.456.789-01")), QStringLiteral("123.456.78901"));
    // Only leading zeros go, and one stays when there is nothing else. A blank in front stops the
    // removal, so " 01" is unchanged.
    const std::pair<const char*, const char*> zeros[] = {
        {"000", "0"}, {"00120", "120"}, {"0", "0"}, {"", ""}, {"120", "120"}, {"00A", "A"}, {" 01", " 01"},
    };
    for (const auto& [texto, esperado] : zeros)
        EXPECT_EQ(modulo().RetiraZeros(QString::fromLatin1(texto)), QString::fromLatin1(esperado)) << texto;
}

}  // namespace
