/*
 * Builds the password change dialog and carries the change through to the session. The password
 * module dmSenhaFrm, created by the constructor and shared through a global pointer, supplies the
 * rules when the form is shown, scores the new password at each edit and stores it on OK. The
 * answer with the rules is kept in PreparaSenhaResposta and copied into the request sent by
 * btnOkClick. Cancel, Escape and closing all release the module through liberaModulo, after which
 * the pointer is null and the meter stays blank.
 */
#include "client/shell/TfrmMntSenha.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/session/uAplicacao.h"
#include "client/shell/BotoesDialogo.h"
#include "client/shell/TdmSenhaFrm.h"
#include "client/utils/uMensagem.h"

namespace {

QLineEdit* campoSenha(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QLabel* painelMedidor(QWidget* pai, const char* nome)
{
    auto* p = new QLabel(pai);
    p->setObjectName(QString::fromLatin1(nome));
    p->setAlignment(Qt::AlignCenter);
    p->setFixedHeight(18);
    p->setVisible(false);
    return p;
}

// Replaces the panel's whole style sheet, so a colour left from an earlier score does not linger.
void pinta(QLabel* painel, const char* cor, const QString& texto)
{
    painel->setText(texto);
    painel->setStyleSheet(QStringLiteral("background-color: %1; color: white; font-weight: bold;").arg(QLatin1String(cor)));
    painel->setVisible(true);
}

}  // namespace

TfrmMntSenha::TfrmMntSenha(QWidget* parent, TdmConexao* conexao, TAplicacao* apl, TdmGeral* geral)
    : ui::Form(parent), apl_(apl)
{
    setObjectName(QStringLiteral("frmMntSenha"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    edtSenhaAtual = campoSenha(this, "edtSenhaAtual");
    edtNovaSenha = campoSenha(this, "edtNovaSenha");
    edtConfirmacao = campoSenha(this, "edtConfirmacao");
    pnlFraca = painelMedidor(this, "pnlFraca");
    pnlMedia = painelMedidor(this, "pnlMedia");
    pnlForte = painelMedidor(this, "pnlForte");
    QHBoxLayout* botoes = shell::criaBotoesOkCancelar(this, btnOk, btnCancelar);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Senha Atual"), this), 0, 0);
    campos->addWidget(edtSenhaAtual, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Nova Senha"), this), 1, 0);
    campos->addWidget(edtNovaSenha, 1, 1);
    auto* medidor = new QHBoxLayout;
    medidor->setSpacing(2);
    medidor->addWidget(pnlFraca, 1);
    medidor->addWidget(pnlMedia, 1);
    medidor->addWidget(pnlForte, 1);
    auto* medidorCaixa = new QWidget(this);
    medidorCaixa->setFixedHeight(20);
    medidorCaixa->setLayout(medidor);
    medidor->setContentsMargins(0, 0, 0, 0);
    medidor->setAlignment(Qt::AlignLeft);
    campos->addWidget(medidorCaixa, 2, 1);
    campos->addWidget(new QLabel(QStringLiteral("Confirma Senha"), this), 3, 0);
    campos->addWidget(edtConfirmacao, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    setFixedSize(360, 170);

    // The meter panels keep their share of the row while hidden.
    for (QLabel* p : {pnlFraca, pnlMedia, pnlForte}) {
        QSizePolicy sp = p->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        p->setSizePolicy(sp);
    }

    connect(edtNovaSenha, &QLineEdit::textChanged, this, [this] { edtNovaSenhaChange(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnCancelarClick(); }); });

    // FormCreate: the password data module lives while the dialog does.
    delete dmSenhaFrm;
    dmSenhaFrm = new TdmSenhaFrm(conexao, apl, geral);
}

TfrmMntSenha::~TfrmMntSenha()
{
    // Covers a dialog destroyed without being closed; after liberaModulo the pointer is already
    // null and the delete does nothing. FinalizaMntSenha is not called on this path.
    delete dmSenhaFrm;
    dmSenhaFrm = nullptr;
}

void TfrmMntSenha::FormShow()
{
    // The answer is kept for btnOkClick even when it carries an error text; the warning does not
    // close the dialog.
    PreparaSenhaResposta = dmSenhaFrm->PreparaSenha();
    if (!PreparaSenhaResposta->MensagemErro.isEmpty())
        MensagemDlg(PreparaSenhaResposta->MensagemErro, mtWarning, {mbOK});
    edtSenhaAtual->setFocus();
}

void TfrmMntSenha::edtNovaSenhaChange()
{
    const QString texto = edtNovaSenha->text();
    // All three go dark first, because a lower score paints fewer panels: going from strong to
    // weak must not leave the second and third lit.
    for (QLabel* p : {pnlFraca, pnlMedia, pnlForte})
        p->setVisible(false);
    // An empty field shows no meter, and the text may still change after liberaModulo has dropped
    // the module.
    if (texto.isEmpty() || !dmSenhaFrm)
        return;
    switch (dmSenhaFrm->ForcadaSenhaFrm(texto)) {
    case 0:
        pinta(pnlFraca, "red", QStringLiteral("Fraca"));
        break;
    case 1:
        pinta(pnlFraca, "blue", QString());
        pinta(pnlMedia, "blue", QStringLiteral("Media"));
        // The strong panel turns blue too, hidden until the score reaches it.
        pnlForte->setStyleSheet(QStringLiteral("background-color: blue;"));
        break;
    // Any score other than 0 or 1 counts as strong.
    default:
        pinta(pnlFraca, "green", QString());
        pinta(pnlMedia, "green", QString());
        pinta(pnlForte, "green", QStringLiteral("Forte"));
        break;
    }
}

void TfrmMntSenha::btnOkClick()
{
    // Shared ending of the local refusals: it warns and returns to the new password, leaving the
    // dialog open and the server unasked.
    const auto recusa = [this](const QString& texto) {
        MensagemDlg(texto, mtWarning, {mbOK});
        edtNovaSenha->setFocus();
    };
    if (edtNovaSenha->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Senha não pode estar em branco."));
    // Compared untrimmed, unlike the next check: "abc" and "abc " are refused here as different.
    if (edtNovaSenha->text() != edtConfirmacao->text())
        return recusa(QStringLiteral("\"Senha\" e \"Confirma senha\" devem ser iguais."));
    // Outer spaces do not make a password new: "abc " against a current "abc" is refused as equal.
    if (edtNovaSenha->text().trimmed() == edtSenhaAtual->text().trimmed())
        return recusa(QStringLiteral("Nova Senha não pode ser igual Senha Atual."));
    // Needed when OK runs before FormShow has fetched the rules, since the request below reads
    // them through this pointer.
    if (!PreparaSenhaResposta)
        PreparaSenhaResposta = dmSenhaFrm->PreparaSenha();

    TTrocaSenha pedido;
    pedido.ForcaSenha = PreparaSenhaResposta->ForcaSenha;
    pedido.NroSenhas = PreparaSenhaResposta->NroSenhas;
    pedido.UsaControleSenhas = PreparaSenhaResposta->UsaControleSenhas;
    pedido.SenhaAtual = edtSenhaAtual->text();
    pedido.SenhaNova = edtNovaSenha->text();
    const std::unique_ptr<TTrocaSenhaResposta> resposta = dmSenhaFrm->TrocaSenha(pedido);
    // The session holds the new password only once it was stored.
    if (resposta->Ok)
        (apl_ ? apl_ : Aplicacao)->SetsPbSenhaUsuario(pedido.SenhaNova);
    if (!resposta->MensagemErro.isEmpty())
        MensagemDlg(resposta->MensagemErro, mtWarning, {mbOK});
    // A retry keeps the dialog open for another new password; any other outcome closes it, with
    // mrOk only if the password was stored.
    if (resposta->Acao == arRetry)
        edtNovaSenha->setFocus();
    else
        setModalResult(resposta->Ok ? mrOk : mrCancel);
}

void TfrmMntSenha::btnCancelarClick()
{
    liberaModulo();
    setModalResult(mrCancel);
}

void TfrmMntSenha::FormClose(TCloseAction& action)
{
    // After a Cancel this finds the module already released and does nothing.
    liberaModulo();
    ui::Form::FormClose(action);
}

void TfrmMntSenha::liberaModulo()
{
    // Makes the release repeatable: btnCancelarClick and FormClose may both reach it for one
    // closing.
    if (!dmSenhaFrm)
        return;
    try {
        dmSenhaFrm->FinalizaMntSenha();
    } catch (...) {
        // The list is only put back for the next screen; the dialog closes anyway.
    }
    delete dmSenhaFrm;
    // The null is what the guards here and in edtNovaSenhaChange test; a stale pointer would pass
    // them.
    dmSenhaFrm = nullptr;
}

void TfrmMntSenha::keyPressEvent(QKeyEvent* e)
{
    // Escape takes the Cancel button's path, so the module is released before the modal result is
    // set; the base form does not see the key.
    if (e->key() == Qt::Key_Escape) {
        btnCancelarClick();
        return;
    }
    ui::Form::keyPressEvent(e);
}
