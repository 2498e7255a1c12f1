/*
 * Lets the user write a message and sends it to one or more other users as one row per recipient.
 * Recipients are held as comma-separated logins, typed or filled in by the selection dialog, and
 * btnEnviarClick turns them into user numbers before envia writes anything. The rows go through a
 * data set of the mail module inside a transaction, so a send succeeds for all recipients or for
 * none. The message body can also be loaded from or saved to a text file.
 */
#include "client/shell/TfrmNovaMensagem.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmSelUsuario.h"
#include "client/utils/Listas.h"
#include "client/utils/uMensagem.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/Dialogs.h"

namespace {

// Limit of the body in QString units, enforced on each text change, so it also cuts pasted text
// and loaded files.
constexpr int kTamanhoMensagem = 2000;

// Description and pattern pairs separated by bars, used by both the open and the save dialog.
const char* const kFiltroTexto = "Arquivos Texto|*.txt|Todos os Arquivos|*.*";

}  // namespace

TfrmNovaMensagem::TfrmNovaMensagem(const shell::ModulosCorreio& modulos, QWidget* parent) : ui::Form(parent), m_(modulos)
{
    setObjectName(QStringLiteral("frmNovaMensagem"));
    setWindowTitle(QStringLiteral("Nova Mensagem"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(520, 380);

    btnEnviar = new QPushButton(QStringLiteral("&Enviar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    btnAbrir = new QPushButton(QStringLiteral("&Abrir"), this);
    const struct {
        QPushButton* botao;
        const char* nome;
    } botoes[] = {{btnEnviar, "btnEnviar"}, {btnCancelar, "btnCancelar"}, {btnSalvar, "btnSalvar"}, {btnAbrir, "btnAbrir"}};
    // Each button is 80 wide and the step is 86, which leaves gaps of 6: the left edges fall at 8,
    // 94, 180 and 266.
    int x = 8;
    for (const auto& b : botoes) {
        b.botao->setObjectName(QLatin1String(b.nome));
        b.botao->setGeometry(x, 8, 80, 25);
        x += 86;
    }
    btnPara = new QPushButton(QStringLiteral("&Para"), this);
    btnPara->setObjectName(QStringLiteral("btnPara"));
    btnPara->setGeometry(8, 42, 60, 23);
    edtPara = new QLineEdit(this);
    edtPara->setObjectName(QStringLiteral("edtPara"));
    edtPara->setGeometry(74, 42, 438, 23);
    labAssunto = new QLabel(QStringLiteral("Assunto:"), this);
    labAssunto->setObjectName(QStringLiteral("labAssunto"));
    labAssunto->setGeometry(8, 72, 60, 23);
    edtAssunto = new QLineEdit(this);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    edtAssunto->setMaxLength(40);
    edtAssunto->setGeometry(74, 72, 438, 23);
    mmoMensagem = new QPlainTextEdit(this);
    mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
    mmoMensagem->setGeometry(8, 102, 504, 270);

    // Logins are typed in upper case.
    connect(edtPara, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is put back; otherwise typing in
        // the middle of the field would jump. setText does not emit textEdited, so this does not
        // call itself, and logins filled in by btnParaClick do not pass here.
        const int pos = edtPara->cursorPosition();
        edtPara->setText(t.toUpper());
        edtPara->setCursorPosition(pos);
    });
    connect(mmoMensagem, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText emits textChanged again, and the nested call stops here because the text
        // now fits. Pasting up to 2005 characters keeps the first 2000 and leaves the cursor at
        // the end.
        if (mmoMensagem->toPlainText().size() > kTamanhoMensagem) {
            QTextCursor c = mmoMensagem->textCursor();
            mmoMensagem->setPlainText(mmoMensagem->toPlainText().left(kTamanhoMensagem));
            c.movePosition(QTextCursor::End);
            mmoMensagem->setTextCursor(c);
        }
    });
    connect(btnPara, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnParaClick(); }); });
    connect(btnEnviar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnEnviarClick(); }); });
    connect(btnAbrir, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnAbrirClick(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnSalvarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    dtsUsuario.setObjectName(QStringLiteral("dtsUsuario"));
    dtsMensagemEnv.setObjectName(QStringLiteral("dtsMensagemEnv"));
    // With neither a module passed in nor the global dmGeralBD, the two sources stay without a
    // data set.
    if (m_.bd || dmGeralBD) {
        dtsUsuario.SetDataSet(&m_.dados().cdsUsuarioConUsuLog);
        dtsMensagemEnv.SetDataSet(&m_.modulo().cdsMensagemEnv);
    }
}

void TfrmNovaMensagem::FormShow()
{
    TClientDataSet& usuarios = m_.dados().cdsUsuarioConUsuLog;
    // Reopening rereads the users for this showing. A closed set is left closed; btnEnviarClick
    // opens it when it needs it.
    if (usuarios.Active() && !usuarios.IsEmpty()) {
        usuarios.Close();
        usuarios.Open();
    }
    // A recipient filled in before the form is shown sends the user straight to the body.
    if (edtPara->text().isEmpty())
        edtPara->setFocus();
    else
        mmoMensagem->setFocus();
}

void TfrmNovaMensagem::btnParaClick()
{
    auto* sel = ui::createForm<TfrmSelUsuario>(m_, this);
    if (sel->ShowModal() == mrOk) {
        // The selection replaces whatever was typed, joined by the comma that btnEnviarClick
        // splits on.
        edtPara->setText(sel->lstUsuarios.join(QLatin1Char(',')));
        edtAssunto->setFocus();
    }
    delete sel;
}

void TfrmNovaMensagem::btnEnviarClick()
{
    // The order of the rows decides which missing field is reported first; text made only of
    // spaces counts as missing.
    const struct {
        QWidget* controle;
        QString texto;
        const char* nome;
    } requeridos[] = {{edtPara, edtPara->text(), "Para"},
                      {edtAssunto, edtAssunto->text(), "Assunto"},
                      {mmoMensagem, mmoMensagem->toPlainText(), "Mensagem"}};
    for (const auto& r : requeridos)
        if (r.texto.trimmed().isEmpty()) {
            MensagemDlg(QStringLiteral("Campo requerido não informado. [%1]").arg(QLatin1String(r.nome)), mtWarning, {mbOK});
            r.controle->setFocus();
            return;
        }

    TStringLista logins;
    logins.CarregaDeStringVirgula(edtPara->text());
    TClientDataSet& usuarios = m_.dados().cdsUsuarioConUsuLog;
    if (!usuarios.Active())
        usuarios.Open();
    // Every login is resolved before the first row is written, so one unknown login stops the send
    // with nothing to undo. A login repeated in the list puts its number here twice.
    QList<int> destinos;
    for (const QString& login : logins) {
        if (!usuarios.Locate(QStringLiteral("LOGIN"), login)) {
            MensagemDlg(QStringLiteral("Usuário não encontrado. [%1].").arg(login), mtWarning, {mbOK});
            edtPara->setFocus();
            return;
        }
        // Reads the row on which Locate has just positioned the set.
        destinos << usuarios.FieldByName(QStringLiteral("USUARIO")).AsInteger();
    }

    QString motivo;
    // On failure the dialog stays open with the text intact, so the user can try again.
    if (!envia(destinos, motivo)) {
        MensagemDlg(QStringLiteral("A mensagem não foi enviada.\r\n") + motivo, mtError, {mbOK});
        return;
    }
    setModalResult(mrOk);
}

// Appends one row per recipient and applies them together. Returns false with the reason in
// motivo, after dropping the pending rows and rolling back a transaction it started itself.
bool TfrmNovaMensagem::envia(const QList<int>& destinos, QString& motivo)
{
    TdmConexao& con = m_.conexaoServidor();
    TClientDataSet& env = m_.modulo().cdsMensagemEnv;
    const int usuario = m_.sessao().Usuario();
    // Taken once, so all copies of the message carry the same time.
    const TDateTime agora = Now();

    // The refusal is told once, here, instead of one dialog per row.
    auto reconcilia = std::move(env.OnReconcileError);
    // Keeps the first refusal only and skips the row. The handler holds a reference to the
    // caller's motivo, so the previous one must be put back before returning.
    env.OnReconcileError = [&motivo](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction& a) {
        if (motivo.isEmpty())
            motivo = e.Message;
        a = raSkip;
    };
    // When the caller already has a transaction open, the rows join it, and the commit or rollback
    // is left to whoever started it.
    const bool propria = !con.EmTransacao();
    bool ok = false;
    try {
        if (propria)
            con.IniciaTransacao();
        // Reopening drops rows left over from earlier use, so that only the ones appended below
        // are applied.
        env.Close();
        env.Open();
        for (int destino : destinos) {
            env.Append();
            env.FieldByName(QStringLiteral("USUARIO_ORIGEM")).SetAsInteger(usuario);
            env.FieldByName(QStringLiteral("DTA_MENSAGEM")).SetAsDateTime(agora);
            env.FieldByName(QStringLiteral("ASSUNTO")).SetAsString(edtAssunto->text());
            env.FieldByName(QStringLiteral("MENSAGEM")).SetAsString(mmoMensagem->toPlainText());
            env.FieldByName(QStringLiteral("USUARIO_DESTINO")).SetAsInteger(destino);
            env.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("N"));
            env.Post();
        }
        // Every recipient or none: one refused row undoes the others.
        ok = env.ApplyUpdates(0) == 0;
    } catch (const std::exception& e) {
        if (motivo.isEmpty())
            motivo = QString::fromUtf8(e.what());
        // For an Exception its own Message wins, even over a reason noted by the reconcile
        // handler.
        if (const auto* ex = dynamic_cast<const Exception*>(&e))
            motivo = ex->Message;
        ok = false;
    }
    env.OnReconcileError = std::move(reconcilia);
    if (!ok) {
        // A row still being edited is cancelled first, then CancelUpdates drops the posted ones.
        // The set may be closed here if Open itself failed.
        if (env.State() == dsInsert || env.State() == dsEdit)
            env.Cancel();
        if (env.Active())
            env.CancelUpdates();
    }
    if (propria) {
        if (ok)
            con.ComitaTransacao();
        else if (con.EmTransacao())
            con.RollbackTransacao();
    }
    return ok;
}

void TfrmNovaMensagem::btnAbrirClick()
{
    ui::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Abrir");
    pedido.filter = QLatin1String(kFiltroTexto);
    pedido.defaultExt = QStringLiteral("txt");
    const QString arquivo = ui::openFileDialog(pedido);
    if (arquivo.isEmpty())
        return;
    // Read in the local 8-bit encoding, the one btnSalvarClick writes. The file replaces the
    // current body, and the text change handler cuts it to the limit.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(arquivo));
    mmoMensagem->setPlainText(QString::fromLocal8Bit(f.readAll()));
}

void TfrmNovaMensagem::btnSalvarClick()
{
    ui::FileDialogRequest pedido;
    pedido.save = true;
    pedido.title = QStringLiteral("Salvar");
    pedido.filter = QLatin1String(kFiltroTexto);
    pedido.defaultExt = QStringLiteral("txt");
    const QString arquivo = ui::saveFileDialog(pedido);
    if (arquivo.isEmpty())
        return;
    // An existing file is emptied on opening, so a shorter message leaves no tail of the old text.
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        throw Exception(data::fileNotWrittenMessage(arquivo, f.errorString()));
    // A full disk or a lost share refuses the write or its flush, not the open.
    const QByteArray texto = mmoMensagem->toPlainText().toLocal8Bit();
    if (f.write(texto) != texto.size() || !f.flush())
        throw Exception(data::fileNotWrittenMessage(arquivo, f.errorString()));
}
