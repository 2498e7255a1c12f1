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

// What an environment switch may change before the main window accepts it:
// the session's date, company, dealership, salesperson, department and cash
// register, and the company and dealership of the server's session row.
struct AmbienteAnterior {
    TDateTime data = 0;
    int empresa = 0, revenda = 0;
    int vendedor = 0, departamento = 0, caixa = -1;
    QString idSessao;  // whole digits; empty when the session has no row
    QString empresaSessao, revendaSessao;

    void guarda(TAplicacao& apl, TdmConexao& con)
    {
        data = apl.DataProcessamento();
        empresa = apl.Empresa();
        revenda = apl.Revenda();
        vendedor = apl.VendedorUsuario();
        departamento = apl.DepartamentoUsuario();
        caixa = apl.CaixaUsuarioRevenda();
        const double id = con.RetornaIDSessaoUsuario();
        if (id <= 0)
            return;
        idSessao = QString::number(id, 'f', 0);
        TClientDataSet* linha = nullptr;
        const bool ok = con.RetornaDataset(
            linha, QStringLiteral("select EMPRESA, REVENDA from GER_SESSAO_USUARIO where ID = ") + idSessao);
        if (ok && linha && !linha->IsEmpty()) {
            empresaSessao = linha->FieldByName(QStringLiteral("EMPRESA")).AsString();
            revendaSessao = linha->FieldByName(QStringLiteral("REVENDA")).AsString();
        }
        delete linha;
    }

    void restaura(TAplicacao& apl, TdmConexao& con) const
    {
        apl.SetDataProcessamento(data);
        apl.SetEmpresa(empresa);
        apl.SetRevenda(revenda);
        apl.SetVendedorUsuario(vendedor);
        apl.SetDepartamentoUsuario(departamento);
        apl.SetCaixaUsuarioRevenda(caixa);
        if (!idSessao.isEmpty() && !empresaSessao.isEmpty() && !revendaSessao.isEmpty())
            con.ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO    set EMPRESA = ") + empresaSessao +
                               QStringLiteral(",        REVENDA = ") + revendaSessao + QStringLiteral(" where ID = ") +
                               idSessao,
                           false);
    }
};

}  // namespace

void TfrmMenu::TrocaAmbiente(QObject* Sender)
{
    Q_UNUSED(Sender);
    closeAllChildren();
    TAplicacao& apl = *Aplicacao;
    TdmConexao& con = *dmConexao;
    apl.SetPosicaoForm(60);

    AmbienteAnterior anterior;
    anterior.guarda(apl, con);
    std::unique_ptr<TfrmMntAmbiente> dialogo(ui::createForm<TfrmMntAmbiente>());
    if (dialogo->ShowModal() != mrOk)
        return;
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
    // Refused: the session goes back to where it was, the server's session
    // row and the user's salesperson, department and cash register included.
    anterior.restaura(apl, con);
    BuscaDadosRevenda(apl, con, true);
}

// ---------------------------------------------------------------------------
// SQL monitor

void TfrmMenu::MonitordeSQLmonitortxt1Click()
{
    monitorMarcado_ = !monitorMarcado_;
    MonitordeSQLmonitortxt1->setChecked(monitorMarcado_);
    TdmConexao::TSQLMonitor& monitor = dmConexao->SQLMonitor1;
    monitor.Active = monitorMarcado_;
    monitor.TraceList.clear();
    if (monitor.Active) {
        tmrMonitorando.start();
    } else {
        tmrMonitorando.stop();
        barAmbiente->setPanelText(0, DateToStr(Aplicacao->DataProcessamento()));
    }
}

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
    int largura = 0;
    if (larguraTela)
        largura = larguraTela();
    else if (QScreen* tela = QGuiApplication::primaryScreen())
        largura = tela->geometry().width();
    const QString arquivo = shell::arquivoFundo(PastaExecutavel, largura);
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
    if (!correioAberto) {
        TSQLDataSetZelt& rec = dmGeral->sdsMensagemRec;
        rec.Close();
        rec.CommandText = QStringLiteral("select distinct SITUACAO from GER_MENSAGEM  where USUARIO_DESTINO = ") + usuario +
                          QStringLiteral("   and SITUACAO = 'N' ");
        rec.Open();
        const bool novas = !rec.IsEmpty();
        rec.Close();
        if (novas)
            ExibeCorreio(this);
    }
    TSQLDataSetZelt& apr = dmGeral->sdsVerAprovacoes;
    apr.Close();
    apr.CommandText = QStringLiteral("select APROVADO from GER_APROVACAO  where USUARIO_APROV = ") + usuario +
                      QStringLiteral("   and APROVADO is null ");
    apr.Open();
    const bool pendentes = !apr.IsEmpty();
    apr.Close();
    if (pendentes && (apl.MenuLoginAutomatico().isEmpty() || apl.ProcessoLoginAutomatico().isEmpty())) {
        tmrIntervaloMsg.stop();
        ui::messageDialog(QStringLiteral("Existem solicitações de autorização a serem avaliadas no Zelt DMS."), mtInformation,
                          {mbOK});
        activateWindow();
        tmrIntervaloMsg.start();
    }
}
