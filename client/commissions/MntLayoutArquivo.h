#pragma once
// TfrmMntLayoutArquivo, the choice of the payroll file's fields
// (MCC_LAYOUT_ARQUIVO): the available fields on top, the chosen ones below in
// their stored order, buttons that move the focused field between the lists,
// and "&Gravar", which stores every row. The table's rows are given: the
// screen never adds, deletes or renames a field, and never renumbers ORDEM.
//
// The two lists are two in-memory copies of the whole table, each indexed on
// COD_CAMPO; the grids filter them by SELECIONADO (and sort the lower one by
// ORDEM) themselves. Nothing reaches the database before "&Gravar", which
// writes all rows in one transaction: a row the server refuses undoes the
// others and the screen stays open.
#include <memory>

#include "platform/ui/DataSetModel.h"
#include "platform/ui/Forms.h"

class QLabel;
class QPushButton;
class TcxDBGridVKR;
class TdmConexao;
class TcxGridDBTableView;

class TfrmMntLayoutArquivo : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmMntLayoutArquivo(QWidget* parent = nullptr);
    ~TfrmMntLayoutArquivo() override;

    QLabel* lblDisponiveis;
    TcxDBGridVKR* grdDisponiveis;
    TcxGridDBTableView* vwDisponiveis;
    QPushButton* btnSelecionar;
    QPushButton* btnRemover;
    QLabel* lblSelecionados;
    TcxDBGridVKR* grdSelecionados;
    TcxGridDBTableView* vwSelecionados;
    QPushButton* btnFecharCon;
    QPushButton* btnCancelar;

    std::unique_ptr<TClientDataSet> cdsDisponiveis;
    std::unique_ptr<TClientDataSet> cdsSelecionados;

    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    virtual void btnSelecionarClick();
    virtual void btnRemoverClick();
    virtual void btnFecharConClick();
    virtual void btnCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    // `w` is a cell's editor of either list, or inside one.
    bool naCelulaAberta(const QWidget* w) const;
    std::unique_ptr<TClientDataSet> carregaCopia();
    // Moves the focused field of `origem`'s list to the other list.
    void move(TcxGridDBTableView* vista, TDataSetTableModel& modelo, TClientDataSet& origem, TClientDataSet& destino,
              const QString& marca);
    // Writes every row of cdsSelecionados in one transaction; false when one
    // was refused or the save failed (the transaction is then rolled back and
    // the reason, in the user's words, has been shown; a connection lost while
    // the commit's answer was awaited is said to leave the outcome unknown).
    bool gravaLinhas();
    // The rows' writes inside the open transaction; false when the server
    // refused one (its reason shown by the row's own save).
    bool gravaLinhasNaTransacao(TdmConexao& conexao);
    // Why the widths and decimals cannot be stored (the first field that is
    // wrong, named); empty when they can.
    QString medidaInvalida() const;

    TDataSetTableModel modeloDisponiveis_;
    TDataSetTableModel modeloSelecionados_;
};
