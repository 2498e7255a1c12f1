/*
 * Gives the commission screens their shared grid columns, key edits, lookups, record pickers and
 * required-field refusal. These are free functions that hold no state: each fills in the object it
 * receives or creates, and the caller goes on from there. A key edit is built by editChave, while
 * configuraChave sets the connection, columns and statement of its lookup.
 */
#include "client/commissions/TelasComissao.h"

#include "client/components/EditSelRegistro.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/TSelRegistro.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/Dialogs.h"

ui::GridColumn commissions::colunaGrade(const QString& campo, const QString& titulo, int largura, bool visivel)
{
    ui::GridColumn c;
    c.fieldName = campo;
    c.caption = titulo;
    c.width = largura;
    c.visible = visivel;
    return c;
}

void commissions::painelDeCadastro(TcxDBGridPanelVKR& painel)
{
    painel.SetPopUpImprimir(nullptr);
    painel.SetVisibleBtnGrafico(false);
}

QString commissions::textoCampoRequerido(const QString& campo)
{
    return QStringLiteral("Campo requerido não informado. [%1]").arg(campo);
}

void commissions::recusaCampoRequerido(const QString& campo)
{
    ui::messageDialog(textoCampoRequerido(campo), mtWarning, {mbOK});
    // Abort leaves by exception, so no caller carries on past a refusal and the noreturn promise
    // holds.
    Abort();
}

TDBEditSelRegistro* commissions::editChave(const QString& nome, const QString& campo, TDataSource* fonte, QWidget* pai,
                                           int largura)
{
    auto* e = new TDBEditSelRegistro(pai);
    e->setObjectName(nome);
    // The edit belongs to its Qt parent, so the caller must not delete it while the parent lives.
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->MensagemInvalido = kRegistroNaoEncontrado;
    e->SetEditWidth(60);
    e->setMinimumWidth(largura);
    e->setFixedHeight(kAlturaChave);
    return e;
}

void commissions::configuraChave(TEditSelRegistro* e, const QString& chave, const QString& rotulo,
                                 const QString& tituloChave, const QString& tituloRotulo, const QString& comando)
{
    e->SetConnection(dmConexao ? &dmConexao->SQLConnection : nullptr);
    e->SetFieldIndex(chave);
    e->SetFieldLabel(rotulo);
    // Columns accumulate, so the old ones go first; otherwise configuring the same edit twice
    // would show four columns instead of two.
    e->Columns().Clear();
    e->Columns().Add(tituloChave, 6, true);
    e->Columns().Add(tituloRotulo, 40);
    e->SetCommandText(comando);
}

void commissions::preparaSelecao(TSelRegistro& s, const QString& campoChave,
                                 std::initializer_list<std::pair<QString, int>> colunas, const QString& comando,
                                 bool multipla, const QString& selecionados)
{
    s.Connection = dmConexao ? &dmConexao->SQLConnection : nullptr;
    s.SetCampoChave(campoChave);
    s.ChaveTipoString = false;
    // Cleared for the same reason, since a picker may be prepared again with other columns.
    s.Columns().Clear();
    for (const auto& [titulo, largura] : colunas)
        s.Columns().Add(titulo, largura);
    s.CommandText = comando;
    s.Indice = 0;
    s.MultiplaEscolha = multipla;
    s.Selecionados = selecionados;
}
