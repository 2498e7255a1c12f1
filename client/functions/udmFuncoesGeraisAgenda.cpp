// Scheduled report runs: the stored filter panel of a report screen.
#include "client/functions/udmFuncoesGerais.h"

namespace functions {

bool valorConfigAgenda(const QString& config, const QString& nome, QString& valor)
{
    // An entry starts the text or follows the ";;" that ends the one before,
    // so "Data" never matches inside "edtData||...".
    const QString chave = nome + QStringLiteral("||");
    const QString separador = QStringLiteral(";;");
    qsizetype pos = config.startsWith(chave) ? 0 : -1;
    for (qsizetype de = 0; pos < 0;) {
        const qsizetype achou = config.indexOf(separador + chave, de);
        if (achou < 0)
            return false;
        pos = achou + separador.size();
        de = achou + 1;
    }
    const qsizetype inicio = pos + chave.size();
    const qsizetype fim = config.indexOf(separador, inicio);
    valor = fim < 0 ? config.mid(inicio) : config.mid(inicio, fim - inicio);
    return true;
}

}  // namespace functions
