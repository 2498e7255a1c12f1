// The environment dialog on the demo database, as the administrator (group 0)
// sees it in the second dealership: every dealership of the demo, the
// processing date and where the session works.
#include <memory>

#include "client/general/udmGeral.h"
#include "client/shell/TfrmMntAmbiente.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

namespace {

// A server on a fresh demo database and the administrator's session in 1.2.
struct Ambiente : screens::ServidorDemo {
    std::unique_ptr<TdmGeral> geral;

    Ambiente() : ServidorDemo(50)
    {
        apl.SetEmpresa(1);
        apl.SetRevenda(2);
        apl.SetUsuario(1);
        apl.SetGrupoUsu(0);
        apl.SetLoginUsuario(QStringLiteral("ADMIN"));
        apl.SetDataProcessamento(EncodeDate(2025, 12, 20));
        geral = std::make_unique<TdmGeral>(conexao.get(), &apl);
    }
};

QImage frmMntAmbiente()
{
    static Ambiente a;
    // The dialog works on the process's session and modules, for the picture only.
    Aplicacao = &a.apl;
    dmConexao = a.conexao.get();
    dmGeral = a.geral.get();
    QImage imagem;
    {
        TfrmMntAmbiente frm;
        imagem = ui::grabWidget(&frm);
    }
    Aplicacao = nullptr;
    dmConexao = nullptr;
    dmGeral = nullptr;
    return imagem;
}

const screens::Registration registered[] = {
    {"mnt-ambiente", frmMntAmbiente},
};

}  // namespace
