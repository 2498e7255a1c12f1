#pragma once
// The session of the client process: who works, in which company and
// dealership, against which server and database, and the settings the other
// programs of the product family keep in the same session. One instance, the
// global `Aplicacao`, created by the main window at start-up.
//
// Every property is read as `Nome()` and written as `SetNome(valor)`. The
// property list is the table of uAplicacaoPropriedades.h. A mirroring write
// stores the value and, once the user has logged in (`JaLogou`), calls the
// proxy member of the same name on `xPbAplicacaoSC`; store-only and field
// writes never send. At login the whole session goes up in one call
// (`AtualizaAplicacaoServer`).
//
// Main thread only.
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "client/session/uAplicacaoPropriedades.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"

class TAplicacaoServerClient;
class TMensagemWebPergunta;     // the question in progress of the web front end
class TMensagemWebConfirmacao;  // the answer received from it

// The user found for a federated sign-in.
struct TUsuarioAutenticacaoFederada {
    int Usuario = -1;
    QString Login;
    QString Passwd;
    bool operator==(const TUsuarioAutenticacaoFederada&) const = default;
};

enum class TMarca {
    tmNone, tmFiat, tmMercedes, tmGM, tmHyundai, tmNissan, tmToyota, tmAudi, tmJeep,
    tmChrysler, tmVolkswagen, tmBYD, tmCHER, tmCH, tmCAOA, tmCHE,
};

enum class TTipoMarca { ttmNone, ttmMaquinas, ttmAutomoveis, ttmCaminhoes, ttmMotos, ttmTratores, ttmPostos };

// Defaults of the session that are secrets of an installation: the database
// password and the database user. Settings with the shipped values; an
// installation replaces them in its settings file. Never written to logs or
// error texts.
namespace session {

struct TAplicacaoPadroes {
    QString SenhadoBanco = QStringLiteral("plovertaxim");
    QString UsuarioOracle = QStringLiteral("VKR");

    // Reads the group "Sessao" (SenhadoBanco, UsuarioOracle); missing keys keep
    // their current value.
    void Load(QSettings& settings);
    // The process-wide defaults a new session takes.
    static TAplicacaoPadroes& Atual();
};

}  // namespace session

// The kinds of property values.
namespace session::tipo {
using Texto = QString;
using Inteiro = int;
using Logico = bool;
using Real = double;
using DataHora = TDateTime;
using ListaTexto = QStringList;
using UsuarioFederado = TUsuarioAutenticacaoFederada;
using PerguntaWeb = TMensagemWebPergunta*;
using ConfirmacaoWeb = TMensagemWebConfirmacao*;
}  // namespace session::tipo

// A property as the table describes it, for code that walks the properties by
// name (the server's mirror, tests).
namespace session {

struct TPropriedadeAplicacao {
    enum class Tipo { Texto, Inteiro, Logico, Real, DataHora, ListaTexto, UsuarioFederado, PerguntaWeb, ConfirmacaoWeb };
    enum class Escrita { ESPELHA, ESPELHA_DATA, ESPECIAL, GRAVA, CAMPO, LEITURA };
    const char* Nome;
    Tipo TipoValor;
    Escrita Acesso;
    const char* Membro;  // the proxy member a mirroring write calls; empty otherwise
    bool Espelha() const { return Acesso == Escrita::ESPELHA || Acesso == Escrita::ESPELHA_DATA || Acesso == Escrita::ESPECIAL; }
};

}  // namespace session

class TAplicacao : public QObject {
public:
    explicit TAplicacao(QObject* AOwner = nullptr);
    ~TAplicacao() override;

    // Public fields.
    bool JaLogou = false;
    TAplicacaoServerClient* xPbAplicacaoSC = nullptr;  // not owned
    // The update buffer of the session upload: an in-memory dataset without a
    // change log, open from construction, with the columns VARIAVEL (text of
    // 50), VALORS (text), VALORF (float), VALORB (flag) and VALORD (date-time).
    TClientDataSet cdsPbAtualiza{QStringLiteral("cdsPbAtualiza")};
    bool JaCriouDM = false;
    QList<int> LstMenuSempreVisivel;  // sorted ascending
    QStringList lstServers;

    // The properties: `Nome()` reads, `SetNome(v)` writes.
#define ZELT_APL_DECL_READ_CAMPO(T, N) \
    session::tipo::T N() const { return f##N; }
#define ZELT_APL_DECL_READ_CALCULA(T, N) session::tipo::T N() const;
#define ZELT_APL_DECL_WRITE_ESPELHA(T, N) void Set##N(const session::tipo::T& valor);
#define ZELT_APL_DECL_WRITE_ESPELHA_DATA(T, N) void Set##N(const session::tipo::T& valor);
#define ZELT_APL_DECL_WRITE_ESPECIAL(T, N) void Set##N(const session::tipo::T& valor);
#define ZELT_APL_DECL_WRITE_GRAVA(T, N) \
    void Set##N(const session::tipo::T& valor) { f##N = valor; }
#define ZELT_APL_DECL_WRITE_CAMPO(T, N) \
    void Set##N(const session::tipo::T& valor) { f##N = valor; }
#define ZELT_APL_DECL_WRITE_LEITURA(T, N)
#define ZELT_APL_DECL(T, N, D, R, W, M) ZELT_APL_DECL_READ_##R(T, N) ZELT_APL_DECL_WRITE_##W(T, N)
    ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_DECL)
#undef ZELT_APL_DECL

    // The dealership's brand and brand type as enumeration values, and the
    // questions on them (tmNone and ttmNone answer for any).
    TMarca Get_Marca() const;
    bool Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const;
    TTipoMarca Get_TipoMarca() const;
    bool Get_TipoMarca(TTipoMarca ATipoMarca) const;

    // The session upload: one row into the buffer; the whole session at login.
    void LancaAtualizacao(const QString& pVariavel, const QString& pTipo, const QVariant& pValor);
    void AtualizaAplicacaoServer();

    // Every property's value at one moment and whether the user had logged
    // in: what a change of login that does not succeed puts back.
    struct TRetrato {
#define ZELT_APL_RETRATO(T, N, D, R, W, M) session::tipo::T N{};
        ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_RETRATO)
#undef ZELT_APL_RETRATO
        bool JaLogou = false;
    };
    TRetrato Retrato() const;
    // Puts every value of `r` back (the web exchange's messages aside: they
    // belong to the exchange in progress, not to a user). Back in a logged-in
    // session, each mirrored property that differed goes up to the server's
    // session too.
    void Restaura(const TRetrato& r);

    // The properties by name, in declaration order.
    static const QList<session::TPropriedadeAplicacao>& Propriedades();
    static const session::TPropriedadeAplicacao* Propriedade(const QString& nome);

    // Parameter questions. The project checks and the "PGER" parameters answer
    // from the process-wide parameter cache while the answer is younger than
    // 900 seconds (process clock), else they ask the database again.
    bool ProjetoAtivo_GerProjeto(const QString& AProjeto, const QString& AProcName, bool AConsideraTodasMarcas,
                                 bool ALiberado, const QString& ATipo, bool ForcaValidacao);
    bool ProjetoAtivo_GerProjetos(const QString& AProjeto);
    bool ProjetoAtivo_StatusGerProjetos(const QString& AProjeto);
    static void RelerParametros_GERProjeto();
    bool UtilizaGrupoEconomico();
    bool UtilizaLeadsNok();
    bool UtilizaServiceBoxPSA();
    bool UtilizaReagendamentoRenault();
    bool UtilizaGarantiaRemessaPertencenteTerceiro();
    bool ParOfi_UtilizaGarRecall();
    bool UtilizaAgendaOnline();
    // Read once per session object.
    bool NaoUsaContabilidade();
    // Loaders: each call overwrites the properties it fills.
    void VerificaPolitica();
    void VerificaParametrosVeiculos();
    void VerificaUsaPPSoJSON();
    bool VerificaFordSEIS();
    // Password age: true when a dialog was shown (then `UsuarioTrocaSenha` and
    // `UsuarioSenhaExpirada` tell the login what to do).
    bool VerificaTrocaSenha();
    // The parts module's closing date and double-taxation switch.
    void VerificaDataEncerramento();
    // The federated sign-in settings of company 1 (they serve whatever company
    // the user chooses): `UtilizaAutenticacaoFederada`, `Tenand_id`,
    // `Application_id`, `scopo`, `Url_Callback_Desktop`, `Url_Callback_Web`.
    // Any fault leaves the sign-in off and the texts empty, without a word.
    void BuscaParametrosAutenticacaoFederada();
    // Series revisions of the workshop (project "P417"): windows of 15, 30 and
    // 45 months from the vehicle's first sale.
    bool VeiculoValidaRevisaoSerieVW(const QString& pChassi);
    bool PeriodoValidoRevisaoSerieVW(const QString& pChassi, int pPeriodo, TDateTime pdtSolicitacao);
    QString RetornaMsgPeriodoInvalidoRevisaoSerieVW(const QString& pChassi, int pPeriodo);
    int RetornaFaixaSolicitacaoRevisaoVW(int pContato, int pSolicitacao);
    // Brand helpers: the brand is one of `MarcaHyundai`; the AGCO family's table names.
    bool IsHyundai() const;
    enum TTipoTabela { tttTabelaDIn, tttTabelaParametro, tttTabelaXML };
    QString TabelaAGCO(TTipoTabela ATipoTabela) const;
    // Makes sure the dealership's web documents folder exists (below
    // `DirArquivosWeb`, path rules of the OS shims) and answers its relative path.
    QString VerificaDiretorioWeb();
    // The brand icon's resource name for the session's brand and switches;
    // `vendeOutraMarca`: a SUZU / MITS dealership that sells another brand.
    QString IconeMarca(bool vendeOutraMarca) const;
    // One tick of the brand icon: chooses the icon and makes it the
    // application's when the resource exists (a missing one keeps the icon).
    void AtualizaIconeMarca();
    // The machine's memory report into `StrMensagem` and `PctMemoriaUsada`.
    void AtualizaMemoriaUsada(bool compheap = false);
    // Installs the loaders above as the session look-ups' checks (the creator
    // of the process's session calls it); the destructor takes them out again.
    void RegistraVerificacoes();

    // The database server's time moved by `QtdHorasDifServidor` (FusoHorario)
    // and put on the processing date (not DataBanco); the server's date alone.
    TDateTime DataHora(bool DataBanco, bool FusoHorario);
    TDateTime DataServidor();
    // The value of a property read by name (its read accessor); an invalid
    // QVariant for an unknown name and for the properties of other types.
    QVariant Valor(const QString& nome) const;

private:
    TAplicacaoServerClient& Proxy() const;
    void TrocaIcone() const;

#define ZELT_APL_FIELD(T, N, D, R, W, M) session::tipo::T f##N = D;
    ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_FIELD)
#undef ZELT_APL_FIELD

    bool bPvPovoouNaoUsaContabilidade = false;
    bool bPvNaoUsaContabilidade = false;
    bool fRegistrouVerificacoes = false;
    int fIconeSemMudanca = 0;  // ticks that found the icon already in place
    QString fIconeAtual;       // the resource the last tick put in place
    TDateTime DataBaseRevisaoSerie(const QString& pChassi);
    void RemoveVerificacoes();

    // The creation defaults the upload compares with.
    QString fPadraoSenhadoBanco;
    QString fPadraoUsuarioOracle;
};

// True when an entry of the list equals the text, ignoring letter case.
bool ExisteNaLista(const QStringList& lista, const QString& texto);

// The machine's memory status, in bytes (load in percent).
namespace session {

struct TStatusMemoria {
    int Carga = 0;
    qint64 FisicaTotal = 0, FisicaLivre = 0, PaginacaoTotal = 0, PaginacaoLivre = 0, VirtualTotal = 0, VirtualLivre = 0;
};
// The report's seven lines, separated by line feeds.
QString relatorioMemoria(const TStatusMemoria& s);
// Reads the status of this machine (Linux: /proc/meminfo and the process's own size).
TStatusMemoria leStatusMemoria();

}  // namespace session

// The session of the process.
extern TAplicacao* Aplicacao;
