#include "client/shell/Programa.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace shell {

namespace {

// The sizes drawn: small frame icons up to the task bar's.
constexpr int kTamanhosIcone[] = {16, 24, 32, 48, 64, 128};
const QColor kAzul(0x1f, 0x4e, 0x96);
const QColor kLetra(Qt::white);
// The rounded square's corner and the letter's height, as parts of the side.
constexpr double kCanto = 0.18;
constexpr double kAlturaLetra = 0.72;

QPixmap desenha(int lado)
{
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    p.drawRoundedRect(QRectF(0, 0, lado, lado), lado * kCanto, lado * kCanto);
    QFont fonte(QStringLiteral("Sans Serif"));
    fonte.setBold(true);
    fonte.setPixelSize(std::max(1, int(lado * kAlturaLetra)));
    p.setFont(fonte);
    p.setPen(kLetra);
    p.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("Z"));
    return pixmap;
}

}  // namespace

QString TituloAplicacao() { return QStringLiteral("Zelt DMS Dededariz Ivovurirarid"); }

QIcon IconePrograma()
{
    static const QIcon icone = [] {
        QIcon i;
        for (int lado : kTamanhosIcone)
            i.addPixmap(desenha(lado));
        return i;
    }();
    return icone;
}

void IniciaAplicacao()
{
    QCoreApplication::setApplicationName(TituloAplicacao());
    // Left empty: a platform appends a display name that is not empty to
    // every window's title.
    QGuiApplication::setApplicationDisplayName(QString());
    QGuiApplication::setWindowIcon(IconePrograma());
}

}  // namespace shell
