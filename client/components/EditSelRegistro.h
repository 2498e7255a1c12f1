#pragma once
// TEditSelRegistro: the key edit of a coded field. A small edit for the code,
// a lookup button and a label with the description of the code typed. The
// lookup rows are loaded once per statement into a private in-memory dataset
// (on entering the edit, on each change, before the dialog); typing shows the
// description, leaving the edit rejects a code that is not in the lookup
// (unless LiberaInvalidos), and the button opens the lookup result form.
// TDBEditSelRegistro binds the code to a field of a dataset.
//
// Screens configure the edit in OnBeforeFind, which every load and search
// raises first (connection, key and description fields, columns, statement),
// and call Open. A load that fails raises to the screen, but counts as loaded
// for its statement: it is not tried again until CommandText changes or Close.
//
// On maintenance screens the lookup leaves out rows of tables whose column
// INATIVO_CONSULTAS holds 'S'; the screen-type answer is kept process-wide
// (MenuTipoTelaGlobal, TipoTelaGlobal). Main thread only.
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"

#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TSQLConnection;
class TEditSelRegistro;
struct TDSProviderConnection;

namespace components {

// The catalogue query that tells whether `tabela` has the column
// INATIVO_CONSULTAS, for a database kind or driver name ("ORACLE",
// "SQLSERVER", "Firebird", "DevartOracle"...); empty for a kind it does not
// know. `comInterbase` lets "INTERBASE" take the Firebird query too.
QString consultaColunaInativo(const QString& bancoDados, const QString& tabela, bool comInterbase);

// The lookup statement with, for each table of its first table list that the
// question answers true for, the condition that leaves its inactive rows out
// (after the existing conditions, or as a new WHERE clause, before GROUP or
// ORDER). The statement comes back upper-cased outside its quoted literals;
// tables whose names are not plain identifiers are not asked about.
QString filtraInativos(const QString& comando, const std::function<bool(const QString& tabela)>& temColunaInativo);

// Why `codigo` is no code of a whole-number key of type `tipo` (a letter, a
// sign, a blank, a decimal separator, more than the type holds), in the
// words every way in refuses it with; empty when it may be one. With a type
// that is no whole number, only the characters are checked.
QString recusaDoCodigo(const QString& codigo, TFieldType tipo);

}  // namespace components

class TEditSelRegistro : public QWidget, public ui::ValueAccess {
    Q_OBJECT
public:
    // One column of the lookup dialog, by position of the query's fields.
    class TCamposColumn {
    public:
        QString Titulo;
        int Tamanho = 0;  // display width in characters; 0 keeps the default
        QString Mascara;  // numeric display format
        bool CampoChave = false;  // the column is the key
    };

    class TCamposColumns {
    public:
        explicit TCamposColumns(TEditSelRegistro* owner) : owner_(owner) {}
        TCamposColumns(const TCamposColumns&) = delete;
        TCamposColumns& operator=(const TCamposColumns&) = delete;

        TEditSelRegistro* Owner() const { return owner_; }
        void Add(const QString& Title, int Width, bool Key = false, const QString& Mask = {});
        int Count() const { return int(items_.size()); }
        TCamposColumn& operator[](int index) { return *items_.at(size_t(index)); }
        const TCamposColumn& operator[](int index) const { return *items_.at(size_t(index)); }
        void Clear() { items_.clear(); }
        void Assign(const TCamposColumns& other);

    private:
        TEditSelRegistro* owner_;
        std::vector<std::unique_ptr<TCamposColumn>> items_;
    };

    explicit TEditSelRegistro(QWidget* parent = nullptr);
    ~TEditSelRegistro() override;

    // ---- Published properties ---------------------------------------------------
    TSQLConnection* Connection() const { return fConnection; }
    void SetConnection(TSQLConnection* value) { fConnection = value; }
    QString Caption = QStringLiteral("Selecione um Registro");
    QString CommandText() const { return fCommandText; }
    void SetCommandText(const QString& value) { fCommandText = value; }
    TCamposColumns& Columns() { return fColumns; }
    const TCamposColumns& Columns() const { return fColumns; }
    void SetColumns(const TCamposColumns& value) { fColumns.Assign(value); }
    // The key column's title, kept with accents removed.
    QString CampoChave() const { return fCampoChave; }
    void SetCampoChave(const QString& value);
    QString FieldIndex() const { return fFieldIndex; }
    void SetFieldIndex(const QString& value) { fFieldIndex = value; }
    QString FieldLabel() const { return fFieldLabel; }
    void SetFieldLabel(const QString& value) { fFieldLabel = value; }
    int EditWidth() const { return fEditWidth; }
    void SetEditWidth(int value);
    int EditMaxLength() const { return fEditMaxLength; }
    void SetEditMaxLength(int value);
    QString Text() const { return fText; }
    // Shows the code and, when the lookup is already loaded, its description;
    // it never loads the lookup itself.
    void SetText(const QString& value);
    bool LabelVisible() const { return fLabelVisible; }
    void SetLabelVisible(bool value);
    QString LabelCaption() const { return fLabelCaption; }
    QFont LabelFont() const { return fLabelFont; }
    void SetLabelFont(const QFont& value);
    // A QFrame shadow: sunken by default.
    QFrame::Shadow LabelBorderStyle() const { return fLabelBorderStyle; }
    void SetLabelBorderStyle(QFrame::Shadow value);
    QString MensagemInvalido = QStringLiteral("Registro não encontrado!");
    // Why a code left in the edit is not in the lookup, when the screen knows
    // better than MensagemInvalido (the record exists but the lookup leaves
    // it out): that sentence is said instead, and the code stays in the edit
    // to be corrected. Empty answer: MensagemInvalido, the code cleared.
    std::function<QString(const QString& codigo)> MotivoNaoEncontrado;
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool value);
    bool SomenteMaiusculas = false;
    QString Tecnologia;
    QString BancoDados;
    TDSProviderConnection* RemoteServer = nullptr;
    std::function<void(TEditSelRegistro* Sender)> OnBeforeFind;
    std::function<void(TEditSelRegistro* Sender)> OnAfterFind;

    // ---- Public -----------------------------------------------------------------
    QString Selecionados;      // the dialog's result text
    QString DescSelecionados;  // emptied by the dialog
    bool LiberaInvalidos = false;

    // ---- Operations -------------------------------------------------------------
    // Upper case only when SomenteMaiusculas is set, else as typed; the
    // lookup itself loads on demand.
    void Open();
    // Forgets the lookup: the next search loads it again.
    void Close();
    // Takes the connection, key and description fields, columns and statement
    // of another key edit (when it has a statement), then opens.
    void CopiaPropriedades(TEditSelRegistro* pOrigem);
    // The lookup dialog; true when it closed with OK on a row.
    bool Executa();
    bool Carregado() const { return fOpen; }
    // A save refused `codigo` and told the user why: leaving the edit with
    // it does not tell it again.
    void RecusaDita(const QString& codigo) { fRecusado = codigo; }
    // Why the code typed is no code of a key that is not a string (not a
    // whole number once "," and "." are taken out: a blank inside, a
    // full-width digit, a sign); empty when it may be one.
    QString RecusaCodigo(const QString& codigo) const;
    // Why `codigo`, given elsewhere than in the edit (a correction in the
    // reconcile dialog), is no code the edit takes, in the words and the kind
    // of box leaving the edit with it says (a text that is no code: a
    // warning; a code of no record: an error); empty when the edit would take
    // it. The lookup is loaded first.
    ui::Refusal RecusaDoCodigoDado(const QString& codigo);
    // Whether `codigo` is a code of the lookup as last loaded.
    bool Encontra(const QString& codigo)
    {
        QString descricao;
        return Localiza(codigo, descricao);
    }

    // The inner controls.
    QLineEdit* edit() const { return fEdit; }
    QPushButton* botao() const { return fBotao; }
    QLabel* rotulo() const { return fLabel; }

    // ValueAccess: the code.
    QVariant value() const override { return fText; }
    void setValue(const QVariant& v) override { SetText(v.toString()); }
    void clearValue() override { SetText(QString()); }
    bool holdsValue() const override { return !fText.isEmpty(); }

    // Handlers of the inner controls.
    virtual void EditChange();
    void EditEnter();
    void EditExit();
    void BotaoClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Loads the lookup rows when the statement is set and not loaded yet.
    void Carrega();
    // Raises OnBeforeFind, loads and styles the label: the start of every search.
    void PreparaBusca();
    void CopiaConfiguracaoGlobal();
    // The description of a code from the lookup; false when the code is not in it.
    bool Localiza(const QString& codigo, QString& descricao);
    // The rule for keys that are not strings: a key typed that makes the text
    // no code of the key (RecusaCodigo: a letter, a sign, a blank, a decimal
    // separator, more than the key's type holds) is taken back alone and
    // refused aloud. A text pasted whole stays as it came, its blanks around
    // it dropped, for the check on leaving. True when the text changed.
    bool RecusaCaracter();
    void MostraDescricao(const QString& descricao);
    // The code shown is the record's own, not changed by the user (the
    // data-aware edit); a plain edit holds no record.
    virtual bool CodigoDoRegistro() const { return false; }
    void AplicaEstiloRotulo();
    bool ChaveTipoString() const { return fChaveTipoString; }
    bool CamposLookup() const { return !fFieldIndex.isEmpty() && !fFieldLabel.isEmpty(); }

    QLineEdit* fEdit = nullptr;
    QPushButton* fBotao = nullptr;
    QLabel* fLabel = nullptr;
    QString fText;
    QString fLabelCaption;
    // The key being typed into the code edit, the text before it and the
    // text it leaves: a change to that text is that one key, not a paste.
    QString fTecla;
    QString fAntesDaTecla;
    QString fComTecla;
    // A code kept in the edit and refused with its reason: told once, and
    // again only once the code changed.
    QString fRecusado;

private:
    QString VerificaColunaInativo(const QString& pCommandText);
    bool VerificaTipoTelaManutencao();
    void ReconstroiLookup(TClientDataSet& origem);
    void Posiciona();

    TSQLConnection* fConnection = nullptr;
    QString fCommandText;
    TCamposColumns fColumns{this};
    QString fCampoChave;
    QString fFieldIndex;
    QString fFieldLabel;
    int fEditWidth = 42;
    int fEditMaxLength = -1;
    bool fLabelVisible = true;
    QFont fLabelFont;
    QFrame::Shadow fLabelBorderStyle = QFrame::Sunken;
    bool fEnabled = true;
    bool fOpen = false;
    bool fMaiusculas = false;
    QString fCommandTextAnt;
    std::unique_ptr<TClientDataSet> fcdsAux;
    bool fChaveTipoString = false;
    QString fSeparadorCampos = QStringLiteral(";");
    QString fSeparadorRegistros = QStringLiteral(",");
};

// The data-aware key edit: the code is a field of a dataset.
class TDBEditSelRegistro : public TEditSelRegistro {
    Q_OBJECT
public:
    explicit TDBEditSelRegistro(QWidget* parent = nullptr);
    ~TDBEditSelRegistro() override;

    TDataSource* DataSource() const { return fDataLink->DataSource(); }
    void SetDataSource(TDataSource* value) { fDataLink->SetDataSource(value); }
    QString DataField() const { return fDataLink->FieldName(); }
    void SetDataField(const QString& value) { fDataLink->SetFieldName(value); }
    TField* Field() const { return fDataLink->Field(); }
    TFieldDataLink& DataLink() { return *fDataLink; }
    // A code 0 in the field means "not filled": the edit shows it empty (so
    // the picker opens at once instead of looking code 0 up first).
    bool ZeroVazio = false;

    void EditChange() override;

protected:
    bool CodigoDoRegistro() const override;

private:
    void DataChange();
    void UpdateData();

    std::unique_ptr<TFieldDataLink> fDataLink;
    bool fTextLocked = false;
    bool fDatasetLocked = false;
};
