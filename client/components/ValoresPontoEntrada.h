#pragma once
// The controls a customization library sees and sets, and how each kind's
// value travels as text: what the screen sends for it and what an answered
// text does to it.
#include <QString>
#include <optional>

class QObject;

namespace components::pontoentrada {

// One of the kinds whose leaving may call the library (and whose value is
// sent).
bool aceitaLigacao(const QObject* controle);
// The value sent, or nullopt for a control of another kind.
std::optional<QString> valorEnviado(const QObject* controle);
// Puts an answered value into the control; a text that does not convert
// raises the platform's conversion error; controls of other kinds and
// unbound data-aware ones are left alone.
void devolveValor(QObject* controle, const QString& valor);

// The index of the first item whose name part (the text before "=") is the
// name, compared without regard to letter case; -1 when none.
int indiceDoNome(const QStringList& itens, const QString& nome);

}  // namespace components::pontoentrada
