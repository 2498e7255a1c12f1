#pragma once
// What the commission maintenance screens share: the list pickers' settings,
// the filter rows with a picker button, the upper-case record edits and the
// search road of the base screen (the unsaved-record question when nothing is
// found, the result tab, the record tab for a single row).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

#include "client/commissions/TelasComissao.h"

class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TClientDataSet;
class TDBEdit;
class TDataSource;
class TEditSelRegistro;
class TSelRegistro;
class TfrmMntPadraoAvaCxGrid;

namespace commissions {

// Codes per IN list of the rule filters.
constexpr int kRegrasPorGrupo = 900;
// The characters a rule's description holds (DES_REGRA).
constexpr int kTamanhoDescricaoRegra = 100;
// The searches' and post checks' messages.
inline const QString kNenhumRegistro = QStringLiteral("Nenhum registro foi encontrado para as opções informadas.");
inline const QString kFiltroEscondeEncontrados = QStringLiteral(
    "O filtro da lista esconde os registros encontrados para as opções informadas. Limpe o filtro da lista para "
    "vê-los.");
inline const QString kTransacaoNaoSalva = QStringLiteral("Esta transação ainda não foi salva.\r\nDeseja salvar?");
inline const QString kObrigatorio = QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\n");

// One list picker: what TSelRegistro is given. An empty caption or width
// keeps what the previous picker left.
struct SeletorLista {
    QString caption;
    QString chaves;  // key column titles joined by ";"
    QList<QPair<QString, int>> colunas;
    QString comando;
    bool aspas = false;
    int largura = 0;
    bool multipla = true;
    QString descricao;
};

// A push button named `nome`.
QPushButton* novoBotao(const QString& nome, const QString& texto, QWidget* pai);

// Runs the form's picker from `selecionados` (keys by ".", records by ",");
// true with the choice in `selecionados` when the user confirmed.
bool escolheRegistros(TSelRegistro& picker, const SeletorLista& seletor, QString& selecionados);

// A read-only filter edit with its picker button on a row of `campos`; the
// edit's changes go to the form's EdtConsultaChange.
void linhaFiltro(TfrmMntPadraoAvaCxGrid& tela, QFormLayout* campos, QLineEdit*& edit, QPushButton*& botao,
                 const QString& nomeEdit, const QString& nomeBotao, const QString& rotulo);

// A record edit on `campo`, at most `tamanho` characters, kept in upper case.
TDBEdit* editMaiusculas(QWidget* pai, TDataSource* fonte, const QString& nome, const QString& campo, int tamanho);

// The code edit of a rule or a scheme: a whole number of at most five
// digits, refused as every number field refuses what is no such number.
TDBEdit* editCodigo(QWidget* pai, TDataSource* fonte, const QString& campo);

// The rows a search read into `ds`, whatever the list's filter row lets
// through of them.
int registrosEncontrados(const TClientDataSet& ds);

// The warning of a search whose dataset `ds` shows no row: none found, or
// the rows found all hidden by the list's filter row (filtering `ds`).
QString textoNadaNaLista(const TClientDataSet& ds);

// The base screen's search: `ds` reopened with `comando`. A record being
// edited is asked about when nothing would be found (Yes posts, No cancels)
// and stays on screen. Answers the rows found (0 after the warning); with
// rows the result tab opens on the first, with one found (whatever the
// list's filter row leaves) the record tab. Rows found
// that the list's filter row all hides are told as such (0 then too).
int pesquisaCadastro(TfrmMntPadraoAvaCxGrid& tela, TClientDataSet& ds, const QString& comando);

// The record a delete question named: the table and the condition (" where
// ..." by its key) that find its stored row, a column of it the delete's
// transaction writes to itself first (taking the row's write lock), and the
// dataset whose current record the question showed.
// A key with a date names its row by `camposLidos`: `onde` then finds the
// rows of the rest of the key, the stored row is the one whose these fields
// hold the record's values (compared as read back, never as a date written
// into the statement), and the delete's commands take them as ":FIELD"
// parameters bound from the record.
// A record is also its parts (a rule's kind row with its tiers and its
// cost-formula lines, a scheme's rule links): `partes` name each one's
// table, the condition that finds its stored rows and the dataset that held
// them when the question was asked (none, or closed: the question showed no
// such part). A part whose stored rows are not the rows its dataset read (a
// row changed, added or removed since; a row the screen inserted and never
// stored aside) is a change another user made, refused as one to the header.
// `mudouChave`, for a key with a date: when no stored row holds the record's
// `camposLidos`, whether the current row of the stored rows `onde` finds is
// the record with that part of its key changed by another user (refused and
// shown as a change, never taken as gone).
struct PartePerguntada {
    QString tabela;
    QString onde;
    const TClientDataSet* ds = nullptr;
};
struct RegistroPerguntado {
    QString tabela;
    QString onde;
    QString campoTrava;
    TClientDataSet* ds = nullptr;
    QStringList camposLidos;
    QList<PartePerguntada> partes;
    std::function<bool(const TClientDataSet& gravado)> mudouChave;
    // When no stored row is the record, even with its key changed: whether
    // a stored row of `onde` took its place (another user deleted it and
    // stored another that shares what only one record may hold). Nothing is
    // deleted then: the user is told, and the record is gone from the screen.
    std::function<bool(const TClientDataSet& gravado)> tomouOLugar;
};

// The refusal of a delete whose record another user changed after the
// question was asked.
inline const QString kAlteradoAposPergunta = QStringLiteral(
    "O registro foi alterado por outro usuário depois da pergunta e não foi excluído. A tela mostra o registro como "
    "está gravado.");

// The refusal of a delete whose record another user deleted, storing
// another in its place, after the question was asked.
inline const QString kExcluidoEOutroGravado = QStringLiteral(
    "O registro foi excluído por outro usuário depois da pergunta, e outro registro foi gravado com dias em comum. "
    "Nada foi excluído: procure novamente para ver o registro novo.");

// How a delete run by excluiEmTransacao ended; every end but Excluido has
// been told to the user.
enum class FimExclusao {
    Excluido,  // the record is gone
    Recusado,  // refused: in use, or changed by another user since the question
    Falhou,    // the server refused a statement, or the connection failed
};

// Deletes a record with what hangs on it in one server transaction: the
// `comandos` in order (children first), then `recusa`, which reads what the
// record is still in use by and answers the text that refuses the delete
// (empty: none). Asked after the deletes, it sees every row another user
// wrote before them. A refusal (shown as a warning) or a statement the server
// refuses (in the user's words after "O registro não foi excluído.", as an
// error) rolls everything back; a connection lost while the commit's answer
// was awaited is said to leave the outcome unknown.
// With `perguntado`, the stored row is first locked and compared with the
// record the question showed: a row another user changed since is not
// deleted (kAlteradoAposPergunta) and the screen's record takes its stored
// values; a row another user deleted is gone already (Excluido), told when
// another took its place (`tomouOLugar`).
// Only a refusal may call for the screen to read its parts again: after a
// failure the connection may be gone, and a read on it would tell the loss
// a second time.
FimExclusao excluiEmTransacao(const QStringList& comandos, const std::function<QString()>& recusa,
                              const RegistroPerguntado& perguntado = {});

// Drops the current row of `ds` that the server has already deleted, leaving
// no change behind to apply (its delete handlers left out).
void descartaLinhaExcluida(TClientDataSet& ds);

// Whether the current record of `ds` is not stored yet: being inserted, an
// insert the server refused, back in editing, or a posted insert while it is
// being sent (its refusal handled).
bool registroNovo(const TClientDataSet& ds);

// The rows that name a stored record (links, paid results, movements) name it
// by its key, so its key is typed only while the record is new: the key
// edits take typing then, and otherwise show the key greyed. Called on every
// state change of `ds`.
void habilitaChave(const TClientDataSet& ds, std::initializer_list<TDBEdit*> edits,
                   std::initializer_list<TEditSelRegistro*> seletores = {});

}  // namespace commissions
