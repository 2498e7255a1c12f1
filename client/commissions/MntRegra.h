#pragma once
// TfrmMntRegra, "Manutenção de Regras de Comissões": searches, creates, edits
// and deletes commission rules. The record tab shows the rule header (cdsRegra)
// and, on a page per rule kind, the one parameter row of the rule's kind; a
// vehicle rule also owns its cost-formula lines. Every post and delete reaches
// the server through the commission data module's handlers, except deleting a
// rule, which removes its cost-formula lines, its parameter rows and its header
// in one server transaction (so a refused delete leaves the rule whole); a
// rule a scheme uses is not deleted. The code is typed only while a rule is
// new (what names a stored rule names it by its code).
// "Duplicar" copies the rule on screen under a new code (MntRegraDuplica.cpp).
//
// Opened from the main window, from the scheme screen and from the calculation
// screen (query-only); one instance at a time (abreConsultaRegra).
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <memory>

#include "client/commissions/TelaCadastroComissao.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "platform/ui/DBNavigator.h"

class QCheckBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class TClientDataSet;
class TDBCheckBox;
class TDBCheckListBox;
class TDBEdit;
class TDBEditNumero;
class TDBRadioGroup;
class TDataSetTableModel;
class TSelRegistro;
class TdmVazozidizIzovezodazor;
class TcxDBGridVKR;
class TcxGridDBTableView;

namespace commissions {

// The salespeople picker ("Seleção de Usuário"): active users with their
// group, users without a group too.
const SeletorLista& seletorUsuarios();

// Rule kinds in the order of the kind radio group and of the kind pages.
enum TipoPagina { pgVeiculos, pgPecas, pgOficina, pgBoqueta, pgAgendamento, pgDSR, kPaginasTipo };

// The edit mask of amounts and band limits.
inline const QString kMascaraValorRegra = QStringLiteral("###,###,##0.00");

// The letter of a kind page ("V", "P", "O", "B", "A", "D") and back (-1 for none).
QString letraTipo(int pagina);
int paginaDoTipo(const QString& letra);

}  // namespace commissions

class TfrmMntRegra : public TfrmMntPadraoAvaCxGrid {
    Q_OBJECT
public:
    // Works on `dm` (the global commission data module when null).
    explicit TfrmMntRegra(TdmVazozidizIzovezodazor* dm = nullptr, QWidget* parent = nullptr);
    ~TfrmMntRegra() override;

    // --- Filter ---------------------------------------------------------------
    QLineEdit* edtRegra;
    QPushButton* SpeedButton61;
    QLineEdit* edtTipoRegra;
    QPushButton* SpeedButton2;
    QCheckBox* ckbTodos;
    QCheckBox* ckbSomenteAtivas;

    // --- Header -----------------------------------------------------------------
    TDBEdit* edtCodigo;
    TDBEdit* edtDescricao;
    TDBRadioGroup* rdbTipoRegra;
    TDBCheckBox* ckbAtiva;
    TDBEdit* edtVerba;
    QPushButton* btnDuplicar;

    // --- Kind pages ---------------------------------------------------------------
    QTabWidget* pgcTipoRegra;
    std::array<QWidget*, commissions::kPaginasTipo> tstTipo{};
    std::array<QTabWidget*, commissions::kPaginasTipo> pgcSubTipo{};
    std::array<TDataSource*, commissions::kPaginasTipo> dtsTipo{};
    std::array<utils::TDBNavigator*, commissions::kPaginasTipo> navTipo{};
    TDataSource* dtsFormulaCusteio;

    // The entry control of a kind page bound to `campo` (nullptr when none).
    QWidget* controle(int pagina, const QString& campo) const { return FCampos[pagina].value(campo); }
    // The picker button beside a list edit of a kind page.
    QPushButton* botaoLista(int pagina, const QString& campo) const { return FBotoes[pagina].value(campo); }

    // Vehicles: sub-page "Fórmula Custeio".
    QWidget* tstFormulaCusteio;
    QGroupBox* grpFaixasVeiculo;
    utils::TDBNavigator* dbNavFormulaCusteio;
    TDBEdit* edtLinhaFormula;
    QPushButton* bselLinha;
    TDBRadioGroup* rdbTipoFormula;
    TDBEditNumero* edtPerComissaoFormula;
    TDBRadioGroup* rdbTipoValorFormula;
    TcxDBGridVKR* grdFormulaCusteio;
    TcxGridDBTableView* vwFormulaCusteio;

    // --- Duplication dialog ---------------------------------------------------------
    QWidget* tabDuplica;  // the hidden page that keeps the panel
    QWidget* pnlDuplica;
    QLineEdit* edtDescricaoDuplica;
    QPushButton* btnGerar;
    QPushButton* btnFecharDuplica;

    TSelRegistro* selecionaRegistros;

    bool bPbSoConsulta = false;
    QString sPvErro;
    QPointer<QDialog> mformDuplica;

    // --- Handlers -------------------------------------------------------------------
    void initForm() override;  // FormCreate
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void btnProcurarClick();
    void SpeedButton61Click();
    void SpeedButton2Click();
    void vwResultadoCellDblClick();
    void grdResultadoDblClick() override;
    void rdbTipoRegraPropertiesChange();
    void tstTipoShow(int pagina);
    void dtsCadastroStateChange() override;
    void DBEditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift) override;
    // Saves the rule on screen, as ✔, F2 and the close prompt's "Yes" do: the
    // post check first, then the header and its kind row in one server
    // transaction, both or neither; the rule stays the current one. Refused,
    // the rule stays in editing with the reason told.
    void GravaRegistro() override;
    void navManutencaoBeforeAction(TNavigateBtn botao);
    void navManutencaoClick(TNavigateBtn botao);
    void listaClick(int pagina, const QString& campo);
    void btnCondicaoPagamentoClick(const QString& campo);
    void rdbAplicarSobrePropertiesEditValueChanged();
    void cxDBRadioGroup1PropertiesEditValueChanged();
    void impostoClickCheck(int pagina, const QString& campoLista, const QString& campoTaxa);
    void ValidaPerOuValorComissaoPecasExit(TDBEditNumero* edit);
    void tstFormulaCusteioShow();
    void bselLinhaClick();
    void dbNavFormulaCusteioBeforeAction(TNavigateBtn botao);
    // Why the rule on screen cannot be copied: none shown (the list filtered
    // to nothing), or a kind without parameters on screen ("D"); empty when
    // it can. Asked before the dialog and again before a code is drawn.
    QString recusaCopia() const;
    void btnDuplicarClick();
    void btnGerarClick();
    void ExecutaSQL(const QString& PFiltro);

    // The search's SELECT for the filter as it stands.
    QString comandoPesquisa() const;
    // The post check's list of missing items (empty when none).
    QString camposObrigatorios() const;
    // The post check's whole refusal (the missing items, then the bands whose
    // upper limit is below their start); empty when the rule may be saved.
    QString recusaGravacao() const;
    // Deletes the current rule: cost-formula lines, parameter rows, header, in
    // one server transaction. A rule attached to a scheme is not deleted (the
    // schemes are named). False (after the message) when not deleted.
    // Every part of the rule is compared with the rule as stored when the
    // question was asked (`LePartesPerguntadas` at the question; a call
    // without one reads them at once): the parts the screen shows with what
    // it shows, the others (kind rows of any kind, cost lines, scheme links)
    // with what was stored then.
    bool ExcluiRegra();
    void LePartesPerguntadas(int codigo);
    // The text that refuses deleting the rule `codigo` while schemes use it
    // (each as company.dealership.code - description); empty when none does.
    static QString RecusaRegraEmUso(int codigo);
    // Copies the current rule under a new code with `descricao`; the new code.
    // Raises on failure after rolling the transaction back.
    int DuplicaRegra(const QString& descricao);

private:
    // Widens the screen to what its kind pages ask, as far as the room it
    // has (the document area, or the screen) allows: no page cut at the
    // right while there is room to show it whole.
    void alargaParaAsPaginas();
    void buildFiltro();
    void buildCabecalho();
    void buildPaginas();
    void buildVeiculos();
    void buildPecas();
    void buildOficina();
    void buildBoqueta();
    void buildAgendamento();
    void buildDSR();
    void buildFormulaCusteio(QWidget* pagina);
    void buildDuplica();
    TClientDataSet& datasetTipo(int pagina) const;
    // The name the reconcile dialog and the refusals give a field of a kind
    // row that the page shows no control for: as another kind's page names
    // it, or the flag of a list after that list ("Considerar Categoria de
    // O.S."); else its column.
    QString rotuloSemControle(int pagina, const QString& campo) const;
    // The kind page of the rule on screen (-1 when no item is chosen).
    int paginaSelecionada() const;
    void habilitaPagina(int pagina, bool habilita);
    void aplicaDependencias(int pagina);
    bool escolhe(const commissions::SeletorLista& seletor, QString& selecionados);
    QString comandoCondicaoPagamento(const QString& campo) const;
    void escreveCampo(int pagina, const QString& campo, const QVariant& valor);

    // A kind page's bands: how many, and the columns of a band's result
    // ("%1" stands for the band number).
    struct FaixasTipo {
        int quantas = 0;
        QStringList resultados;
    };
    // The post check's items for the bands of `pagina` that are in use
    // without an upper limit (or with 0 above a start of 0 or none).
    QString faixasSemLimite(int pagina) const;
    // One line per band of `pagina` whose upper limit is below its start.
    QStringList faixasAbaixoDoInicio(int pagina) const;
    // Back to the rule `codigo` when something moved the header away.
    // Whether the rule `codigo` is no longer stored (false when unread).
    bool regraExcluida(const QVariant& codigo);
    // Takes the rule `codigo` another user deleted off the screen.
    void tiraRegraExcluida(const QVariant& codigo);
    void voltaParaRegra(const QVariant& codigo);
    // A move of the header: the kind page follows the rule shown.
    void regraMudou();

    TdmVazozidizIzovezodazor* dm_;
    TDataSetTableModel* modeloResultado_ = nullptr;
    TDataSetTableModel* modeloFormula_ = nullptr;
    std::array<QHash<QString, QWidget*>, commissions::kPaginasTipo> FCampos;
    std::array<QHash<QString, QPushButton*>, commissions::kPaginasTipo> FBotoes;
    std::array<QList<QWidget*>, commissions::kPaginasTipo> FControles;
    std::array<FaixasTipo, commissions::kPaginasTipo> FFaixas;
    // The caption each field of a kind page is shown under, by field name:
    // the name the refusals and the reconcile dialog give it.
    std::array<QHash<QString, QString>, commissions::kPaginasTipo> FRotulos;
    QHash<QString, commissions::SeletorLista> FSeletores;  // by field name
    bool FMostrandoTipo = false;
    bool FGravando = false;   // the header moves during a save are the save's own
    QVariant FRegraMostrada;  // the code of the rule whose kind page is loaded
    QVariant FRegraCancelada;  // the stored rule whose changes a cancel drops
    // The parts of the rule the delete question was asked on, as stored then,
    // by table; FRegraPerguntada is its code.
    QVariant FRegraPerguntada;
    std::map<QString, std::unique_ptr<TClientDataSet>> FPartesPerguntadas;
    struct Construtor;
    friend struct Construtor;
};

// Opens the rule screen (or brings the open one forward) as a query on the
// rule `codigo`: title "Consulta Regras de Comissões", the rule filter set and
// the search run. `soConsulta` leaves only the move buttons for good.
TfrmMntRegra* abreConsultaRegra(QWidget* origem, const QString& codigo, bool soConsulta = false);
