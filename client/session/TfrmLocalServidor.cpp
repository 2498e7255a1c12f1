#include "client/session/TfrmLocalServidor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/os/Paths.h"

QString ArquivoNaPasta(const QString& pasta, const QString& nome)
{
    // The system joins folder and name with "\"; an empty folder is the root.
    QString local;
    try {
        local = os::mapPath(pasta.isEmpty() ? QStringLiteral("\\") : pasta);
    } catch (const Exception&) {
        return {};  // a folder that climbs out of its root holds nothing
    }
    if (local.isEmpty())
        return {};
    return os::findFileNoCase(local, nome);
}

TfrmLocalServidor::TfrmLocalServidor(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmLocalServidor"));
    setWindowTitle(QStringLiteral("Local Servidor"));
    lblLocalServidor = new QLabel(QStringLiteral("Informe o caminho do servidor"), this);
    edtLocalServidor = new QLineEdit(this);
    edtLocalServidor->setObjectName(QStringLiteral("edtLocalServidor"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLocalServidor);
    layout->addWidget(edtLocalServidor);
    layout->addLayout(botoes);
    setFixedSize(420, 110);

    connect(edtLocalServidor, &QLineEdit::textChanged, this, [this] { edtLocalServidorChange(); });
    connect(edtLocalServidor, &QLineEdit::returnPressed, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    edtLocalServidor->setFocus();
}

void TfrmLocalServidor::edtLocalServidorChange()
{
    btnOk->setEnabled(!edtLocalServidor->text().trimmed().isEmpty());
}

void TfrmLocalServidor::btnOkClick()
{
    if (!ArquivoNaPasta(edtLocalServidor->text(), QStringLiteral("conexaoCliente.dat")).isEmpty()) {
        setModalResult(mrOk);
        return;
    }
    ui::messageDialog(QStringLiteral("Caminho inválido. Arquivo [%1] não foi encontrado.").arg(QStringLiteral("conexaoCliente.dat")),
                    mtWarning, {mbOK});
}

void TfrmLocalServidor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        setModalResult(mrCancel);
        return;
    }
    ui::Form::keyPressEvent(e);
}
