// The payroll export's dialogs of the calculation screen, each pictured while
// it is open: the target ("Tipo de Folha"), the two dates of the payroll table
// and the file name (filled with the session's export folder). The export
// needs a result, so the screen first reloads the demo's paid scheme.
#include <QApplication>
#include <QDialog>
#include <memory>

#include "client/commissions/CalculoComissao.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"
#include "screens/client/commissions/TelaCalculo.h"

namespace {

using screens::comissao::Ambiente;
using screens::comissao::ambiente;

// Pictures the dialog named `alvo`; the target dialog before it answers `tipo`.
// Messages go to the run's own service, which answers them without waiting.
class CapturaExportacao : public ui::QtDialogService {
public:
    CapturaExportacao(QString alvo, TModalResult tipo, ui::DialogService& mensagens)
        : alvo_(std::move(alvo)), tipo_(tipo), mensagens_(mensagens)
    {
    }
    QImage imagem;
    TModalResult messageDlg(const ui::MessageRequest& request) override { return mensagens_.messageDlg(request); }
    TModalResult showModal(QDialog* form) override
    {
        if (form->objectName() == alvo_) {
            form->show();
            QApplication::processEvents();
            imagem = ui::grabWidget(form);
            return mrCancel;
        }
        return tipo_;
    }

private:
    QString alvo_;
    TModalResult tipo_;
    ui::DialogService& mensagens_;
};

QImage dialogo(const QString& alvo, TModalResult tipo)
{
    Ambiente& a = ambiente();
    a.apl.SetDirArquivosExportacao(QStringLiteral("C:\\Zelt\\Exportacao\\"));
    const screens::comissao::Paga paga = screens::comissao::formulaPaga();
    std::unique_ptr<TfrmCalculoComissao> tela = screens::comissao::telaNoPeriodo(paga);
    screens::comissao::marca(*tela, paga.empresa, paga.revenda, paga.comissao);
    tela->btnExecutarClick();
    ui::DialogService& anterior = ui::dialogs();
    CapturaExportacao captura(alvo, tipo, anterior);
    ui::setDialogService(&captura);
    tela->btnExportarTodosClick();
    ui::setDialogService(&anterior);
    return captura.imagem;
}

QImage tipoFolha()
{
    return dialogo(QStringLiteral("frmFolha"), mrCancel);
}

QImage datas()
{
    return dialogo(QStringLiteral("frmDatas"), 1);
}

QImage arquivo()
{
    return dialogo(QStringLiteral("frmArquivo"), 3);
}

const screens::Registration registered[] = {
    {"exportacao-tipo-folha", tipoFolha},
    {"exportacao-datas", datas},
    {"exportacao-arquivo", arquivo},
};

}  // namespace
