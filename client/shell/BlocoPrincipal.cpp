#include "client/shell/BlocoPrincipal.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>
#include <QTimer>
#include <memory>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMenu.h"

namespace shell {

int ExecutaBlocoPrincipal(const QStringList& parametros, const std::function<void(TfrmMenu&)>& aberta)
{
    int codigo = 1;
    auto menu = std::make_unique<TfrmMenu>();
    menu->FormCreate();
    std::unique_ptr<TdmVazozidizIzovezodazor> comissoes;
    if (!menu->encerrar()) {
        // The commissions data module rides on the connection the road opened.
        comissoes = std::make_unique<TdmVazozidizIzovezodazor>(dmConexao, Aplicacao);
        dmVazozidizIzovezodazor = comissoes.get();
        frmLogin->ParametrosLinhaComando = parametros;
        menu->show();
    }
    if (!menu->encerrar() && menu->logado()) {
        if (aberta)
            QTimer::singleShot(0, menu.get(), [&menu, &aberta] { aberta(*menu); });
        codigo = QCoreApplication::exec();
    } else {
        QTextStream(stderr) << "zelt-comissoes: encerrado antes do login completar\n" << Qt::flush;
    }
    menu->close();
    // The screens go first, then the commissions module, then the window with
    // the modules of the road.
    for (QMdiSubWindow* sw : menu->mdiArea()->subWindowList())
        delete sw;
    if (dmVazozidizIzovezodazor == comissoes.get())
        dmVazozidizIzovezodazor = nullptr;
    comissoes.reset();
    menu.reset();
    return codigo;
}

}  // namespace shell
