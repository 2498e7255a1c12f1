/*
 * Ties a wait window to the life of an object: the constructor builds, shows and counts it, and
 * fecha, also called by the destructor, removes it. The pointer janela_ tells whether there is a
 * window, and the shared count follows it.
 */
#include "client/general/TelaAguarde.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace general {

namespace {
constexpr int kLargura = 500;
constexpr int kAltura = 200;
int janelasAbertas = 0;
}  // namespace

TelaAguarde::TelaAguarde(bool exibe, const QString& texto, const QRect& rotulo, int tamanhoFonte)
{
    // janela_ stays null here, so fecha later returns at once and the count is untouched.
    if (!exibe)
        return;
    janela_ = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    janela_->setObjectName(QStringLiteral("frmAguarde"));
    janela_->resize(kLargura, kAltura);
    auto* forma = new QFrame(janela_.get());
    forma->setObjectName(QStringLiteral("Shape1"));
    forma->setGeometry(0, 0, kLargura, kAltura);
    forma->setFrameShape(QFrame::Box);
    forma->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: white; border: 1px solid black; }"));
    auto* label = new QLabel(texto, janela_.get());
    label->setObjectName(QStringLiteral("lblAguarde"));
    label->setGeometry(rotulo);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont fonte = label->font();
    fonte.setPointSize(tamanhoFonte);
    label->setFont(fonte);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        janela_->move(tela->availableGeometry().center() - QPoint(kLargura / 2, kAltura / 2));
    janela_->show();
    janela_->repaint();
    ++janelasAbertas;
}

TelaAguarde::~TelaAguarde() { fecha(); }

void TelaAguarde::fecha()
{
    // Makes a second call harmless: an explicit fecha followed by the destructor lowers the count
    // once.
    if (!janela_)
        return;
    janela_->close();
    janela_.reset();
    --janelasAbertas;
    // Runs last because pending events may call handlers, which then find the window gone and the
    // count already lowered.
    QApplication::processEvents();
}

int TelaAguarde::abertas()
{
    return janelasAbertas;
}

}  // namespace general
