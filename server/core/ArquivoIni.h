#pragma once
// The server's configuration file read as the operator writes it. A value is
// the text after the first "=" of its line, without the blanks around it:
// commas, semicolons, "#" and backslashes inside it are part of it (the INI
// reading of QSettings splits a value at its commas into a list and ends it at
// any ";", so "Senha,Forte" was read as empty). A value written between
// double or single quotes is what stands between them (the quotes, and a
// comment after them, are not part of it); a value that opens a quote and
// never closes it, or has text after its closing quote that is no comment, is
// refused. A ";" or "#" after a blank starts a comment that runs to the end of
// the line, but only after a value of a fixed form (a number, true or false,
// the list of servers): in a text (a secret, a path, a name) written without
// quotes it could as well be part of the text, so it is refused. Lines
// starting with ";" or "#" are comments; "[Grupo]" opens a group, a comment
// may follow it. A key given twice is refused naming both lines: the last one
// must never win without a word, a secret least of all. The file must be UTF-8
// (a byte-order mark is allowed): a line that is not is refused, since read as
// another text a secret would silently be another one. Every refusal names
// the line; the values are never part of an error text (they may be secrets).
#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace server {

// What a key of the configuration file holds.
enum class TipoDeValor {
    Texto,   // a secret, a path, a name: any sign may be part of it
    Numero,  // a whole number
    SimNao,  // true or false
    Lista,   // PROGRAMA:HOST:PORTA entries separated by commas
};

// The groups the file may have, as they are written, in the order the
// refusals list them.
const QStringList& gruposConhecidos();
// The keys of each group ("NFe" takes any key: its values go to the clients
// as they stand).
const QHash<QString, QStringList>& chavesConhecidas();
// What `chave` ("Grupo/Chave", as written) holds; nothing for a key the
// server does not know.
std::optional<TipoDeValor> tipoDaChave(const QString& chave);

struct ArquivoIni {
    struct Entrada {
        QString chave;  // "Grupo/Chave", as written
        QString valor;
        int linha = 0;  // 1 for the file's first line
    };
    QList<Entrada> entradas;
    QString erro;  // why the file cannot be read; empty when it can

    // Reads `texto`, the contents of the file at `path` (named in the error).
    static ArquivoIni le(const QByteArray& texto, const QString& path);
    // The line that gives `chave`; 0 when none does.
    int linhaDe(const QString& chave) const;
};

// A QSettings format that reads files as ArquivoIni does (a file it refuses
// reads as empty: check ArquivoIni::le first). It writes nothing.
QSettings::Format formatoIni();

}  // namespace server
