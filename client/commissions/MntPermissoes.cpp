/*
 * Builds a grid-and-form screen that ties a user and a scheme type to a set of checked operations.
 * The constructor lays out the controls and binds them to the shared data source. initForm then
 * attaches the data module's permission dataset, fills the pickers and registers the row check and
 * the key edits with the module. A post from the navigator passes through navCadastroBeforeAction,
 * which shares its user and type check with the one registered in the module. The destructor
 * undoes those registrations.
 */
#include "client/commissions/MntPermissoes.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "client/commissions/TelasComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/EditSelRegistro.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"

namespace {

// The key edit holds a user code.
constexpr int kTamanhoChave = 9;

}  // namespace

TfrmMntPermissoes::TfrmMntPermissoes(QWidget* parent, TdmVazozidizIzovezodazor* dm)
    : TfrmMntPadrao(parent), dm_(dm ? dm : dmVazozidizIzovezodazor)
{
    setObjectName(QStringLiteral("frmMntPermissoes"));
    setWindowTitle(QStringLiteral("Manutenção de Permissões por Usuário"));

    // The grid lists the user's name and the type's description, while the edits below bind to the
    // codes USUARIO and TIPO_FORMULA.
    grdCadastro->SetColumns({{QStringLiteral("NOME_USUARIO"), QStringLiteral("Usuário"), 130},
                             {QStringLiteral("DESCRICAO"), QStringLiteral("Tipo Fórmula"), 90},
                             {QStringLiteral("TIPO_PERMISSAO"), QStringLiteral("TIPO_PERMISSAO"), 40, false}});
    edtChave->SetDataField(QStringLiteral("USUARIO"));
    edtChave->setMaxLength(kTamanhoChave);
    // Hidden because edtUsuario already edits the same USUARIO field, with a picker.
    edtChave->setVisible(false);

    auto* campos = new QGridLayout;
    edtUsuario = commissions::editChave(QStringLiteral("edtUsuario"), QStringLiteral("USUARIO"), dtsCadastro, pnlCentral, 360);
    edtTipoFormula = commissions::editChave(QStringLiteral("edtTipoFormula"), QStringLiteral("TIPO_FORMULA"), dtsCadastro, pnlCentral, 360);
    clxPermissao = new TDBCheckListBox(pnlCentral);
    clxPermissao->setObjectName(QStringLiteral("clxPermissao"));
    clxPermissao->setItems({QStringLiteral("Manutenção Fórmula"), QStringLiteral("Cálculo Comissão"),
                            QStringLiteral("Pagar Comissão")});
    clxPermissao->SetDataSource(dtsCadastro);
    // All three check boxes share this one field, so a row holds the whole set of operations for
    // its user and type.
    clxPermissao->SetDataField(QStringLiteral("TIPO_PERMISSAO"));
    clxPermissao->setMaximumHeight(70);
    campos->addWidget(new QLabel(QStringLiteral("Usuário"), pnlCentral), 0, 0);
    campos->addWidget(edtUsuario, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Tipo Fórmula"), pnlCentral), 1, 0);
    campos->addWidget(edtTipoFormula, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Tipo Permissão"), pnlCentral), 2, 0, Qt::AlignTop);
    campos->addWidget(clxPermissao, 2, 1);
    campos->setRowStretch(3, 1);
    layCentral->addLayout(campos, 1);

    navCadastro->BeforeAction = [this](TDBNavigator&, TNavigateBtn b) { navCadastroBeforeAction(b); };
}

// The data module is not owned by this form, so the check and the edit pointers registered in
// initForm are taken back before the edits are destroyed.
TfrmMntPermissoes::~TfrmMntPermissoes()
{
    navCadastro->BeforeAction = nullptr;
    dm_->SetConfereRegistro(dm_->cdsPermissoes, nullptr);
    dm_->SetChavesDoRegistro(dm_->cdsPermissoes, {});
}

void TfrmMntPermissoes::configuraPickers()
{
    // Active users only.
    edtUsuario->OnBeforeFind = [](TEditSelRegistro* e) {
        commissions::configuraChave(e, QStringLiteral("USUARIO"), QStringLiteral("NOME"), QStringLiteral("Usuário"),
                                    QStringLiteral("Nome"),
                                    QStringLiteral("select USUARIO, NOME from GER_USUARIO where ATIVO = 'S' "));
    };
    // The alias TIPO makes the query's column match the key name passed to configuraChave.
    edtTipoFormula->OnBeforeFind = [](TEditSelRegistro* e) {
        commissions::configuraChave(e, QStringLiteral("TIPO"), QStringLiteral("DESCRICAO"), QStringLiteral("Tipo"),
                                    QStringLiteral("Descrição"),
                                    QStringLiteral("select TIPO_FORMULA TIPO, DESCRICAO From MCC_TIPO "));
    };
    for (TDBEditSelRegistro* e : {edtUsuario, edtTipoFormula}) {
        // Run by hand so that each picker has its query before Open; both handlers must therefore
        // be assigned above this loop.
        e->OnBeforeFind(e);
        e->Open();
    }
}

void TfrmMntPermissoes::initForm()
{
    dtsCadastro->SetDataSet(&dm_->cdsPermissoes);
    TfrmMntPadrao::initForm();
    configuraPickers();
    dm_->SetConfereRegistro(dm_->cdsPermissoes, [](const commissions::RegistroConferido& r) { return recusaDaPermissao(r); });
    dm_->SetChavesDoRegistro(dm_->cdsPermissoes, {edtUsuario, edtTipoFormula});
    // Every row fetched, the first one current.
    dm_->cdsPermissoes.Last();
    dm_->cdsPermissoes.First();
}

// Reports only the first missing code: with both blank, the answer names "Usuário" alone. Values
// are trimmed, so blanks count as missing. It is static and reads only its argument, which lets
// the data module call it without the form.
QString TfrmMntPermissoes::recusaDaPermissao(const commissions::RegistroConferido& permissao)
{
    if (permissao.texto(QStringLiteral("USUARIO")).trimmed().isEmpty())
        return commissions::textoCampoRequerido(QStringLiteral("Usuário"));
    if (permissao.texto(QStringLiteral("TIPO_FORMULA")).trimmed().isEmpty())
        return commissions::textoCampoRequerido(QStringLiteral("Tipo Fórmula"));
    return QString();
}

void TfrmMntPermissoes::navCadastroBeforeAction(TNavigateBtn Button)
{
    // Other buttons, such as cancel or delete, go ahead unchecked.
    if (Button != nbPost)
        return;
    // The codes as typed: a text that is no code stays in its edit only.
    const QString recusa = recusaDaPermissao(commissions::RegistroConferido(
        *dtsCadastro->DataSet(),
        {{QStringLiteral("USUARIO"), edtUsuario->Text()}, {QStringLiteral("TIPO_FORMULA"), edtTipoFormula->Text()}},
        dtsCadastro->State() == dsInsert));
    if (!recusa.isEmpty()) {
        ui::messageDialog(recusa, mtWarning, {mbOK});
        // Leaves the handler here, so the check boxes are examined only once both codes are
        // present.
        Abort();
    }
    bool marcado = false;
    // Stops at the first checked box: with only "Cálculo Comissão" checked, it ends after index 1.
    // With none checked, marcado stays false and the post is refused below.
    for (int i = 0; i < clxPermissao->count() && !marcado; ++i)
        marcado = clxPermissao->checked(i);
    if (!marcado)
        commissions::recusaCampoRequerido(QStringLiteral("Tipo Permissão"));
}
