// The internal mail on the demo database, as a staff user of the first
// dealership sees it: the three boxes, a reply being written, the recipient
// picker on a group, the options and the print preview of a message.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/shell/TfrmCorreio.h"
#include "client/shell/TfrmNovaMensagem.h"
#include "client/shell/TfrmOpcoesCorreio.h"
#include "client/shell/TfrmSelUsuario.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

namespace {

// A server on a fresh demo database and one client logged in as user 11.
struct Ambiente : screens::ServidorDemo {
    // The mail module is built with a raw pointer to the general one, so it is declared after it
    // and destroyed before it. The connection and session belong to the base and outlive both.
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmGeralBD> bd;

    Ambiente() : ServidorDemo(50)
    {
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(11);
        apl.SetGrupoUsu(1);
        apl.SetDataProcessamento(EncodeDate(2025, 12, 20));
        conexao->IncluiSessaoUsuario(11);
        geral = std::make_unique<TdmGeral>(conexao.get(), &apl);
        bd = std::make_unique<TdmGeralBD>(conexao.get(), &apl, geral.get());
        // The names shown are read from the database by the same numbers the session was given
        // above: user 11, company 1, dealership 1. A change to one must be made in both.
        apl.SetNomeUsuario(conexao->ExecutaSQLString(QStringLiteral("select NOME from GER_USUARIO where USUARIO = 11")));
        apl.SetNomeEmpresa(conexao->ExecutaSQLString(QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = 1")));
        apl.SetRazaoSocial(
            conexao->ExecutaSQLString(QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where EMPRESA = 1 and REVENDA = 1")));
        geral->cdsUsuarioCon.Open();
    }
};

Ambiente& ambiente()
{
    // Built on the first call and shared by all the mail screens, so whatever one of them changes
    // in the database is there for the next.
    static Ambiente a;
    return a;
}

// Hands out raw pointers that the shared environment keeps alive until the process ends. The
// values fill the structure by position, so their order matters.
shell::ModulosCorreio modulos()
{
    Ambiente& a = ambiente();
    return {a.bd.get(), a.geral.get(), &a.apl, a.conexao.get()};
}

// The tab index picks the box: 0 received, 1 sent, 2 deleted. The first picture is thrown away, as
// it is taken only to make the form go through its first show.
QImage caixa(int aba)
{
    std::unique_ptr<TfrmCorreio> frm(ui::createForm<TfrmCorreio>(modulos()));
    ui::grabWidget(frm.get());  // the first show receives the mail
    frm->pgeCaixa->setCurrentIndex(aba);
    return ui::grabWidget(frm.get());
}

QImage correioEntrada()
{
    return caixa(0);
}

QImage correioEnviados()
{
    return caixa(1);
}

QImage correioLixeira()
{
    return caixa(2);
}

// The form is only filled in and drawn; nothing is sent, so the boxes stay as they were.
QImage novaMensagem()
{
    std::unique_ptr<TfrmNovaMensagem> frm(ui::createForm<TfrmNovaMensagem>(modulos()));
    frm->edtPara->setText(QStringLiteral("U10,U12"));
    frm->edtAssunto->setText(QStringLiteral("RESPOSTA: CLIENTE AGUARDANDO"));
    frm->mmoMensagem->setPlainText(QStringLiteral("Já retornei a ligação; o cliente passa na loja amanhã às 10h.\n\n"
                                                  "-------------- MENSAGEM ORIGINAL --------------\n"
                                                  "O cliente do pedido 4512 ligou pedindo retorno ainda hoje."));
    return ui::grabWidget(frm.get());
}

QImage selUsuario()
{
    std::unique_ptr<TfrmSelUsuario> frm(ui::createForm<TfrmSelUsuario>(modulos()));
    ui::grabWidget(frm.get());  // the first show lists every active user
    // Switched to groups before everything is ticked, so that the ticks fall on the groups.
    frm->radGrupo->setChecked(true);
    frm->MarcaTodos(true);
    return ui::grabWidget(frm.get());
}

QImage opcoesCorreio()
{
    std::unique_ptr<TfrmOpcoesCorreio> frm(ui::createForm<TfrmOpcoesCorreio>(modulos()));
    ui::grabWidget(frm.get());
    // Set after a first show, so that values loaded by showing the form cannot replace it.
    frm->edtIntervaloMsg->setValue(15);
    return ui::grabWidget(frm.get());
}

QImage correioImpressao()
{
    std::unique_ptr<TfrmCorreio> frm(ui::createForm<TfrmCorreio>(modulos()));
    ui::grabWidget(frm.get());
    // Moves the received mail to the message to print by its subject; this has to follow the first
    // show, which brings the mail in.
    ambiente().bd->cdsMensagemRec.Locate(QStringLiteral("ASSUNTO"), QStringLiteral("METAS DE DEZEMBRO"));
    TfrmCorreio::Relatorio r;
    // Fills r, from which relatorio then builds the printable report.
    frm->MontaRelatorio(r);
    const ui::PrintReport impressao = frm->relatorio(r);
    // Created without a parent, so the unique_ptr owns it; being declared after the report, it is
    // destroyed before it.
    std::unique_ptr<QPrintPreviewDialog> previa(impressao.createPreview(nullptr));
    // A fixed size keeps the picture from depending on the dialog's own default.
    previa->resize(800, 600);
    return ui::grabWidget(previa.get());
}

const screens::Registration registered[] = {
    {"correio-entrada", correioEntrada},   {"correio-enviados", correioEnviados},
    {"correio-lixeira", correioLixeira},   {"correio-nova-mensagem", novaMensagem},
    {"correio-sel-usuario", selUsuario},   {"correio-opcoes", opcoesCorreio},
    {"correio-impressao", correioImpressao},
};

}  // namespace
