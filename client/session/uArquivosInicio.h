#pragma once
// The start-up files of the client, read into the session object before the
// connection is opened:
//   "tarvek.ini" beside the executable: its first line is the folder of the
//   connection file (`LocalServidor`); when it is missing the server-location
//   dialog asks for the folder and the file is written;
//   "ConexaoCliente.dat" in that folder: one "[KEY]=value" setting per line;
//   "senhabd.dat" and "memoria.txt" in the update folder (`DirAtualizacao`),
//   both optional.
// File names are matched without regard to case; folders are written the
// system's way ("\" separators) and go through the OS path mapping.
#include <QString>

#include "platform/data/Exceptions.h"

class TAplicacao;

// Establishes `LocalServidor`. False when the dialog was cancelled (error 2001
// reported).
bool AbriArqIni(TAplicacao& apl);

// Reads the connection file and then the optional files. False when the
// connection file is missing (error 2001 reported) or holds a line that cannot
// be applied (reported naming the file, the line number and the reason).
bool AbriArqDat(TAplicacao& apl);

// Applies one line of the connection file. Raises EConvertError (Portuguese
// text) for a line that names a key but cannot be applied: a redirect-service
// entry without host and port, a non-numeric "[IDIOMA]".
void LeLinhaConexao(TAplicacao& apl, const QString& linha);

// Reports a numbered error: an error box, or, for the hidden session
// (`OcultoEIS`), a dated line appended to "logeis.txt".
namespace session {
void reportaErroInicio(TAplicacao& apl, const QString& texto);
}  // namespace session
