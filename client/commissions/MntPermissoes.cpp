#include "client/commissions/MntPermissoes.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "client/commissions/TelasComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/EditSelRegistro.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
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

    grdCadastro->SetColumns({{QStringLiteral("NOME_USUARIO"), QStringLiteral("Usuário"), 130},
                             {QStringLiteral("DESCRICAO"), QStringLiteral("Tipo Fórmula"), 90},
                             {QStringLiteral("TIPO_PERMISSAO"), QStringLiteral("TIPO_PERMISSAO"), 40, false}});
    edtChave->SetDataField(QStringLiteral("USUARIO"));
    edtChave->setMaxLength(kTamanhoChave);
    edtChave->setVisible(false);

    auto* campos = new QGridLayout;
    auto chave = [this](const QString& nome, const QString& campo) {
        auto* e = new TDBEditSelRegistro(pnlCentral);
        e->setObjectName(nome);
        e->SetDataSource(dtsCadastro);
        e->SetDataField(campo);
        e->MensagemInvalido = commissions::kRegistroNaoEncontrado;
        e->SetEditWidth(60);
        e->setMinimumWidth(360);
        e->setFixedHeight(commissions::kAlturaChave);
        return e;
    };
    edtUsuario = chave(QStringLiteral("edtUsuario"), QStringLiteral("USUARIO"));
    edtTipoFormula = chave(QStringLiteral("edtTipoFormula"), QStringLiteral("TIPO_FORMULA"));
    clxPermissao = new TDBCheckListBox(pnlCentral);
    clxPermissao->setObjectName(QStringLiteral("clxPermissao"));
    clxPermissao->setItems({QStringLiteral("Manutenção Fórmula"), QStringLiteral("Cálculo Comissão"),
                            QStringLiteral("Pagar Comissão")});
    clxPermissao->SetDataSource(dtsCadastro);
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

TfrmMntPermissoes::~TfrmMntPermissoes()
{
    navCadastro->BeforeAction = nullptr;
}

void TfrmMntPermissoes::configuraPickers()
{
    TSQLConnection* conexao = dmConexao ? &dmConexao->SQLConnection : nullptr;
    edtUsuario->OnBeforeFind = [conexao](TEditSelRegistro* e) {
        e->SetConnection(conexao);
        e->SetFieldIndex(QStringLiteral("USUARIO"));
        e->SetFieldLabel(QStringLiteral("NOME"));
        e->Columns().Clear();
        e->Columns().Add(QStringLiteral("Usuário"), 6, true);
        e->Columns().Add(QStringLiteral("Nome"), 40);
        e->SetCommandText(QStringLiteral("select USUARIO, NOME from GER_USUARIO where ATIVO = 'S' "));
    };
    edtTipoFormula->OnBeforeFind = [conexao](TEditSelRegistro* e) {
        e->SetConnection(conexao);
        e->SetFieldIndex(QStringLiteral("TIPO"));
        e->SetFieldLabel(QStringLiteral("DESCRICAO"));
        e->Columns().Clear();
        e->Columns().Add(QStringLiteral("Tipo"), 6, true);
        e->Columns().Add(QStringLiteral("Descrição"), 40);
        e->SetCommandText(QStringLiteral("select TIPO_FORMULA TIPO, DESCRICAO From MCC_TIPO "));
    };
    for (TDBEditSelRegistro* e : {edtUsuario, edtTipoFormula}) {
        e->OnBeforeFind(e);
        e->Open();
    }
}

void TfrmMntPermissoes::initForm()
{
    dtsCadastro->SetDataSet(&dm_->cdsPermissoes);
    TfrmMntPadrao::initForm();
    configuraPickers();
    // Every row fetched, the first one current.
    dm_->cdsPermissoes.Last();
    dm_->cdsPermissoes.First();
}

void TfrmMntPermissoes::navCadastroBeforeAction(TNavigateBtn Button)
{
    if (Button != nbPost)
        return;
    if (edtUsuario->Text().trimmed().isEmpty())
        commissions::recusaCampoRequerido(QStringLiteral("Usuário"));
    if (edtTipoFormula->Text().trimmed().isEmpty())
        commissions::recusaCampoRequerido(QStringLiteral("Tipo Fórmula"));
    bool marcado = false;
    for (int i = 0; i < clxPermissao->count() && !marcado; ++i)
        marcado = clxPermissao->checked(i);
    if (!marcado)
        commissions::recusaCampoRequerido(QStringLiteral("Tipo Permissão"));
}
