#include "client/commissions/TelaCadastroComissao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "client/components/EditSelRegistro.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uMensagem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"

namespace {

// Codes of rules and schemes: the screens show at most five digits.
const QString kMascaraCodigo = QStringLiteral("####0");
constexpr int kLarguraCodigo = 60;

}  // namespace

namespace commissions {

QPushButton* novoBotao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

bool escolheRegistros(TSelRegistro& sel, const SeletorLista& s, QString& selecionados)
{
    sel.Connection = &session::conexaoDoModulo(nullptr).SQLConnection;
    if (!s.caption.isEmpty())
        sel.Caption = s.caption;
    sel.SetCampoChave(s.chaves);
    sel.SetCampoDescricao(s.descricao);
    sel.ChaveTipoString = s.aspas;
    sel.Columns().Clear();
    for (const auto& [titulo, largura] : s.colunas)
        sel.Columns().Add(titulo, largura);
    sel.CommandText = s.comando;
    sel.Indice = 0;
    sel.MultiplaEscolha = s.multipla;
    if (s.largura > 0)
        sel.Largura = s.largura;
    sel.Selecionados = selecionados;
    if (!sel.Execute())
        return false;
    selecionados = sel.Selecionados;
    return true;
}

void linhaFiltro(TfrmMntPadraoAvaCxGrid& tela, QFormLayout* campos, QLineEdit*& edit, QPushButton*& botao,
                 const QString& nomeEdit, const QString& nomeBotao, const QString& rotulo)
{
    auto* linha = new QHBoxLayout;
    edit = new QLineEdit(tela.tabFiltro);
    edit->setObjectName(nomeEdit);
    edit->setReadOnly(true);
    ui::showAsReadOnly(edit);
    botao = new QPushButton(QStringLiteral("..."), tela.tabFiltro);
    botao->setObjectName(nomeBotao);
    botao->setFixedWidth(26);
    linha->addWidget(edit, 1);
    linha->addWidget(botao);
    campos->addRow(rotulo, linha);
    QObject::connect(edit, &QLineEdit::textChanged, &tela, [t = &tela] { t->EdtConsultaChange(); });
}

TDBEdit* editMaiusculas(QWidget* pai, TDataSource* fonte, const QString& nome, const QString& campo, int tamanho)
{
    auto* edit = new TDBEdit(pai);
    edit->setObjectName(nome);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    ui::limitCharacters(edit, tamanho);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        }
    });
    return edit;
}

TDBEdit* editCodigo(QWidget* pai, TDataSource* fonte, const QString& campo)
{
    auto* edit = new TDBEditNumero(pai);
    edit->setObjectName(QStringLiteral("edtCodigo"));
    edit->SetMascaraEdicao(kMascaraCodigo);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    edit->setFixedWidth(kLarguraCodigo);
    return edit;
}

int pesquisaCadastro(TfrmMntPadraoAvaCxGrid& tela, TClientDataSet& ds, const QString& comando)
{
    // A record being edited would be closed by the search; when nothing would
    // be found the user is asked about it first, and the record stays.
    if (ds.State() == dsEdit || ds.State() == dsInsert) {
        if (session::conexaoDoModulo(nullptr).ExecutaSQLInteger(QStringLiteral("select count(*) from (") + comando +
                                                              QStringLiteral(")")) == 0) {
            MensagemDlg(kNenhumRegistro, mtWarning, {mbOK});
            if (MensagemDlg(kTransacaoNaoSalva, mtConfirmation, {mbYes, mbNo}) == mrYes)
                tela.navManutencao->BtnClick(nbPost);
            else
                tela.navManutencao->BtnClick(nbCancel);
            tela.barMsg->clearMessage();
            return 0;
        }
    }
    {
        ui::HourglassCursor ampulheta;
        ds.Close();
        ds.CommandText = comando;
        ds.Open();
    }
    if (ds.IsEmpty()) {
        MensagemDlg(kNenhumRegistro, mtWarning, {mbOK});
        tela.barMsg->clearMessage();
        return 0;
    }
    tela.pgeConsulta->setCurrentWidget(tela.tabResultado);
    ds.First();
    tela.vwResultado->gridWidget()->setCurrentSourceRow(0);
    const int linhas = ds.RecordCount();
    if (linhas == 1)
        tela.pgePrincipal->setCurrentWidget(tela.tabManutencao);
    else
        tela.vwResultado->gridWidget()->view()->setFocus();
    return linhas;
}

bool excluiEmTransacao(const QStringList& comandos, const std::function<QString()>& recusa)
{
    TdmConexao& con = session::conexaoDoModulo(nullptr);
    QString recusada;
    session::FimTransacao fim;
    {
        ui::HourglassCursor ampulheta;
        fim = session::emTransacao(con, [&] {
            for (const QString& comando : comandos)
                if (!con.ExecutaDML(comando))
                    throw EDatabaseError(con.GetMensagemErro());
            if (recusa)
                recusada = recusa();
            return recusada.isEmpty();
        });
    }
    if (!fim.erro.isEmpty())
        MensagemDlg(fim.desconhecido ? data::deleteOutcomeUnknownMessage(fim.erro) : session::textoParaUsuario(fim.erro),
                    mtError, {mbOK});
    else if (!recusada.isEmpty())
        MensagemDlg(recusada, mtWarning, {mbOK});
    return fim.gravada;
}

void descartaLinhaExcluida(TClientDataSet& ds)
{
    const auto depois = ds.AfterDelete;
    ds.AfterDelete = nullptr;
    try {
        ds.Delete();
        ds.MergeChangeLog();
    } catch (...) {
        ds.AfterDelete = depois;
        throw;
    }
    ds.AfterDelete = depois;
}

bool registroNovo(const TClientDataSet& ds)
{
    return ds.State() == dsInsert || ((ds.State() == dsEdit || (ds.State() == dsBrowse && !ds.IsEmpty())) &&
                                      ds.UpdateStatus() == usInserted);
}

void habilitaChave(const TClientDataSet& ds, std::initializer_list<TDBEdit*> edits,
                   std::initializer_list<TEditSelRegistro*> seletores)
{
    const bool novo = registroNovo(ds);
    for (TDBEdit* edit : edits) {
        edit->SetReadOnly(!novo);
        if (novo) {
            edit->setPalette(QPalette());
            edit->unsetCursor();
        } else {
            ui::showAsReadOnly(edit);
        }
    }
    for (TEditSelRegistro* seletor : seletores)
        seletor->SetEnabled(novo);
}

}  // namespace commissions
