#pragma once
// What the commission maintenance screens share: their result grids' column
// bindings and the refusals of their checks before a post.
#include <QString>

#include "platform/ui/GridTypes.h"

namespace commissions {

// The text of a code that names no record.
inline const QString kRegistroNaoEncontrado = QStringLiteral("Registro não encontrado!");

// The height of a key edit with its picker on a record page.
constexpr int kAlturaChave = 23;

// A grid column bound to a field, read only.
ui::GridColumn colunaGrade(const QString& campo, const QString& titulo, int largura, bool visivel = true);

// "Campo requerido não informado. [campo]" (warning, OK), then a silent
// abort of the action under way.
[[noreturn]] void recusaCampoRequerido(const QString& campo);

}  // namespace commissions
