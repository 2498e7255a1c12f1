#include "client/utils/uLogProcessos.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TDateTime relogio() { return EncodeDateTime(2026, 12, 13, 10, 20, 30, 123); }

class RelogioFixo {
public:
    RelogioFixo() { SetClockSource(&relogio); }
    ~RelogioFixo() { SetClockSource(nullptr); }
};

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void grava(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

TEST(GravaLog, CreatesTheFileOrAppendsBelowTheOldLines)
{
    RelogioFixo relogioFixo;
    testsupport::TempDir dir;
    const QString arquivo = dir.file(QStringLiteral("logeis.txt"));

    EXPECT_EQ(GravaLog(arquivo, QStringLiteral("Início da sessão")), QStringLiteral("NULL"));
    EXPECT_EQ(le(arquivo), QByteArray("[13/12/2026] [10:20:30] : In\xed" "cio da sess\xe3o\n"));

    grava(arquivo, "linha 1\r\nlinha 2");  // the last line without its break
    GravaLog(arquivo, QStringLiteral("fim"));
    EXPECT_EQ(le(arquivo), QByteArray("linha 1\r\nlinha 2\n[13/12/2026] [10:20:30] : fim\n"));

    EXPECT_THROW(GravaLog(dir.file(QStringLiteral("falta/log.txt")), QStringLiteral("x")), Exception);
}

TEST(GravaLogArquivo, RotatesFromThe3907thWholeBlockOn)
{
    RelogioFixo relogioFixo;
    const QByteArray linha = "2026/12/13 - 10:20:30:123 : parte1parte2\n";
    struct Caso {
        qint64 tamanhoDepois;
        bool renomeia;
    };
    const Caso casos[] = {{500000, false}, {500095, false}, {500096, true}, {600000, true}};
    for (const Caso& c : casos) {
        testsupport::TempDir dir;
        const QString arquivo = dir.file(QStringLiteral("AgendaProcessoLog.txt"));
        grava(arquivo, QByteArray(c.tamanhoDepois - linha.size(), 'x'));
        EXPECT_EQ(GravaLogArquivo(arquivo, QStringLiteral("parte1"), QStringLiteral("parte2")), QString());
        const QString girado = dir.file(QStringLiteral("Log20261213102030123.txt"));
        EXPECT_EQ(QFileInfo::exists(arquivo), !c.renomeia) << c.tamanhoDepois;
        EXPECT_EQ(QFileInfo::exists(girado), c.renomeia) << c.tamanhoDepois;
        EXPECT_TRUE(le(c.renomeia ? girado : arquivo).endsWith(linha)) << c.tamanhoDepois;
    }
}

TEST(GravaLogArquivo, FailuresAreSwallowed)
{
    testsupport::TempDir dir;
    EXPECT_EQ(GravaLogArquivo(dir.file(QStringLiteral("falta/log.txt")), QStringLiteral("a"), QStringLiteral("b")),
              QString());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("falta"))));
}

TEST(ApagaArquivosAntigos, KeepsTheNewestByModificationTime)
{
    testsupport::TempDir dir;
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    // Name order and age order differ: OSTemp1 is the newest, OSTemp7 the oldest.
    const QStringList nomes = {QStringLiteral("OSTemp1.pdf"), QStringLiteral("OSTemp2.pdf"),
                               QStringLiteral("OSTemp3.pdf"), QStringLiteral("ostemp4.PDF"),
                               QStringLiteral("OSTemp5.pdf"), QStringLiteral("OSTemp6.pdf"),
                               QStringLiteral("OSTemp7.pdf")};
    auto cria = [&](const QString& nome, int idadeDias) {
        QFile f(dir.file(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pdf");
        f.flush();  // a write flushed later would move the time again
        ASSERT_TRUE(f.setFileTime(base.addDays(-idadeDias), QFileDevice::FileModificationTime));
    };
    for (int i = 0; i < 3; ++i)
        cria(nomes[i], i);
    cria(QStringLiteral("Outro.pdf"), 100);

    const QString mascara = dir.file(QStringLiteral("OSTemp*.pdf"));
    ApagaArquivosAntigos(mascara, 5);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);

    for (int i = 3; i < 7; ++i)
        cria(nomes[i], i);
    ApagaArquivosAntigos(mascara, 5);
    QStringList restantes = QDir(dir.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(restantes, (QStringList{QStringLiteral("OSTemp1.pdf"), QStringLiteral("OSTemp2.pdf"),
                                      QStringLiteral("OSTemp3.pdf"), QStringLiteral("ostemp4.PDF"),
                                      QStringLiteral("OSTemp5.pdf"), QStringLiteral("Outro.pdf")}));
}

TEST(ExecutaEEspera, ReportsHowTheProgramEnded)
{
    testsupport::TempDir dir;
    const QString naoExecutavel = dir.file(QStringLiteral("dados.txt"));
    grava(naoExecutavel, "texto");

    struct Caso {
        QString linha;
        int esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("programa-que-nao-existe-zelt http://localhost/"), 2},
        {QStringLiteral("\"") + dir.file(QStringLiteral("falta.exe")) + QStringLiteral("\" a"), 2},
        {naoExecutavel, 5},
        {QString(), 2},
        // Ended, whatever its exit status: the program ran.
        {QStringLiteral("\"/bin/sh\" -c \"exit 3\""), 0},
        {QStringLiteral("true"), 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ExecutaEEspera(c.linha, 1), c.esperado) << c.linha.toStdString();
}

TEST(ExecutaEEspera, AProgramStillRunningAtTheLimitIsNotASuccess)
{
    // The program outlives the wait and is left running, as the callers expect.
    EXPECT_EQ(ExecutaEEspera(QStringLiteral("sleep 2"), 1, 0), ExecutaEEsperaAindaEmExecucao);
}

TEST(Memoria, WorkingSetIsReadAndTrimmingNeverFails)
{
    EXPECT_GT(RetornaMemoriaUsada(), 0);
    EXPECT_NO_THROW(LiberaMemoria());
    EXPECT_GT(RetornaMemoriaUsada(), 0);
}

}  // namespace
