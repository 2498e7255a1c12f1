#pragma once
// TSelRegistro: the record picker of the screens. Given a lookup statement, its
// display columns and the titles of the key and description columns, Execute
// runs the statement, shows the rows in the lookup result form (one row or
// several to choose) and hands back the chosen keys and description as text.
//
// The mode is chosen anew at every run from the process-wide settings
// (UVariaveis.h): "DATASNAP" queries through the application server's provider
// "dspSelRegistro", anything else ("CLIENTSERVER") on the picker's own SQL
// connection. On the way the picker may refuse the user by a function
// permission, hides inactive records on maintenance screens and translates the
// statement for the SQL Server driver names.
//
// Result format: a record's key is the values of the key columns joined by
// "<|>"; `Selecionados` joins records with SeparadorRegistros and key values
// with SeparadorCampos, each record in single quotes (inner quotes doubled)
// when ChaveTipoString is set. Main thread only; the dialog is modal.
#include "client/utils/uObjetoJson.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;
class TRemoteProvider;
class TSQLConnection;
class TSQLDataSet;
class TdmConexaoServerClient;
class TfrmFindRegistro;
class TSelRegistro;
struct TDSProviderConnection;

// One display column of the picker: its caption (also the name of the result
// field, accents removed), its width in characters (0 keeps the default) and a
// numeric display format (a masked column is carried as a floating-point
// field). Neither title nor mask may hold "|" or ";".
class TCamposColumn {
public:
    QString Titulo;
    int Tamanho = 0;
    QString Mascara;
};

// The picker's display columns, in query-field order.
class TCamposColumns {
public:
    explicit TCamposColumns(TSelRegistro* owner);
    TCamposColumns(const TCamposColumns&) = delete;
    TCamposColumns& operator=(const TCamposColumns&) = delete;

    TSelRegistro* Owner() const { return owner_; }
    // Adds one column.
    void Add(const QString& Title, int Width, const QString& Mask = {});
    // A new empty column at the end.
    TCamposColumn& AddCamposColumn();
    int Count() const { return int(items_.size()); }
    TCamposColumn& operator[](int index) { return *items_.at(size_t(index)); }
    const TCamposColumn& operator[](int index) const { return *items_.at(size_t(index)); }
    void Clear() { items_.clear(); }
    // Copies the columns of another collection.
    void Assign(const TCamposColumns& other);
    // Kept for the callers' begin/end brackets; the collection has no views.
    void BeginUpdate() {}
    void EndUpdate() {}

private:
    TSelRegistro* owner_;
    std::vector<std::unique_ptr<TCamposColumn>> items_;
};

// The picker's settings and open lookup dataset, handed to a front end that
// makes the choice itself (the session's web selection).
class TPropriedadesSelResgistro : public TObjetoJson {
public:
    QString Caption;
    bool MultiplaEscolha = false;
    bool ChaveTipoString = false;
    QString SeparadorCampos;
    QString SeparadorRegistros;
    int Indice = 0;
    QString CampoChave;
    QString CampoDescricao;
    QString Selecionados;
    TClientDataSet* ListaSelecao = nullptr;  // the picker's open lookup dataset; not owned
    TClientDataSet* ListaColunas = nullptr;  // left empty by the picker; not owned

    TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const override;
};

// A front end's own choice: given the picker's settings, answers the result.
using TOnExecutaSelRegistro = std::function<QString(TPropriedadesSelResgistro* pParametros)>;

class TSelRegistro : public QObject {
    Q_OBJECT
public:
    explicit TSelRegistro(QObject* AOwner = nullptr);
    ~TSelRegistro() override;

    // ---- Stored properties ------------------------------------------------------
    // SQL connection of the client-server mode; its driver name stands in for
    // the database kind when none is known. Not owned.
    TSQLConnection* Connection = nullptr;
    QString Caption = QStringLiteral("Selecione um Registro");
    bool MultiplaEscolha = true;
    bool ChaveTipoString = false;
    // The lookup statement (Oracle dialect); a run replaces it by the filtered
    // and translated text.
    QString CommandText;
    QString SeparadorCampos = QStringLiteral(";");
    QString SeparadorRegistros = QStringLiteral(",");
    TCamposColumns& Columns() { return Columns_; }
    const TCamposColumns& Columns() const { return Columns_; }
    void SetColumns(const TCamposColumns& value) { Columns_.Assign(value); }
    // Position of the query field that identifies a row when the key is one field.
    int Indice = 0;
    // Key columns (titles separated by ";"), description column and sort
    // columns; stored with accents removed, as the result fields are named.
    QString CampoChave() const { return FCampoChave; }
    void SetCampoChave(const QString& value);
    QString CampoDescricao() const { return FCampoDescricao; }
    void SetCampoDescricao(const QString& value);
    QString CamposOrdenacao() const { return FCamposOrdenacao; }
    void SetCamposOrdenacao(const QString& value);
    // Check-only mode: no dialog; the current value is validated (single choice).
    bool SoPesquisa = false;
    int Largura = 411;
    // The function the user must hold and the user's code; 0 in either means no check.
    int FuncaoPermissao = 0;
    int Usuario = 0;
    // 2 Spanish, any other value Portuguese (the permission message).
    int Idioma = 1;
    // Overwritten at every run from the process-wide settings.
    QString Tecnologia;
    QString BancoDados;
    TDSProviderConnection* RemoteServer = nullptr;

    // ---- Results ----------------------------------------------------------------
    // Before a run the current value (pre-marks rows); after a run the chosen keys.
    QString Selecionados;
    // The description of the row chosen alone; empty after a multiple choice.
    QString DescSelecionados;
    // After a dialog closed with OK: one line per chosen record, key values
    // joined by "<|>".
    QStringList ListaSelecionados;
    // A front end that makes the choice itself; Execute does not raise it.
    TOnExecutaSelRegistro ExecutaSelRegistro;

    // ---- Operations -------------------------------------------------------------
    // Runs the lookup: true when a choice was made (or the check-only run
    // ended), false when the permission is refused or the dialog is closed
    // without OK. With pRealizarPesquisa false the lookup dataset left open by
    // the last run or by BuscaRegistro is reused. A failing query raises.
    bool Execute(bool pRealizarPesquisa = true);
    // Opens the lookup dataset (no permission check, filter or translation)
    // and answers the picker's settings with it; the caller owns the answer.
    std::unique_ptr<TPropriedadesSelResgistro> BuscaRegistro();

    // The result text of a list of keys ("1<|>A" ...).
    QString MontaSelecionados(const QStringList& chaves) const;
    // The keys of a result text, read back as MontaSelecionados wrote them.
    QStringList DesmontaSelecionados(const QString& selecionados) const;
    // The text trimmed and split at ";" (an empty text gives an empty list).
    static QStringList SeparaLista(const QString& texto);

private:
    void copiaConfiguracaoGlobal();
    bool temPermissao();
    void mostraPermissaoNegada();
    // The rows of CommandText by the session's road; a refused query raises
    // its refusal in the user's words (never the engine's text).
    TClientDataSet& abreConsulta();
    TClientDataSet& abreConsultaDaTecnologia();
    // Check-only mode: the current value searched in the first key column.
    void validaValorAtual(TClientDataSet& resultado, const QString& primeiraChave);

    TCamposColumns Columns_;
    QString FCampoChave;
    QString FCampoDescricao;
    QString FCamposOrdenacao;
    TdmConexaoServerClient* fConexaoSC = nullptr;
    std::unique_ptr<TSQLDataSet> sdsAux;
    std::unique_ptr<TClientDataSet> cdsSelRegistro;
    std::unique_ptr<TRemoteProvider> dspSelRegistro_;
    TClientDataSet* fonte_ = nullptr;  // the dataset of the last query, or null
};

namespace components {

// The display columns read back from their "title|width|mask" text, as the
// result form is built from them.
struct ColunasSelecao {
    QStringList titulos;
    QStringList larguras;
    QStringList mascaras;
};

// Reads "title|width|mask" items separated by ";" (width and mask optional).
ColunasSelecao leColunasSelecao(const QString& texto);

// The columns of a picker (anything with Count() and items holding Titulo,
// Tamanho and Mascara) through their "title|width|mask" text.
template <class Colunas>
ColunasSelecao colunasSelecao(const Colunas& colunas)
{
    QString texto;
    for (int i = 0; i < colunas.Count(); ++i) {
        const auto& c = colunas[i];
        texto += c.Titulo + QLatin1Char('|') + QString::number(c.Tamanho);
        if (!c.Mascara.isEmpty())
            texto += QLatin1Char('|') + c.Mascara;
        texto += QLatin1Char(';');
    }
    texto.chop(1);
    return leColunasSelecao(texto);
}

// The result form's grid columns and dataset for the query's fields: the
// declared columns are shown, further fields carried under their own names;
// widths above 0 and masks go to the result fields.
void criaEstruturaSelecao(TfrmFindRegistro& form, const TClientDataSet& fonte, ColunasSelecao colunas);

}  // namespace components
