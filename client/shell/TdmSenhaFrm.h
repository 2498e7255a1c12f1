#pragma once
// The password data module of the password change dialog: loads the password
// rules of company 1, dealership 1, judges a new password and stores it. The
// change reads only the user's own row; the new password, its date, the
// cleared first-access flag and the history row are written in one server
// transaction, so a failure changes nothing.
//
// Main thread only.
#include <QObject>
#include <QString>
#include <memory>

#include "client/shell/TResposta.h"
#include "platform/ui/DataLinks.h"

class TAplicacao;
class TdmConexao;
class TdmGeral;

class TdmSenhaFrm : public QObject {
public:
    // Works on the given modules (the process's when null).
    explicit TdmSenhaFrm(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr, TdmGeral* geral = nullptr,
                         QObject* parent = nullptr);

    // On the general data module's user list (cdsUsuarioConAlt).
    TDataSource dtsUsuario;

    std::unique_ptr<TPreparaSenhaResposta> PreparaSenha();
    std::unique_ptr<TTrocaSenhaResposta> TrocaSenha(const TTrocaSenha& pTrocaSenha);
    // The strength score 0, 1 or 2 of a password.
    int ForcadaSenhaFrm(const QString& pSenha);
    // Reopens the user list, without passwords.
    void FinalizaMntSenha();

private:
    TdmConexao& conexao() const;
    TAplicacao& session() const;
    TdmGeral& geral() const;

    TdmConexao* conexao_;
    TAplicacao* apl_;
    TdmGeral* geral_;
};

// The password data module while the password dialog is open.
extern TdmSenhaFrm* dmSenhaFrm;

namespace shell {

// The stored password in the form the comparison uses: as stored for the
// criteria 1 and 2 (case counts); for criterion 0 the scrambled upper-case
// text (any case matches). Empty when the stored text is not one `Cript`
// made: no typed password matches it.
QString senhaComparavel(const QString& senhaBanco, int criterio);
// Whether the typed password matches the stored one under the criterion.
bool senhaConfere(const QString& senhaBanco, const QString& digitada, int criterio);

}  // namespace shell
