#pragma once
// The password change dialog ("Altera Senha"): current password, new password
// and its confirmation, with a strength meter under the new one. The login
// opens it when the periodic change is due or on a user's first access. The
// session keeps the new password only once the change was stored.
#include <memory>

#include "client/shell/TResposta.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TAplicacao;
class TdmConexao;
class TdmGeral;

class TfrmMntSenha : public ui::Form {
public:
    // Works on the given modules (the process's when null); creates dmSenhaFrm.
    explicit TfrmMntSenha(QWidget* parent = nullptr, TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr,
                          TdmGeral* geral = nullptr);
    ~TfrmMntSenha() override;

    QLineEdit* edtSenhaAtual;
    QLineEdit* edtNovaSenha;
    QLineEdit* edtConfirmacao;
    QLabel* pnlFraca;
    QLabel* pnlMedia;
    QLabel* pnlForte;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    // The password rules while the dialog is open.
    std::unique_ptr<TPreparaSenhaResposta> PreparaSenhaResposta;

    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void btnOkClick();
    void edtNovaSenhaChange();
    void btnCancelarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void liberaModulo();

    TAplicacao* apl_;
};
