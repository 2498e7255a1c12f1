#pragma once
// Process-wide connection settings of the data-entry components (grids, grid
// panel, record pickers, key edits). The general data module's connection check
// writes the first four once the connection is open; the session object keeps the
// export folder current. Components copy them when they are created (the pickers
// read them again at every run), so a component created before the connection
// check sees empty values and works in client-server mode. Main thread only; the
// pointers are not owned here and live to the end of the process.
#include <QString>

class TDSProviderConnection;   // the connection module's provider connection
class TdmConexaoServerClient;  // the connection module's server proxy

// "DATASNAP" through the application server; empty means client-server mode.
inline QString TecnologiaGlobal;
// The session's database kind ("ORACLE", "SQLSERVER", "INTERBASE").
inline QString BancoDadosGlobal;
// The connection module's DSProviderdmConexao.
inline TDSProviderConnection* RemoteServerGlobal = nullptr;
// The connection module's xPbConexaoSC.
inline TdmConexaoServerClient* ConexaoSCGlobal = nullptr;
// The folder for files exported from the grids.
inline QString DirExportacaoGlobal;

// The key edit's screen-type check: the menu number last checked and its answer.
inline int MenuTipoTelaGlobal = 0;
inline bool TipoTelaGlobal = false;

// Contact distribution of the general data module; sent to the server as their
// ordinal numbers.
enum class TTipoEncaminhamento : int { Operador = 0, Vendedor = 1, Ambos = 2 };
enum class TPrioridadeEncaminhamento : int { UltimoUsuario = 0, VendedorCadastroCliente = 1 };
