// DANFE files in the dealership's invoice-image folder ("C:\Temp\NotasFiscais\"
// in the demo, mapped into a temporary folder), and the server's DANFE creation.
#include <QDir>
#include <QFile>

#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace {

// Runs GravaArquivoDanfe, VisualizaArquivoDanfe and CriaImprimeDanfe against temporary folders and
// a recording desktop opener. Origem writes a source file into origens, the module copies it under
// a name built from client document, invoice and series, and Guardado reads the stored copy back
// from temp. The module keeps the last stored name in sPbNomeArquivo, which the opening test
// passes on to VisualizaArquivoDanfe. The path mapping and the opener are global hooks, so they
// are set before each test and removed after it.
class Danfe : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        os::setTempRoot(temp.path());
        QDir(temp.path()).mkpath(QStringLiteral("NotasFiscais"));
        // Records the path instead of starting a program, and returns true as a successful open
        // would.
        os::setDesktopOpener([this](const QUrl& url) {
            abertos << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture and the root points into temp, so both are reset before
        // either is destroyed.
        os::setDesktopOpener(nullptr);
        os::setTempRoot(QString());
        FuncoesGerais::TearDown();
    }
    // The file is closed when this returns, so its content is on disk before the module copies it.
    QString Origem(const QString& nome, const QByteArray& conteudo)
    {
        const QString f = origens.file(nome);
        QFile arquivo(f);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write(conteudo);
        return f;
    }
    // A missing file and an empty one both give an empty array, so tests compare with non-empty
    // content.
    QByteArray Guardado(const QString& nome)
    {
        QFile f(QDir(temp.path()).filePath(QStringLiteral("NotasFiscais/") + nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Sources stay apart from temp, so a listing of the stored folder shows only what the module
    // wrote.
    testsupport::TempDir temp, origens;
    QStringList abertos;
};

TEST_F(Danfe, StoredUnderTheClientsDocumentInvoiceAndSeries)
{
    // CPF 123.456.789-09 with three leading zeros; CNPJ as it is.
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF-1"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // The 11 digits of the CPF are filled to 14, the length of a CNPJ; invoice, series and the
    // source's extension follow.
    EXPECT_EQ(modulo().sPbNomeArquivo, QStringLiteral("00012345678909_15_1_Danfe.pdf"));
    EXPECT_EQ(Guardado(QStringLiteral("00012345678909_15_1_Danfe.pdf")), QByteArray("PDF-1"));
    // A source without an extension gives a stored name without one, with no trailing point.
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota"), "SEM-EXTENSAO"), 9002, QStringLiteral("7"), QStringLiteral("2")));
    EXPECT_EQ(modulo().sPbNomeArquivo, QStringLiteral("11222333000181_7_2_Danfe"));

    // A file of the same name is replaced.
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nova.pdf"), "PDF-2"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_EQ(Guardado(QStringLiteral("00012345678909_15_1_Danfe.pdf")), QByteArray("PDF-2"));
    // Three calls leave two files: the replaced PDF and the one without extension. A leftover
    // working copy would make it three.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/NotasFiscais")).entryList(QDir::Files).size(), 2);
}

TEST_F(Danfe, FailedCopyKeepsTheStoredFile)
{
    ASSERT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF-1"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // A folder by the source's name exists but cannot be copied.
    QDir(origens.path()).mkpath(QStringLiteral("pasta.pdf"));
    EXPECT_FALSE(modulo().GravaArquivoDanfe(origens.file(QStringLiteral("pasta.pdf")), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_EQ(Guardado(QStringLiteral("00012345678909_15_1_Danfe.pdf")), QByteArray("PDF-1"));
    // The old file must be the only one, so the failed copy leaves no partial file behind either.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/NotasFiscais")).entryList(QDir::Files), QStringList{"00012345678909_15_1_Danfe.pdf"});
}

TEST_F(Danfe, RefusedWithoutStoringAnything)
{
    const QString origem = Origem(QStringLiteral("nota.pdf"), "PDF");
    ASSERT_TRUE(modulo().GravaArquivoDanfe(origem, 9001, QStringLiteral("15"), QStringLiteral("1")));
    // Read straight after the accepted call, because later calls may change Cliente; the final
    // listing is built from it.
    const QString anterior = modulo().Cliente;
    // An unknown client must not take the previous client's document.
    EXPECT_FALSE(modulo().GravaArquivoDanfe(origem, 99999, QStringLiteral("16"), QStringLiteral("1")));
    // Invoices 16 and 17 differ from the stored 15, so a file wrongly written by either call would
    // show up in the listing.
    EXPECT_FALSE(modulo().GravaArquivoDanfe(origens.file(QStringLiteral("nao-existe.pdf")), 9001, QStringLiteral("17"), QStringLiteral("1")));
    // A path separator of either kind or a drive colon is refused, in the invoice number as well
    // as in the series.
    for (const auto& [nota, serie] : {std::pair{"../../x", "1"}, std::pair{"15", "..\\..\\x"}, std::pair{"a/b", "1"}, std::pair{"15", "C:"}})
        EXPECT_FALSE(modulo().GravaArquivoDanfe(origem, 9001, QString::fromLatin1(nota), QString::fromLatin1(serie))) << nota << serie;
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/NotasFiscais")).entryList(QDir::Files), QStringList{anterior + "_15_1_Danfe.pdf"});
    // Looks one level above the invoice folder too, where a file that left it could land.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
}

TEST_F(Danfe, FolderWithoutClosingSeparatorRunsIntoTheName)
{
    Sql(QStringLiteral("UPDATE GER_REVENDA SET DIR_IMAGEM_NOTA_FISCAL = 'C:\\Temp\\Notas', SEPARADOR_IMAGEM = '-' WHERE EMPRESA = 1 AND REVENDA = 1"));
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // Folder and name are simply joined: C:\Temp\Notas plus 00012345678909-15-1-Danfe.pdf lands
    // beside NotasFiscais, not inside it. The hyphens come from SEPARADOR_IMAGEM.
    EXPECT_TRUE(QFile::exists(QDir(temp.path()).filePath(QStringLiteral("Notas00012345678909-15-1-Danfe.pdf"))));
}

TEST_F(Danfe, WithoutAFolderTheUserIsTold)
{
    Sql(QStringLiteral("UPDATE GER_REVENDA SET DIR_IMAGEM_NOTA_FISCAL = NULL WHERE EMPRESA = 1 AND REVENDA = 1"));
    // One message is expected for each of the two calls below, storing and viewing.
    dialogos.expectMessage(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mrOk);
    dialogos.expectMessage(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mrOk);
    EXPECT_FALSE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_FALSE(modulo().VisualizaArquivoDanfe(QStringLiteral("x.pdf")));
    EXPECT_EQ(dialogos.asked().value(0).type, mtInformation);
}

TEST_F(Danfe, OpenedWithTheDesktop)
{
    ASSERT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // An empty name returns true without opening anything, while a name not in the folder returns
    // false.
    EXPECT_TRUE(modulo().VisualizaArquivoDanfe(QString()));
    EXPECT_FALSE(modulo().VisualizaArquivoDanfe(QStringLiteral("outra.pdf")));
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_TRUE(modulo().VisualizaArquivoDanfe(modulo().sPbNomeArquivo));
    // The opener receives the mapped local path, and just once.
    EXPECT_EQ(abertos, QStringList{QDir(temp.path()).filePath(QStringLiteral("NotasFiscais/00012345678909_15_1_Danfe.pdf"))});
}

TEST_F(Danfe, ServerAnswersTheKindOfIntegration)
{
    const std::pair<const char*, TTipoIntegracaoNFe> casos[] = {{"0", tiTarvek}, {"1", tiPlenkoZelt}, {"7", tiPlenkoZelt}};
    for (const auto& [status, esperado] : casos) {
        // The old answer is deleted first, so each case finds a single row for the method.
        Sql(QStringLiteral("DELETE FROM ZELT_NFE_RESPOSTA; INSERT INTO ZELT_NFE_RESPOSTA (METODO, STATUS, MOTIVO, XML) "
                           "VALUES ('CriaImprimeDanfe', '%1', 'CANCELADA', 'logo.bmp')")
                .arg(QLatin1String(status)));
        TTipoIntegracaoNFe tipo = tiPlenkoZelt;  // an answer of 7 leaves it
        QString logo, marca;
        modulo().CriaImprimeDanfe(1, 1, QStringLiteral("35260411222333000181550010000000151000000150"), tipo, logo, marca, true);
        EXPECT_EQ(tipo, esperado) << status;
        // The logo comes from the answer's XML column and the mark from MOTIVO, whatever the
        // status.
        EXPECT_EQ(logo, QStringLiteral("logo.bmp"));
        EXPECT_EQ(marca, QStringLiteral("CANCELADA"));
    }
}

}  // namespace
