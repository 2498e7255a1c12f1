#pragma once
// TfrmMntFormulaComissao, "Manutenção de Fórmulas de Comissões": the commission
// schemes (MCC_COMISSAO) with their salespeople, permission and paid-weekly-rest
// flags, and the rules attached to each. The scheme row is written through
// cdsComissao and its handlers, except deleting a scheme, which removes its
// rule links and the scheme in one server transaction and is refused while
// the scheme has a paid period; rules are attached and detached only through
// the server methods IncluiComissaoRegra and ExcluiComissaoRegra. Company,
// dealership and code, which the links and paid results name, are typed only
// while a scheme is new.
#include <QString>

#include "client/components/MntPadraoAvaCxGrid.h"
#include "platform/ui/DBNavigator.h"

class QCheckBox;
class QLineEdit;
class TDBCheckBox;
class TDBEdit;
class TDBEditSelRegistro;
class TEditSelRegistro;
class TDataSetTableModel;
class TSelRegistro;
class TdmVazozidizIzovezodazor;
class TcxDBGridVKR;
class TcxGridDBTableView;

class TfrmMntFormulaComissao : public TfrmMntPadraoAvaCxGrid {
    Q_OBJECT
public:
    // Works on `dm` (the global commission data module when null).
    explicit TfrmMntFormulaComissao(TdmVazozidizIzovezodazor* dm = nullptr, QWidget* parent = nullptr);
    ~TfrmMntFormulaComissao() override;

    // The most salespeople a scheme holds.
    static constexpr int kMaxVendedores = 1000;

    // --- Filter ---------------------------------------------------------------------
    QLineEdit* edtVendedorCon;
    QPushButton* btnSelUsuarioCon;
    QLineEdit* edtRegraCon;
    QPushButton* btnSelRegraCon;
    QLineEdit* edtEmpresaRevendaCon;
    QPushButton* SpeedButton16;
    QLineEdit* edtFormulaCon;
    QPushButton* SpeedButton2;
    QCheckBox* ckbTodos;

    // --- Scheme -----------------------------------------------------------------------
    TDBEdit* edtCodigo;
    TDBEdit* edtDescricao;
    TDBEditSelRegistro* edtEmpresa;
    TDBEditSelRegistro* edtRevenda;
    TDBEdit* edtVendedor;
    QPushButton* SpeedButton1;
    TDBCheckBox* ckbPermissao;
    TDBCheckBox* ckbCalcDSR;
    TDBCheckBox* ckbDSREmbutido;
    QTabWidget* pgcFormula;
    QWidget* tstRegras;
    TDataSource* dtsComissaoRegra;
    TcxDBGridVKR* grdRegras;
    TcxGridDBTableView* vwRegras;
    QPushButton* btnIncluir;
    QPushButton* btnExcluir;
    QPushButton* btnCopiar;
    TSelRegistro* selecionaRegistros;

    // --- Handlers -------------------------------------------------------------------------
    void initForm() override;  // FormCreate
    void FormClose(TCloseAction& action) override;
    void edtEmpresaBeforeFind();
    void edtRevendaBeforeFind();
    void btnProcurarClick();
    void btnSelUsuarioConClick();
    void btnSelRegraConClick();
    void SpeedButton16Click();
    void SpeedButton2Click();
    void SpeedButton1Click();
    void navManutencaoBeforeAction(TNavigateBtn botao);
    void navManutencaoClick(TNavigateBtn botao);
    void DBEditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift) override;
    void dtsCadastroStateChange() override;
    void dtsCadastroDataChange();
    // A new scheme's company, dealership and code that name a stored scheme
    // are refused as soon as the edit of the last of them is left, in the
    // words of the save's refusal (the save refuses them again).
    void verificaChaveEmUso();
    void ckbCalcDSRClick();
    void btnIncluirClick();
    void btnExcluirClick();
    void btnCopiarClick();
    void vwRegrasCellDblClick();
    void grdResultadoDblClick() override;

    // The search's SELECT for the filter as it stands.
    QString comandoPesquisa() const;
    // The salespeople list of a picker's choice: at most kMaxVendedores codes,
    // with the warning when more were chosen.
    static QString limitaVendedores(const QString& escolhidos);
    // Reloads the rules page of the current scheme.
    void carregaRegras();
    // Deletes the current scheme with its rule links in one server
    // transaction. False (after the message) when not deleted.
    bool ExcluiFormula();
    // The text that refuses deleting a scheme paid in some period (the
    // periods named); empty when it was never paid.
    static QString RecusaFormulaPaga(const QString& empresa, const QString& revenda, const QString& codigo);

private:
    void buildFiltro();
    void buildCadastro();
    void buildRegras();
    void habilitaBotoesRegra();
    // The key of a new scheme as "company.dealership.code" once all three
    // are whole numbers; empty otherwise (or for a stored scheme).
    QString chaveDigitada() const;
    // Whether a stored scheme has that key.
    static bool chaveEmUso(const QString& chave);
    static void recusaChaveEmUso();
    // Company, dealership and code of the current scheme, as whole numbers.
    bool esquemaAtual(QString& empresa, QString& revenda, QString& codigo) const;
    bool escolhe(const QString& caption, const QString& chaves, const QList<QPair<QString, int>>& colunas,
                 const QString& comando, bool aspas, int largura, bool multipla, QString& selecionados);

    TdmVazozidizIzovezodazor* dm_;
    TDataSetTableModel* modeloResultado_ = nullptr;
    TDataSetTableModel* modeloRegras_ = nullptr;
    QString chaveRecusada_;  // the key of a stored scheme last refused while typing
};
