// The commission client: the program's identity, the outside services and
// the main block (shell::ExecutaBlocoPrincipal).
//
// Two command-line arguments log in at once as user and password.
//
// With ZELT_RETRATO=<file.png> the client draws its main window into that
// file once the login has filled the status bar, writes the five panel texts
// one a line into <file.png>.txt and ends: for runs without anyone at the
// screen. Any dialog that comes up meanwhile is drawn into
// <file.png>-dialogo-<n>.png, reported on the standard error and answered
// with its cancel button (a modal form: cancelled), never waited on.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "client/services/OutsideServices.h"
#include "client/shell/BlocoPrincipal.h"
#include "client/shell/Programa.h"
#include "client/shell/TfrmMenu.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screenshot.h"

namespace {

void relata(const QString& texto)
{
    QTextStream(stderr) << "zelt-comissoes: " << texto << "\n" << Qt::flush;
}

// The dialogs of a run without anyone at the screen: drawn and answered at once.
class DialogosRetrato : public ui::DialogService {
public:
    explicit DialogosRetrato(QString base) : base_(std::move(base)) {}

    TModalResult messageDlg(const ui::MessageRequest& r) override
    {
        QMessageBox caixa;
        caixa.setWindowTitle(r.title.isEmpty() ? ui::titleOf(r.type) : r.title);
        caixa.setText(r.text);
        for (TMsgDlgBtn b : r.buttons.list())
            caixa.addButton(ui::buttonCaption(b), QMessageBox::AcceptRole);
        salva(&caixa, r.text);
        return ui::modalResultOf(ui::cancelButtonOf(r));
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString&) override
    {
        relata(QStringLiteral("caixa de entrada no caminho (cancelada): %1 - %2").arg(caption, prompt));
        return false;
    }
    bool fileDialog(const ui::FileDialogRequest& r, QString&) override
    {
        relata(QStringLiteral("diálogo de arquivo no caminho (cancelado): ") + r.title);
        return false;
    }
    bool colorDialog(QColor&) override { return false; }
    TReconcileAction reconcileError(ui::ReconcileRequest& r) override
    {
        relata(QStringLiteral("erro de conciliação no caminho: ") + r.message);
        return raAbort;
    }
    TModalResult showModal(QDialog* form) override
    {
        form->adjustSize();
        salva(form, form->windowTitle());
        return mrCancel;
    }

private:
    void salva(QWidget* w, const QString& texto)
    {
        const QString arquivo = QStringLiteral("%1-dialogo-%2.png").arg(base_).arg(++n_);
        ui::grabWidget(w).save(arquivo);
        relata(QStringLiteral("diálogo no caminho: %1 (%2)").arg(arquivo, texto));
    }

    QString base_;
    int n_ = 0;
};

// The main window after the login, into the picture file and its panel texts
// beside it; then the loop ends.
void retrata(TfrmMenu& menu, const QString& arquivo)
{
    QFile textos(arquivo + QStringLiteral(".txt"));
    if (textos.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&textos);
        for (int i = 0; i < menu.barAmbiente->panelCount(); ++i)
            out << menu.barAmbiente->panelText(i) << "\n";
    }
    ui::grabWidget(&menu).save(arquivo);
    relata(QStringLiteral("janela principal em ") + arquivo);
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    shell::IniciaAplicacao();
    services::registerOutsideServices();

    const QString retrato = QString::fromLocal8Bit(qgetenv("ZELT_RETRATO"));
    std::unique_ptr<DialogosRetrato> dialogos;
    if (!retrato.isEmpty()) {
        dialogos = std::make_unique<DialogosRetrato>(retrato);
        ui::setDialogService(dialogos.get());
    }

    const int codigo = shell::ExecutaBlocoPrincipal(QCoreApplication::arguments().mid(1), [&retrato](TfrmMenu& menu) {
        if (!retrato.isEmpty())
            retrata(menu, retrato);
    });
    ui::setDialogService(nullptr);
    return codigo;
}
