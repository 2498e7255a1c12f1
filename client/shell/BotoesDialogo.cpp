/*
 * Builds the button row and hands both buttons back through the reference parameters, so the
 * caller connects the clicks and places the returned row, which gets no parent here, in its own
 * layout.
 */
#include "client/shell/BotoesDialogo.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace shell {

QHBoxLayout* criaBotoesOkCancelar(QWidget* form, QPushButton*& btnOk, QPushButton*& btnCancelar)
{
    btnOk = new QPushButton(QStringLiteral("OK"), form);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), form);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    return botoes;
}

}  // namespace shell
