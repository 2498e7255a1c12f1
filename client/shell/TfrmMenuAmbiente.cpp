// The main window's environment switch, SQL monitor, background and mail poll.
#include "client/shell/TfrmMenu.h"

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmCorreio.h"
#include "client/shell/TfrmMntAmbiente.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>

namespace {

// Runs a query through a statement dataset of the general data module and
// tells whether it gave a row; the dataset is left closed.
bool temLinha(TSQLDataSetZelt& ds, const QString& sql)
{
    // The statement text is replaced on each call, so a result still open from an earlier use is
    // closed first.
    ds.Close();
    ds.CommandText = sql;
    ds.Open();
    const bool tem = !ds.IsEmpty();
    ds.Close();
    return tem;
}

}  // namespace

// Works in two halves: the dialog's own close moves the server's session row and the salesperson
// data to the chosen dealership, then this method moves the session object and reloads the
// dealership data. The open screens are closed before the dialog appears, so a cancelled dialog
// does not bring them back.
void TfrmMenu::TrocaAmbiente(QObject* Sender)
{
    Q_UNUSED(Sender);
    closeAllChildren();
    TAplicacao& apl = *Aplicacao;
    TdmConexao& con = *dmConexao;
    apl.SetPosicaoForm(60);

    std::unique_ptr<TfrmMntAmbiente> dialogo(ui::createForm<TfrmMntAmbiente>());
    if (dialogo->ShowModal() != mrOk)
        return;
    // The dialog leaves these three values alone, so they are still the former ones here; they
    // must be read before the setters below replace them.
    const TDateTime data = apl.DataProcessamento();
    const int empresa = apl.Empresa();
    const int revenda = apl.Revenda();
    apl.SetDataProcessamento(FromQDateTime(dialogo->NovaData));
    apl.SetEmpresa(dialogo->NovaEmpresa);
    apl.SetRevenda(dialogo->NovaRevenda);
    if (BuscaDadosRevenda(apl, con, true)) {
        barAmbiente->setPanelText(0, DateToStr(apl.DataProcessamento()));
        barAmbiente->setPanelText(2, QString());
        barAmbiente->setPanelText(4, textoEmpresaRevenda());
        barAmbiente->repaint();
        return;
    }
    // Refused: the session goes back to where it was, with what the dialog's
    // close already changed (salesperson, department, cash register and the
    // server's session row).
    apl.SetDataProcessamento(data);
    apl.SetEmpresa(empresa);
    apl.SetRevenda(revenda);
    dialogo->RestauraAmbiente();
    // The refused attempt ran with the new pair in the session, so the dealership data is loaded
    // again for the restored one.
    BuscaDadosRevenda(apl, con, true);
}

// ---------------------------------------------------------------------------
// SQL monitor

void TfrmMenu::MonitordeSQLmonitortxt1Click()
{
    // The window's own flag decides the state; the menu mark, the monitor and the blinking timer
    // follow it.
    monitorMarcado_ = !monitorMarcado_;
    MonitordeSQLmonitortxt1->setChecked(monitorMarcado_);
    TdmConexao::TSQLMonitor& monitor = dmConexao->SQLMonitor1;
    monitor.Active = monitorMarcado_;
    monitor.TraceList.clear();
    if (monitor.Active) {
        tmrMonitorando.start();
    } else {
        tmrMonitorando.stop();
        // The blink may have stopped on "Monitor", so the date is written back.
        barAmbiente->setPanelText(0, DateToStr(Aplicacao->DataProcessamento()));
    }
}

// Alternates the first panel between the date and "Monitor". The first character tells which one
// is showing: a dd/mm/yyyy date starts with a digit, never with M.
void TfrmMenu::tmrMonitorandoTimer()
{
    if (barAmbiente->panelText(0).startsWith(QLatin1Char('M')))
        barAmbiente->setPanelText(0, DateToStr(Aplicacao->DataProcessamento()));
    else
        barAmbiente->setPanelText(0, QStringLiteral("Monitor"));
}

// ---------------------------------------------------------------------------
// Background

void TfrmMenu::FormPaint()
{
    // With neither a width function nor a screen the width stays 0, which picks Fundo800.bmp; a
    // width of 1920 picks Fundo1280.bmp.
    int largura = 0;
    if (larguraTela)
        largura = larguraTela();
    else if (QScreen* tela = QGuiApplication::primaryScreen())
        largura = tela->geometry().width();
    const QString arquivo = shell::arquivoFundo(PastaExecutavel, largura);
    // A missing or unreadable picture leaves the earlier background and fundo_ as they were.
    if (!QFileInfo::exists(arquivo))
        return;
    const QPixmap figura(arquivo);
    if (figura.isNull())
        return;
    // The picture tiles the document area.
    mdiArea()->setBackground(QBrush(figura));
    fundo_ = arquivo;
}

// ---------------------------------------------------------------------------
// Mail poll

void TfrmMenu::ExibeCorreio(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Keeps a single mail screen: one that is already open is brought forward instead of a second
    // being created.
    for (QWidget* w : childForms())
        if (auto* correio = qobject_cast<TfrmCorreio*>(w)) {
            bringToFront(correio);
            return;
        }
    addChild(ui::createForm<TfrmCorreio>());
}

void TfrmMenu::tmrIntervaloMsgTimer()
{
    TAplicacao& apl = *Aplicacao;
    const QString usuario = QString::number(apl.Usuario());
    bool correioAberto = false;
    for (QWidget* w : childForms())
        correioAberto = correioAberto || (qobject_cast<TfrmCorreio*>(w) && JaExiste(w));
    // An open mail screen skips the message query altogether, so the poll does not keep pulling
    // that screen to the front while the user works elsewhere.
    if (!correioAberto &&
        temLinha(dmGeral->sdsMensagemRec, QStringLiteral("select distinct SITUACAO from GER_MENSAGEM  where USUARIO_DESTINO = ") +
                                              usuario + QStringLiteral("   and SITUACAO = 'N' ")))
        ExibeCorreio(this);
    const bool pendentes =
        temLinha(dmGeral->sdsVerAprovacoes, QStringLiteral("select APROVADO from GER_APROVACAO  where USUARIO_APROV = ") +
                                                usuario + QStringLiteral("   and APROVADO is null "));
    // The notice stays silent only when both automatic login texts are filled; one of them empty
    // is enough to show it.
    if (pendentes && (apl.MenuLoginAutomatico().isEmpty() || apl.ProcessoLoginAutomatico().isEmpty())) {
        // The message box keeps the event loop running, so a live timer would fire again behind it
        // and stack further notices until the user answers.
        tmrIntervaloMsg.stop();
        ui::messageDialog(QStringLiteral("Existem solicitações de autorização a serem avaliadas no Zelt DMS."), mtInformation,
                          {mbOK});
        activateWindow();
        tmrIntervaloMsg.start();
    }
}
