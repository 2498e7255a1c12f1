#pragma once
// The wait window of the long saves and file operations of the general data
// module: a borderless window of 500 by 200 pixels centred on the desktop,
// filled by a shape, with one transparent centred label. It is shown without
// being modal and painted once; the work runs on the same thread meanwhile.
// Going away closes it (also when the work failed) and lets pending window
// messages run.
#include <QRect>
#include <QString>
#include <memory>

class QWidget;

namespace general {

class TelaAguarde {
public:
    // Shows nothing when `exibe` is false.
    TelaAguarde(bool exibe, const QString& texto, const QRect& rotulo, int tamanhoFonte);
    ~TelaAguarde();
    TelaAguarde(const TelaAguarde&) = delete;
    TelaAguarde& operator=(const TelaAguarde&) = delete;

    QWidget* janela() const { return janela_.get(); }
    // Closes it now (the destructor then has nothing left to do).
    void fecha();

    // How many wait windows are showing now (tests check every one closed).
    static int abertas();

private:
    std::unique_ptr<QWidget> janela_;
};

}  // namespace general
