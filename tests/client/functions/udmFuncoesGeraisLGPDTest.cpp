// Personal-data masking by brand, brand type and kind of field, and the two
// older maskers of a customer's name and licence plate.
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace {

using LGPD = teste::FuncoesGerais;

// One call and its result: the brand and its type are set on the application, while the kind of
// field and the text are passed as arguments.
struct Caso {
    const char* marca;
    const char* tipoMarca;
    TTipoCampoAnonimizacao tipo;
    const char* informacao;
    const char* esperado;
};

TEST_F(LGPD, RetornaAnonimizadoByBrandAndKind)
{
    // Phones are cut to their digits and lose the area code: "(11) 91234-5678" becomes 912345678,
    // which FIAT returns as it is. SUZU keeps places 4 to 7 of that (34 and 56), VW the last four.
    // For MITS, SUZ and SUZU a document keeps its first three and last two digits; the short
    // "1234567" gives 000 and 67, as if filled with zeros on the left.
    const Caso casos[] = {
        // Address: only VW with brand type A hides it.
        {"VW", "A", tcaEndereco, "RUA DAS FLORES, 10", ""},
        {"VW", "B", tcaEndereco, "RUA DAS FLORES, 10", "RUA DAS FLORES, 10"},
        {"LEAP", "", tcaEndereco, "RUA DAS FLORES, 10", "RUA DAS FLORES, 10"},
        // Names.
        {"VW", "A", tcaNomes, "ANA BE CORTEZ", "ANA"},
        {"VW", "A", tcaNomes, "ANA", "ANA"},
        {"VW", "B", tcaNomes, "ANA BE CORTEZ", "ANA BE CORTEZ"},
        {"LEAP", "", tcaNomes, "ANA BE CORTEZ", "ANA B"},
        {"LEAP", "", tcaNomes, "ANA", "ANA"},
        {"LEAP", "", tcaNomes, "ANA ", "ANA "},  // nothing after the blank
        {"FIAT", "", tcaNomes, "ANA BE CORTEZ", "ANA BE CORTEZ"},
        // CPF / CNPJ.
        {"MITS", "", tcaCPF, "123.456.789-01", "123******01"},
        {"SUZ", "", tcaCPF, "1234567", "000******67"},
        {"SUZU", "", tcaCPF, "12.345.678/0001-90", "123******90"},
        {"LEAP", "", tcaCPF, "123.456.789-01", "123.***.789-**"},
        {"LEAP", "", tcaCPF, "123.45", "123.**"},  // positions past the end are left out
        {"VW", "A", tcaCPF, "123.456.789-01", "XXX.XXX.X89-01"},
        {"VW", "A", tcaCPF, "12.345.678/0001-90", "0XX.XXX.XXX/XX01-90"},
        {"VW", "A", tcaCPF, "", ""},
        {"VW", "B", tcaCPF, "123.456.789-01", "123.456.789-01"},
        {"FIAT", "", tcaCPF, "123.456.789-01", "123.456.789-01"},
        // Phones.
        {"SUZU", "", tcaFoneCelular, "(11) 91234-5678", "XXX34-56XX"},
        {"MITS", "", tcaFoneCelular, "1234-5678", "XX34-56XX"},
        {"SUZ", "", tcaFoneCelular, "912345678", "XXX34-56XX"},
        {"SUZU", "", tcaFoneCelular, "123", "XXX-XX"},  // too short: the places past the end stay empty
        {"VW", "A", tcaFoneCelular, "(11) 91234-5678", "XXXXX-5678"},
        {"VW", "A", tcaFoneCelular, "(11) 1234-5678", "XXXX-5678"},
        {"VW", "A", tcaFoneCelular, "1234", "XXXXX-"},
        {"FIAT", "", tcaFoneCelular, "(11) 91234-5678", "912345678"},
        {"FIAT", "", tcaFoneCelular, "", ""},
        {"FIAT", "", tcaFoneCelular, "XXXXX-56XX", ""},
        {"VW", "A", tcaFoneCelular, "XXXXX-56XX", ""},
        {"SUZU", "", tcaFoneCelular, "XXX34-56XX", ""},
        // Plates.
        {"VW", "A", tcaPlacaVeiculo, "ABC-1234", "***-1234"},
        {"LEAP", "", tcaPlacaVeiculo, "ABC 1D23", "***-1D23"},
        {"LEAP", "", tcaPlacaVeiculo, "AB", "-AB"},
        {"VW", "B", tcaPlacaVeiculo, "ABC-1234", "ABC-1234"},
        {"FIAT", "", tcaPlacaVeiculo, "ABC-1234", "ABC-1234"},
        // Chassis numbers.
        {"MITS", "", tcaChassi, "9BWZZZ377VT004251", "9B************25*"},
        {"SUZU", "", tcaChassi, "9BW", "9B*************"},
        {"VW", "B", tcaChassi, "9BWZZZ377VT004251", "9BWZZZ377VT004251"},
        {"VW", "A", tcaChassi, "9BWZZZ377VT004251", "9BWZZZ377VT004251"},
        {"FIAT", "", tcaChassi, "9BWZZZ377VT004251", ""},
    };
    for (const Caso& c : casos) {
        // Both are set anew for each row, because the application object keeps them: the type A of
        // one VW row would otherwise still hold for the next row.
        apl.SetTipoMarca(QString::fromLatin1(c.tipoMarca));
        apl.SetMarca(QString::fromLatin1(c.marca));
        // An EXPECT, so one wrong row does not hide the others; the streamed text tells which row
        // it was.
        EXPECT_EQ(modulo().RetornaAnonimizado(QString::fromLatin1(c.informacao), c.tipo), QString::fromLatin1(c.esperado))
            << c.marca << "-" << c.tipoMarca << " kind " << int(c.tipo) << " " << c.informacao;
    }
}

TEST_F(LGPD, OlderMaskersOfNameAndPlate)
{
    // For AUDI at most three letters after the first name turn into stars and the rest is cut.
    // Blanks and accented letters met on the way pass through without counting: "BE CORTEZ" gives
    // "** *" and "ÉLIO" gives "É***". MBB keeps the first name and the initial of the last one,
    // skipping BE. FIAT keeps the first name alone.
    const std::tuple<const char*, const char*, const char*> nomes[] = {
        {"ANA BE CORTEZ", "AUDI", "ANA ** *"},
        {"ANA BEATRIZ", "AUDI", "ANA ***"},
        {"ANA", "AUDI", "ANA"},
        {"ANA JO", "AUDI", "ANA **"},
        {"ANA \xC3\x89LIO BARROS", "AUDI", "ANA \xC3\x89***"},  // an accented letter is kept
        {"ANA BE CORTEZ", "MBB", "ANA C."},
        {"  ANA CORTEZ", "MBB", "ANA C."},
        {"ANA CORTEZ  ", "MBB", "ANA C."},
        {"  ANA", "MBB", "ANA"},
        {"ANA BE CORTEZ", "FIAT", "ANA"},
        {"  ANA CORTEZ", "FIAT", "ANA"},
        {"", "MBB", ""},
    };
    // The names are decoded as UTF-8 because É is written as two bytes; read as Latin-1 it would
    // become two characters.
    for (const auto& [nome, marca, esperado] : nomes)
        EXPECT_EQ(modulo().AjustaNomeClienteLGPD(QString::fromUtf8(nome), QString::fromLatin1(marca)), QString::fromUtf8(esperado))
            << nome << " " << marca;

    // The last four characters stay and what comes before them turns into stars, the hyphen too,
    // so "ABC-1234" gives four stars. Four characters or fewer come back unchanged.
    const std::pair<const char*, const char*> placas[] = {
        {"ABC1D23", "***1D23"}, {"ABC-1234", "****1234"}, {"1234", "1234"}, {"AB", "AB"}, {"", ""},
    };
    for (const auto& [placa, esperado] : placas)
        EXPECT_EQ(modulo().AjustaPlacaLGPD(QString::fromLatin1(placa)), QString::fromLatin1(esperado)) << placa;
}

}  // namespace
