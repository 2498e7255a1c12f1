/*
 * Builds a fixed-size wait window and counts the instances that exist. The constructor prepares
 * and centres the window without showing it; mostra then displays it, and the destructor takes it
 * off the count.
 */
#include "client/general/JanelaAguarde.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace general {

namespace {

constexpr int kLargura = 500;
constexpr int kAltura = 200;
// Counts constructed objects, so a window is included even before mostra is called.
int janelasAbertas = 0;

}  // namespace

JanelaAguarde::JanelaAguarde(const QString& mensagem, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    ++janelasAbertas;
    setObjectName(QStringLiteral("frmAguarde"));
    setFixedSize(kLargura, kAltura);
    auto* forma = new QFrame(this);
    forma->setObjectName(QStringLiteral("shpFundo"));
    forma->setGeometry(0, 0, kLargura, kAltura);
    forma->setFrameShape(QFrame::Box);
    forma->setAutoFillBackground(true);
    QPalette cores = forma->palette();
    cores.setColor(QPalette::Window, Qt::white);
    cores.setColor(QPalette::WindowText, Qt::black);
    forma->setPalette(cores);
    lblMensagem_ = new QLabel(mensagem, this);
    lblMensagem_->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem_->setGeometry(50, 80, 400, 100);
    lblMensagem_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMensagem_->setWordWrap(true);
    lblMensagem_->setAttribute(Qt::WA_TranslucentBackground);
    QFont fonte = lblMensagem_->font();
    fonte.setPointSize(14);
    lblMensagem_->setFont(fonte);
    // Subtracting the window's own centre gives its top-left corner: an available area of 1920 by
    // 1040 at the origin has centre (959, 519), minus (249, 99) gives (710, 420).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

JanelaAguarde::~JanelaAguarde()
{
    --janelasAbertas;
}

void JanelaAguarde::mostra()
{
    show();
    // show only queues the painting, and no event loop runs during the work; repaint draws
    // immediately.
    repaint();
}

int JanelaAguarde::abertas()
{
    return janelasAbertas;
}

}  // namespace general
