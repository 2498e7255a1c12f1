#pragma once
// Compose dialog ("Nova Mensagem"): one GER_MENSAGEM row per recipient, all
// sent in one server transaction; a send that fails keeps the dialog and its
// text and says why.
#include "platform/ui/DataLinks.h"
#include "platform/ui/Forms.h"
#include "client/shell/ModulosCorreio.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class TdmGeralBD;

class TfrmNovaMensagem : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmNovaMensagem(const shell::ModulosCorreio& modulos = {}, QWidget* parent = nullptr);

    QLabel* labAssunto;
    QLineEdit* edtPara;  // logins separated by ","
    QLineEdit* edtAssunto;
    QPlainTextEdit* mmoMensagem;
    QPushButton* btnPara;
    QPushButton* btnEnviar;
    QPushButton* btnCancelar;
    QPushButton* btnSalvar;
    QPushButton* btnAbrir;
    TDataSource dtsUsuario;
    TDataSource dtsMensagemEnv;

    void FormShow() override;
    void btnParaClick();
    void btnEnviarClick();
    void btnAbrirClick();
    void btnSalvarClick();

private:
    // Appends one row per recipient, applies them together; false (and the
    // rows and their log entries undone) when the server refused any.
    bool envia(const QList<int>& destinos, QString& motivo);

    shell::ModulosCorreio m_;
};
