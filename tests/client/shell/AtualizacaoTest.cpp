// The update check before the login: which candidate is handed to the updater,
// with which arguments, and what stops it (no folder, not newer, a signature
// that does not verify, a failed start).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "client/shell/Atualizacao.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace {

const QString kPastaNaoEncontrada = QStringLiteral(
    "Não foi possível localizar o diretório configurado para verificar se há nova versão do Zelt DMS.\r\n"
    "Configure-o para poder utilizar o sistema.");
const QString kAssinaturaNaoConfere =
    QStringLiteral("[Erro 2099] Não foi possível realizar a atualização do Zelt DMS.\r\nA assinatura da nova versão não confere.");
const QString kAtualizadorNaoEncontrado =
    QStringLiteral("[Erro 2099] Não foi possível realizar a atualização do Zelt DMS.\r\nArquivo TarvoUpd.exe não encontrado.");

// An Ed25519 key pair made for the test.
class Chave {
public:
    Chave()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &chave_);
        EVP_PKEY_CTX_free(ctx);
    }
    ~Chave() { EVP_PKEY_free(chave_); }
    Chave(const Chave&) = delete;
    Chave& operator=(const Chave&) = delete;

    // The public key as the settings file holds it: base64 of its DER form.
    QString Publica() const
    {
        unsigned char* der = nullptr;
        const int n = i2d_PUBKEY(chave_, &der);
        const QByteArray bytes(reinterpret_cast<const char*>(der), n);
        OPENSSL_free(der);
        return QString::fromLatin1(bytes.toBase64());
    }
    QByteArray Assina(const QByteArray& conteudo) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, chave_);
        size_t n = 64;
        QByteArray sig(int(n), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(conteudo.constData()), size_t(conteudo.size()));
        EVP_MD_CTX_free(ctx);
        return sig.left(int(n));
    }

private:
    EVP_PKEY* chave_ = nullptr;
};

void Grava(const QString& arquivo, const QByteArray& conteudo)
{
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

void Data(const QString& arquivo, const QDateTime& quando)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
}

// A program folder holding "Comissoes.exe" (dated `base`) and an update folder
// beside it; the updater's start is recorded instead of run.
class Atualizacao : public ::testing::Test {
protected:
    Atualizacao()
    {
        Grava(Executavel(), "versao atual");
        Data(Executavel(), base);
        ambiente.executavel = Executavel();
        ambiente.pastaAtualizacao = pasta + QStringLiteral("/");
        ambiente.chavePublica = chave.Publica();
        ambiente.pastaCopia = copia;
        ambiente.inicia = [this](const QString& programa, const QStringList& argumentos) {
            iniciados << (QStringList{programa} + argumentos);
            return true;
        };
    }
    QString Executavel() const { return programa + QStringLiteral("/Comissoes.exe"); }
    // A new version in the update folder, `segundos` newer than the running one.
    QString NovaVersao(int segundos, const QByteArray& conteudo = "versao nova")
    {
        const QString candidato = pasta + QStringLiteral("/Comissoes.exe");
        Grava(candidato, conteudo);
        Data(candidato, base.addSecs(segundos));
        return candidato;
    }
    void Assina(const QString& candidato, const Chave& com)
    {
        QFile f(candidato);
        f.open(QIODevice::ReadOnly);
        Grava(candidato + QStringLiteral(".sig"), com.Assina(f.readAll()));
    }

    testsupport::TempDir dir;
    QString programa = dir.file(QStringLiteral("programa"));
    QString pasta = dir.file(QStringLiteral("atualizacao"));
    QString copia = dir.file(QStringLiteral("copia"));
    const QDateTime base = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0), Qt::UTC);
    Chave chave;
    shell::AmbienteAtualizacao ambiente;
    QList<QStringList> iniciados;
    testsupport::DialogScript dialogos;
};

TEST_F(Atualizacao, ANewerSignedVersionStartsTheUpdaterWithItsThreeArguments)
{
    Assina(NovaVersao(1), chave);
    EXPECT_TRUE(shell::verificaAtualizacao(ambiente));
    ASSERT_EQ(iniciados.size(), 1);
    EXPECT_EQ(iniciados[0], (QStringList{programa + QStringLiteral("/VKRUpd.exe"), copia + QStringLiteral("/Comissoes.exe"),
                                         Executavel(), QStringLiteral("Comissoes.exe")}));
}

// The updater gets the bytes whose signature verified, copied where only
// this user writes: a file put into the shared folder once the check has read
// it (before the updater reads it) never reaches the updater.
TEST_F(Atualizacao, TheUpdaterGetsTheVerifiedBytesNotTheSharedFile)
{
    const QString candidato = NovaVersao(1);
    Assina(candidato, chave);
    QByteArray lido;
    ambiente.inicia = [&](const QString&, const QStringList& argumentos) {
        Grava(candidato, "versao trocada");
        QFile f(argumentos.value(0));
        if (f.open(QIODevice::ReadOnly))
            lido = f.readAll();
        return true;
    };
    EXPECT_TRUE(shell::verificaAtualizacao(ambiente));
    EXPECT_EQ(lido, QByteArray("versao nova"));
    EXPECT_EQ(QFile::permissions(copia) & (QFileDevice::WriteGroup | QFileDevice::WriteOther), QFileDevice::Permissions());
}

// What leaves the login to go on without a word: no candidate worth taking.
TEST_F(Atualizacao, ACandidateThatIsNotNewerOrNotThereStartsNothingSilently)
{
    struct Caso {
        const char* nome;
        int segundos;          // age of the candidate against the running version; none when INT_MIN
        bool semSeparador;     // the folder text without its trailing separator
    };
    const Caso casos[] = {
        {"same date", 0, false},
        {"older", -60, false},
        {"no candidate", INT_MIN, false},
        {"folder without separator", 60, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        if (c.segundos != INT_MIN)
            Assina(NovaVersao(c.segundos), chave);
        ambiente.pastaAtualizacao = pasta + (c.semSeparador ? QString() : QStringLiteral("/"));
        EXPECT_FALSE(shell::verificaAtualizacao(ambiente));
    }
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

TEST_F(Atualizacao, AMissingUpdateFolderIsReportedAndTheLoginGoesOn)
{
    ambiente.pastaAtualizacao = dir.file(QStringLiteral("nao-existe/"));
    dialogos.expectMessage(kPastaNaoEncontrada, mrOk);
    EXPECT_FALSE(shell::verificaAtualizacao(ambiente));
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked()[0].type, mtConfirmation);
    EXPECT_EQ(dialogos.asked()[0].buttons, TMsgDlgButtons{mbOK});
    EXPECT_TRUE(iniciados.isEmpty());
}

// A candidate from the shared folder is handed over only when the
// installation's key vouches for exactly those bytes.
TEST_F(Atualizacao, AVersionWhoseSignatureDoesNotVerifyStartsNothing)
{
    const Chave outra;
    struct Caso {
        const char* nome;
        std::function<void(const QString& candidato)> prepara;
    };
    const Caso casos[] = {
        {"unsigned", [](const QString&) {}},
        {"signed by another key", [&](const QString& c) { Assina(c, outra); }},
        {"changed after signing",
         [&](const QString& c) {
             Assina(c, chave);
             Grava(c, "versao trocada");
             Data(c, base.addSecs(1));
         }},
        {"no key installed",
         [&](const QString& c) {
             Assina(c, chave);
             ambiente.chavePublica.clear();
         }},
        {"a key that is not Ed25519", [&](const QString& c) {
             Assina(c, chave);
             ambiente.chavePublica = QStringLiteral("bm90IGEga2V5");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(pasta).removeRecursively();
        ambiente.chavePublica = chave.Publica();
        c.prepara(NovaVersao(1));
        dialogos.expectMessage(kAssinaturaNaoConfere, mrOk);
        EXPECT_FALSE(shell::verificaAtualizacao(ambiente));
        EXPECT_EQ(dialogos.asked().last().type, mtError);
    }
    EXPECT_TRUE(iniciados.isEmpty());
}

// The paths go to the updater as separate arguments: a quote inside one stays
// inside it.
TEST_F(Atualizacao, AQuoteInAPathStaysInsideItsArgument)
{
    programa = dir.file(QStringLiteral("pro\"grama x"));
    pasta = dir.file(QStringLiteral("atu\" \"alizacao"));
    copia = dir.file(QStringLiteral("co\"pia x"));
    ambiente.pastaCopia = copia;
    Grava(Executavel(), "versao atual");
    Data(Executavel(), base);
    ambiente.executavel = Executavel();
    ambiente.pastaAtualizacao = pasta + QStringLiteral("/");
    Assina(NovaVersao(1), chave);

    EXPECT_TRUE(shell::verificaAtualizacao(ambiente));
    ASSERT_EQ(iniciados.size(), 1);
    ASSERT_EQ(iniciados[0].size(), 4);
    EXPECT_EQ(iniciados[0][1], copia + QStringLiteral("/Comissoes.exe"));
    EXPECT_EQ(iniciados[0][2], Executavel());
}

// Through the OS's process start: no updater beside the program.
TEST_F(Atualizacao, AnUpdaterThatCannotStartIsReportedAndTheLoginGoesOn)
{
    Assina(NovaVersao(1), chave);
    ambiente.inicia = shell::ambienteAtualizacao(QString()).inicia;
    dialogos.expectMessage(kAtualizadorNaoEncontrado, mrOk);
    EXPECT_FALSE(shell::verificaAtualizacao(ambiente));
    EXPECT_EQ(dialogos.asked().last().type, mtError);
}

}  // namespace

namespace {

// A signature made as docs/ATUALIZACAO.md tells operators ("openssl pkeyutl
// -sign -rawin" of the file "hello\n"), with the key line its public PEM file
// holds: what the operators' commands produce is what the check accepts.
TEST(AssinaturaAtualizacao, TheOperatorsOpensslSignatureVerifies)
{
    const QString chave = QStringLiteral("MCowBQYDK2VwAyEA1+WeL7FGCt8jyUvtztmKEeskM0QKDsAIEnPdOTo7TRM=");
    const QByteArray assinatura = QByteArray::fromBase64(
        "MNiyrgXQA8+NxSwyVDJfDzEo5vAbkiBVIosDAlozL/CT4VQZy+NA91xo25BL+ud/XjhRnkiGN/pElWdGDRoDDA==");
    EXPECT_TRUE(shell::assinaturaConfere("hello\n", assinatura, chave));
    EXPECT_FALSE(shell::assinaturaConfere("hello!\n", assinatura, chave));
}

}  // namespace
