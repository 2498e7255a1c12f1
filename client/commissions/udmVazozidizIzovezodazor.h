#pragma once
// The commission data module: the client datasets through which the commission
// screens and the calculation read and write the module's tables, the handlers
// that apply every post and delete to the server at once, the starting values
// of new rows, and the proxy of the server's commission module (new codes, user
// permissions, attaching rules to schemes). One instance, the global
// `dmVazozidizIzovezodazor`, created after the main window; it never talks to
// the database itself.
//
// Main thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "client/session/SQLDataSetZelt.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/net/RemoteProvider.h"

class TAplicacao;
class TDBEditSelRegistro;
class TdmConexao;
class TdmVazozidizIzovezodazorServerClient;

namespace commissions {

// A record as a save sends it, read by a screen's checks: the dataset's
// current record, with the texts given (what the user typed where the field
// does not hold it yet, what the reconcile dialog corrected) in place of its
// own values.
class RegistroConferido {
public:
    RegistroConferido(const TClientDataSet& ds, QHash<QString, QString> textos, bool novo)
        : ds_(ds), textos_(std::move(textos)), novo_(novo)
    {
    }
    // The field's value as text (a date as the field shows it).
    QString texto(const QString& campo) const;
    // A date field's day; 0 when empty or no date.
    TDateTime data(const QString& campo) const;
    // The value the table held when the record was read (none for a new one).
    QVariant gravado(const QString& campo) const;
    // A text was given for the field (typed, or corrected in the dialog).
    bool dado(const QString& campo) const { return textos_.contains(campo.toUpper()); }
    // The record is not stored yet.
    bool novo() const { return novo_; }

private:
    const TClientDataSet& ds_;
    QHash<QString, QString> textos_;
    bool novo_;
};

// The checks a screen runs on a record before it is saved: empty when it
// passes, else the refusal in the screen's words.
using ConfereRegistro = std::function<ui::Refusal(const RegistroConferido&)>;

}  // namespace commissions

class TdmVazozidizIzovezodazor : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` and `apl` (the global connection module and session
    // when null). Runs DataModuleCreate.
    explicit TdmVazozidizIzovezodazor(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr, QObject* parent = nullptr);
    ~TdmVazozidizIzovezodazor() override;

    // --- Datasets (provider in the comment) ------------------------------------
    TClientDataSet cdsRegra{QStringLiteral("cdsRegra")};                        // dspRegra, COD_REGRA
    TClientDataSet cdsRegraVeiculo{QStringLiteral("cdsRegraVeiculo")};          // dspRegraVeiculo, COD_REGRA
    TClientDataSet cdsRegraPeca{QStringLiteral("cdsRegraPeca")};                // dspRegraPeca, COD_REGRA
    TClientDataSet cdsRegraOficina{QStringLiteral("cdsRegraOficina")};          // dspRegraOficina, COD_REGRA
    TClientDataSet cdsRegraBoqueta{QStringLiteral("cdsRegraBoqueta")};          // dspRegraBoqueta, COD_REGRA
    TClientDataSet cdsRegraAgendamento{QStringLiteral("cdsRegraAgendamento")};  // dspRegraAgendamento, COD_REGRA
    TClientDataSet cdsRegraDSR{QStringLiteral("cdsRegraDSR")};                  // dspRegraDSR, COD_REGRA
    TClientDataSet cdsFormulaCusteio{QStringLiteral("cdsFormulaCusteio")};      // dspFormulaCusteio, COD_REGRA
    TClientDataSet cdsComissao{QStringLiteral("cdsComissao")};                  // dspComissao
    TClientDataSet cdsComissaoRegra{QStringLiteral("cdsComissaoRegra")};        // dspComissaoRegra
    TClientDataSet cdsPeriodo{QStringLiteral("cdsPeriodo")};                    // dspPeriodo
    TClientDataSet cdsMovimento{QStringLiteral("cdsMovimento")};                // dspMovimento, OPERACAO
    TClientDataSet cdsCusteio{QStringLiteral("cdsCusteio")};                    // dspMovimento, OPERACAO
    TClientDataSet cdsPermissoes{QStringLiteral("cdsPermissoes")};              // dspPermissoes
    TClientDataSet cdsFerias{QStringLiteral("cdsFerias")};                      // dspRegra
    TClientDataSet cdsTempRes{QStringLiteral("cdsTempRes")};                    // dspTempRes, EMPRESA, REVENDA, COD_COMISSAO
    TClientDataSet cdsTempAna{QStringLiteral("cdsTempAna")};                    // dspTempAna, EMPRESA, REVENDA, COD_COMISSAO
    TClientDataSet cdsRevendas{QStringLiteral("cdsRevendas")};                  // dspRevendas
    TClientDataSet cdsFormula{QStringLiteral("cdsFormula")};                    // dspFormula, EMPRESA, REVENDA
    TClientDataSet cdsAplicacao{QStringLiteral("cdsAplicacao")};                // dspAplicacao
    TClientDataSet cdsAuxiliar{QStringLiteral("cdsAuxiliar")};                  // dspAuxiliar
    TClientDataSet cdsAux5{QStringLiteral("cdsAux5")};                          // dspAux1
    TClientDataSet cdsAux{QStringLiteral("cdsAux")};                            // dspAux
    TClientDataSet cdsAux1{QStringLiteral("cdsAux1")};                          // dspAux1
    TClientDataSet cdsAux2{QStringLiteral("cdsAux2")};                          // dspAux1
    TClientDataSet cdsAux3{QStringLiteral("cdsAux3")};                          // dspAux1
    TClientDataSet cdsAux4{QStringLiteral("cdsAux4")};                          // dspAux1
    TSQLDataSetZelt sdsAplicacao{QStringLiteral("sdsAplicacao")};               // dspAplicacao, tDataSnap

    std::unique_ptr<TdmVazozidizIzovezodazorServerClient> xPbVazozidizIzovezodazorSC;

    // Binds every dataset to DSProviderdmVazozidizIzovezodazor (the SQL dataset
    // also to the shared connection, in tDataSnap), creates the proxy and has
    // the server create its commission module.
    void DataModuleCreate();
    void CriaProxy();

    // --- Operations -------------------------------------------------------------
    int BuscaCodigoRegra();
    int BuscaCodigo();  // a new scheme's code (server BuscaCodigoComissao)
    int BuscaPeriodo();
    int BuscaCodigoOperacao();
    int BuscaOrdemFormulaCusteio(int pRegra);
    QString PermissaoRevenda(int pUsuario);
    bool PermissaoUsuario(int PUsuario, const QString& pVendedor);
    QString IncluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao, const QString& pRegras);
    QString ExcluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao, const QString& pRegra);
    // Deletes the paid results of one scheme and period (the four document
    // tables named with the suffix `pTipo`, the rule and summary tables, then
    // the paid marker) in one transaction: its own when none is open, rolled
    // back when a statement fails. The keys must be whole numbers and `pTipo`
    // letters, digits and "_" only, else nothing runs. Empty answer on success,
    // else the error text.
    QString ReabreComissaoPaga(const QString& pEmpresa, const QString& pRevenda, const QString& pCodComissao,
                               const QString& pCodPeriodo, const QString& pTipo);
    // Applies cdsTempRes's pending changes to the table `pNomeTabela` (a plain
    // identifier, else refused). Empty answer on success, else the error text.
    QString GravaComissaoPaga(const QVariant& pDataSet, const QString& pNomeTabela);
    bool EncontrouCampo(const QString& lista, const QString& Campo);
    int ShowModalZelt();

    // --- Handlers ---------------------------------------------------------------
    void cdsPadraoAfterPost(TClientDataSet& DataSet);
    void cdsComissaoAfterPost(TClientDataSet& DataSet) { cdsPadraoAfterPost(DataSet); }
    void cdsRegraAfterPost(TClientDataSet& DataSet) { cdsPadraoAfterPost(DataSet); }
    void cdsPermissoesAfterPost(TClientDataSet& DataSet);
    void cdsPadraoAfterDelete(TClientDataSet& DataSet);
    void cdsPadraoAfterCancel(TClientDataSet& DataSet);
    void cdsComissaoAfterCancel(TClientDataSet& DataSet) { cdsPadraoAfterCancel(DataSet); }
    void cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);
    void cdsComissaoAfterOpen(TClientDataSet& DataSet);
    void cdsMovimentoAfterOpen(TClientDataSet& DataSet);

    void cdsRegraAfterInsert(TClientDataSet& DataSet);
    void cdsRegraVeiculoAfterInsert(TClientDataSet& DataSet);
    void cdsRegraPecaAfterInsert(TClientDataSet& DataSet);
    void cdsRegraTipoAfterInsert(TClientDataSet& DataSet);  // workshop, counter, scheduling, rest: the rule code
    void cdsFormulaCusteioAfterInsert(TClientDataSet& DataSet);
    void cdsComissaoAfterInsert(TClientDataSet& DataSet);
    void cdsPeriodoAfterInsert(TClientDataSet& DataSet);
    // A new period whose code another user saved first is not lost: the user
    // is told, the row stays open for editing with the next code, and the
    // next save stores it.
    void cdsPeriodoAfterPost(TClientDataSet& DataSet);
    void cdsPeriodoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action);
    void cdsMovimentoAfterInsert(TClientDataSet& DataSet);  // also cdsCusteio's: the code goes to cdsMovimento
    void cdsFeriasAfterInsert(TClientDataSet& DataSet);

    // The connection the module's datasets write through.
    TdmConexao& conexao() const;

    // The checks a save of `ds`'s records passes, run also on a record the
    // reconcile dialog corrected ("Corrigir"): a correction they refuse is
    // refused in the dialog, in the screen's words, and nothing is sent. A
    // screen sets its own while it is open (none: the module's, or nothing).
    void SetConfereRegistro(const TClientDataSet& ds, commissions::ConfereRegistro confere);
    // The key edits of `ds`'s fields on the screen open on it: a code the
    // reconcile dialog corrects in one of them is taken as that edit takes
    // a code, or refused in its words (none: the codes are not checked).
    void SetChavesDoRegistro(const TClientDataSet& ds, const QList<TDBEditSelRegistro*>& chaves);

private:
    TAplicacao& session() const;
    TdmVazozidizIzovezodazorServerClient& proxy();
    void bind(TClientDataSet& ds, const QString& providerName);
    void bindStandardHandlers(TClientDataSet& ds);

    TdmConexao* conexao_;
    TAplicacao* apl_;
    // The code of the new period refused because another user stored it
    // meanwhile (0: none), from the refusal to the end of the save.
    int periodoOcupado_ = 0;
    // The code the data module last proposed for a new period (0: none). Only
    // that code is moved on when another user takes it; a code the user typed
    // over it is the user's, and is refused as taken instead.
    int periodoProposto_ = 0;
    std::map<QString, std::unique_ptr<TRemoteProvider>> providers_;
    // The checks of each dataset's records: the screens' own over the module's.
    QHash<const TClientDataSet*, commissions::ConfereRegistro> conferencias_;
    QHash<const TClientDataSet*, commissions::ConfereRegistro> conferenciasDoModulo_;
    QHash<const TClientDataSet*, QList<QPointer<TDBEditSelRegistro>>> chaves_;
};

// The commission data module of the process.
extern TdmVazozidizIzovezodazor* dmVazozidizIzovezodazor;
