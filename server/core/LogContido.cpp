#include "server/core/LogContido.h"

#include <QRegularExpression>

namespace server {

namespace {

// A user name as the log writes it: `usuário "NOME"` (the name may hold quotes).
const QRegularExpression& usuarioNaLinha()
{
    static const QRegularExpression usuario(QStringLiteral("usuário \"(.*?)\"(?=[,;.)]| |$)"));
    return usuario;
}

// Numbers, IPv4 and IPv6 addresses: runs of hexadecimal digits, dots and
// colons holding a decimal digit or a colon.
const QRegularExpression& variavel()
{
    static const QRegularExpression v(QStringLiteral("[0-9A-Fa-f.:]*[0-9:][0-9A-Fa-f.:]*"));
    return v;
}

// Of the runs above, those that are addresses: four numbers with dots between
// them, or anything with two colons.
bool ehEndereco(QStringView v)
{
    return v.count(u':') >= 2 || (v.count(u'.') == 3 && !v.startsWith(u'.') && !v.endsWith(u'.'));
}

}  // namespace

QString LogContido::tipoDe(const QString& linha)
{
    return QString(linha).replace(usuarioNaLinha(), QStringLiteral("usuário \"#\"")).replace(variavel(), QStringLiteral("#"));
}

void LogContido::Distintos::conta(const QString& linha)
{
    for (auto it = usuarioNaLinha().globalMatch(linha); it.hasNext();) {
        const auto m = it.next();
        if (usuarios.size() < kMaxDistintos)
            usuarios.insert(qHash(m.capturedView(1)));
    }
    const QString semUsuarios = QString(linha).replace(usuarioNaLinha(), QString());
    for (auto it = variavel().globalMatch(semUsuarios); it.hasNext();) {
        const auto m = it.next();
        if (enderecos.size() < kMaxDistintos && ehEndereco(m.capturedView()))
            enderecos.insert(qHash(m.capturedView()));
    }
}

QString LogContido::comContagem(const QString& linha, Tipo& t)
{
    if (t.calados == 0)
        return linha;
    t.distintos.conta(linha);
    const auto quantos = [](const QSet<size_t>& s, const char* um, const char* varios) {
        return QStringLiteral("%1%2 %3")
            .arg(s.size() >= kMaxDistintos ? QStringLiteral("mais de ") : QString())
            .arg(s.size())
            .arg(QString::fromUtf8(s.size() == 1 ? um : varios));
    };
    QStringList partes;
    if (!t.distintos.usuarios.isEmpty())
        partes << quantos(t.distintos.usuarios, "usuário", "usuários");
    if (!t.distintos.enderecos.isEmpty())
        partes << quantos(t.distintos.enderecos, "endereço", "endereços");
    return linha + QStringLiteral(" (e %1 outra(s) desde a linha anterior%2)")
                       .arg(t.calados)
                       .arg(partes.isEmpty() ? QString()
                                             : QStringLiteral("; com esta, de %1 distintos").arg(partes.join(QStringLiteral(" e "))));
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
        tipos_.insert(tipo, Tipo{agora, 0, {}, {}});
        return;
    }
    Tipo& t = *achado;
    if (agora - t.escritaMs < kIntervaloMs) {
        ++t.calados;
        t.distintos.conta(linha);
        t.ultima = linha;
        return;
    }
    escreve_(comContagem(linha, t));
    t = Tipo{agora, 0, {}, {}};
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
            // The last left out is written, counting the others.
            --t.calados;
            escreve_(comContagem(t.ultima, t));
            t = Tipo{agora, 0, {}, {}};
            ++it;
        } else {
            it = tipos_.erase(it);
        }
    }
}

}  // namespace server
