/*
 * The mail window: a page for each box, a read-only memo with the current message, and buttons
 * that compose, delete, reload and print. Inbox and trash are two filters over one dataset, told
 * apart by SITUACAO, while the sent box has a dataset of its own. Changing the page sets filter,
 * order and buttons; a move to another row refreshes the memo and, in the focused inbox, marks the
 * message as read. The flag marcando_ suspends that marking while the code itself moves through
 * the rows, and exibido_ holds back page changes until the first show.
 */
#include "client/shell/TfrmCorreio.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uAplicacao.h"
#include "client/shell/TfrmNovaMensagem.h"
#include "client/shell/TfrmOpcoesCorreio.h"
#include "client/utils/uDatas.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PrintReport.h"

namespace {

constexpr int kFuncaoExcluirLixeira = 342;
// Characters of a report line: the width of the report's message field.
constexpr int kLarguraLinhaRelatorio = 100;
const QString kSeparadorOriginal = QStringLiteral("-------------- MENSAGEM ORIGINAL --------------");

// Whether `texto` holds `parte`; an empty part is never held.
bool contem(const QString& texto, const QString& parte)
{
    // QString::contains answers true for an empty text. Without the first test, a sender whose
    // name was not found would count as already quoted, and a reply would go out without the
    // sender's block.
    return !parte.isEmpty() && texto.contains(parte);
}

QString texto(TClientDataSet& ds, const char* campo)
{
    return ds.FieldByName(QLatin1String(campo)).AsString();
}

// The lines of a text as a memo of `largura` characters shows them: each
// paragraph broken at the last blank that fits, a word longer than a line cut.
QStringList quebraLinhas(const QString& texto, int largura)
{
    QStringList linhas;
    // The pair \r\n stands first in the pattern so that it counts as one break; otherwise it would
    // leave an empty line between paragraphs. An empty text still gives one empty line.
    for (QString paragrafo : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        while (paragrafo.size() > largura) {
            // The search starts at index `largura` itself, because a blank right after a full line
            // is a valid break. With a width of 10, "abcdefghij klm" has its blank at index 10:
            // the line is "abcdefghij" and "klm" goes on.
            int corte = paragrafo.lastIndexOf(QLatin1Char(' '), largura);
            // -1 means no blank within reach and 0 only a leading one. Cutting at the full width
            // then makes sure that the line is not empty and that the loop advances.
            if (corte <= 0)
                corte = largura;
            linhas << paragrafo.left(corte);
            paragrafo = paragrafo.mid(corte).trimmed();
        }
        linhas << paragrafo;
    }
    return linhas;
}

// The boxes differ only in the second column. LIDA, ENVIADOPOR and ENVIADOPARA get their text from
// the handler that ligaGrade installs, so a change to one of these names must be made there too.
QList<TColumn> colunas(bool enviados)
{
    return {{QStringLiteral("LIDA"), QStringLiteral("Lida"), 40},
            enviados ? TColumn{QStringLiteral("ENVIADOPARA"), QStringLiteral("Enviado para"), 100}
                     : TColumn{QStringLiteral("ENVIADOPOR"), QStringLiteral("Enviado por"), 100},
            {QStringLiteral("ASSUNTO"), QStringLiteral("Assunto"), 200},
            {QStringLiteral("DTA_MENSAGEM"), QStringLiteral("Data Mensagem"), 130},
            {QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("Usuário origem"), 90},
            {QStringLiteral("USUARIO_DESTINO"), QStringLiteral("Usuário destino"), 90}};
}

}  // namespace

TfrmCorreio::TfrmCorreio(const shell::ModulosCorreio& modulos, QWidget* parent) : ui::Form(parent), m_(modulos)
{
    setObjectName(QStringLiteral("frmCorreio"));
    setWindowTitle(QStringLiteral("Correio Eletrônico"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(653, 423);

    const auto botao = [this](const char* nome, const QString& legenda, int x) {
        return shell::botaoCorreio(this, nome, legenda, QRect(x, 6, 74, 25));
    };
    btnNova = botao("btnNova", QStringLiteral("&Nova"), 6);
    btnResponder = botao("btnResponder", QStringLiteral("&Responder"), 84);
    btnEncaminhar = botao("btnEncaminhar", QStringLiteral("Encamin&har"), 162);
    btnExcluir = botao("btnExcluir", QStringLiteral("Ex&cluir"), 240);
    btnReceber = botao("btnReceber", QStringLiteral("Rece&ber"), 318);
    btnImprimeEmail = botao("btnImprimeEmail", QStringLiteral("Imprimir "), 396);
    btnOpcoes = botao("btnOpcoes", QStringLiteral("&Opções"), 474);
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"), 572);
    ckbTodas = new QCheckBox(QStringLiteral("Todas as Mensagens"), this);
    ckbTodas->setObjectName(QStringLiteral("ckbTodas"));
    ckbTodas->setGeometry(500, 36, 146, 20);

    pgeCaixa = new QTabWidget(this);
    pgeCaixa->setObjectName(QStringLiteral("pgeCaixa"));
    pgeCaixa->setGeometry(6, 38, 641, 230);
    const auto aba = [this](const char* nome, const QString& legenda, TDBGrid** grade, const char* nomeGrade) {
        auto* t = new QWidget;
        t->setObjectName(QLatin1String(nome));
        pgeCaixa->addTab(t, legenda);
        if (grade) {
            *grade = new TDBGrid(t);
            (*grade)->setObjectName(QLatin1String(nomeGrade));
            (*grade)->setGeometry(2, 2, 631, 200);
        }
        return t;
    };
    tabEntrada = aba("tabEntrada", QStringLiteral("&Entrada"), &grdEntrada, "grdEntrada");
    tabEnviados = aba("tabEnviados", QStringLiteral("En&viados"), &grdEnviados, "grdEnviados");
    tabLixeira = aba("tabLixeira", QStringLiteral("Li&xeira"), &grdLixeira, "grdLixeira");
    tabImprimir = aba("tabImprimir", QStringLiteral("imprimir"), nullptr, nullptr);
    // The page stays in the tab widget but cannot be picked, so the page handlers deal only with
    // the other three.
    pgeCaixa->setTabVisible(pgeCaixa->indexOf(tabImprimir), false);

    mmoMensagem = new QPlainTextEdit(this);
    mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
    mmoMensagem->setReadOnly(true);
    mmoMensagem->setGeometry(6, 272, 641, 145);

    TituloRelatorio = QStringLiteral("Email´s do Correio Eletrônico do Zelt DMS");
    CampoIndice = QStringLiteral("DTA_MENSAGEM");

    dtsMensagemRec.setObjectName(QStringLiteral("dtsMensagemRec"));
    dtsMensagemEnv.setObjectName(QStringLiteral("dtsMensagemEnv"));
    // Without a general data module the window can still be built: the data sources stay without a
    // dataset. bd() would dereference a null pointer here.
    if (m_.bd || dmGeralBD) {
        if (m_.sessao().Marca() == u"TOYO")
            TituloRelatorio.replace(QStringLiteral("Tarvek"), QStringLiteral("Zelt DMS"), Qt::CaseInsensitive);
        dtsMensagemRec.SetDataSet(&bd().cdsMensagemRec);
        dtsMensagemEnv.SetDataSet(&bd().cdsMensagemEnv);
    }
    grdEntrada->SetDataSource(&dtsMensagemRec);
    grdLixeira->SetDataSource(&dtsMensagemRec);
    grdEnviados->SetDataSource(&dtsMensagemEnv);
    grdEntrada->SetColumns(colunas(false));
    grdLixeira->SetColumns(colunas(false));
    grdEnviados->SetColumns(colunas(true));
    for (TDBGrid* g : {grdEntrada, grdEnviados, grdLixeira})
        ligaGrade(g);

    // A call that carries a field concerns that field alone and is ignored; the others stand for a
    // new row or new contents. Inbox and trash share this source, hence the test against the sent
    // page. The focus test lets a move by keyboard mark a message as read, but not a reload while
    // the user is working elsewhere in the window.
    dtsMensagemRec.OnDataChange = [this](TDataSource&, TField* campo) {
        if (campo)
            return;
        if (pgeCaixa->currentWidget() != tabEnviados)
            mostraMensagem();
        if (pgeCaixa->currentWidget() == tabEntrada && grdEntrada->hasFocus())
            ui::guarded([this] { grdEntradaCellClick(); });
    };
    dtsMensagemEnv.OnDataChange = [this](TDataSource&, TField* campo) {
        if (!campo && pgeCaixa->currentWidget() == tabEnviados)
            mostraMensagem();
    };

    const auto liga = [this](QPushButton* b, void (TfrmCorreio::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { ui::guarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btnNova, &TfrmCorreio::btnNovaClick);
    liga(btnResponder, &TfrmCorreio::btnResponderClick);
    liga(btnEncaminhar, &TfrmCorreio::btnEncaminharClick);
    liga(btnExcluir, &TfrmCorreio::btnExcluirClick);
    liga(btnReceber, &TfrmCorreio::btnReceberClick);
    liga(btnImprimeEmail, &TfrmCorreio::btnImprimeEmailClick);
    liga(btnOpcoes, &TfrmCorreio::btnOpcoesClick);
    connect(btnFechar, &QPushButton::clicked, this, [this] { close(); });
    connect(ckbTodas, &QCheckBox::clicked, this, [this] { ui::guarded([this] { btnReceberClick(); }); });
    // Before FormShow sets exibido_, a page change must not query the server; FormShow loads the
    // first page itself.
    connect(pgeCaixa, &QTabWidget::currentChanged, this, [this] {
        if (exibido_)
            ui::guarded([this] { pgeCaixaChange(); });
    });
    connect(grdEntrada, &QAbstractItemView::clicked, this, [this] { ui::guarded([this] { grdEntradaCellClick(); }); });
}

// Ties a grid to its dataset in both directions and supplies the text of the worked-out columns.
// Each of the two connections compares the rows before it moves the other side, which ends the
// echo: grid to row 5, dataset to row 5, and the answer finds the grid already there.
void TfrmCorreio::ligaGrade(TDBGrid* grade)
{
    // The grid's selection and the dataset's current row follow each other.
    auto* modelo = static_cast<TDataSetTableModel*>(grade->model());
    // The grid reads its rows through a cloned cursor, which has no
    // calculated or lookup fields: those columns are worked out here.
    modelo->OnGetColumnText = [this](const QString& campo, TClientDataSet& linha) -> QString {
        const QString nome = campo.toUpper();
        // Only the status N counts as unread. A message moved to the trash without being opened
        // has the status E and therefore shows S.
        if (nome == u"LIDA")
            return texto(linha, "SITUACAO") == u"N" ? QStringLiteral("N") : QStringLiteral("S");
        if (nome == u"ENVIADOPOR" || nome == u"ENVIADOPARA") {
            const int usuario =
                linha.FieldByName(nome == u"ENVIADOPOR" ? QStringLiteral("USUARIO_ORIGEM") : QStringLiteral("USUARIO_DESTINO")).AsInteger();
            TClientDataSet& usuarios = m_.dados().cdsUsuarioCon;
            // The login comes from the user list already in memory, so painting a row costs no
            // query. While that list is closed the column stays blank.
            return usuarios.Active() ? usuarios.Lookup(QStringLiteral("USUARIO"), usuario, QStringLiteral("LOGIN")).toString() : QString();
        }
        return QString();
    };
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [modelo](const QModelIndex& i) {
        if (i.isValid() && modelo->CurrentRow() != i.row())
            modelo->SetCurrentRow(i.row());
    });
    connect(modelo, &TDataSetTableModel::currentRowChanged, grade, [grade](int linha) {
        if (linha >= 0 && grade->currentIndex().row() != linha)
            grade->selectRow(linha);
    });
}

TdmGeralBD& TfrmCorreio::bd() const
{
    return m_.modulo();
}

TClientDataSet& TfrmCorreio::rec() const
{
    return bd().cdsMensagemRec;
}

TClientDataSet& TfrmCorreio::env() const
{
    return bd().cdsMensagemEnv;
}

// The dataset behind the visible page. Every page but the sent one answers the received messages,
// since the trash is only another filter on them.
TClientDataSet& TfrmCorreio::atual() const
{
    return pgeCaixa->currentWidget() == tabEnviados ? env() : rec();
}

void TfrmCorreio::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ui::Form::keyPressEvent(e);
}

void TfrmCorreio::FormShow()
{
    CampoIndice = QStringLiteral("DTA_MENSAGEM");
    exibido_ = true;
    btnReceberClick();
    // The page is set with signals blocked and the handler is called by hand. A signal would run
    // it twice after a real change, and no signal comes at all when the inbox is already the
    // current page.
    const QSignalBlocker bloqueio(pgeCaixa);
    pgeCaixa->setCurrentWidget(tabEntrada);
    pgeCaixaChange();
}

void TfrmCorreio::FormClose(TCloseAction& action)
{
    action = caFree;
}

// Reopens a box for the session's user. The parameters are read when the dataset opens, so it is
// closed first and they are set in between. DataIni is 30 days before the processing date, for
// example 1 March for 31 March, or the year 1900 when all messages are asked for.
void TfrmCorreio::abreCaixa(TClientDataSet& ds)
{
    ds.Close();
    ds.Params.ParamByName(QStringLiteral("DataIni"))
        .SetAsDateTime(ckbTodas->isChecked() ? EncodeDate(1900, 1, 1) : m_.sessao().DataProcessamento() - 30);
    ds.Params.ParamByName(QStringLiteral("Usuario")).SetAsBCD(m_.sessao().Usuario());
    ds.Open();
}

void TfrmCorreio::btnReceberClick()
{
    abreCaixa(rec());
    // The sent box is reloaded only while it is visible, because pgeCaixaChange opens it afresh
    // whenever the user enters it. The received box is not reopened there, only filtered again, so
    // it must be loaded here.
    if (pgeCaixa->currentWidget() == tabEnviados)
        abreCaixa(env());
    mostraMensagem();
}

void TfrmCorreio::pgeCaixaChange()
{
    // Moving to a box is not reading its messages.
    const bool marcando = marcando_;
    // Filtering, opening and locating change the current row, and OnDataChange would then mark
    // unread messages as read. The value from before is put back at the end, also on an exception,
    // instead of a plain false, so that a surrounding section that had set the flag keeps its
    // protection.
    marcando_ = true;
    const auto indice = [this](TClientDataSet& ds) {
        // Sets the default order only where the dataset has none, so an order already chosen
        // survives the change of page.
        if (ds.IndexFieldNames().isEmpty())
            ds.SetIndexFieldNames(CampoIndice);
    };
    QWidget* aba = pgeCaixa->currentWidget();
    try {
        if (aba == tabEnviados) {
            env().Close();
            // Deleting in this box writes E to SITUACAO_ORIGEM, so the null test leaves out what
            // the sender has deleted.
            env().SetFilter(QStringLiteral("SITUACAO_ORIGEM IS NULL"));
            env().SetFiltered(true);
            abreCaixa(env());
            indice(env());
            btnExcluir->setText(QStringLiteral("Ex&cluir"));
            btnExcluir->setEnabled(true);
            btnResponder->setEnabled(false);
        } else {
            const bool lixeira = aba == tabLixeira;
            // The trash holds status E, the inbox N (unread) and L (read). A message with status D
            // matches neither filter and so disappears from both pages.
            rec().SetFilter(lixeira ? QStringLiteral("SITUACAO = 'E'") : QStringLiteral("SITUACAO = 'N' OR SITUACAO = 'L'"));
            rec().SetFiltered(true);
            indice(rec());
            if (!lixeira) {
                // The inbox opens on an unread message if there is one, otherwise on the first
                // row.
                if (!rec().Locate(QStringLiteral("SITUACAO"), QStringLiteral("N")))
                    rec().First();
                btnExcluir->setText(QStringLiteral("Ex&cluir"));
                btnExcluir->setEnabled(true);
            } else {
                btnExcluir->setText(QStringLiteral("Ex&cluir (342)"));
                btnExcluir->setEnabled(m_.dados().PermissaoFuncao(m_.sessao().Usuario(), kFuncaoExcluirLixeira));
            }
            btnResponder->setEnabled(true);
        }
    } catch (...) {
        marcando_ = marcando;
        throw;
    }
    marcando_ = marcando;
    mostraMensagem();
    if (aba == tabEntrada)
        grdEntrada->setFocus();
}

void TfrmCorreio::mostraMensagem()
{
    TClientDataSet& ds = atual();
    mmoMensagem->setPlainText(ds.Active() && !ds.IsEmpty() ? texto(ds, "MENSAGEM") : QString());
}

// A result above zero counts updates that were refused. The row then goes back to the edit state,
// which grdEntradaCellClick tests before it moves the cursor.
void TfrmCorreio::aplica(TClientDataSet& ds)
{
    if (ds.ApplyUpdates(-1) > 0)
        ds.Edit();
}

// Writes one status to the current row and sends it to the server at once. The new value may no
// longer match the box's filter, so callers must not assume that the same row is current
// afterwards.
void TfrmCorreio::mudaSituacao(TClientDataSet& ds, const char* campo, const char* situacao)
{
    ds.Edit();
    ds.FieldByName(QLatin1String(campo)).SetAsString(QLatin1String(situacao));
    ds.Post();
    aplica(ds);
}

// Marks the current inbox message as read, N to L, after a click or a move to its row. Messages
// already read return early, so they cost no update.
void TfrmCorreio::grdEntradaCellClick()
{
    if (marcando_ || pgeCaixa->currentWidget() != tabEntrada)
        return;
    TClientDataSet& ds = rec();
    if (!ds.Active() || ds.IsEmpty() || texto(ds, "SITUACAO") != u"N")
        return;
    // Posting the new status raises OnDataChange, which calls this method again; the flag makes
    // that inner call return at once.
    marcando_ = true;
    try {
        const TBookmark marca = ds.GetBookmark();
        mudaSituacao(ds, "SITUACAO", "L");
        // Goes back to the message the user chose, in case the update moved the cursor. After a
        // refused update the row is still being edited, and leaving it would disturb that edit, so
        // the move is skipped.
        if (ds.State() == dsBrowse && ds.BookmarkValid(marca))
            ds.GotoBookmark(marca);
    } catch (...) {
        marcando_ = false;
        throw;
    }
    marcando_ = false;
}

// Deleting never removes a row here, it only changes a status: the sent box writes SITUACAO_ORIGEM
// and so leaves the recipient's status alone, the inbox moves the message to the trash with E, and
// the trash sets D.
void TfrmCorreio::btnExcluirClick()
{
    QWidget* aba = pgeCaixa->currentWidget();
    if (aba == tabEnviados) {
        if (env().IsEmpty())
            return;
        mudaSituacao(env(), "SITUACAO_ORIGEM", "E");
    } else if (aba == tabEntrada) {
        if (rec().IsEmpty())
            return;
        mudaSituacao(rec(), "SITUACAO", "E");
    } else if (aba == tabLixeira) {
        // The trash deletes for good only for holders of the function.
        if (rec().IsEmpty() || !m_.dados().PermissaoFuncao(m_.sessao().Usuario(), kFuncaoExcluirLixeira))
            return;
        if (MensagemDlg(QStringLiteral("Deseja excluir permanentemente esta mensagem?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
        // Checked again after the question, on the row that is current by then: only a message
        // still in the trash may go from E to D.
        if (texto(rec(), "SITUACAO") != u"E")
            return;
        mudaSituacao(rec(), "SITUACAO", "D");
    }
    mostraMensagem();
}

// Looks the name up through the shared cdsConsulta, whose previous result and statement are lost,
// so no caller may keep reading from it across this call. An unknown user gives an empty text.
QString TfrmCorreio::nomeUsuario(int usuario)
{
    TClientDataSet& consulta = m_.dados().cdsConsulta;
    consulta.Close();
    consulta.CommandText = QStringLiteral("select NOME from GER_USUARIO where USUARIO = ") + QString::number(usuario);
    consulta.Open();
    return consulta.IsEmpty() ? QString() : consulta.Fields(0).AsString();
}

// The signature under a new message: the user's name on one line, weekday, date and time on the
// next. blocoRemetente builds the same two lines from a stored message's sender and date.
QString TfrmCorreio::cabecalho()
{
    const TDateTime agora = Now();
    return nomeUsuario(m_.sessao().Usuario()) + QLatin1Char('\n') + DiaSemanaExtenso(1, agora) + QStringLiteral(", ") +
           DateTimeToStr(agora);
}

QString TfrmCorreio::blocoRemetente(TClientDataSet& ds)
{
    const TDateTime data = ds.FieldByName(QStringLiteral("DTA_MENSAGEM")).AsDateTime();
    return nomeUsuario(ds.FieldByName(QStringLiteral("USUARIO_ORIGEM")).AsInteger()) + QLatin1Char('\n') +
           DiaSemanaExtenso(1, data) + QStringLiteral(", ") + DateTimeToStr(data);
}

// Shows the composition window with the given texts and waits for it. Only an mrOk answer reloads
// the boxes; pgeCaixaChange follows the reload because it sets the filter, the buttons and the
// current row again.
void TfrmCorreio::abreComposicao(const QString& para, const QString& assunto, const QString& mensagem)
{
    auto* compor = ui::createForm<TfrmNovaMensagem>(m_, this);
    compor->edtPara->setText(para);
    compor->edtAssunto->setText(assunto);
    compor->mmoMensagem->setPlainText(mensagem);
    const TModalResult resultado = compor->ShowModal();
    delete compor;
    if (resultado == mrOk) {
        btnReceberClick();
        pgeCaixaChange();
    }
}

void TfrmCorreio::btnNovaClick()
{
    abreComposicao(QString(), QString(), QStringLiteral("\n\n") + cabecalho());
}

void TfrmCorreio::btnResponderClick()
{
    TClientDataSet& ds = rec();
    if (!ds.Active() || ds.IsEmpty())
        return;
    const QString remetente = nomeUsuario(ds.FieldByName(QStringLiteral("USUARIO_ORIGEM")).AsInteger());
    QString corpo = texto(ds, "MENSAGEM");
    // A message written here normally already carries its sender's name, since cabecalho puts it
    // into the text. The block is added only when the name is missing, so a chain of replies does
    // not repeat it.
    if (!contem(corpo, remetente))
        corpo += QLatin1Char('\n') + blocoRemetente(ds);
    abreComposicao(texto(ds, "ENVIADOPOR"), QStringLiteral("RESPOSTA: ") + texto(ds, "ASSUNTO"),
                   QStringLiteral("\n\n") + cabecalho() + QLatin1Char('\n') + kSeparadorOriginal + QLatin1Char('\n') + corpo);
}

void TfrmCorreio::btnEncaminharClick()
{
    const bool enviados = pgeCaixa->currentWidget() == tabEnviados;
    TClientDataSet& ds = enviados ? env() : rec();
    if (!ds.Active() || ds.IsEmpty())
        return;
    QString corpo = texto(ds, "MENSAGEM");
    const QString procurado =
        enviados ? nomeUsuario(ds.FieldByName(QStringLiteral("USUARIO_ORIGEM")).AsInteger()) : texto(ds, "ENVIADOPOR");
    if (!contem(corpo, procurado))
        corpo += QLatin1Char('\n') + blocoRemetente(ds);
    // The addressee stays empty for the user to fill in, unlike in a reply. The blank lines at the
    // top leave room to write above the signature and the quoted message.
    abreComposicao(QString(), QStringLiteral("ENC.: ") + texto(ds, "ASSUNTO"),
                   QStringLiteral("\n\n") + cabecalho() + QLatin1Char('\n') + kSeparadorOriginal + QLatin1Char('\n') + corpo);
}

void TfrmCorreio::btnOpcoesClick()
{
    auto* opcoes = ui::createForm<TfrmOpcoesCorreio>(m_, this);
    opcoes->ShowModal();
    delete opcoes;
}

// Copies everything the printout needs into `r`, so that the report no longer depends on the
// current row. With no message it warns, answers false and leaves `r` as it was.
bool TfrmCorreio::MontaRelatorio(Relatorio& r)
{
    TClientDataSet& ds = atual();
    if (!ds.Active() || ds.IsEmpty()) {
        MensagemDlg(QStringLiteral("Mensagem a ser impressa não encontrada!"), mtWarning, {mbOK});
        return false;
    }
    QWidget* aba = pgeCaixa->currentWidget();
    r.labMensagem = aba == tabEnviados ? QStringLiteral("Mensagem Enviada")
                    : aba == tabEntrada ? QStringLiteral("Mensagem Recebida")
                                        : QStringLiteral("Mensagem");
    r.labNomeDe = nomeUsuario(ds.FieldByName(QStringLiteral("USUARIO_ORIGEM")).AsInteger());
    r.labNomePara = nomeUsuario(ds.FieldByName(QStringLiteral("USUARIO_DESTINO")).AsInteger());
    r.labAssunto = texto(ds, "ASSUNTO");
    const TDateTime data = ds.FieldByName(QStringLiteral("DTA_MENSAGEM")).AsDateTime();
    r.labEnviadoEm = DiaSemanaExtenso(1, data) + QStringLiteral(", ") + DateTimeToStr(data);
    r.labEmpresa = m_.sessao().NomeEmpresa();
    r.labRevenda = m_.sessao().RazaoSocial();
    r.labUsuario = m_.sessao().NomeUsuario();
    r.linhas = quebraLinhas(texto(ds, "MENSAGEM"), kLarguraLinhaRelatorio);
    return true;
}

ui::PrintReport TfrmCorreio::relatorio(const Relatorio& r) const
{
    ui::GridSheet folha;
    folha.title = TituloRelatorio;
    folha.columnWidths = {700};
    // The text was already broken to the report's width, so each line becomes a row of its own in
    // the single column. The column headings are switched off below because they would mean
    // nothing over running text.
    for (const QString& linha : r.linhas) {
        ui::GridSheetRow row;
        ui::GridSheetCell celula;
        celula.value = linha;
        celula.text = linha;
        row.cells << celula;
        folha.rows << row;
    }
    ui::PrintReportOptions o;
    o.headerLeft = {r.labEmpresa, r.labRevenda, QString(), r.labMensagem, QStringLiteral("De: ") + r.labNomeDe,
                    QStringLiteral("Para: ") + r.labNomePara, QStringLiteral("Assunto: ") + r.labAssunto,
                    QStringLiteral("Enviado em: ") + r.labEnviadoEm};
    o.headerCenter = {TituloRelatorio};
    o.headerRight = {QStringLiteral("Data: [Data]"), QStringLiteral("Página: [Página #]")};
    o.footerLeft = {r.labUsuario};
    o.footerOnEveryPage = true;
    o.columnHeaders = false;
    o.bandHeaders = false;
    o.fontPointSize = 9;
    return ui::PrintReport(folha, o);
}

void TfrmCorreio::btnImprimeEmailClick()
{
    Relatorio r;
    if (!MontaRelatorio(r))
        return;
    const ui::PrintReport impressao = relatorio(r);
    QPrintPreviewDialog* previa = impressao.createPreview(this);
    ui::dialogs().showModal(previa);
    // The preview is deleted while `impressao`, from which it was made, still exists.
    delete previa;
}
