#pragma once
// A look at each statement and query text a connection module sends, just
// before it goes: tests put a colleague's action at a chosen moment of a
// transaction (between what an action reads and what it writes). Empty in
// the program. Main thread only, as the connection module.
#include <QString>
#include <functional>

class TdmConexao;

namespace session {

std::function<void(TdmConexao& conexao, const QString& comando)>& antesDoComando();

}  // namespace session
