#pragma once
// The OK and Cancelar buttons of the shell's dialogs, at the right of a row.
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace shell {

// Makes "btnOk" (the default button) and "btnCancelar" on `form` and answers
// the row that holds them.
QHBoxLayout* criaBotoesOkCancelar(QWidget* form, QPushButton*& btnOk, QPushButton*& btnCancelar);

}  // namespace shell
