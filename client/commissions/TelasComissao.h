#pragma once
// What the commission maintenance screens share: their result grids' column
// bindings and the refusals of their checks before a post.
#include <QString>
#include <initializer_list>
#include <utility>

#include "platform/ui/GridTypes.h"

class QWidget;
class TcxDBGridPanelVKR;
class TDBEditSelRegistro;
class TDataSource;
class TEditSelRegistro;
class TSelRegistro;

namespace commissions {

// The text of a code that names no record.
inline const QString kRegistroNaoEncontrado = QStringLiteral("Registro não encontrado!");

// The height of a key edit with its picker on a record page.
constexpr int kAlturaChave = 23;

// A grid column bound to a field, read only.
ui::GridColumn colunaGrade(const QString& campo, const QString& titulo, int largura, bool visivel = true);

// The grid panel of a maintenance screen: these screens have no chart to
// show, and their print button prints the grid itself (no pop-up of reports).
void painelDeCadastro(TcxDBGridPanelVKR& painel);

// A data-aware key edit with its picker, bound to a field of `fonte`, with
// the not-found text of the commission screens.
TDBEditSelRegistro* editChave(const QString& nome, const QString& campo, TDataSource* fonte, QWidget* pai, int largura);

// A key edit's lookup on the connection module: key and label columns, the
// titles of the code (6 wide) and label (40 wide) columns, the statement.
void configuraChave(TEditSelRegistro* e, const QString& chave, const QString& rotulo, const QString& tituloChave,
                    const QString& tituloRotulo, const QString& comando);

// Prepares a record picker of a filter on the connection module: the key
// column titles, numeric keys, the display columns (title, width), the
// statement, the first field as index, single or multiple choice and the
// keys to preselect. Separators and width stay as the caller sets them.
void preparaSelecao(TSelRegistro& s, const QString& campoChave, std::initializer_list<std::pair<QString, int>> colunas,
                    const QString& comando, bool multipla, const QString& selecionados);

// "Campo requerido não informado. [campo]".
QString textoCampoRequerido(const QString& campo);
// That text (warning, OK), then a silent abort of the action under way.
[[noreturn]] void recusaCampoRequerido(const QString& campo);

}  // namespace commissions
