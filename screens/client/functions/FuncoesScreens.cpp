// The general-functions module's small windows: the wait for SAP's credit
// check, and the question a missing vehicle attachments folder raises, asked
// by the module against the stand-in with the demo's folder parameters.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "client/functions/JanelaAguardaSAP.h"
#include "client/functions/udmFuncoesGerais.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

namespace {

QImage aguardaCreditoSAP()
{
    const std::unique_ptr<QWidget> janela = functions::criaJanelaAguardaSAP();
    janela->show();
    QApplication::processEvents();
    return ui::grabWidget(janela.get());
}

// The message dialog as it is shown, its picture taken while it is open and
// then closed (its escape button answers).
class CapturaMensagem : public ui::QtDialogService {
public:
    QImage imagem;
    TModalResult messageDlg(const ui::MessageRequest& request) override
    {
        QTimer::singleShot(0, [this] {
            if (QWidget* caixa = QApplication::activeModalWidget()) {
                imagem = ui::grabWidget(caixa);
                caixa->close();
            }
        });
        return QtDialogService::messageDlg(request);
    }
};

QImage pastaAnexosCriar()
{
    screens::ServidorDemo demo(200);
    demo.apl.SetEmpresa(1);
    demo.apl.SetRevenda(1);
    TdmFuncoesGerais funcoes(demo.conexao.get(), &demo.apl);

    // "C:\Temp\Anexos" exists; the vehicle's folder does not.
    QTemporaryDir temp;
    os::setTempRoot(temp.path());
    QDir(temp.path()).mkpath(QStringLiteral("Anexos"));
    os::setDesktopOpener([](const QUrl&) { return true; });

    CapturaMensagem captura;
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    funcoes.AbrePastaAnexos(1, 1, QStringLiteral("9ZS00000000000005"));
    ui::setDialogService(&anterior);
    os::setDesktopOpener(nullptr);
    os::setTempRoot(QString());
    return captura.imagem;
}

const screens::Registration registered[] = {
    {"aguarda-credito-sap", aguardaCreditoSAP},
    {"pasta-anexos-criar", pastaAnexosCriar},
};

}  // namespace
