/*
 * Lets the user choose a processing date and a dealership, and prepares the switch that the main
 * window completes. On show it loads the user's data and fills the list with items such as "[1.2]
 * Name", whose text is later parsed back into the two codes. An OK is checked while the dialog
 * closes: the stock count must allow the move, then the former values are recorded, the
 * salesperson data is refreshed and the server's session row is moved. The caller reads the Nova
 * fields after an OK and sets the company, dealership and date itself. If it cannot finish, it
 * calls RestauraAmbiente while the dialog object still exists.
 */
#include "client/shell/TfrmMntAmbiente.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "client/components/TDatePicker.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/shell/BotoesDialogo.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"

namespace shell {

// Reads the codes from the start of a list item. For "[12.3] Name" the dot is at 3 and the bracket
// at 5, so the company is the 2 characters from 1 ("12") and the dealership the 1 character from 4
// ("3"). Dots or brackets in the name do no harm, since the first of each is taken. Without a dot
// both conversions get an empty text.
void empresaRevendaDoItem(const QString& item, int& empresa, int& revenda)
{
    const qsizetype ponto = item.indexOf(u'.');
    const qsizetype fecha = item.indexOf(u']');
    empresa = StrToInt(item.mid(1, ponto < 0 ? 0 : ponto - 1));
    revenda = StrToInt(ponto < 0 || fecha < ponto ? QString() : item.mid(ponto + 1, fecha - ponto - 1));
}

}  // namespace shell

namespace {

// The session row's id as the statement writes it: whole digits, never the
// float format's exponent.
QString idSessao(double id)
{
    // A NaN or an infinity would be written into the statement as a word instead of digits. The
    // fixed format matters for large ids: 12345678 in the default format would come out as
    // 1.23457e+07.
    if (!std::isfinite(id))
        throw EConvertError(QStringLiteral("Identificação da sessão inválida."));
    return QString::number(id, 'f', 0);
}

}  // namespace

TfrmMntAmbiente::TfrmMntAmbiente(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmMntAmbiente"));
    setWindowTitle(QStringLiteral("Ambiente"));

    dtpData = new TDatePicker(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    cbxRevenda = new QComboBox(this);
    cbxRevenda->setObjectName(QStringLiteral("cbxRevenda"));
    cbxRevenda->setMinimumWidth(320);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data de Processamento"), dtpData);
    campos->addRow(QStringLiteral("Revenda"), cbxRevenda);

    grpBanco = new QGroupBox(QStringLiteral(" Banco de Dados "), this);
    grpBanco->setObjectName(QStringLiteral("grpBanco"));
    lblBanco = new QLabel(grpBanco);
    lblBanco->setObjectName(QStringLiteral("lblBanco"));
    (new QVBoxLayout(grpBanco))->addWidget(lblBanco);
    grpLocal = new QGroupBox(QStringLiteral("Usuário - Local"), this);
    grpLocal->setObjectName(QStringLiteral("grpLocal"));
    lblLocal = new QLabel(grpLocal);
    lblLocal->setObjectName(QStringLiteral("lblLocal"));
    (new QVBoxLayout(grpLocal))->addWidget(lblLocal);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(grpBanco);
    layout->addWidget(grpLocal);
    layout->addLayout(shell::criaBotoesOkCancelar(this, btnOk, btnCancelar));

    // Return in the date or in the list confirms, as the default OK: the
    // date picker ends the key at its own check, which would keep it from
    // the dialog.
    const ui::KeyDownHandler confirma = [this](QWidget*, int& key, Qt::KeyboardModifiers shift) {
        // The keypad's Enter carries the keypad modifier, so that one is masked out; Return with
        // Shift, Ctrl or Alt is left to the control. Setting the key to 0 marks it as used.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
            key = 0;
            btnOk->click();
        }
    };
    for (QWidget* w : {static_cast<QWidget*>(dtpData), static_cast<QWidget*>(cbxRevenda)})
        ui::setOnKeyDown(w, confirma);
    connect(btnOk, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

TfrmMntAmbiente::~TfrmMntAmbiente() = default;

TAplicacao& TfrmMntAmbiente::session() const
{
    return session::sessaoDoModulo(nullptr);
}

TdmConexao& TfrmMntAmbiente::conexao() const
{
    return session::conexaoDoModulo(nullptr);
}

// Turns a missing general data module into an exception with a readable message, so callers can
// use the reference without a check.
TdmGeral& TfrmMntAmbiente::geral() const
{
    if (!dmGeral)
        throw Exception(QStringLiteral("O módulo de dados geral não foi criado."));
    return *dmGeral;
}

void TfrmMntAmbiente::FormShow()
{
    // A fault while loading is caught here, so the lines after the guarded block still run and the
    // date gets the focus.
    ui::guarded([this] {
        TAplicacao& apl = session();
        TdmGeral& dm = geral();
        dm.cdsEmpresa.Close();
        dm.cdsEmpresa.Open();
        dm.cdsRevenda.Close();
        dm.cdsRevenda.Open();
        // The user is looked up by login and the dealership links by user code. Both datasets stay
        // open because atualizaVendedor searches them when the dialog closes.
        dm.cdsUsuario.Close();
        dm.cdsUsuario.Params.ParamByName(QStringLiteral("Login")).SetAsString(apl.LoginUsuario());
        dm.cdsUsuario.Open();
        dm.cdsUsuarioRevendaCon.Close();
        dm.cdsUsuarioRevendaCon.Params.ParamByName(QStringLiteral("Usuario")).SetAsInteger(apl.Usuario());
        dm.cdsUsuarioRevendaCon.Open();

        dtpData->SetDate(apl.DataProcessamento());

        TClientDataSet* lido = nullptr;
        const bool ok = conexao().RetornaDataset(
            lido, QStringLiteral("select EMPRESA, REVENDA, RAZAO_SOCIAL, USA_NOME_FANTASIA_RODAPE, NOME_FANTASIA "
                                 "from GER_REVENDA order by EMPRESA, REVENDA"));
        // The query hands back a raw pointer; it is owned before the result is tested, so the
        // throw below does not leak it.
        std::unique_ptr<TClientDataSet> revendas(lido);
        if (!ok)
            throw EDatabaseError(conexao().GetMensagemErro());

        // Takes the name from the row where revendas stands, not from its arguments, so the cursor
        // must be on that dealership before the call. The trade name is used only when the row's
        // flag is "S".
        const auto item = [&revendas](int empresa, int revenda) {
            const QString nome = revendas->FieldByName(QStringLiteral("USA_NOME_FANTASIA_RODAPE")).AsString() == u"S"
                                     ? revendas->FieldByName(QStringLiteral("NOME_FANTASIA")).AsString()
                                     : revendas->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
            return QStringLiteral("[%1.%2] %3").arg(empresa).arg(revenda).arg(nome);
        };
        cbxRevenda->clear();
        int selecionado = 0;
        const auto adiciona = [&](int empresa, int revenda) {
            // The count before the insertion is the index the new item will get: with two items
            // present, the third has index 2. If the session's pair is not listed, the first item
            // stays selected.
            if (empresa == apl.Empresa() && revenda == apl.Revenda())
                selecionado = cbxRevenda->count();
            cbxRevenda->addItem(item(empresa, revenda));
        };
        // A user whose group is not 0 gets only the linked dealerships, each one located in
        // revendas for its name; group 0 gets the whole table.
        if (apl.GrupoUsu() != 0) {
            TClientDataSet& links = dm.cdsUsuarioRevendaCon;
            for (links.First(); !links.Eof(); links.Next()) {
                const int empresa = links.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
                const int revenda = links.FieldByName(QStringLiteral("REVENDA")).AsInteger();
                revendas->Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{empresa, revenda});
                adiciona(empresa, revenda);
            }
        } else {
            for (revendas->First(); !revendas->Eof(); revendas->Next())
                adiciona(revendas->FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                         revendas->FieldByName(QStringLiteral("REVENDA")).AsInteger());
        }
        cbxRevenda->setCurrentIndex(cbxRevenda->count() ? selecionado : -1);

        lblBanco->setText(apl.BancoDados());
        lblLocal->setText(apl.BancoDados() != u"ORACLE" ? QStringLiteral("VKR - ") + apl.DataBase()
                                                          : apl.UsuarioOracle() + QStringLiteral(" - ") + apl.DataBase());
    });
    // The dialog opens in the date, shown selected as Tab would leave it:
    // the frameless date shows its focus, and what is typed replaces it.
    dtpData->SetFocus();
    dtpData->Edit()->selectAll();
}

// Does its work only for an OK, and has three outcomes: the switch is prepared and the dialog
// closes, the stock count refuses it and the OK becomes a cancel, or an exception undoes the
// changes and keeps the dialog open.
void TfrmMntAmbiente::FormClose(TCloseAction& action)
{
    if (modalResult() != mrOk)
        return;
    bool segue = true;
    try {
        segue = confirmaTroca();
    } catch (const std::exception& e) {
        // Nothing of a failed close stays: what it changed is put back and
        // the dialog stays open with the reason.
        ui::guarded([this] { RestauraAmbiente(); });
        ui::showException(e);
        setModalResult(mrNone);
        action = caNone;
        return;
    }
    // ShowModal then does not answer mrOk, so the main window leaves the session as it is.
    if (!segue)
        setModalResult(mrCancel);
}

// The order matters: everything that can refuse comes before the first change, and the former
// values are recorded before atualizaVendedor overwrites them. The session object still holds the
// old company and dealership here, which is why they can be saved as the way back.
bool TfrmMntAmbiente::confirmaTroca()
{
    int empresa = 0;
    int revenda = 0;
    shell::empresaRevendaDoItem(cbxRevenda->currentText(), empresa, revenda);
    if (!liberadoPeloInventario(empresa, revenda))
        return false;

    NovaData = ToQDateTime(dtpData->Date());
    NovaEmpresa = empresa;
    NovaRevenda = revenda;

    TAplicacao& apl = session();
    anterior_ = Anterior{true, apl.VendedorUsuario(), apl.DepartamentoUsuario(), apl.CaixaUsuarioRevenda(), false,
                         apl.Empresa(), apl.Revenda()};
    atualizaVendedor();
    moveSessao(NovaEmpresa, NovaRevenda);
    // Set only after the update succeeded, so undoing a failed move does not write a session row
    // that was never changed.
    anterior_.sessaoMovida = true;
    return true;
}

// Looks for sessions in the target dealership that are marked as adjusting stock. None means the
// switch may go on. Otherwise the user with the lowest code is named in the message; user code 0
// is asked whether to continue, and other users are refused.
bool TfrmMntAmbiente::liberadoPeloInventario(int empresa, int revenda)
{
    TClientDataSet* lido = nullptr;
    const bool ok = conexao().RetornaDataset(
        lido, QStringLiteral("select GSU.USUARIO,                                 (select NOME from GER_USUARIO         "
                             "         where USUARIO = GSU.USUARIO) NOME     from GER_SESSAO_USUARIO GSU                "
                             "  where EMPRESA  = ")
                  + QString::number(empresa) + QStringLiteral("    and REVENDA  = ") + QString::number(revenda)
                  + QStringLiteral("    and GSU.ACERTA_ESTOQUE = ") + QStringLiteral("'S'")
                  + QStringLiteral(" order by GSU.USUARIO"));
    std::unique_ptr<TClientDataSet> sessoes(lido);
    if (!ok)
        throw EDatabaseError(conexao().GetMensagemErro());
    if (sessoes->IsEmpty())
        return true;
    const QString texto = QStringLiteral("O usuário ") + sessoes->FieldByName(QStringLiteral("NOME")).AsString()
                          + QStringLiteral(" está executando o processo de Apuração de quantidades ")
                          + QStringLiteral("e saldos do estoque, para todo o estoque.");
    if (session().Usuario() != 0) {
        MensagemDlg(texto + QStringLiteral(" Troca de ambiente não permitida."), mtInformation, {mbOK});
        return false;
    }
    return MensagemDlg(texto + QStringLiteral(" Continuar a troca de ambiente?"), mtWarning, {mbYes, mbNo}) != mrNo;
}

// Loads the salesperson, department and cash register for the target dealership. It uses
// NovaEmpresa and NovaRevenda because the session still names the old pair, so confirmaTroca must
// fill them first.
void TfrmMntAmbiente::atualizaVendedor()
{
    TAplicacao& apl = session();
    TdmGeral& dm = geral();
    // FormShow normally leaves this dataset open; the reopening covers a load that stopped before
    // it.
    if (!dm.cdsUsuario.Active()) {
        const QString login = apl.LoginUsuario().isEmpty() ? QStringLiteral("ADMIN") : apl.LoginUsuario();
        dm.cdsUsuario.Params.ParamByName(QStringLiteral("Login")).SetAsString(login);
        dm.cdsUsuario.Open();
    }
    if (!dm.cdsUsuario.Locate(QStringLiteral("USUARIO"), QString::number(apl.Usuario())))
        return;
    // Zeroed first, so a user without a fat_vendedor row in the new dealership does not carry over
    // the salesperson and department of the old one.
    apl.SetVendedorUsuario(0);
    apl.SetDepartamentoUsuario(0);
    TClientDataSet& links = dm.cdsUsuarioRevendaCon;
    links.Open();
    if (!links.IsEmpty() && links.Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{NovaEmpresa, NovaRevenda}))
        apl.SetCaixaUsuarioRevenda(links.FieldByName(QStringLiteral("CAIXA")).AsInteger());

    TSQLDataSetZelt& aux = dm.sdsAAux;
    aux.Close();
    aux.CommandText = QStringLiteral("select vendedor, departamento from fat_vendedor  where empresa = ")
                      + QString::number(NovaEmpresa) + QStringLiteral("   and revenda = ") + QString::number(NovaRevenda)
                      + QStringLiteral("   and usuario = ") + QString::number(apl.Usuario());
    aux.Open();
    if (!aux.IsEmpty()) {
        apl.SetVendedorUsuario(aux.FieldByName(QStringLiteral("vendedor")).AsInteger());
        apl.SetDepartamentoUsuario(aux.FieldByName(QStringLiteral("departamento")).AsInteger());
    }
    aux.Close();
}

// Serves both directions: confirmaTroca passes the new pair and RestauraAmbiente the old one. A
// failed statement is raised as an exception, which lets FormClose undo the rest.
void TfrmMntAmbiente::moveSessao(int empresa, int revenda)
{
    TdmConexao& c = conexao();
    const QString sql = QStringLiteral("update GER_SESSAO_USUARIO    set EMPRESA = ") + QString::number(empresa)
                        + QStringLiteral(", ") + QStringLiteral("       REVENDA = ") + QString::number(revenda)
                        + QStringLiteral(" where ID = ") + idSessao(c.RetornaIDSessaoUsuario());
    if (!c.ExecutaDML(sql))
        throw EDatabaseError(c.GetMensagemErro());
}

// Undoes what confirmaTroca changed, both for a failed close and for a switch the main window
// could not complete. It does nothing when no former values were recorded, for example when the
// stock query itself failed.
void TfrmMntAmbiente::RestauraAmbiente()
{
    if (!anterior_.gravado)
        return;
    // The record is copied and emptied before any value is put back, so a second call has no
    // effect, even if moving the session row raises an exception.
    const Anterior a = anterior_;
    anterior_ = Anterior{};
    TAplicacao& apl = session();
    apl.SetVendedorUsuario(a.vendedor);
    apl.SetDepartamentoUsuario(a.departamento);
    apl.SetCaixaUsuarioRevenda(a.caixa);
    if (a.sessaoMovida)
        moveSessao(a.empresa, a.revenda);
}
