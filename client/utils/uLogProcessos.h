#pragma once
// Text logs, running an outside program and waiting for it, clearing surplus
// temporary files, and the process's memory. Windows paths in the names the
// system's code gives ("C:\Temp\Log.txt") are mapped by platform/os; a bare
// name is relative to the current folder. Log texts are written in Windows-1252.
#include <QString>

// Appends "[date] [time] : text" (the session's short date and long time
// formats) to the file, creating it when missing; returns "NULL". Raises
// Exception when the file cannot be written (its earlier lines stay as they were).
QString GravaLog(const QString& arquivo, const QString& texto);

// Appends "yyyy/mm/dd - hh:nn:ss:zzz : " + parte1 + parte2 to the log file. When
// the file, in whole blocks of 128 bytes, passes 499,968 bytes it is renamed to
// "Log<yyyymmddhhnnsszzz>.txt" in the same folder and the next line starts a
// new file. Never raises; a line that cannot be written is lost. Returns "".
QString GravaLogArquivo(const QString& arquivo, const QString& parte1, const QString& parte2);

// The code ExecutaEEspera gives for a program still running when the wait ends
// (the system's "wait timed out").
constexpr int ExecutaEEsperaAindaEmExecucao = 258;
// How long ExecutaEEspera waits by default: one hour.
constexpr int ExecutaEEsperaLimitePadraoMs = 3600000;

// Starts the program of the command line (program and arguments split by
// blanks, double quotes grouping; no shell) and waits for it to end, at most
// `limiteMs`. Returns 0 when the program ended, the system's error code when it
// could not be started (2: file not found, 5: access denied), or
// ExecutaEEsperaAindaEmExecucao when it was still running at the limit (it is
// left running). The show mode is accepted for the callers; this platform
// starts programs in their own windows as they choose.
int ExecutaEEspera(const QString& linhaComando, int modoExibicao,
                   int limiteMs = ExecutaEEsperaLimitePadraoMs);

// Keeps at most n of the files that match the mask ("C:\Temp\OSTemp*.pdf"):
// the newest by modification time stay, the older ones are deleted. Letter
// case is ignored in the mask, as on the system's file system.
void ApagaArquivosAntigos(const QString& mascara, int n);

// Gives freed heap memory back to the system, then lets pending events run.
// Never raises.
void LiberaMemoria();

// The process's working set (resident memory) in kilobytes; 0 when unknown.
qint64 RetornaMemoriaUsada();
