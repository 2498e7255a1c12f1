#include "server/core/LogContido.h"

#include <QRegularExpression>

namespace server {

QString LogContido::tipoDe(const QString& linha)
{
    // Numbers, IPv4 and IPv6 addresses: runs of hexadecimal digits, dots and
    // colons holding a decimal digit or a colon.
    static const QRegularExpression variavel(QStringLiteral("[0-9A-Fa-f.:]*[0-9:][0-9A-Fa-f.:]*"));
    return QString(linha).replace(variavel, QStringLiteral("#"));
}

QString LogContido::comContagem(const QString& linha, int outras)
{
    return outras == 0 ? linha : linha + QStringLiteral(" (e %1 outra(s) desde a linha anterior)").arg(outras);
}

void LogContido::anota(const QString& linha)
{
    const qint64 agora = agoraMs_();
    std::lock_guard lock(mutex_);
    QString tipo = tipoDe(linha);
    if (!tipos_.contains(tipo) && tipos_.size() >= kMaxTipos) {
        // Kinds with nothing left to tell are forgotten first; past the bound
        // the new kinds share one.
        for (auto it = tipos_.begin(); it != tipos_.end();)
            it = it->calados == 0 && agora - it->escritaMs >= kIntervaloMs ? tipos_.erase(it) : std::next(it);
        if (tipos_.size() >= kMaxTipos)
            tipo = QString();
    }
    const auto achado = tipos_.find(tipo);
    if (achado == tipos_.end()) {
        escreve_(linha);
        tipos_.insert(tipo, {agora, 0, {}});
        return;
    }
    Tipo& t = *achado;
    if (agora - t.escritaMs < kIntervaloMs) {
        ++t.calados;
        t.ultima = linha;
        return;
    }
    escreve_(comContagem(linha, t.calados));
    t = {agora, 0, {}};
}

void LogContido::solta(bool tudo)
{
    const qint64 agora = agoraMs_();
    std::lock_guard lock(mutex_);
    for (auto it = tipos_.begin(); it != tipos_.end();) {
        Tipo& t = *it;
        if (agora - t.escritaMs < kIntervaloMs && !(tudo && t.calados > 0)) {
            ++it;
        } else if (t.calados > 0) {
            escreve_(comContagem(t.ultima, t.calados - 1));
            t = {agora, 0, {}};
            ++it;
        } else {
            it = tipos_.erase(it);
        }
    }
}

}  // namespace server
