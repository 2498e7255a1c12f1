#include "client/shell/Atualizacao.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <memory>

#include "platform/data/Exceptions.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"

namespace shell {

namespace {

const QString kAtualizador = QStringLiteral("VKRUpd.exe");
const QString kArquivoConfiguracao = QStringLiteral("ZeltCliente.ini");
const QString kPrefixoErro = QStringLiteral("[Erro 2099] Não foi possível realizar a atualização do Zelt DMS.\r\n");

// A path as the system writes it, mapped to this machine; empty when it
// cannot be mapped (it climbs out of its root).
QString caminhoLocal(const QString& caminho)
{
    try {
        return os::mapPath(caminho);
    } catch (const Exception&) {
        return {};
    }
}

// A file's date to the second (the precision the system's file dates carry).
QDateTime dataArquivo(const QString& arquivo)
{
    QDateTime d = QFileInfo(arquivo).lastModified().toUTC();
    return d.addMSecs(-d.time().msec());
}

// The candidate's local file: its exact name, else the same name in any
// letter case (as the Windows file system finds it); empty when missing.
QString candidatoLocal(const QString& caminho)
{
    const QString local = caminhoLocal(caminho);
    if (local.isEmpty())
        return {};
    const QFileInfo info(local);
    if (info.isFile())
        return local;
    return os::findFileNoCase(info.path(), info.fileName());
}

QByteArray leArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes the verified bytes under the candidate's file name into a folder
// only this user can write (`pasta`, or a new temporary one), runnable by its
// owner alone; the copy's path, empty when it could not be written whole.
QString copiaVerificada(const QString& pasta, const QString& nome, const QByteArray& conteudo)
{
    QString destino = pasta;
    if (destino.isEmpty()) {
        QTemporaryDir temporaria(QDir::tempPath() + QStringLiteral("/ZeltAtualizacao-XXXXXX"));
        if (!temporaria.isValid())
            return {};
        temporaria.setAutoRemove(false);  // the updater reads it once the client has ended
        destino = temporaria.path();
    } else if (!QDir().mkpath(destino)) {
        return {};
    }
    const QFileDevice::Permissions soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(destino, soDono);
    const QString copia = QDir(destino).filePath(nome);
    QFile::remove(copia);
    QFile f(copia);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(conteudo) != conteudo.size() || !f.flush()) {
        f.remove();
        return {};
    }
    f.close();
    f.setPermissions(soDono);
    return copia;
}

}  // namespace

AmbienteAtualizacao ambienteAtualizacao(const QString& pastaAtualizacao)
{
    AmbienteAtualizacao a;
    a.executavel = QCoreApplication::applicationFilePath();
    a.pastaAtualizacao = pastaAtualizacao;
    a.chavePublica = chavePublicaAtualizacao();
    a.inicia = [](const QString& programa, const QStringList& argumentos) {
        return os::startDetached(programa, argumentos);
    };
    return a;
}

QString chavePublicaAtualizacao()
{
    const QString arquivo = os::fileBesideExe(kArquivoConfiguracao);
    if (arquivo.isEmpty())
        return {};
    QSettings ini(arquivo, QSettings::IniFormat);
    return ini.value(QStringLiteral("Atualizacao/ChavePublica")).toString().trimmed();
}

bool assinaturaConfere(const QByteArray& conteudo, const QByteArray& assinatura, const QString& chavePublica)
{
    const QByteArray der = QByteArray::fromBase64(chavePublica.trimmed().toLatin1());
    if (der.isEmpty() || assinatura.isEmpty())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(d2i_PUBKEY(nullptr, &p, der.size()), &EVP_PKEY_free);
    if (!chave || EVP_PKEY_id(chave.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                            size_t(assinatura.size()), reinterpret_cast<const unsigned char*>(conteudo.constData()),
                            size_t(conteudo.size())) == 1;
}

bool verificaAtualizacao(const AmbienteAtualizacao& ambiente)
{
    const QFileInfo executavel(ambiente.executavel);
    const QDateTime dataExecutavel = dataArquivo(executavel.absoluteFilePath());

    const QString pasta = caminhoLocal(ambiente.pastaAtualizacao);
    if (ambiente.pastaAtualizacao.isEmpty() || pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        ui::messageDialog(QStringLiteral("Não foi possível localizar o diretório configurado para verificar se há nova "
                                         "versão do Zelt DMS.\r\nConfigure-o para poder utilizar o sistema."),
                          mtConfirmation, {mbOK});
        return false;
    }

    // The file name goes after the folder text as it stands: without a
    // trailing separator it names a file beside the folder.
    const QString candidato = candidatoLocal(ambiente.pastaAtualizacao + executavel.fileName());
    if (candidato.isEmpty())
        return false;
    if (dataArquivo(candidato) <= dataExecutavel)
        return false;

    // Read once: what is verified is what the updater gets.
    const QByteArray conteudo = leArquivo(candidato);
    if (ambiente.chavePublica.isEmpty()
        || !assinaturaConfere(conteudo, leArquivo(candidato + QStringLiteral(".sig")), ambiente.chavePublica)) {
        ui::messageDialog(kPrefixoErro + QStringLiteral("A assinatura da nova versão não confere."), mtError, {mbOK});
        return false;
    }
    const QString copia = copiaVerificada(ambiente.pastaCopia, QFileInfo(candidato).fileName(), conteudo);
    if (copia.isEmpty()) {
        ui::messageDialog(kPrefixoErro + QStringLiteral("Não foi possível copiar a nova versão."), mtError, {mbOK});
        return false;
    }

    QString atualizador = os::findFileNoCase(executavel.absolutePath(), kAtualizador);
    if (atualizador.isEmpty())
        atualizador = QDir(executavel.absolutePath()).filePath(kAtualizador);
    const QStringList argumentos{copia, executavel.absoluteFilePath(), executavel.fileName()};
    if (ambiente.inicia && ambiente.inicia(atualizador, argumentos))
        return true;
    ui::messageDialog(kPrefixoErro + QStringLiteral("Arquivo TarvoUpd.exe não encontrado."), mtError, {mbOK});
    return false;
}

}  // namespace shell
