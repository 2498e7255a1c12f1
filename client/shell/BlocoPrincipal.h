#pragma once
// The main block of the commission client: the main window (its creation runs
// the start-up road), the commissions data module, the first show (the update
// check and the login) and the window message loop.
#include <QStringList>
#include <functional>

class TfrmMenu;

namespace shell {

// Runs the main block and answers the process's exit code: the loop's own
// when it ran, 1 when the start-up road or the login ended the program before
// it. The loop runs only after a login that succeeded; `parametros` are the
// program's command-line parameters (two log in at once as user and
// password). `aberta`, when given, runs once the loop has started, with the
// logged-in main window.
int ExecutaBlocoPrincipal(const QStringList& parametros, const std::function<void(TfrmMenu&)>& aberta = {});

}  // namespace shell
