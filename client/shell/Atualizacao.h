#pragma once
// The update check before the login: a newer executable of the same name in
// the update folder (the session's DirAtualizacao, a prefix to which the file
// name is appended as it stands) is handed to the updater "VKRUpd.exe" beside
// the running program, which replaces the executable once the client ends.
//
// The candidate comes from a shared folder, so it is handed over only when it
// carries a detached Ed25519 signature (candidate + ".sig", the 64 signature
// bytes) that verifies with the installation's public key. The key lives
// beside the executable (its folder is written only by whoever installs the
// program), never in the shared folder: the settings file "ZeltCliente.ini",
// group "Atualizacao", key "ChavePublica", holding the base64 text of the
// public key in its DER form (the one line between the BEGIN and END lines of
// the PEM file `openssl pkey -pubout` writes). Empty by default: then no
// update is started. docs/ATUALIZACAO.md tells operators how to sign.
//
// The updater is started with an argument list (the candidate, the running
// executable's full path, its file name), never through a command text. The
// candidate it gets is a copy of the very bytes whose signature verified,
// written to a folder of this user's own: the shared folder's file may
// change between the check and the updater's read.
#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// What the check reads and what it starts; the defaults (ambienteAtualizacao)
// are the running program's.
struct AmbienteAtualizacao {
    QString executavel;        // the running executable's full local path
    QString pastaAtualizacao;  // the update folder as the session writes it
    QString chavePublica;      // base64 of the DER public key; empty: none
    // Where the verified copy goes (made when missing, owner-only); empty: a
    // new private folder under the system's temporary folder.
    QString pastaCopia;
    // Starts a program without waiting; false (with the reason) when it could
    // not be started.
    std::function<bool(const QString& programa, const QStringList& argumentos)> inicia;
};

// The running program, the session's update folder, the installation's key
// and the OS's process start.
AmbienteAtualizacao ambienteAtualizacao(const QString& pastaAtualizacao);

// The installation's public key: "ChavePublica" of the group "Atualizacao" of
// "ZeltCliente.ini" beside the executable (any letter case); empty without one.
QString chavePublicaAtualizacao();

// True exactly when the updater was started. A missing update folder, a
// signature that does not verify and a failed start are reported (and answer
// false); a missing or older candidate is silent.
bool verificaAtualizacao(const AmbienteAtualizacao& ambiente);

// Whether `assinatura` (the raw 64 bytes) is the Ed25519 signature of
// `conteudo` under the public key (base64 of its DER form). A key that does not
// read as an Ed25519 public key verifies nothing.
bool assinaturaConfere(const QByteArray& conteudo, const QByteArray& assinatura, const QString& chavePublica);

}  // namespace shell
