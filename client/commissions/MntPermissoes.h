#pragma once
// TfrmMntPermissoes ("Manutenção de Permissões por Usuário"): which of the
// three operations of the commission module (scheme maintenance, calculation,
// payment) a user may perform on the schemes of a type. The rows are
// consulted on the application server; the screen only edits them, each post
// and delete reaching the server at once.
#include "client/components/MntPadrao.h"
#include "platform/ui/DBNavigator.h"

class TDBCheckListBox;
class TDBEditSelRegistro;
class TdmVazozidizIzovezodazor;
namespace commissions {
class RegistroConferido;
}

class TfrmMntPermissoes : public TfrmMntPadrao {
    Q_OBJECT
public:
    // `dm`: the commission data module (the global one when null).
    explicit TfrmMntPermissoes(QWidget* parent = nullptr, TdmVazozidizIzovezodazor* dm = nullptr);
    ~TfrmMntPermissoes() override;

    TDBEditSelRegistro* edtUsuario;
    TDBEditSelRegistro* edtTipoFormula;
    TDBCheckListBox* clxPermissao;

    void initForm() override;  // FormCreate
    virtual void navCadastroBeforeAction(TNavigateBtn Button);
    // What a save of a permission checks of its user and scheme type, whether
    // typed or corrected in the reconcile dialog: empty when they pass.
    static QString recusaDaPermissao(const commissions::RegistroConferido& permissao);

private:
    void configuraPickers();

    TdmVazozidizIzovezodazor* dm_;
};
