#pragma once
// The plain wait window a long save shows while it runs on the main thread:
// borderless, 500 by 200 pixels, centred on the screen, filled by a shape and
// a centred message in 14-point type. It is shown without being modal and
// painted once; the owner closes it by destroying it.
#include <QWidget>

class QLabel;

namespace general {

class JanelaAguarde : public QWidget {
public:
    explicit JanelaAguarde(const QString& mensagem, QWidget* parent = nullptr);
    ~JanelaAguarde() override;
    // Shows the window and paints it at once (no event loop runs meanwhile).
    void mostra();
    QLabel* lblMensagem() const { return lblMensagem_; }

    // How many wait windows exist now (tests check that every one is closed).
    static int abertas();

private:
    QLabel* lblMensagem_;
};

}  // namespace general
