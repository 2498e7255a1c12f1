/*
 * Builds the waiting notice as three nested widgets: a fixed-size window, a sunken panel one pixel
 * inside it and a centred label laid out across the panel. The returned pointer owns the window,
 * and Qt's parent links destroy the panel and label with it. Showing it is left to the caller.
 */
#include "client/functions/JanelaAguardaSAP.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace functions {

namespace {

constexpr int kLargura = 332, kAltura = 82;
constexpr int kPontosFonte = 12;
const QColor kTeal(0x00, 0x80, 0x80);

}  // namespace

QString textoAguardaSAP()
{
    return QStringLiteral("Aguardando Verificação de crédito no SAP...");
}

std::unique_ptr<QWidget> criaJanelaAguardaSAP()
{
    auto janela = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    janela->setObjectName(QStringLiteral("frmAguardaSAP"));
    janela->setFixedSize(kLargura, kAltura);

    auto* painel = new QFrame(janela.get());
    painel->setObjectName(QStringLiteral("pnlAguarda"));
    painel->setGeometry(1, 1, kLargura - 2, kAltura - 2);
    painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    painel->setAutoFillBackground(true);
    QPalette cores = painel->palette();
    // The automatic fill paints with the Window role, so the button colour is copied there; the
    // label inherits this palette and draws its text in the teal WindowText.
    cores.setColor(QPalette::Window, cores.color(QPalette::Button));
    cores.setColor(QPalette::WindowText, kTeal);
    painel->setPalette(cores);

    auto* texto = new QLabel(textoAguardaSAP(), painel);
    texto->setObjectName(QStringLiteral("lblAguarda"));
    QFont fonte = texto->font();
    fonte.setPointSize(kPontosFonte);
    texto->setFont(fonte);
    texto->setAlignment(Qt::AlignCenter);
    // Fonts here are wider than the system's: the text wraps rather than
    // losing its ends.
    texto->setWordWrap(true);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(texto);

    // Subtracting half the size, 166 by 41, turns the centre point into the top left corner;
    // without a primary screen the window is not moved.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        janela->move(tela->availableGeometry().center() - QPoint(kLargura / 2, kAltura / 2));
    return janela;
}

}  // namespace functions
