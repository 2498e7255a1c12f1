// Document folders, scanned images, links, integration switches, and SMS and
// mail through the stand-in. The demo's "C:\Temp\..." folders are mapped into a
// temporary folder; what the desktop is asked to open is recorded.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace {

// Runs document-folder, image, link, messaging and mail calls against a temporary folder and
// records what would have been opened. Each test starts with that folder mapped as the temporary
// root and a recording opener in place of the desktop. Tests prepare files or parameter rows,
// queue the dialog answers they expect, call the module, then compare `abertos`, the dialogs asked
// and the stored rows. Answers must be queued before the call that raises the dialog.
class Pastas : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the mapping and the opener exist
        // just while it is ready.
        FuncoesGerais::SetUp();
        os::setTempRoot(temp.path());
        // Returning true reports a successful open, so the module carries on as if the document
        // were on the screen.
        os::setDesktopOpener([this](const QUrl& url) {
            // Paths are kept relative to the temporary folder, because its full name differs from
            // run to run; the expected lists can then be fixed text such as
            // "Anexos/9ZS00000000000005".
            abertos << QDir(temp.path()).relativeFilePath(url.toLocalFile());
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captured this fixture, so it must be removed before the fixture goes; a later
        // call would otherwise write to a destroyed list.
        os::setDesktopOpener(nullptr);
        os::setTempRoot(QString());
        FuncoesGerais::TearDown();
    }
    // A file below the mapped "C:\Temp".
    void Arquivo(const QString& relativo, const QByteArray& conteudo = "x")
    {
        const QString f = QDir(temp.path()).filePath(relativo);
        // Missing parent folders are created first, since opening a file for writing does not
        // create them.
        QDir().mkpath(QFileInfo(f).absolutePath());
        QFile arquivo(f);
        arquivo.open(QIODevice::WriteOnly);
        // The file is closed when the local object goes out of scope, so the content is on disk
        // before the test calls the module.
        arquivo.write(conteudo);
    }
    bool Existe(const QString& relativo) { return QFileInfo::exists(QDir(temp.path()).filePath(relativo)); }

    testsupport::TempDir temp;
    // Opened paths in call order, repeats included; tests clear it between steps to look at one
    // call alone.
    QStringList abertos;
};

}  // namespace

// ---------------------------------------------------------------------------
// Document folders

TEST_F(Pastas, AttachmentsFolderOfAVehicle)
{
    // A chassis of blanks does nothing.
    modulo().AbrePastaAnexos(1, 1, QStringLiteral("   "));
    // The parameter folder does not exist yet.
    dialogos.expectMessage(QStringLiteral("Diretório [C:\\Temp\\Anexos] não existe."), mrOk);
    modulo().AbrePastaAnexos(1, 1, QStringLiteral("9ZS00000000000005"));
    // Index 0 also shows that the call with blanks asked nothing, as this message is the first one
    // recorded.
    EXPECT_EQ(dialogos.asked().value(0).type, mtInformation);

    // With the parameter folder present, the next call gets as far as offering to create the
    // chassis folder.
    QDir(temp.path()).mkpath(QStringLiteral("Anexos"));
    // Declined: nothing is created or opened.
    dialogos.expectMessage(QStringLiteral("Pasta de anexos [C:\\Temp\\Anexos\\9ZS00000000000005] não existe. Deseja criar?"), mrNo);
    modulo().AbrePastaAnexos(1, 1, QStringLiteral("9ZS00000000000005"));
    EXPECT_FALSE(Existe(QStringLiteral("Anexos/9ZS00000000000005")));
    EXPECT_TRUE(abertos.isEmpty());
    // Accepted: created and opened; the next time it opens without asking.
    dialogos.expectMessage(QStringLiteral("Deseja criar?"), mrYes);
    modulo().AbrePastaAnexos(1, 1, QStringLiteral("9ZS00000000000005"));
    // One answer was queued for two calls: this one must find the folder already there and open it
    // without a question.
    modulo().AbrePastaAnexos(1, 1, QStringLiteral("9ZS00000000000005"));
    EXPECT_TRUE(Existe(QStringLiteral("Anexos/9ZS00000000000005")));
    EXPECT_EQ(abertos, (QStringList{"Anexos/9ZS00000000000005", "Anexos/9ZS00000000000005"}));
    // Index 2 is the accepted question, after the missing-directory message (0) and the declined
    // question (1).
    EXPECT_EQ(dialogos.asked().value(2).buttons, (TMsgDlgButtons{mbYes, mbNo}));

    // No folder in the parameters.
    Sql(QStringLiteral("UPDATE VEI_PARAMETRO SET DIR_PASTA_ANEXOS = '  ' WHERE EMPRESA = 1 AND REVENDA = 1"));
    // The parameter was set to two blanks, not NULL: a blank value counts as not informed.
    dialogos.expectMessage(QStringLiteral("Diretório da pasta de anexos não informada nos parâmetros de veículos."), mrOk);
    modulo().AbrePastaAnexos(1, 1, QStringLiteral("9ZS00000000000005"));
}

TEST_F(Pastas, ChassisOrProposalCannotLeaveTheParameterFolder)
{
    // Both parameter folders exist, so a refusal can come from the name alone and not from a
    // missing directory.
    QDir(temp.path()).mkpath(QStringLiteral("Anexos"));
    QDir(temp.path()).mkpath(QStringLiteral("DocVinculados"));
    // Covers both slash directions, a name with a separator but no climb, a bare drive and a bare
    // parent reference.
    for (const char* chassi : {"..\\..\\Windows", "../fora", "A\\B", "C:", ".."}) {
        dialogos.expectMessage(QStringLiteral("Nome de pasta inválido"), mrOk);
        modulo().AbrePastaAnexos(1, 1, QString::fromLatin1(chassi));
    }
    // The folder name is company-dealership-proposal, so 1, 1 and "..\x" give "1-1-..\x"; the
    // message shows the joined name.
    dialogos.expectMessage(QStringLiteral("Nome de pasta inválido [1-1-..\\x]."), mrOk);
    modulo().AbrePastaDocVinculados(1, 1, QStringLiteral("..\\x"));
    EXPECT_TRUE(abertos.isEmpty());
    // Nothing may appear beside the two parameter folders, and the next check looks inside the
    // attachments folder too.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Anexos", "DocVinculados"}));
    EXPECT_TRUE(QDir(temp.path() + QStringLiteral("/Anexos")).isEmpty());
}

TEST_F(Pastas, LinkedDocumentsFolderOfAProposal)
{
    QDir(temp.path()).mkpath(QStringLiteral("DocVinculados"));
    dialogos.expectMessage(QStringLiteral("Pasta de anexos [C:\\Temp\\DocVinculados\\1-2-1234] não existe. Deseja criar?"), mrYes);
    modulo().AbrePastaDocVinculados(1, 2, QStringLiteral("1234"));
    EXPECT_EQ(abertos, QStringList{"DocVinculados/1-2-1234"});

    Sql(QStringLiteral("UPDATE VEI_PARAMETRO SET DIR_PASTA_DOC_VINCULADO = NULL WHERE EMPRESA = 1 AND REVENDA = 2"));
    dialogos.expectMessage(QStringLiteral("Diretório da Pasta de Documentos Vinculados não informada nos Parâmetros do Veículo."), mrOk);
    modulo().AbrePastaDocVinculados(1, 2, QStringLiteral("1234"));
}

// ---------------------------------------------------------------------------
// Scanned images

TEST_F(Pastas, InvoiceImagesEveryListedExtension)
{
    // Customer 9001: CPF 123.456.789-09; "pdf, jpg" listed; separator "_".
    Arquivo(QStringLiteral("NotasFiscais/00012345678909_15_1.pdf"));
    // The customer's document is padded with zeros to 14 digits, then number and series follow:
    // 12345678909, 15 and 1 give 00012345678909_15_1.
    Arquivo(QStringLiteral("NotasFiscais/00012345678909_15_1.jpg"));
    Arquivo(QStringLiteral("NotasFiscais/00012345678909_15_1.png"));  // not listed
    EXPECT_TRUE(modulo().VisualizaNota(9001, QStringLiteral("15"), QStringLiteral("1")));
    // Files open in the order of the extension list, and the blank after the comma in "pdf, jpg"
    // does not hide the second one.
    EXPECT_EQ(abertos, (QStringList{"NotasFiscais/00012345678909_15_1.pdf", "NotasFiscais/00012345678909_15_1.jpg"}));

    abertos.clear();
    EXPECT_FALSE(modulo().VisualizaNota(9001, QStringLiteral("16"), QStringLiteral("1")));
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(Pastas, UnknownCustomerOpensNothing)
{
    Arquivo(QStringLiteral("NotasFiscais/00012345678909_15_1.pdf"));
    // This successful call comes first on purpose: it gives the module a document it could wrongly
    // reuse for the unknown customer.
    ASSERT_TRUE(modulo().VisualizaNota(9001, QStringLiteral("15"), QStringLiteral("1")));
    abertos.clear();
    // The previous customer's document must not name the files.
    EXPECT_FALSE(modulo().VisualizaNota(99999, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(Pastas, CustomerImagesAndTheTwelveExtensionBound)
{
    // Customer 9002: CNPJ 11.222.333/0001-81.
    Arquivo(QStringLiteral("ImagensClientes/11222333000181_3.jpg"));
    // A CNPJ already has 14 digits and needs no padding; the image number follows the separator.
    EXPECT_TRUE(modulo().VisualizaImagemCliente(9002, 3));
    EXPECT_EQ(abertos, QStringList{"ImagensClientes/11222333000181_3.jpg"});

    // Thirteen extensions listed: the thirteenth is never tried.
    abertos.clear();
    // The blanks around a12 check that entries are trimmed. Files exist for both a12 and a13, so
    // only the bound of twelve keeps the last one closed.
    Sql(QStringLiteral("UPDATE GER_REVENDA SET TERMINACAO_IMAGEM = 'a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11, a12 ,a13' "
                       "WHERE EMPRESA = 1 AND REVENDA = 1"));
    Arquivo(QStringLiteral("ImagensClientes/11222333000181_4.a12"));
    Arquivo(QStringLiteral("ImagensClientes/11222333000181_4.a13"));
    EXPECT_TRUE(modulo().VisualizaImagemCliente(9002, 4));
    EXPECT_EQ(abertos, QStringList{"ImagensClientes/11222333000181_4.a12"});
}

TEST_F(Pastas, UnusableImageParametersAreReported)
{
    Arquivo(QStringLiteral("NotasFiscais/00012345678909_15_1.pdf"));
    for (const char* coluna : {"SEPARADOR_IMAGEM", "TERMINACAO_IMAGEM", "DIR_IMAGEM_CLIENTE"}) {
        // Columns stay NULL for the following passes: the first pass tests the separator alone,
        // the last one all three together.
        Sql(QStringLiteral("UPDATE GER_REVENDA SET %1 = NULL WHERE EMPRESA = 1 AND REVENDA = 1").arg(QLatin1String(coluna)));
        dialogos.expectMessage(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mrOk);
        dialogos.expectMessage(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mrOk);
        // True here does not mean that an image was opened: unusable parameters are reported by
        // message, while false is the result for files not found.
        EXPECT_TRUE(modulo().VisualizaNota(9001, QStringLiteral("15"), QStringLiteral("1"))) << coluna;
        EXPECT_TRUE(modulo().VisualizaImagemCliente(9001, 1)) << coluna;
    }
    EXPECT_TRUE(abertos.isEmpty());
}

// ---------------------------------------------------------------------------
// Links

TEST_F(Pastas, LinkIsOneArgumentOfTheBrowser)
{
    // A browser that writes the arguments it was given.
    const QString saida = temp.file(QStringLiteral("argumentos.txt"));
    const QString navegador = temp.file(QStringLiteral("navegador.sh"));
    {
        QFile f(navegador);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes the argument count, then each argument on its own line, so a split
        // link would show both a higher count and extra lines.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(saida).toUtf8());
    }
    // The script is started as a program, which needs the execute permission.
    QFile::setPermissions(navegador, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Joined into one command text and split again, the link would be cut
    // at its blanks and lose its quotes.
    const QString link = QStringLiteral("https://zelt.invalid/os?busca=\"freio dianteiro\"&x=1");
    EXPECT_TRUE(modulo().VisualizaLink(navegador, link));
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read straight after the call, so the script must have finished by the time the
    // call returns.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + link + u'\n');

    EXPECT_FALSE(modulo().VisualizaLink(temp.file(QStringLiteral("nao-existe")), link));
}

// ---------------------------------------------------------------------------
// Integration switches

TEST_F(Pastas, IntegrationSwitchesOfTheSessionsDealership)
{
    EXPECT_TRUE(modulo().UtilizaDrovix());
    EXPECT_FALSE(modulo().UtilizaLutova());
    EXPECT_TRUE(modulo().UtilizaWebVeiculos());
    // The same module object answers differently once the company changes, so these switches
    // follow the session.
    apl.SetEmpresa(2);
    EXPECT_FALSE(modulo().UtilizaDrovix());
    EXPECT_TRUE(modulo().UtilizaLutova());

    // Online scheduling: FCA brands only, read on every call.
    const struct {
        const char* marca;
        int revenda;
        // LEAP is true in dealership 1 and false in 2, so the brand alone is not enough; FORD
        // fails even in dealership 1.
        bool esperado;
    } agenda[] = {{"FIAT", 1, true}, {"JEEP", 1, true}, {"CHRY", 1, true}, {"LEAP", 1, true}, {"LEAP", 2, false}, {"FORD", 1, false}};
    apl.SetEmpresa(1);
    for (const auto& c : agenda) {
        apl.SetMarca(QString::fromLatin1(c.marca));
        apl.SetRevenda(c.revenda);
        EXPECT_EQ(modulo().UtilizaAgendaOnlineFCA(), c.esperado) << c.marca << " " << c.revenda;
    }
}

TEST_F(Pastas, SalesForceReadOncePerProcess)
{
    apl.SetMarca(QStringLiteral("VW"));
    EXPECT_FALSE(modulo().UtilizaSalesForceFord());
    apl.SetMarca(QStringLiteral("FORD"));
    apl.SetRevenda(2);  // no sales force here
    EXPECT_FALSE(modulo().UtilizaSalesForceFord());
    // The value read first stays, whatever dealership the session turns to.
    apl.SetRevenda(1);
    EXPECT_FALSE(modulo().UtilizaSalesForceFord());

    // The value is held by the module object: a new one reads again, finds true in dealership 1
    // and keeps it after the move to dealership 2.
    TdmFuncoesGerais outro(&conexao, &apl);
    EXPECT_TRUE(outro.UtilizaSalesForceFord());
    apl.SetRevenda(2);
    EXPECT_TRUE(outro.UtilizaSalesForceFord());
}

// ---------------------------------------------------------------------------
// SMS and mail through the server

TEST_F(Pastas, SmsContactAsksThroughTheModulesCallback)
{
    QStringList perguntas;
    // Captured by reference, so changing it later changes the user's answer without a new
    // callback.
    bool resposta = false;
    TMessageCallback callback{[&](const QJsonValue& v) {
        perguntas << v.toString();
        return QJsonValue(resposta);
    }};
    // The module receives the callback's address, so the object must live through every call
    // below.
    modulo().setCallbackMensagem(&callback);
    const auto gera = [&](bool perguntar) {
        return modulo().GeraContatoSMS(9001, 55, 51, 999990001, QStringLiteral("OS"), QStringLiteral("<NOME>, seu veículo está pronto"),
                                       perguntar, QStringLiteral("C"), 123, 456, 1, 1, 0, 2, QStringLiteral("9ZS00000000000005"),
                                       QString());
    };
    const auto gravados = [&] {
        return conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from ZELT_SMS_CONTATO where METODO = 'GeraContatoSMS'"));
    };

    EXPECT_FALSE(gera(true));  // the user said no
    EXPECT_EQ(gravados(), 0);
    ASSERT_EQ(perguntas.size(), 1);
    // The question arrives as one text, with the dialog type before the "#$#" mark.
    EXPECT_TRUE(perguntas[0].startsWith(QStringLiteral("mtConfirmation#$#"))) << perguntas[0].toStdString();
    resposta = true;
    EXPECT_TRUE(gera(true));
    EXPECT_TRUE(gera(false));  // not asked
    // Three calls but two questions: the call with false went straight to sending.
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_EQ(gravados(), 2);
    // Country 55, area 51 and number 999990001 are joined into 5551999990001; the <NOME> mark is
    // stored as it was passed.
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select CELULAR || ' ' || TEXTO from ZELT_SMS_CONTATO where METODO = 'GeraContatoSMS'")),
              QStringLiteral("5551999990001 <NOME>, seu veículo está pronto"));
}

TEST_F(Pastas, SmsFollowUpDateTravelsAsText)
{
    TMessageCallback callback{[](const QJsonValue&) { return QJsonValue(true); }};
    modulo().setCallbackMensagem(&callback);
    EXPECT_TRUE(modulo().GravaProvidenciaSMS(1, 1, 1, 9001, 55, 51, 999990001, 3, EncodeDateTime(2025, 6, 1, 14, 30, 0, 0),
                                             QStringLiteral("Revisão agendada"), QStringLiteral("AG")));
    // The date must arrive as year-month-day with a 24-hour time, its zero seconds written out.
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select DATA_TEXTO || ' ' || TEXTO from ZELT_SMS_CONTATO where METODO = 'GravaProvidenciaSMS'")),
              QStringLiteral("2025-06-01 14:30:00 Revisão agendada"));
}

TEST_F(Pastas, PaymentHubMailSendsTheAttachmentAndThinsItsCopies)
{
    testsupport::TempDir exe;
    // A folder of its own keeps the count of copies free of other files.
    os::setExeDir(exe.path());
    // Seven earlier copies beside the executable.
    for (int i = 0; i < 7; ++i) {
        const QString f = exe.file(QStringLiteral("OSTemp2024010100000%1.pdf").arg(i));
        QFile arquivo(f);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("velho");
        arquivo.close();
        arquivo.open(QIODevice::ReadWrite);
        // The time is set after the written content is closed, because writing would renew it.
        // Each copy gets its own second, so their order of age is certain.
        arquivo.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0, i)), QFileDevice::FileModificationTime);
    }
    // The length is given because the content ends in non-text bytes; comparing it as hexadecimal
    // below shows that they arrive unchanged.
    Arquivo(QStringLiteral("OS/os123.pdf"), QByteArray("%PDF-1.4 ordem 123\n\x01\x02", 21));

    EXPECT_EQ(modulo().EnviaEmailDrovix(QStringLiteral("cliente@zelt.invalid"), QStringLiteral("https://pag.invalid/123"),
                                        QStringLiteral("C:\\Temp\\OS\\os123.pdf"), QStringLiteral("123"), QStringLiteral("OS"),
                                        QStringLiteral("P")),
              QStringLiteral("OK"));
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select hex(CONTEUDO) from ZELT_EMAIL_DROVIX where NRO_OS = '123'")),
              QString::fromLatin1(QByteArray("%PDF-1.4 ordem 123\n\x01\x02", 21).toHex().toUpper()));

    // Without an attachment an empty stream goes.
    EXPECT_EQ(modulo().EnviaEmailDrovix(QStringLiteral("c@zelt.invalid"), QString(), QString(), QStringLiteral("124"), QStringLiteral("OS"),
                                        QStringLiteral("P")),
              QStringLiteral("OK"));
    // An empty value and NULL both count as length 0 here.
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select coalesce(length(CONTEUDO), 0) from ZELT_EMAIL_DROVIX where NRO_OS = '124'")), 0);

    // Five copies remain where they were made, the new one among them.
    const QStringList copias = QDir(exe.path()).entryList({QStringLiteral("OSTemp*.pdf")}, QDir::Files);
    EXPECT_EQ(copias.size(), 5);
    // Seven old copies and one new make eight; three old ones go, leaving four old and the new
    // one. The mail without an attachment adds no copy.
    EXPECT_EQ(copias.filter(QStringLiteral("OSTemp2024")).size(), 4);
    // The fixture's teardown does not reset this folder, so the test does it itself; later tests
    // would otherwise still point here.
    os::setExeDir(QString());
}
