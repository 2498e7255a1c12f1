#pragma once
// The general database module: the client datasets of the internal mail, the
// parts selection with its calculated prices and stock, item availability by
// dealership, alternative items and kits, the cost and profitability tables and
// the department objectives, all read through the server's general database
// module (DSProviderdmGeralBD), and the proxy of that module. One instance, the
// global `dmGeralBD`, created at start-up after the general data module, whose
// field toolkit, user list and stock and fiscal-code services it uses.
//
// The mail, cost and objective tables are change-logged. Where this module
// applies the change (cost and objective posts, every delete), the log and the
// change reach the server in one transaction, so a refused change leaves no
// log; mail posts, applied by the mail screens, are logged as they are posted.
//
// Main thread only.
#include <QObject>
#include <QStringList>
#include <initializer_list>
#include <map>
#include <memory>

#include "client/session/SQLDataSetZelt.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/RemoteProvider.h"

class TAplicacao;
class TdmConexao;
class TdmGeral;
class TdmGeralBDServerClient;

class TdmGeralBD : public QObject {
    Q_OBJECT
public:
    // Works on `conexao`, `apl` and `geral` (the process's connection module,
    // session and general data module when null). Runs DataModuleCreate.
    explicit TdmGeralBD(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr, TdmGeral* geral = nullptr,
                        QObject* parent = nullptr);
    ~TdmGeralBD() override;

    // --- Datasets (provider in the comment) ---------------------------------------
    TClientDataSet cdsRevenda{QStringLiteral("cdsRevenda")};                                // dspRevenda: Empresa, Item_Estoque
    TClientDataSet cdsDetPeca{QStringLiteral("cdsDetPeca")};                                // dspDetPeca: Empresa, Revenda, Item_Estoque
    TClientDataSet cdsAlternativa{QStringLiteral("cdsAlternativa")};                        // dspAlternativa: Empresa, Item_Estoque
    TClientDataSet cdsSelPeca{QStringLiteral("cdsSelPeca")};                                // dspSelPeca
    TClientDataSet cdsKitCon{QStringLiteral("cdsKitCon")};                                  // dspKitCon: Empresa, Kit
    TClientDataSet cdsMensagemRec{QStringLiteral("cdsMensagemRec")};                        // dspMensagemRec: DataIni, Usuario
    TClientDataSet cdsMensagemEnv{QStringLiteral("cdsMensagemEnv")};                        // dspMensagemEnv: DataIni, Usuario
    TClientDataSet cdsPrecoRegiao{QStringLiteral("cdsPrecoRegiao")};                        // no provider
    TClientDataSet cdsObjetivoDepartamento{QStringLiteral("cdsObjetivoDepartamento")};      // dspObjetivoDepartamento
    TClientDataSet cdscustoRentabilidade{QStringLiteral("cdscustoRentabilidade")};          // dspCustoRentabilidade
    TClientDataSet cdsCustoRentabilidadeLote{QStringLiteral("cdsCustoRentabilidadeLote")};  // dspCustoRentabilidadeLote
    TSQLDataSetZelt sdsMensagemRec2{QStringLiteral("sdsMensagemRec2")};                     // dspMensagemRec2
    TSQLDataSetZelt sdsSelPeca2{QStringLiteral("sdsSelPeca2")};                             // dspSelPeca2
    TSQLDataSetZelt sdsItensPromo{QStringLiteral("sdsItensPromo")};                         // dspItensPromo
    TSQLDataSetZelt sdsAux{QStringLiteral("sdsAux")};                                       // dspAux

    // --- Fields ---------------------------------------------------------------------
    bool dtsspreparados = false;  // the datasets' fields have been prepared
    // The item of the last calculated parts row, its availability and cost.
    int iPvItemEstoque = 0;
    double dPvDisponivel = 0;
    double dPvPrecoCusto = 0;
    QStringList Promocoes;  // promotions valid for sPbDeptoPromo
    QStringList Validades;  // "S" or "N" per promotion read, in order
    QString Origem;
    QString sPbDeptoPromo;  // department whose promotions count
    QString sPbValorizacao;
    QString sPbUFCLiente;  // the client's state
    QString sPbTipoTransacao;
    double dPbPctPolitica1Gar = 0, dPbPctPolitica2Gar = 0, dPbPctPolitica3Gar = 0, dPbPctPolitica4Gar = 0;
    bool bPbUtilizaPoliticaItem = false;
    int iPbDepartamento = 0;
    int iPbIndicadorPresenca = 0;
    // The snapshot of the record being deleted (one at a time), for the change log.
    std::unique_ptr<TClientDataSet> cdsLcDelete;
    std::unique_ptr<TdmGeralBDServerClient> xPbGeralBDSC;

    // --- Life cycle -------------------------------------------------------------------
    void DataModuleCreate();
    void DataModuleDestroy();
    // Binds every dataset to DSProviderdmGeralBD (the SQL datasets also to the
    // shared connection, in tDataSnap), creates the proxy, has the server create
    // its module and resets the parts-selection fields.
    void SetaConexao();
    // Makes the persistent, calculated and lookup fields of the alternatives, the
    // parts selection and the two mail datasets; only the first call does.
    void PreparaCampos();

    // --- Handlers -----------------------------------------------------------------------
    void cdsPadraoBeforeOpen(TClientDataSet& DataSet);
    void cdsRevendaAfterOpen(TClientDataSet& DataSet);
    void cdsDetPecaAfterOpen(TClientDataSet& DataSet);
    void cdsAlternativaAfterOpen(TClientDataSet& DataSet);
    void cdsKitConAfterOpen(TClientDataSet& DataSet);
    void cdsRevendaDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText);
    void cdsAlternativaDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText);
    void cdsKitConDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText);

    void cdsSelPecaBeforeOpen(TClientDataSet& DataSet);
    void cdsSelPecaAfterOpen(TClientDataSet& DataSet);
    void cdsSelPecaCalcFields(TClientDataSet& DataSet);
    void cdsSelPecaDISPONIVELGetText(TField& Sender, QString& Text, bool DisplayText);
    void cdsSelPecaPRC_CUSTOGetText(TField& Sender, QString& Text, bool DisplayText);

    void cdsMensagemRecAfterOpen(TClientDataSet& DataSet);
    void cdsMensagemRecCalcFields(TClientDataSet& DataSet);
    void cdsMensagemRecBeforePost(TClientDataSet& DataSet) { mensagemBeforePost(DataSet); }
    void cdsMensagemRecBeforeDelete(TClientDataSet& DataSet) { snapshot(DataSet); }
    void cdsMensagemRecAfterDelete(TClientDataSet& DataSet) { aposExclusaoComLog(DataSet); }
    void cdsMensagemEnvBeforePost(TClientDataSet& DataSet) { mensagemBeforePost(DataSet); }
    void cdsMensagemEnvBeforeDelete(TClientDataSet& DataSet) { snapshot(DataSet); }
    void cdsMensagemEnvAfterDelete(TClientDataSet& DataSet) { aposExclusaoComLog(DataSet); }

    void cdsObjetivoDepartamentoAfterOpen(TClientDataSet& DataSet);
    void cdscustoRentabilidadeAfterOpen(TClientDataSet& DataSet);
    void cdsCustoRentabilidadeLoteAfterOpen(TClientDataSet& DataSet);
    // The cost, profitability and objective tables share these: which table and
    // key each dataset logs is known by the dataset.
    void cdsCustoBeforePost(TClientDataSet& DataSet);
    void cdsCustoAfterPost(TClientDataSet& DataSet);
    void cdsCustoAfterCancel(TClientDataSet& DataSet);
    void cdsCustoBeforeDelete(TClientDataSet& DataSet) { snapshot(DataSet); }
    void cdsCustoAfterDelete(TClientDataSet& DataSet) { aposExclusaoComLog(DataSet); }

private:
    // A change-logged dataset: its log table and key fields.
    struct TabelaLog {
        QString tabela;
        QStringList chave;
    };

    TdmConexao& conexao() const;
    TAplicacao& session() const;
    TdmGeral& geral() const;
    TdmGeralBDServerClient& proxy();
    void bind(TClientDataSet& ds, const QString& providerName);
    const TabelaLog& tabelaLog(const TClientDataSet& ds) const;
    // The log key: the key fields' texts joined by "-", from the record (a post)
    // or from its old values (a delete's snapshot).
    QString chaveLog(const TClientDataSet& ds, const QStringList& chave, bool valoresAntigos) const;
    // Logs the change of the current record and applies the dataset's changes in
    // one transaction. False (and rolled back) when the server refused a row or
    // the log failed.
    bool gravaComLog(TClientDataSet& ds, TClientDataSet& origemLog, const QString& tipo, const QString& chave);
    // The change-logged post of the mail (applied later by the mail screens).
    void mensagemBeforePost(TClientDataSet& ds);
    // Ends the mail log transaction `ds` opened (no-op otherwise).
    void encerraLogMensagem(const TClientDataSet& ds, bool confirma);
    // OnPostError: the dataset itself refused the post; the mail log goes back
    // and the refusal is raised in the user's words.
    [[noreturn]] void recusaPost(TClientDataSet& ds, const EDatabaseError& e);
    void snapshot(TClientDataSet& ds);
    void aposExclusaoComLog(TClientDataSet& ds);
    // MovimentaItem for "DISPONIVEL", shown with three decimals; a negative
    // quantity shows as zero.
    QString textoDisponivel(int empresa, int revenda, int item, const QString& opcao, bool negativoZero);
    void formatos(TClientDataSet& ds, std::initializer_list<const char*> campos, const QString& mascara);

    TdmConexao* conexao_;
    TAplicacao* apl_;
    TdmGeral* geral_;
    std::map<QString, std::unique_ptr<TRemoteProvider>> providers_;
    std::map<const TClientDataSet*, TabelaLog> tabelasLog_;
    QString tipoPendente_;  // the change type a cost table's post logs after it is posted
    const TClientDataSet* transacaoMensagem_ = nullptr;  // the mail dataset whose log transaction is open
};

namespace general {
// The parts selection's columns over the items at their dealerships, for the
// rows of `condicao` (an SQL condition on PIE, PIR and the joined tables).
QString comandoSelPeca(const QString& condicao);
}  // namespace general

// The general database module of the process.
extern TdmGeralBD* dmGeralBD;
