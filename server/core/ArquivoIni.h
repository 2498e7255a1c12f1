#pragma once
// The server's configuration file read as the operator writes it. A value is
// the text after the first "=" of its line, without the blanks around it:
// commas, semicolons, "#" and backslashes inside it are part of it (the INI
// reading of QSettings splits a value at its commas into a list and ends it at
// any ";", so "Senha,Forte" was read as empty). A ";" or "#" after a blank
// starts a comment that runs to the end of the line, and a value written
// between double quotes is what stands between them (the quotes, and a
// comment after them, are not part of it), as INI readers take them; a value
// that opens a quote and never closes it is refused. Lines starting with ";"
// or "#" are comments; "[Grupo]" opens a group. A key given twice is refused
// naming both lines: the last one must never win without a word, a secret
// least of all. The file must be UTF-8 (a byte-order mark is allowed): a line
// that is not is refused, since read as another text a secret would silently
// be another one. The values are never part of an error text (they may be
// secrets).
#include <QSettings>
#include <QString>
#include <QStringList>

namespace server {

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
};

// A QSettings format that reads files as ArquivoIni does (a file it refuses
// reads as empty: check ArquivoIni::le first). It writes nothing.
QSettings::Format formatoIni();

}  // namespace server
