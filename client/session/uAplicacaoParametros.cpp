// The session's parameter questions (project checks, dealership parameters,
// loaders of the price-policy and vehicle options) and the server's clock.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <cmath>
#include <memory>

#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/TraducaoSQL.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Dialogs.h"

namespace {

// Answers the session's yes/no and parameter questions from the database, loads options into
// TAplicacao's setters, and works out server time, password age, revision windows, brand icon and
// memory figures. Project and "PGER" questions go through a process-wide cache: a fresh entry
// answers at once, otherwise a query runs and its result is stored. The loaders and the server's
// clock instead reuse datasets of the connection module, each opened by an Aberto object that
// closes it at the end of its scope. Since cdsAux is shared this way, one use has to finish before
// a called method opens the next. RegistraVerificacoes publishes the loaders as session-wide
// hooks, and RemoveVerificacoes must withdraw them while the object still exists.
constexpr double kMsPorDia = 86400000.0;
constexpr qint64 kMinutosPorHora = 60;
constexpr double kMinutosPorDia = 1440.0;

// A cached answer is used for 15 minutes after it was stored; a parameter changed
// meanwhile on another station is seen after that.
constexpr qint64 kValidadeCacheMs = 900000;
// A new entry is dated this far back (20 days), so its first use always asks.
constexpr TDateTime kIdadeEntradaNova = 480.0 / 24.0;

// Percentages of the price policies are stored with decimals; anything within this
// of zero counts as no percentage.
constexpr double kToleranciaPercentual = 0.00001;

// One cached answer: "T" / "F" or a text, with the time it was stored.
class TDataStore {
public:
    // Stores the flag as text through the overload below. A plain char literal passed to SetData
    // would pick this bool overload, since pointer to bool beats the conversion to QString; pass a
    // QString for text.
    TDataStore& SetData(bool AValue) { return SetData(AValue ? QStringLiteral("T") : QStringLiteral("F")); }
    TDataStore& SetData(const QString& AValue)
    {
        FData = AValue;
        FLastChange = Now();
        return *this;
    }
    // Anything other than exactly "T" reads as false, including the empty text of an entry that
    // was never filled.
    bool GetDataAsBoolean() const { return FData == QStringLiteral("T"); }
    QString GetDataAsString() const { return FData; }
    TDateTime LastChange() const { return FLastChange; }
    // Used while the clock is not past the last change plus the validity.
    bool Fresco() const { return std::llround((Now() - FLastChange) * kMsPorDia) <= kValidadeCacheMs; }

private:
    QString FData;
    TDateTime FLastChange = Now() - kIdadeEntradaNova;  // a new entry is always out of date
};

// Group ("PGER" or a project code) -> key -> answer. Keys compare exactly.
QHash<QString, QHash<QString, std::shared_ptr<TDataStore>>>& Cache()
{
    // Built on first use and then shared by the whole process, so answers outlive the TAplicacao
    // object that asked.
    static QHash<QString, QHash<QString, std::shared_ptr<TDataStore>>> cache;
    return cache;
}

// The entry for (group, key); `novo` tells whether it had to be created.
TDataStore& Entrada(const QString& grupo, const QString& chave, bool& novo)
{
    // Indexing creates a missing group. The entries sit behind shared_ptr, so a reference returned
    // here survives later insertions and rehashing, but not a Cache().clear().
    auto& mapa = Cache()[grupo];
    auto it = mapa.find(chave);
    novo = it == mapa.end();
    if (novo)
        it = mapa.insert(chave, std::make_shared<TDataStore>());
    return **it;
}

TdmConexao& ModuloConexao()
{
    // Turns a missing connection module into a database error, so callers that catch exceptions
    // can fall back instead of dereferencing null.
    if (!dmConexao)
        throw EDatabaseError(QStringLiteral("Conexão com o servidor não criada."));
    return *dmConexao;
}

// Runs a statement on a dataset of its own, which the caller then owns. A failed call or a null
// dataset becomes an exception carrying the module's error message, so callers never receive null.
std::unique_ptr<TClientDataSet> Consulta(const QString& sql)
{
    TdmConexao& dm = ModuloConexao();
    TClientDataSet* ds = nullptr;
    const bool ok = dm.RetornaDataset(ds, sql);
    // Ownership is taken before the result is checked, so a dataset handed back together with a
    // failure is still freed by the throw.
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok || !dono)
        throw EDatabaseError(dm.GetMensagemErro());
    return dono;
}

// The module's auxiliary (or any) dataset opened on a statement and closed again.
struct Aberto {
    // Held by reference: the dataset belongs to the connection module, and two live Aberto objects
    // on the same one would close each other's rows.
    TClientDataSet& ds;
    Aberto(TClientDataSet& d, const QString& sql) : ds(d)
    {
        // Closing first drops whatever an earlier statement left open before the text is replaced.
        // If Open throws, the destructor does not run, because construction never finished.
        ds.Close();
        ds.CommandText = sql;
        ds.Open();
    }
    ~Aberto() { ds.Close(); }
    bool TemLinha() const { return ds.Active() && !ds.IsEmpty(); }
    // The first field of the only row a clock query returns.
    TField& Campo() const
    {
        // A clock query without a row must fail loudly here; reading a field anyway would hand a
        // meaningless time to the callers.
        if (!TemLinha())
            throw EDatabaseError(QStringLiteral("Data e hora do servidor de banco de dados não encontradas."));
        return ds.Fields(0);
    }
};

// True when one item of the list `coluna` (split at any of `separadores`,
// items trimmed) is exactly `valor`.
bool ItemDaLista(const QString& coluna, const QString& valor, const QString& separadores = QStringLiteral(","))
{
    // Every separator becomes a comma, then whole items are compared, so "12" is not found in
    // "112,3". With the separators comma and quote, "1.1","1.2" also yields empty items; these
    // match only an empty valor.
    QString normal = coluna;
    for (QChar s : separadores)
        normal.replace(s, QLatin1Char(','));
    const QStringList itens = normal.split(QLatin1Char(','));
    for (const QString& item : itens)
        if (item.trimmed() == valor)
            return true;
    return false;
}

// Works for both signs: 0.5 and -0.5 count as a percentage, while 0.00001 itself still counts as
// zero because the comparison is strict.
bool Fora(double v)
{
    return v > kToleranciaPercentual || v < -kToleranciaPercentual;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cached questions

void TAplicacao::RelerParametros_GERProjeto()
{
    // Drops every group at once, so the next project or "PGER" question goes to the database even
    // if its answer was less than 15 minutes old.
    Cache().clear();
}

// The cache entry is found by AProjeto and AProcName alone; the other arguments only shape the
// query. With ForcaValidacao the type, brand and situation filters are left out, so ATipo,
// AConsideraTodasMarcas and ALiberado have no effect.
bool TAplicacao::ProjetoAtivo_GerProjeto(const QString& AProjeto, const QString& AProcName, bool AConsideraTodasMarcas,
                                         bool ALiberado, const QString& ATipo, bool ForcaValidacao)
{
    bool novo = false;
    TDataStore& entrada = Entrada(AProjeto, AProcName, novo);
    // An entry left behind by a failed query is no longer new, but it still carries its old date,
    // so Fresco() is false and the question is asked again.
    if (!novo && entrada.Fresco())
        return entrada.GetDataAsBoolean();

    QString sql = QStringLiteral("SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM GER_PROJETOS "
                                 "WHERE      PROJETO = ") +
                  QuotedStr(AProjeto) + QStringLiteral(" AND ATIVO   = 'S' ");
    if (!ForcaValidacao) {
        sql += QStringLiteral(" AND TIPO = ") + QuotedStr(ATipo) + QStringLiteral(" ");
        if (!AConsideraTodasMarcas) {
            // The brand goes in as a quoted text, so a quote in it cannot end the literal.
            const QString item = QStringLiteral(",") + Marca().trimmed() + QStringLiteral(",");
            // Commas around both sides make the search match whole brands: ",VW," is found in
            // ",AUDI,VW," but not in ",VWX,". The two functions take their arguments in opposite
            // order: INSTR wants the searched text first, CHARINDEX the item.
            if (BancoDados() == QStringLiteral("ORACLE"))
                sql += QStringLiteral(" AND (INSTR(',' || MARCA || ',', ") + QuotedStr(item) + QStringLiteral(") > 0)");
            else
                sql += QStringLiteral(" AND (CHARINDEX(") + QuotedStr(item) + QStringLiteral(", ',' + MARCA + ',') > 0)");
        }
        sql += ALiberado ? QStringLiteral(" AND SITUACAO IN('L')") : QStringLiteral(" AND SITUACAO IN('H','L')");
    }

    auto ds = Consulta(sql);
    bool ativo = false;
    if (ds->Active() && !ds->IsEmpty()) {
        // Only the first row returned decides; further rows of the same project are not looked at.
        ds->First();
        // The four columns must all admit the session, and a blank column admits everyone. Company
        // and branch are compared as one item, so company 1 with branch 2 looks for "1.2". A type
        // of "X" admits every brand type.
        const QString usuario = ds->FieldByName(QStringLiteral("USUARIO")).AsString();
        const QString empRev = ds->FieldByName(QStringLiteral("EMPRESA_REVENDA")).AsString();
        const QString tipoMarca = ds->FieldByName(QStringLiteral("TIPO_MARCA")).AsString();
        const QString marca = ds->FieldByName(QStringLiteral("MARCA")).AsString();
        // Each list admits when one of its items is the session's value.
        ativo = (usuario.trimmed().isEmpty() || ItemDaLista(usuario, QString::number(Usuario()))) &&
                (empRev.trimmed().isEmpty() ||
                 ItemDaLista(empRev, QString::number(Empresa()) + QLatin1Char('.') + QString::number(Revenda()),
                             QStringLiteral(",\""))) &&
                (tipoMarca.trimmed().isEmpty() || tipoMarca == QStringLiteral("X") || ItemDaLista(tipoMarca, TipoMarca())) &&
                (marca.trimmed().isEmpty() || ItemDaLista(marca, Marca()));
    }
    // A negative answer, including "no such row", is cached just like a positive one. A query that
    // throws never gets here, so failures are not remembered.
    entrada.SetData(ativo);
    ds->Close();
    return ativo;
}

bool TAplicacao::ProjetoAtivo_GerProjetos(const QString& AProjeto)
{
    // ForcaValidacao is on, so any active row of the project will do, whatever its type or
    // situation, as long as its user, branch and brand lists admit the session.
    return ProjetoAtivo_GerProjeto(AProjeto, QString(), false, false, QString(), true);
}

// Besides answering, it resets the log name on each call, also when the answer came from the
// cache. Only project P537, when active, selects the _RWIL name; any other case puts the plain one
// back.
bool TAplicacao::ProjetoAtivo_StatusGerProjetos(const QString& AProjeto)
{
    const bool ativo = ProjetoAtivo_GerProjetos(AProjeto);
    SetNomeLogXMLPPSo(AProjeto == QStringLiteral("P537") && ativo ? QStringLiteral("ILS_PPSVW_XML_RWIL")
                                                                   : QStringLiteral("ILS_PPSVW_XML"));
    return ativo;
}

// Asks for type "P" with situation H or L and the session's brand in the list, under an empty
// procedure name. The questions on P521, P027 and P519 have the same form.
bool TAplicacao::UtilizaGrupoEconomico()
{
    return ProjetoAtivo_GerProjeto(QStringLiteral("P649"), QString(), false, false, QStringLiteral("P"), false);
}

// Any failure, such as a lost connection, reads as "not used" rather than reaching the caller. It
// isn't cached, so the next call tries again.
bool TAplicacao::UtilizaLeadsNok()
{
    try {
        return ProjetoAtivo_GerProjeto(QStringLiteral("P521"), QString(), false, false, QStringLiteral("P"), false);
    } catch (...) {
        return false;
    }
}

bool TAplicacao::UtilizaServiceBoxPSA()
{
    return ProjetoAtivo_GerProjeto(QStringLiteral("P027"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaReagendamentoRenault()
{
    // The agenda parameter is read only when the project is active, since && stops at the first
    // false.
    return ProjetoAtivo_GerProjeto(QStringLiteral("P519"), QString(), false, false, QStringLiteral("P"), false) &&
           UtilizaAgendaOnline();
}

// Needs both the project, cached under its own key, and the dealership parameter. An exception
// from either one gives false.
bool TAplicacao::UtilizaGarantiaRemessaPertencenteTerceiro()
{
    try {
        return ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"), false, false,
                                       QStringLiteral("P"), false) &&
               ParOfi_UtilizaGarRecall();
    } catch (...) {
        return false;
    }
}

namespace {

// A "PGER" question: the cached answer while fresh, else column = "S".
bool ParametroPGER(const QString& chave, const QString& sql)
{
    bool novo = false;
    // All these questions share one group, so chave has to be unique per question: while the entry
    // is fresh, sql is not even looked at.
    TDataStore& entrada = Entrada(QStringLiteral("PGER"), chave, novo);
    if (!novo && entrada.Fresco())
        return entrada.GetDataAsBoolean();
    auto ds = Consulta(sql);
    // Only the first column of the first row counts, and only an exact "S" is yes; a null or a
    // missing row is no.
    const bool sim = ds->Active() && !ds->IsEmpty() && ds->Fields(0).AsString() == QStringLiteral("S");
    entrada.SetData(sim);
    return sim;
}

}  // namespace

bool TAplicacao::ParOfi_UtilizaGarRecall()
{
    return ParametroPGER(QStringLiteral("ParOfi_UtilizaGarRecall"),
                         QStringLiteral("SELECT UTILIZA_GAR_RECALL FROM OFI_PARAMETRO WHERE EMPRESA = ") +
                             QString::number(Empresa()) + QStringLiteral(" AND REVENDA = ") + QString::number(Revenda()));
}

bool TAplicacao::UtilizaAgendaOnline()
{
    return ParametroPGER(QStringLiteral("UtilizaAgendaOnline"),
                         QStringLiteral("SELECT rn.UTILIZA_AGENDA_ONLINE FROM REN_PARAMETRO rn WHERE rn.EMPRESA = ") +
                             QString::number(Empresa()) + QStringLiteral(" AND rn.REVENDA = ") +
                             QString::number(Revenda()));
}

bool TAplicacao::NaoUsaContabilidade()
{
    // Remembered in two members instead of the timed cache, so it does not expire after 15 minutes
    // and RelerParametros_GERProjeto does not clear it.
    if (bPvPovoouNaoUsaContabilidade)
        return bPvNaoUsaContabilidade;
    Aberto aux(ModuloConexao().cdsAux, QStringLiteral("select NAO_USA_CONTABILIDADE  from GER_REVENDA  where EMPRESA = ") +
                                     QString::number(Empresa()) + QStringLiteral(" and REVENDA = ") +
                                     QString::number(Revenda()));
    // The "already read" flag is raised only when a row was found. Without one, the member's
    // present value is returned and the next call queries again.
    if (aux.TemLinha()) {
        bPvNaoUsaContabilidade = aux.ds.Fields(0).AsString() == QStringLiteral("S");
        bPvPovoouNaoUsaContabilidade = true;
    }
    return bPvNaoUsaContabilidade;
}

// ---------------------------------------------------------------------------
// Loaders

void TAplicacao::VerificaPolitica()
{
    // Both are cleared before any query, so a missing row, or an exception further on, cannot
    // leave the previous user's policy in force.
    SetUsa_Politica_Preco(false);
    SetPolitica_Unica(QString());
    TdmConexao& dm = ModuloConexao();
    {
        // The block closes cdsAux before the next statement uses it; an Aberto still alive here
        // would close the second result later.
        Aberto aux(dm.cdsAux, QStringLiteral("Select POLITICA_VENDAPC  from GER_USUARIO where USUARIO = ") +
                                  QString::number(Usuario()));
        if (aux.TemLinha())
            SetPolitica_Unica(aux.ds.FieldByName(QStringLiteral("POLITICA_VENDAPC")).AsString());
    }
    {
        Aberto aux(dm.cdsAux,
                   QStringLiteral("SELECT coalesce(PCT_POLITICA_1, 0) PCT_POLITICA_1,  DES_POLITICA_1,        "
                                  "coalesce(PCT_POLITICA_2, 0) PCT_POLITICA_2,  DES_POLITICA_2,        "
                                  "coalesce(PCT_POLITICA_3, 0) PCT_POLITICA_3,  DES_POLITICA_3,        "
                                  "coalesce(PCT_POLITICA_4, 0) PCT_POLITICA_4,  DES_POLITICA_4,         "
                                  "coalesce(PCT_POLITICA1_GAR, 0) PCT_POLITICA1_GAR,        "
                                  "coalesce(PCT_POLITICA2_GAR, 0) PCT_POLITICA2_GAR,        "
                                  "coalesce(PCT_POLITICA3_GAR, 0) PCT_POLITICA3_GAR,        "
                                  "coalesce(PCT_POLITICA4_GAR, 0) PCT_POLITICA4_GAR   FROM PEC_PARAMETRO  WHERE EMPRESA = ") +
                       QString::number(Empresa()) + QStringLiteral("   AND REVENDA = ") + QString::number(Revenda()));
        // The zeros and empty texts stand when the branch has no row, and the setters below then
        // overwrite old percentages with them.
        double pct[4] = {0, 0, 0, 0};
        QString des[4];
        if (aux.TemLinha()) {
            bool usa = false;
            for (int i = 0; i < 4; ++i) {
                const QString n = QString::number(i + 1);
                pct[i] = aux.ds.FieldByName(QStringLiteral("PCT_POLITICA_") + n).AsFloat();
                des[i] = aux.ds.FieldByName(QStringLiteral("DES_POLITICA_") + n).AsString();
                const double gar = aux.ds.FieldByName(QStringLiteral("PCT_POLITICA") + n + QStringLiteral("_GAR")).AsFloat();
                // Any of the eight percentages, normal or guarantee, switches the policies on. The
                // guarantee ones serve only this test and are not kept.
                usa = usa || Fora(pct[i]) || Fora(gar);
            }
            SetUsa_Politica_Preco(usa);
            // Percentages become fractions only after the tolerance test above: a stored 5 is
            // handed on as 0.05.
            for (double& p : pct)
                p /= 100.0;
        }
        SetPolitica_1(pct[0]);
        SetPolitica_2(pct[1]);
        SetPolitica_3(pct[2]);
        SetPolitica_4(pct[3]);
        SetDes_Politica_1(des[0]);
        SetDes_Politica_2(des[1]);
        SetDes_Politica_3(des[2]);
        SetDes_Politica_4(des[3]);
        // A policy chosen earlier survives only while policies are in use and it lies within 1 to
        // 4; otherwise it falls back to 0, meaning none.
        if (!Usa_Politica_Preco() || Politica_Atual() < 1 || Politica_Atual() > 4)
            SetPolitica_Atual(0);
    }
    // A policy fixed for the user replaces the choice made above, so this has to come last. It
    // applies only if the branch has a positive percentage, and the values compared here are
    // already fractions: a stored 5 is seen as 0.05.
    if (!Politica_Unica().trimmed().isEmpty() &&
        (Politica_1() > kToleranciaPercentual || Politica_2() > kToleranciaPercentual ||
         Politica_3() > kToleranciaPercentual || Politica_4() > kToleranciaPercentual)) {
        SetPolitica_Atual(StrToInt(Politica_Unica()));
        SetUsa_Politica_Preco(true);
    }
}

void TAplicacao::VerificaParametrosVeiculos()
{
    // Reset first, so a branch without a row in VEI_PARAMETRO ends with both options off instead
    // of keeping the last branch's.
    SetUsa_Preco_Pacote(false);
    SetUsa_Preco_Edicao(false);
    Aberto aux(ModuloConexao().cdsAux, QStringLiteral(" select UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO    from VEI_PARAMETRO   "
                                                "where EMPRESA = ") +
                                     QString::number(Empresa()) + QStringLiteral("    and REVENDA = ") +
                                     QString::number(Revenda()));
    if (aux.TemLinha()) {
        SetUsa_Preco_Pacote(aux.ds.FieldByName(QStringLiteral("UTILIZA_PRECO_PACOTE")).AsString() == QStringLiteral("S"));
        SetUsa_Preco_Edicao(aux.ds.FieldByName(QStringLiteral("UTILIZA_PRECO_EDICAO")).AsString() == QStringLiteral("S"));
    }
}

void TAplicacao::VerificaUsaPPSoJSON()
{
    // Off unless the branch's row says exactly "S"; the reset also covers a query that throws.
    SetUsaPPSoJSON(false);
    Aberto aux(ModuloConexao().cdsAux, QStringLiteral("select gpp.USA_PPSO_JSON from GER_PARAMETRO_PPS gpp where EMPRESA = ") +
                                     QString::number(Empresa()) + QStringLiteral(" ") + QStringLiteral("  and REVENDA = ") +
                                     QString::number(Revenda()));
    if (aux.TemLinha())
        SetUsaPPSoJSON(aux.ds.FieldByName(QStringLiteral("USA_PPSO_JSON")).AsString() == QStringLiteral("S"));
}

bool TAplicacao::VerificaFordSEIS()
{
    // The statement passes through TraduzSQL for the current database before it is run. The
    // coalesce turns a null into 'N'.
    const QString sql = TraduzSQL(
        QStringLiteral("select coalesce(UTILIZA_FORDSEIS, 'N') AS \"UTILIZA_FORDSEIS\" from FOR_PARAMETRO where EMPRESA = ") +
            QString::number(Empresa()) + QStringLiteral("  and REVENDA = ") + QString::number(Revenda()),
        BancoDados(), 1);
    Aberto aux(ModuloConexao().cdsAux, sql);
    // Unlike the "S" tests elsewhere, any value except "N" counts as yes. No row still means no.
    return aux.TemLinha() && aux.ds.FieldByName(QStringLiteral("UTILIZA_FORDSEIS")).AsString() != QStringLiteral("N");
}

void TAplicacao::RegistraVerificacoes()
{
    session::TVerificacoesSessao& v = session::verificacoesSessao();
    // The hooks capture this as a bare pointer in a table shared by the session, so
    // RemoveVerificacoes must run before this object is destroyed.
    v.VerificaPolitica = [this] { VerificaPolitica(); };
    v.VerificaParametrosVeiculos = [this] { VerificaParametrosVeiculos(); };
    v.VerificaUsaPPSoJSON = [this] { VerificaUsaPPSoJSON(); };
    // The only hook that hands back an answer; the others leave their results in the object's
    // properties.
    v.VerificaFordSEIS = [this] { return VerificaFordSEIS(); };
    v.VerificaDataEncerramento = [this] { VerificaDataEncerramento(); };
    v.BuscaParametrosAutenticacaoFederada = [this] { BuscaParametrosAutenticacaoFederada(); };
    fRegistrouVerificacoes = true;
}

void TAplicacao::RemoveVerificacoes()
{
    // An object that never registered must not wipe hooks that another one installed. The flag
    // also makes a second call harmless.
    if (!fRegistrouVerificacoes)
        return;
    session::TVerificacoesSessao& v = session::verificacoesSessao();
    v.VerificaPolitica = nullptr;
    v.VerificaParametrosVeiculos = nullptr;
    v.VerificaUsaPPSoJSON = nullptr;
    v.VerificaFordSEIS = nullptr;
    v.VerificaDataEncerramento = nullptr;
    v.BuscaParametrosAutenticacaoFederada = nullptr;
    fRegistrouVerificacoes = false;
}

// ---------------------------------------------------------------------------
// The server's clock

TDateTime TAplicacao::DataHora(bool DataBanco, bool FusoHorario)
{
    // Uses cdsConsulta, not cdsAux, so it does not disturb a result that a caller holds open on
    // cdsAux.
    TClientDataSet& ds = ModuloConexao().cdsConsulta;
    const QString banco = BancoDados();
    QString sql;
    // Oracle and SQL Server return the time as day-first text, for example 31/12/2024 23:59:58
    // (styles 103 and 108 give the same layout), which is parsed below. Other databases return a
    // real date value. Change a format and its parsing together.
    if (banco == QStringLiteral("ORACLE"))
        sql = QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL");
    else if (banco == QStringLiteral("SQLSERVER"))
        sql = QStringLiteral("SELECT convert(varchar, CURRENT_TIMESTAMP, 103) + ' ' + convert(varchar, CURRENT_TIMESTAMP, 108) "
                             "Campo1 from GER_DBVERSAO where VERSAO is not null");
    else
        sql = QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null");
    Aberto aberto(ds, sql);
    const TDateTime servidor = banco == QStringLiteral("ORACLE") || banco == QStringLiteral("SQLSERVER")
                                   ? StrToDateTime(aberto.Campo().AsString())
                                   : aberto.Campo().AsDateTime();
    TDateTime valor = servidor;
    if (FusoHorario) {
        // The difference is in whole hours and may be negative: -3 hours is -180 minutes, or
        // -0.125 of a day.
        const qint64 minutos = qint64(QtdHorasDifServidor()) * kMinutosPorHora;
        valor += double(minutos) / kMinutosPorDia;
    }
    if (!DataBanco) {
        // The time of day, and the days the shift crossed, on the processing date.
        const double dias = std::floor(valor) - std::floor(servidor);
        valor = std::floor(DataProcessamento()) + dias + (valor - std::floor(valor));
    }
    return valor;
}

TDateTime TAplicacao::DataServidor()
{
    // Opens cdsAux, so a caller must have closed its own Aberto on that dataset first, as
    // VerificaTrocaSenha does with a block.
    TClientDataSet& ds = ModuloConexao().cdsAux;
    if (BancoDados() == QStringLiteral("ORACLE")) {
        Aberto aberto(ds, QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL"));
        return std::round(double(StrToDate(aberto.Campo().AsString())));
    }
    Aberto aberto(ds, QStringLiteral("SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where VERSAO is not null"));
    // A TDateTime counts days with the time as the fraction, so floor leaves midnight of the
    // server's day.
    return std::floor(double(aberto.Campo().AsDateTime()));
}

// ---------------------------------------------------------------------------
// Password age and closing date

bool TAplicacao::VerificaTrocaSenha()
{
    // Returns true when the user was asked about the password, not when they agreed; the reply
    // itself goes to SetUsuarioTrocaSenha. The locals carry the settings out of the block, which
    // has to close cdsAux before DataServidor opens it again.
    QString troca;
    int diasTroca = 0, diasAviso = 0;
    {
        // The password rule is read from company 1, branch 1, whatever branch the session is in.
        Aberto aux(ModuloConexao().cdsAux,
                   QStringLiteral("select TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, QTDE_DIAS_AVISA_TROCA  from GER_REVENDA  "
                                  "where EMPRESA = 1  and   REVENDA = 1 "));
        if (aux.TemLinha()) {
            auto inteiro = [&](const char* nome) {
                const TField& f = aux.ds.FieldByName(QString::fromLatin1(nome));
                // A null number of days counts as 0, and a fraction is cut off.
                return f.IsNull() ? 0 : int(f.AsFloat());
            };
            troca = aux.ds.FieldByName(QStringLiteral("TROCA_SENHA_PERIODICA")).AsString();
            diasTroca = inteiro("QTDE_DIAS_TROCA_SENHA");
            diasAviso = inteiro("QTDE_DIAS_AVISA_TROCA");
        }
    }
    // Cleared before the early returns, so an expiry found by an earlier call does not linger.
    SetUsuarioSenhaExpirada(false);
    // A last change of 0 means no date is known, and the age is then not checked.
    if (troca != QStringLiteral("S") || DtaUltTrocaSenha() == 0)
        return false;
    // With 30 days, a password changed on 1 March reaches its limit on 31 March and is already
    // expired that day, since the test is >=.
    const double limite = DtaUltTrocaSenha() + diasTroca;
    const double hoje = DataServidor();
    if (hoje >= limite) {
        SetUsuarioSenhaExpirada(true);
        SetUsuarioTrocaSenha(ui::messageDialog(QStringLiteral("Sua Senha expirou.\r\nDeseja alterá-la agora?"), mtWarning,
                                             {mbYes, mbNo}, mbNo) == mrYes);
        return true;
    }
    // Full days left, rounded down. With a limit of 31 March, 26 March gives 5: a notice setting
    // of 5 asks, one of 4 stays silent. If the last change has a time of day, the final day can
    // show 0.
    const int n = int(std::floor(limite - hoje));
    if (n > diasAviso)
        return false;
    SetUsuarioTrocaSenha(ui::messageDialog(QStringLiteral("Sua Senha expira em [%1] dias.\r\nDeseja alterá-la agora?").arg(n),
                                         mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes);
    return true;
}

void TAplicacao::VerificaDataEncerramento()
{
    Aberto aux(ModuloConexao().cdsAux,
               QStringLiteral("select DATA_ENCERRAMENTO, PECA_MAIS_DE_UMA_TRIBUTACAO   from PEC_PARAMETRO where EMPRESA = ") +
                   QString::number(Empresa()) + QStringLiteral("   and REVENDA = ") + QString::number(Revenda()));
    // Without a row the earlier closing date and flag stay as they are; this loader does not reset
    // them first.
    if (!aux.TemLinha())
        return;
    SetDataEncerramento(aux.ds.FieldByName(QStringLiteral("DATA_ENCERRAMENTO")).AsDateTime());
    SetBitributacao(aux.ds.FieldByName(QStringLiteral("PECA_MAIS_DE_UMA_TRIBUTACAO")).AsString() == QStringLiteral("S"));
}

void TAplicacao::BuscaParametrosAutenticacaoFederada()
{
    // Everything is read into locals and handed over at the end, so a failure midway cannot leave
    // half of the old settings mixed with the new.
    bool usa = false;
    QString tenant, aplicacao, retornoWeb, retornoDesktop, escopo;
    try {
        Aberto aux(ModuloConexao().cdsAux,
                   QStringLiteral("select AUTENTICACAO_FEDERADA,        TENANT_ID,        APPLICATION_ID,        "
                                  "URL_CALLBACK_WEB,        URL_CALLBACK_DESKTOP,        ESCOPO_AUTH_FEDERADA   "
                                  "from GER_EMPRESA  where EMPRESA = 1"));
        if (aux.TemLinha()) {
            const auto texto = [&aux](const char* coluna) {
                return aux.ds.FieldByName(QString::fromLatin1(coluna)).AsString();
            };
            // Read from company 1 for the whole installation; only an exact "S" turns federated
            // login on.
            usa = texto("AUTENTICACAO_FEDERADA") == u"S";
            tenant = texto("TENANT_ID");
            aplicacao = texto("APPLICATION_ID");
            retornoWeb = texto("URL_CALLBACK_WEB");
            retornoDesktop = texto("URL_CALLBACK_DESKTOP");
            escopo = texto("ESCOPO_AUTH_FEDERADA");
        }
    } catch (...) {
        // A database without the columns (or no connection): the password login.
        usa = false;
        tenant.clear();
        aplicacao.clear();
        retornoWeb.clear();
        retornoDesktop.clear();
        escopo.clear();
    }
    // Reached on every path, so old settings are replaced by blanks when there is no row or the
    // query failed.
    SetUtilizaAutenticacaoFederada(usa);
    SetTenand_id(tenant);
    SetApplication_id(aplicacao);
    SetUrl_Callback_Web(retornoWeb);
    SetUrl_Callback_Desktop(retornoDesktop);
    Setscopo(escopo);
}

// ---------------------------------------------------------------------------
// Series revisions

namespace {

// The average month of the Gregorian calendar's leap cycle.
constexpr double kDiasMesMedio = 30.4375;
// A series vehicle has three revisions, each with a window of 15 months after
// the one before.
constexpr int kRevisoesSerie = 3;
// The windows are therefore months 0 to 15, 15 to 30 and 30 to 45, counted from the sale.
constexpr int kMesesJanelaRevisao = 15;

// Whole average months between two moments.
qint64 MesesEntre(TDateTime a, TDateTime b)
{
    // The difference is absolute, so the order of the dates does not matter. Both sides are whole
    // milliseconds and the division truncates: 456 days give 14 months and 457 give 15, as 15
    // average months are 456.5625 days.
    const qint64 ms = std::llround(std::fabs(double(a) - double(b)) * kMsPorDia);
    return ms / std::llround(kDiasMesMedio * kMsPorDia);
}

// The first and last month of a revision's window; false for no revision.
bool Janela(int pPeriodo, int& de, int& ate)
{
    // de and ate are left untouched when the revision is refused, so callers must check the result
    // before using them.
    if (pPeriodo < 1 || pPeriodo > kRevisoesSerie)
        return false;
    de = (pPeriodo - 1) * kMesesJanelaRevisao;
    ate = pPeriodo * kMesesJanelaRevisao;
    return true;
}

}  // namespace

TDateTime TAplicacao::DataBaseRevisaoSerie(const QString& pChassi)
{
    Aberto aux(ModuloConexao().cdsAux,
               QStringLiteral("  SELECT DTA_PRIMEIRA_VENDA,          DTA_VENDA   FROM OFI_FICHA_SEGUIMENTO OFS   WHERE OFS.CHASSI    = ") +
                   QuotedStr(pChassi) + QStringLiteral("    AND OFS.EMPRESA = ") + QString::number(Empresa()));
    // 0 stands for "vehicle not found in this company". A month count from day zero to a
    // present-day date then lies far beyond the last window.
    if (!aux.TemLinha())
        return 0;
    const TField& primeira = aux.ds.FieldByName(QStringLiteral("DTA_PRIMEIRA_VENDA"));
    // The first sale wins; the other sale date is the fallback when the first is null or zero.
    if (!primeira.IsNull() && primeira.AsDateTime() != 0)
        return primeira.AsDateTime();
    return aux.ds.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime();
}

bool TAplicacao::VeiculoValidaRevisaoSerieVW(const QString& pChassi)
{
    // The project is checked first, so no vehicle query runs where the feature is off.
    if (!ProjetoAtivo_GerProjetos(QStringLiteral("P417")))
        return false;
    // Either the vehicle itself or its model edition may carry the flag. The LEFT JOIN keeps
    // vehicles without an edition row, which an inner join would drop even when their own flag is
    // 'S'.
    Aberto aux(ModuloConexao().cdsAux,
               QStringLiteral("  SELECT OFS.MODELO   FROM OFI_FICHA_SEGUIMENTO OFS   LEFT JOIN VEI_MODELO_EDICAO VME  ON (VME.EMPRESA = "
                              "OFS.EMPRESA AND VME.MODELO = OFS.MODELO AND VME.ANO_MODELO = OFS.ANO_MODELO  AND VME.EDICAO = "
                              "OFS.EDICAO)   WHERE OFS.CHASSI    = ") +
                   QuotedStr(pChassi) +
                   QStringLiteral("  AND (  (OFS.PROG_REVISAO_SERIE = 'S') ") +
                   QStringLiteral("     OR  (VME.PROG_REVISAO_SERIE = 'S') ) "));
    return aux.TemLinha();
}

bool TAplicacao::PeriodoValidoRevisaoSerieVW(const QString& pChassi, int pPeriodo, TDateTime pdtSolicitacao)
{
    const TDateTime base = DataBaseRevisaoSerie(pChassi);
    // A request date of 0 means "none given", and the session's processing date is used instead.
    const TDateTime referencia = pdtSolicitacao == 0 ? DataProcessamento() : pdtSolicitacao;
    int de = 0, ate = 0;
    if (!Janela(pPeriodo, de, ate))
        return false;
    const qint64 m = MesesEntre(base, referencia);
    // The lower limit is exclusive so that neighbouring windows do not overlap: month 15 belongs
    // to revision 1 and month 16 to revision 2. Revision 1 has no lower test, because month 0 must
    // count.
    return (pPeriodo == 1 || m > de) && m <= ate;
}

QString TAplicacao::RetornaMsgPeriodoInvalidoRevisaoSerieVW(const QString& pChassi, int pPeriodo)
{
    const TDateTime base = DataBaseRevisaoSerie(pChassi);
    int de = 0, ate = 0;
    // An unknown revision gives an empty message, matching the false that
    // PeriodoValidoRevisaoSerieVW returns for it.
    if (!Janela(pPeriodo, de, ate))
        return QString();
    // These limits are calendar months, not the average months of the check. A sale on 10/01/2023
    // shows 10/04/2024 to 10/07/2025 for revision 2.
    return QStringLiteral("Data da %1º revisão não está dentro do período valido de ").arg(pPeriodo) +
           DateTimeToStr(IncMonth(base, de)) + QStringLiteral(" a ") + DateTimeToStr(IncMonth(base, ate));
}

int TAplicacao::RetornaFaixaSolicitacaoRevisaoVW(int pContato, int pSolicitacao)
{
    // Only these exact texts name a revision; any other description, or an empty one, gives 0.
    auto faixa = [](const QString& d) {
        if (d == QStringLiteral("PRIMEIRA REVISAO"))
            return 1;
        if (d == QStringLiteral("SEGUNDA REVISAO"))
            return 2;
        if (d == QStringLiteral("TERCEIRA REVISAO"))
            return 3;
        return 0;
    };
    const QString sql = QStringLiteral("SELECT DES_SOLICITACAO   FROM OFI_SOLICITACAO  WHERE EMPRESA = ") +
                        QString::number(Empresa()) + QStringLiteral("   AND REVENDA = ") + QString::number(Revenda()) +
                        QStringLiteral("   AND CONTATO = ") + QString::number(pContato) +
                        QStringLiteral("   AND NRO_SOLICITACAO = ") + QString::number(pSolicitacao);
    TdmConexao& dm = ModuloConexao();
    const QString d = dm.ExecutaSQLString(sql);
    if (const int f = faixa(d))
        return f;
    // Looks back just one line. If that line is not a revision either, the result is 0.
    if (d != QStringLiteral("COMPONENTES DA REVISAO"))
        return 0;
    // The components line: the revision is the line before it.
    return faixa(dm.ExecutaSQLString(sql + QStringLiteral("-1")));
}

// ---------------------------------------------------------------------------
// Brand helpers, web documents folder, memory report

bool ExisteNaLista(const QStringList& lista, const QString& texto)
{
    // Compares whole entries and ignores case; a text that is only part of an entry does not
    // match.
    return lista.contains(texto, Qt::CaseInsensitive);
}

bool TAplicacao::IsHyundai() const
{
    return ExisteNaLista(MarcaHyundai(), Marca());
}

QString TAplicacao::TabelaAGCO(TTipoTabela ATipoTabela) const
{
    // Only the exact brand "FEND" takes the FEN_ tables; every other brand gets the MAS_ ones. The
    // parameter table is common to both.
    const bool fendt = Marca() == QStringLiteral("FEND");
    switch (ATipoTabela) {
    case tttTabelaDIn: return fendt ? QStringLiteral("FEN_D_IN") : QStringLiteral("MAS_D_IN");
    case tttTabelaParametro: return QStringLiteral("AGC_PARAMETRO");
    case tttTabelaXML: return fendt ? QStringLiteral("FEN_XML") : QStringLiteral("MAS_XML");
    }
    return QString();
}

QString TAplicacao::VerificaDiretorioWeb()
{
    // For company 1 and branch 2 this ends in "1.2\". The returned path is relative: it does not
    // contain DirArquivosWeb(), which a caller has to put in front.
    const QString sub = DirArquivosWebPadrao() + QString::number(Empresa()) + QLatin1Char('.') +
                        QString::number(Revenda()) + QLatin1Char('\\');
    // Goes from the root down to the branch folder, so an error names the first level that could
    // not be created. mkpath also succeeds when the folder already exists.
    for (const QString& pasta : {DirArquivosWeb(), DirArquivosWeb() + DirArquivosWebPadrao(), DirArquivosWeb() + sub}) {
        const QString local = os::mapPath(pasta);
        if (!QDir().mkpath(local))
            throw Exception(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
    }
    return sub;
}

QString session::relatorioMemoria(const session::TStatusMemoria& s)
{
    // Takes bytes, not kilobytes, and groups the thousands. The load is the one figure that
    // bypasses it, being a percentage.
    auto bytes = [](qint64 v) { return FormatFloat(QStringLiteral("#,##0"), double(v)) + QStringLiteral(" bytes"); };
    return QStringLiteral("Current memory load: ") + QString::number(s.Carga) + QStringLiteral("%\n") +
           QStringLiteral("Total physical memory: ") + bytes(s.FisicaTotal) + QLatin1Char('\n') +
           QStringLiteral("Total available physical memory: ") + bytes(s.FisicaLivre) + QLatin1Char('\n') +
           QStringLiteral("Total paging file size: ") + bytes(s.PaginacaoTotal) + QLatin1Char('\n') +
           QStringLiteral("Total available paging file memory: ") + bytes(s.PaginacaoLivre) + QLatin1Char('\n') +
           QStringLiteral("Total virtual memory: ") + bytes(s.VirtualTotal) + QLatin1Char('\n') +
           QStringLiteral("Total available virtual memory: ") + bytes(s.VirtualLivre);
}

namespace {

constexpr qint64 kBytesPorKb = 1024;
// The memory report's "total virtual memory": the user address space of a 64-bit
// process (128 TiB).
constexpr qint64 kEspacoEnderecamentoBytes = qint64(128) << 40;

}  // namespace

session::TStatusMemoria session::leStatusMemoria()
{
    session::TStatusMemoria s;
    // If the file cannot be opened, the physical and paging figures and the load all stay 0.
    QFile f(QStringLiteral("/proc/meminfo"));
    qint64 total = 0, livre = 0, swap = 0, swapLivre = 0;
    if (f.open(QIODevice::ReadOnly)) {
        // Files under /proc report a size of 0, so a loop on atEnd() would stop at once; readAll
        // reads until the data really ends.
        for (const QByteArray& linha : f.readAll().split('\n')) {
            // simplified() collapses the padding, so a line splits into the name with its colon,
            // the number and the unit. Lines with fewer than two parts, such as the empty last
            // one, are skipped.
            const QList<QByteArray> partes = linha.simplified().split(' ');
            if (partes.size() < 2)
                continue;
            // The file counts in kB; from here on the value is in bytes, despite the variable's
            // name.
            const qint64 kb = partes[1].toLongLong() * kBytesPorKb;
            if (partes[0] == "MemTotal:") total = kb;
            else if (partes[0] == "MemAvailable:") livre = kb;
            else if (partes[0] == "SwapTotal:") swap = kb;
            else if (partes[0] == "SwapFree:") swapLivre = kb;
        }
    }
    s.FisicaTotal = total;
    s.FisicaLivre = livre;
    // The paging figures are physical memory plus swap, not swap alone.
    s.PaginacaoTotal = total + swap;
    s.PaginacaoLivre = livre + swapLivre;
    // Multiplying before dividing keeps the integer percentage: 16 GB in total with 4 GB available
    // gives 75. The test avoids a division by zero when nothing was read.
    s.Carga = total > 0 ? int((total - livre) * 100 / total) : 0;
    s.VirtualTotal = kEspacoEnderecamentoBytes;
    s.VirtualLivre = s.VirtualTotal - os::usedMemoryKb() * kBytesPorKb;
    return s;
}

void TAplicacao::AtualizaMemoriaUsada(bool)
{
    const session::TStatusMemoria s = session::leStatusMemoria();
    SetStrMensagem(session::relatorioMemoria(s));
    // A log name that is already set is kept. Otherwise the default goes beside the program,
    // adding a slash only if the folder does not end in either kind of separator.
    if (NomeArquivoLog().isEmpty()) {
        const QString pasta = os::exeDir();
        SetNomeArquivoLog(pasta + (pasta.endsWith(QLatin1Char('\\')) || pasta.endsWith(QLatin1Char('/'))
                                       ? QStringLiteral("logmemo.txt")
                                       : QStringLiteral("/logmemo.txt")));
    }
    SetPctMemoriaUsada(s.Carga);
}

QString TAplicacao::IconeMarca(bool vendeOutraMarca) const
{
    // The first match wins, so order matters: Audi and Toyota are tested before the general VW
    // case, which would otherwise take an Audi whenever TarvekVW() is also true. vendeOutraMarca
    // matters only for SUZU and MITS, where it picks the shared HPE icon.
    const QString marca = Marca();
    if (marca == QStringLiteral("AUDI") && MostrarParametrosVW())
        return QStringLiteral("IconWAudi");
    if (marca == QStringLiteral("TOYO") && MostrarParametrosToyota())
        return QStringLiteral("IconToyota");
    if (TarvekVW() && MostrarParametrosVW())
        return QStringLiteral("IconVW");
    if (marca == QStringLiteral("SUZU") && MostrarParametrosHPE())
        return vendeOutraMarca ? QStringLiteral("IconHPE") : QStringLiteral("IconSUZ");
    if (marca == QStringLiteral("MITS") && MostrarParametrosHPE())
        return vendeOutraMarca ? QStringLiteral("IconHPE") : QStringLiteral("IconMIT");
    if (MostrarParametrosVelmarin())
        return QStringLiteral("IconVELMARIN");
    return QStringLiteral("IconWTarvek");
}

void TAplicacao::AtualizaIconeMarca()
{
    if (!PodeAtualizarIcone() || !(MostrarParametrosVW() || MostrarParametrosHPE()))
        return;
    bool outra = false;
    // Only these two brands have an icon that depends on the answer, so the others are spared the
    // query.
    if (Marca() == QStringLiteral("SUZU") || Marca() == QStringLiteral("MITS"))
        outra = ModuloConexao().ExecutaSQLString(
                    QStringLiteral("select REVENDA_VENDE_OUTRA_MARCA  from GER_REVENDA  where EMPRESA = ") +
                    QString::number(Empresa()) + QStringLiteral(" and REVENDA = ") + QString::number(Revenda())) ==
                QStringLiteral("S");
    const QString recurso = QStringLiteral(":/") + IconeMarca(outra);
    // Without the resource, or in a process with no graphical application object, the present icon
    // stays; setting a window icon needs a QGuiApplication.
    if (!QFile::exists(recurso) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The same icon is not loaded and set again; the call is only counted.
    if (fIconeAtual == recurso) {
        ++fIconeSemMudanca;
        return;
    }
    QGuiApplication::setWindowIcon(QIcon(recurso));
    // Recorded after the icon is set, so the comparison above always refers to one that was really
    // applied.
    fIconeAtual = recurso;
}
