#pragma once
// The program's identity on the desktop: the application's title and the
// program's icon, set once by the main block before the main window exists.
#include <QIcon>
#include <QString>

namespace shell {

// The application's title.
QString TituloAplicacao();

// The program's icon: the letter Z on the system's blue, drawn at the sizes
// window frames and task bars ask for. Every window, inner window and dialog
// shows it unless it carries its own (a brand icon the session may set after
// login replaces it).
QIcon IconePrograma();

// Names the application with its title and gives it the program's icon. The
// title is not given to the platform as a display name: some platforms append
// the display name to every window's title, so a short message box would read
// "Er…rid" instead of "Erro"; each window shows its own caption.
void IniciaAplicacao();

}  // namespace shell
