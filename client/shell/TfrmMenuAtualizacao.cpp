/*
 * Runs the shared update check on the session's update folder, empty without a session.
 */
#include "client/shell/TfrmMenu.h"

#include "client/session/uAplicacao.h"
#include "client/shell/Atualizacao.h"

bool TfrmMenu::VerificaAtualizacao()
{
    return shell::verificaAtualizacao(shell::ambienteAtualizacao(Aplicacao ? Aplicacao->DirAtualizacao() : QString()));
}
