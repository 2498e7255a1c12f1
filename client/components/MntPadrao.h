#pragma once
// TfrmMntPadrao, the simpler base of maintenance screens: the list of records
// at the left, the edits of the current record at the right, a navigator, and
// buttons that export the list to a spreadsheet and print it. A descendant
// gives dtsCadastro its client dataset, declares the list's columns on the
// classic grid grdCadastro and lays its edits out on pnlCentral (layCentral).
// At first show the classic columns become a grid with a filter row and
// sorting that filter and index the dataset itself, and the data-entry keys
// are hooked into every entry control.
#include <QPointer>
#include <QStringList>

#include "client/components/TecladoCadastro.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolButton;
class QVBoxLayout;
class TDBEdit;
class TDBGrid;
class TDataSource;

namespace ui {
class GridWidget;
class GridLevel;
}  // namespace ui
namespace utils {
class TDBNavigator;
}

namespace components {
// The print-out's title from a screen's caption: the first "Manutenção de ",
// "Manutenção da ", "Manutenção das ", "Manutenção do ", "Manutenção dos "
// and "Manutenção" taken out, in this order, and the rest trimmed.
QString tituloPelaLegenda(const QString& legenda);
}  // namespace components

class TfrmMntPadrao : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmMntPadrao(QWidget* parent = nullptr);
    // Web mode: the navigator gives way to the five buttons.
    TfrmMntPadrao(QWidget* parent, bool webservice);
    ~TfrmMntPadrao() override;

    QWidget* pnlEsquerdo;
    TDBGrid* grdCadastro;
    QWidget* pnlProcura;
    QLabel* lblProcura;
    QLineEdit* edtProcura;
    ui::GridWidget* cxGrdMntPadrao;
    ui::GridLevel* grdCadastroTV;
    QWidget* pnlNovoMntPadrao;
    QToolButton* btnExcelNovoMntPadrao;
    QToolButton* btnImpressoraNovoMntPadrao;
    QSplitter* splCentral;
    QWidget* pnlCentral;
    TDBEdit* edtChave;
    QVBoxLayout* layCentral;  // where a descendant lays out its edits
    QWidget* pnlNavigator;
    utils::TDBNavigator* navCadastro;
    QPushButton* btnFechar;
    QPushButton* btnInclui;
    QPushButton* btnAltera;
    QPushButton* btnGrava;
    QPushButton* btnCancela;
    QPushButton* btnExclui;
    QStatusBar* barMsg;
    TDataSource* dtsCadastro;

    // Titles of the classic list's columns, in order.
    QStringList LstNomeCol;
    QString sLcTituloRelatorio;
    // Set by a descendant whose edits lie on tabs: the base then leaves the
    // focus alone.
    bool VCom_Tabs = false;
    bool VAbrirOrdenada = false;

    void initForm() override;  // FormCreate
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    virtual void btnFecharClick();
    virtual void EditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void dtsCadastroStateChange();
    virtual void grdCadastroTVDataControllerFilterChanged();
    virtual void grdCadastroTVDataControllerSortingChanged();
    virtual void btnExcelNovoMntPadraoClick();
    virtual void btnImpressoraNovoMntPadraoClick();
    virtual void NumericoChange() {}
    virtual void NumericoExit() {}

    // The one save of the record being edited: ✔ of the navigator, F2, "Sim"
    // to the close question and a click on another row of the list all run
    // it. The default writes what the edits show into the fields, runs the
    // screen's checks (the navigator's BeforeAction the screen set, for ✔)
    // and posts. A refusal shows its message and raises EAbort, leaving the
    // record in editing. A screen whose record spans more than one dataset
    // overrides it.
    virtual void GravaRegistro();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Puts `chave` (unbound, owned from here on) where the key edit stands,
    // bound to the record and in its place of the focus order: a screen
    // whose key is a number keys it into a numeric edit.
    void trocaChave(TDBEdit* chave);

    // The navigator hook the screen set: its checks, run by the default save.
    components::AntesDaAcao antesDaGravacao_;
    // Routes every post of the record's dataset through GravaRegistro.
    components::GravacaoUnica FGravacao;

private:
    void build();
    // Names the key edit and binds it to the record and the screen's handlers.
    void ligaChave();
    void montaLista();
    void acompanhaGrade();
    void indexaPor(const QString& campo);
    void focaChave();
    int alargaDatasAoConteudo();
    bool ehCampoDeDados(const QString& campo) const;

    bool bpvWeb = false;
    TDataSetTableModel modelo_;
    QHash<QString, QString> filtrosVistos_;
    QList<std::pair<QString, Qt::SortOrder>> ordemVista_;
};
