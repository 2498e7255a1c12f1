// The payroll file layout classes: the value and padding rules of a column,
// the layout's description and look-ups, and the files it writes (bytes in
// Windows-1252 with CR LF, folders made, names refused).
#include <QDir>
#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>

#include "client/functions/LayoutTXT.h"
#include "platform/data/ClientDataSet.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Returns the raw bytes, with no text mode, so CR LF and code-page letters can be compared
// exactly. A file that cannot be opened gives a marker text instead of an empty array; otherwise a
// file never written would pass the check for an empty one further down.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return "<sem arquivo>";
    return f.readAll();
}

// One record with a float, an integer, a text and a null float.
struct Registro {
    // The record's values go in by position, so the order of the field definitions and of
    // AppendRecord must stay the same. NULO always receives an empty QVariant: the field exists
    // but holds null, which is a different path from a field the dataset lacks.
    TClientDataSet cds{QStringLiteral("cdsRegistro")};
    explicit Registro(const QVariant& valor, const QVariant& inteiro, const QVariant& texto)
    {
        cds.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
        cds.FieldDefs.Add(QStringLiteral("QTDE"), ftInteger);
        cds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 40);
        cds.FieldDefs.Add(QStringLiteral("NULO"), ftFloat);
        cds.CreateDataSet();
        cds.AppendRecord({valor, inteiro, texto, QVariant()});
    }
};

// Table-driven: a case picks the field, width, padding and default, and Valor must give the exact
// text. The campo values FALTA and TP_PESSOA are not in the record, so they exercise the
// missing-field path.
TEST(LayoutTXT, AColumnWritesItsFieldPaddedCutOrItsDefault)
{
    struct Caso {
        const char* nome;
        const char* campo;
        int largura;
        const char* pad;
        QVariant padrao;
        QVariant valor;  // VALOR of the record
        const char* esperado;
    };
    // With a padding the decimal comma is dropped: 1234.5 becomes 1234,50, then 123450, then
    // 0000123450 at width 10. Without one the text stays 1234,50. 1.23456 goes to 1.2346 and then
    // to 1,23. With the padding AB and width 4, the 7 gets ABAB in front and the last four
    // characters remain, BAB7.
    const QList<Caso> casos = {
        {"decimal with two implied places", "VALOR", 10, "0", QString(), 1234.5, "0000123450"},
        {"decimal without padding keeps its comma", "VALOR", 10, "", QString(), 1234.5, "1234,50"},
        {"decimal rounded at the fourth place first", "VALOR", 10, "", QString(), 1.23456, "1,23"},
        {"a whole decimal keeps its own text", "VALOR", 10, "", QString(), 1234.0, "1234"},
        // Half cents as the currency holds them (four places, exact): up, away
        // from zero, though each double lies a hair below its half.
        {"half a cent goes up", "VALOR", 10, "", QString(), 1.005, "1,01"},
        {"half a cent goes up, 2,675", "VALOR", 10, "", QString(), 2.675, "2,68"},
        {"half a cent goes up, 10,075", "VALOR", 10, "", QString(), 10.075, "10,08"},
        {"half a cent goes up with implied places", "VALOR", 6, "0", QString(), 10.075, "001008"},
        {"less than half a cent stays", "VALOR", 10, "", QString(), 2.6749, "2,67"},
        {"half a cent at ten million", "VALOR", 12, "", QString(), 12345678.125, "12345678,13"},
        {"a negative half cent goes away from zero", "VALOR", 10, "", QString(), -1.005, "-1,01"},
        {"missing field, a half-cent default", "FALTA", 6, "0", QVariant(2.675), 1.0, "000268"},
        {"a negative value falls to the padded default", "VALOR", 4, "0", QString(), -5.0, "0000"},
        {"zero falls to the padded default", "VALOR", 3, "0", QString(), 0.0, "000"},
        {"integer padded", "QTDE", 3, "0", QString(), 1.0, "007"},
        {"a text that is no number falls to the default", "NOME", 5, "X", QString(), 1.0, "XXXXX"},
        {"a long text is cut to the width", "NOME", 4, "", QString(), 1.0, "JOÃO"},
        {"a null field gives the default as it stands", "NULO", 6, "", QStringLiteral("ABC"), 1.0, "ABC"},
        {"missing field, empty default, padding M", "TP_PESSOA", 2, "M", QString(), 1.0, "MM"},
        {"missing field, a float default with implied places", "FALTA", 6, "0", QVariant(12.5), 1.0, "001250"},
        {"missing field, a float default without padding", "FALTA", 6, "", QVariant(12.5), 1.0, "12,5"},
        {"missing field, a text default cut", "FALTA", 2, "", QStringLiteral("ABCD"), 1.0, "AB"},
        {"a padding of two characters keeps the last ones", "QTDE", 4, "AB", QString(), 1.0, "BAB7"},
    };
    for (const Caso& c : casos) {
        // A new record for each case, in which VALOR alone varies; the QTDE and NOME cases count
        // on the fixed 7 and JOÃO SILVA.
        Registro r(c.valor, 7, QStringLiteral("JOÃO SILVA"));
        // The constructor takes the default before the padding, while Caso lists the padding
        // first. Some cases pass text for both, so a swap here would compile and just give wrong
        // results.
        const TColuna coluna(QStringLiteral("Coluna"), QString::fromLatin1(c.campo), c.largura, c.padrao,
                             QString::fromLatin1(c.pad));
        // The expected text is decoded as UTF-8 because JOÃO is in a narrow literal; read as
        // Latin-1, the Ã would become two characters and the cut at four would not match.
        EXPECT_EQ(coluna.Valor(r.cds), QString::fromUtf8(c.esperado)) << c.nome;
    }
}

// The padding text is repeated in front and the surplus falls off at its left end: XYZ before 1 at
// width 5 gives the last five characters of XYZXYZ1, which is ZXYZ1. A text already longer than
// the width comes back whole, so the cutting seen in Valor is not done here.
TEST(LayoutTXT, PaddingPutsTheTextInFrontAndLeavesALongerTextAlone)
{
    EXPECT_EQ(functions::preencheLayout(QStringLiteral("12"), 5, QStringLiteral("0")), u"00012");
    EXPECT_EQ(functions::preencheLayout(QStringLiteral("1"), 5, QStringLiteral("XYZ")), u"ZXYZ1");
    EXPECT_EQ(functions::preencheLayout(QStringLiteral("123456"), 4, QStringLiteral("0")), u"123456");
    EXPECT_EQ(functions::preencheLayout(QString(), 0, QStringLiteral("0")), u"");
}

TEST(LayoutTXT, AddedColumnsChainAndAreFoundByPositionFieldOrTitleIgnoringCase)
{
    auto layout = std::make_shared<TLayoutTxt>(QStringLiteral("|"));
    // A look-up in a layout without columns answers null instead of raising, as does one for an
    // unknown name below.
    EXPECT_EQ(layout->ColunaPorFieldName(QStringLiteral("A")), nullptr);
    // The first column leaves the default out and must read back as empty text; the second passes
    // 5.5 and must keep it as a number.
    auto mesmo = layout->AddColuna(QStringLiteral("Primeira"), QStringLiteral("CAMPO_A"), 3, QStringLiteral("0"))
                     ->AddColuna(QStringLiteral("Segunda"), QStringLiteral("CAMPO_B"), 1, QString(), 5.5);
    // Comparing the pointers proves that the chain adds to the one layout and does not hand back a
    // copy.
    EXPECT_EQ(mesmo.get(), layout.get());
    ASSERT_EQ(layout->Count(), 2);
    EXPECT_EQ(layout->ColunaPorID(1)->FieldName, u"CAMPO_B");
    EXPECT_EQ(layout->ColunaPorID(1)->ValorDefault.toDouble(), 5.5);
    EXPECT_EQ(layout->ColunaPorID(0)->ValorDefault.toString(), u"");
    // Positions count from zero, so with two columns 2 is the first one past the end. It and a
    // negative position give null.
    EXPECT_EQ(layout->ColunaPorID(2), nullptr);
    EXPECT_EQ(layout->ColunaPorID(-1), nullptr);
    EXPECT_EQ(layout->ColunaPorFieldName(QStringLiteral("campo_a")), layout->ColunaPorID(0));
    EXPECT_EQ(layout->ColunaPorNomeColuna(QStringLiteral("SEGUNDA")), layout->ColunaPorID(1));
    EXPECT_EQ(layout->ColunaPorNomeColuna(QStringLiteral("Terceira")), nullptr);
    // The description takes the singular "posição" for a width of 1 and the plural for 3, and ends
    // its last line with CR LF too.
    EXPECT_EQ(layout->TextoLayout(), u"LAYOUT\r\nPrimeira - 3 posições\r\nSegunda - 1 posição\r\n");
}

TEST(LayoutTXT, AFixedWidthFileIsWrittenInTheAnsiCodePageWithCrLfAndItsFoldersMade)
{
    testsupport::TempDir dir;
    TClientDataSet cds;
    cds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 40);
    cds.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
    cds.CreateDataSet();
    cds.AppendRecord({QStringLiteral("JOSÉ"), 1234.5});
    cds.AppendRecord({QStringLiteral("ANA"), 0.0});
    // An empty separator sets the columns side by side, so their positions hold only where a
    // column is padded to its width.
    auto layout = std::make_shared<TLayoutTxt>(QString());
    layout->AddColuna(QStringLiteral("Nome"), QStringLiteral("NOME"), 6, QString())
        ->AddColuna(QStringLiteral("Valor"), QStringLiteral("VALOR"), 8, QStringLiteral("0"));

    // Neither a nor a/b exists yet; GeraArquivo has to make both before it can open the file.
    const QString arquivo = dir.file(QStringLiteral("a/b/folha.txt"));
    EXPECT_TRUE(layout->GeraArquivo(&cds, arquivo));
    // JOSÉ takes four bytes although its column is 6 wide: without a padding nothing fills the
    // rest. The zero of ANA falls to the padded default, eight zeros. The literal is split after
    // \xC9 because the digits that follow would be read as part of the hex escape.
    EXPECT_EQ(le(arquivo), QByteArray("JOS\xC9") + "00123450\r\nANA00000000\r\n");

    // An empty dataset leaves an empty file and answers false.
    cds.EmptyDataSet();
    EXPECT_FALSE(layout->GeraArquivo(&cds, arquivo));
    // The earlier two lines are gone: a new run replaces the file's content and does not append to
    // it.
    EXPECT_EQ(le(arquivo), QByteArray());
    // With a good file name, a null dataset is answered with false and no exception.
    EXPECT_FALSE(layout->GeraArquivo(nullptr, arquivo));
}

// A text holding the separator or a line break keeps its record on one line
// and its columns in place: blanks are written in their place, a quote stays.
// A character the code page lacks (outside the basic plane) is one '?' and
// counts one toward the width.
TEST(LayoutTXT, ATextNeverSplitsALineOrShiftsTheColumnsAfterIt)
{
    testsupport::TempDir dir;
    TClientDataSet cds;
    cds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 40);
    cds.FieldDefs.Add(QStringLiteral("COD"), ftString, 10);
    cds.CreateDataSet();
    cds.AppendRecord({QStringLiteral("A;B\r\nC"), QStringLiteral("1")});
    // The literal is split after \xB7 because A to F are hex digits and would extend the escape.
    cds.AppendRecord({QString::fromUtf8("\xF0\xA0\xAE\xB7" "ABCDEF"), QStringLiteral("2")});  // U+20BB7
    cds.AppendRecord({QStringLiteral("ANA \"X\""), QStringLiteral("3")});
    auto layout = std::make_shared<TLayoutTxt>(QStringLiteral(";"));
    layout->AddColuna(QStringLiteral("Nome"), QStringLiteral("NOME"), 5, QString())
        ->AddColuna(QStringLiteral("Código"), QStringLiteral("COD"), 2, QString());
    const QString arquivo = dir.file(QStringLiteral("folha.txt"));
    EXPECT_TRUE(layout->GeraArquivo(&cds, arquivo));
    // A;B CR LF C becomes "A B  C", one blank per replaced character, and is cut to five. The
    // U+20BB7 character fills two UTF-16 units but counts as one, so ABCD still fits after the
    // '?'; counted as two, the D would be lost. The quote is neither doubled nor escaped.
    EXPECT_EQ(le(arquivo), QByteArray("A B  ;1\r\n?ABCD;2\r\nANA \";3\r\n"));
}

TEST(LayoutTXT, ANameWithoutAFileNameIsRefused)
{
    testsupport::TempDir dir;
    auto layout = std::make_shared<TLayoutTxt>(QStringLiteral(";"));
    // A path that ends in a slash, a name that is blank before its extension, and no name at all.
    // The dataset is null on purpose: the exception, where a null dataset alone gives false, shows
    // that the name is checked first.
    for (const QString& nome : {dir.file(QStringLiteral("pasta/")), dir.file(QStringLiteral("pasta/ .txt")), QString()}) {
        try {
            layout->GeraArquivo(nullptr, nome);
            ADD_FAILURE() << "accepted: " << nome.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, u"Arquivo inválido!") << nome.toStdString();
        }
    }
    // The refusal must come before the folders are made, so nothing is left on the disk.
    EXPECT_FALSE(QDir(dir.file(QStringLiteral("pasta"))).exists());
}

// A file the system refuses is explained in the user's words, never in the
// system's own: here the name is taken by a folder.
TEST(LayoutTXT, AFileTheSystemRefusesIsExplainedInPortuguese)
{
    testsupport::TempDir dir;
    const QString arquivo = dir.file(QStringLiteral("folha.txt"));
    // Makes a folder with the file's own name, so opening it for writing fails without depending
    // on access rights.
    ASSERT_TRUE(QDir().mkpath(arquivo));
    TClientDataSet cds;
    cds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 10);
    cds.CreateDataSet();
    cds.AppendRecord({QStringLiteral("ANA")});
    auto layout = std::make_shared<TLayoutTxt>(QStringLiteral(";"));
    layout->AddColuna(QStringLiteral("Nome"), QStringLiteral("NOME"), 5, QString());
    try {
        layout->GeraArquivo(&cds, arquivo);
        ADD_FAILURE() << "written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Não foi possível gravar o arquivo [%1]: o nome é de uma pasta.").arg(arquivo));
    }
}

// Adds nothing to the fixture; it gives the test below a suite name of its own.
class LayoutHumanus : public teste::FuncoesGerais {};

TEST_F(LayoutHumanus, TheReadyMadeLayoutWritesTwelveValuesALineSeparatedBySemicolons)
{
    auto layout = modulo().CriaLayoutTXTHumanus();
    // Piece 0 of the split is the LAYOUT heading, so piece 6 is the sixth column, at position 5
    // for ColunaPorID.
    EXPECT_EQ(layout->TextoLayout().split(QStringLiteral("\r\n"))[6], u"Competência - 6 posições");
    EXPECT_EQ(layout->ColunaPorID(11)->FieldName, u"VALOR_COMISSAO");
    EXPECT_EQ(layout->ColunaPorID(12), nullptr);

    TClientDataSet cds;
    // Seven of the twelve columns find a field in this dataset; the other five have to come from
    // their defaults.
    for (const char* c : {"USUARIO", "EMPRESA", "REVENDA", "COMPETENCIA"})
        cds.FieldDefs.Add(QString::fromLatin1(c), ftInteger);
    cds.FieldDefs.Add(QStringLiteral("VERBA"), ftString, 10);
    cds.FieldDefs.Add(QStringLiteral("DT_LANCAMENTO"), ftString, 10);
    cds.FieldDefs.Add(QStringLiteral("VALOR_COMISSAO"), ftFloat);
    cds.CreateDataSet();
    cds.AppendRecord({1215, 1, 2, 202503, QStringLiteral("12"), QStringLiteral("31/03/2025"), 1234.5});

    testsupport::TempDir dir;
    const QString arquivo = dir.file(QStringLiteral("humanus.txt"));
    EXPECT_TRUE(layout->GeraArquivo(&cds, arquivo));
    // The missing fields give MM, 0000, the run of X and two empty values, which still get their
    // separators so that the amount stays twelfth. VERBA is text and is padded to 0012 all the
    // same; the amount has no padding and keeps its comma.
    EXPECT_EQ(le(arquivo), QByteArray("0000001215;001;0002;MM;0000;202503;0012;31/03/2025;XXXXXXXXXXXXXXXXX;;;1234,50\r\n"));
}

}  // namespace
