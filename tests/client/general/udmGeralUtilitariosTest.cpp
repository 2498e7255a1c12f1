// The general data module's small utilities: the program library lists of
// the server and the client, the picture shrunk into a JPEG blob, and the
// e-mail cleaner.
#include "tests/client/general/GeralFixture.h"

#include "platform/os/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace geral {
namespace {

// The executable folder is set through a free function and so outlives the fixture. The teardown
// hands it an empty string even when an ASSERT has ended the test early.
class Utilitarios : public Geral {
protected:
    void TearDown() override { os::setExeDir(QString()); }
};

TEST_F(Utilitarios, TheLibraryListHasTheServersPartThenTheClientsLibraries)
{
    const QString pasta = dir.path() + QStringLiteral("/exe");
    QDir().mkpath(pasta + QStringLiteral("/Plugins.BPL"));  // a folder counts too
    // The extension is matched without regard to case. The hidden .oculta.dll, the text file and
    // the bare name dll must stay out of the list.
    for (const char* nome : {"b.dll", "A.DLL", ".oculta.dll", "leia.txt", "Skins.so", "dll"}) {
        QFile f(pasta + QLatin1Char('/') + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    os::setExeDir(pasta);
    const QString lista = dm.ListaDLL();
    ASSERT_TRUE(lista.startsWith(QStringLiteral("DLL pasta Server "))) << lista.toStdString();
    // The client's heading is located first, so that entries of the server's part cannot be taken
    // for the client's.
    const int cliente = lista.indexOf(QStringLiteral("DLL pasta Client ") + pasta + QLatin1Char('\n'));
    ASSERT_GE(cliente, 0) << lista.toStdString();
    QStringList nomes;
    // mid(1) drops the heading itself, leaving one name|details line per library.
    for (const QString& linha : lista.mid(cliente).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
        nomes << linha.section(QLatin1Char('|'), 0, 0);
        EXPECT_FALSE(linha.section(QLatin1Char('|'), 1).isEmpty()) << linha.toStdString();
    }
    // The order is by character code, capitals first. A sort that ignored case would put b.dll
    // second.
    EXPECT_EQ(nomes, QStringList({"A.DLL", "Plugins.BPL", "Skins.so", "b.dll"}));
}

TEST_F(Utilitarios, APictureIsShrunkIntoTheBlobAndLeftInEdit)
{
    QImage foto(40, 20, QImage::Format_RGB32);
    foto.fill(Qt::red);
    const QString arquivo = dir.path() + QStringLiteral("/foto.jpg");
    ASSERT_TRUE(foto.save(arquivo, "JPG"));

    TClientDataSet cds;
    cds.FieldDefs.Add(QStringLiteral("COD"), ftInteger);
    cds.FieldDefs.Add(QStringLiteral("FOTO"), ftBlob);
    cds.CreateDataSet();
    dm.ReduzImagemJPG(arquivo, 10, 10, cds, QStringLiteral("FOTO"));  // no record: nothing
    EXPECT_EQ(cds.RecordCount(), 0);

    cds.AppendRecord({1, QVariant()});
    dialogos.expectMessage(QStringLiteral("Arquivo não encontrado."), mrOk);
    dm.ReduzImagemJPG(dir.path() + QStringLiteral("/falta.jpg"), 10, 10, cds, QStringLiteral("FOTO"));
    // A missing file is reported before the record is touched, so the dataset is still browsing.
    EXPECT_EQ(cds.State(), dsBrowse);

    // The height comes before the width, and the proportions are not kept: 40x20 becomes 16 wide
    // by 12 high, not 16x8.
    dm.ReduzImagemJPG(arquivo, 12, 16, cds, QStringLiteral("FOTO"));
    // The method does not post. The caller has to post or cancel the edit.
    EXPECT_EQ(cds.State(), dsEdit);
    const QImage reduzida = QImage::fromData(cds.FieldByName(QStringLiteral("FOTO")).AsBytes(), "JPG");
    EXPECT_EQ(reduzida.size(), QSize(16, 12));

    // A picture that is not a JPEG cannot be read as one: an error, the blob as it was.
    const QString png = dir.path() + QStringLiteral("/foto.png");
    ASSERT_TRUE(foto.save(png, "PNG"));
    // Cancelling discards the unposted JPEG, so the blob is null again before the failing call.
    cds.Cancel();
    EXPECT_THROW(dm.ReduzImagemJPG(png, 12, 16, cds, QStringLiteral("FOTO")), Exception);
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("FOTO")).IsNull());
}

TEST_F(Utilitarios, AnAddressKeepsOnlyItsPlainCharacters)
{
    // Characters outside the plain set are dropped, not replaced: joão becomes joo. Dots,
    // underscores, hyphens, digits and the case of letters survive.
    struct Caso {
        const char *entrada, *saida;
    } casos[] = {
        {"joão.silva @zelt.com.br", "joo.silva@zelt.com.br"},
        {"Ana_Maria-2024@Mail.COM", "Ana_Maria-2024@Mail.COM"},
        {"<ana>; bia,@x.y", "anabia@x.y"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dm.RemoveCaracterEspecialEmail(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
}

}  // namespace
}  // namespace geral
