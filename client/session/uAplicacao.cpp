#include "client/session/uAplicacao.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <algorithm>
#include <functional>

#include "client/session/TraducaoTextosPlataforma.h"
#include "client/session/uMensagemWeb.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "proxy/TAplicacaoServerClient.h"

TAplicacao* Aplicacao = nullptr;

// ---------------------------------------------------------------------------
// Defaults held as settings

void session::TAplicacaoPadroes::Load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Sessao"));
    SenhadoBanco = settings.value(QStringLiteral("SenhadoBanco"), SenhadoBanco).toString();
    UsuarioOracle = settings.value(QStringLiteral("UsuarioOracle"), UsuarioOracle).toString();
    settings.endGroup();
}

session::TAplicacaoPadroes& session::TAplicacaoPadroes::Atual()
{
    static session::TAplicacaoPadroes padroes;
    return padroes;
}

// ---------------------------------------------------------------------------
// Construction

TAplicacao::TAplicacao(QObject* AOwner) : QObject(AOwner)
{
    // The defaults are the field initialisers of the property table; nothing is
    // sent before login. The empty export folder also empties the shared one.
    DirExportacaoGlobal = fDirArquivosExportacao;
    LstMenuSempreVisivel = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};
    std::sort(LstMenuSempreVisivel.begin(), LstMenuSempreVisivel.end());
    fPadraoSenhadoBanco = fSenhadoBanco;
    fPadraoUsuarioOracle = fUsuarioOracle;
    JaCriouDM = true;
    RelerParametros_GERProjeto();

    // VALORS has no size limit: a longer text cut to the 1,000 characters of
    // the column would reach the server's copy of the session changed.
    cdsPbAtualiza.FieldDefs.Clear();
    cdsPbAtualiza.FieldDefs.Add(QStringLiteral("VARIAVEL"), ftString, 50);
    cdsPbAtualiza.FieldDefs.Add(QStringLiteral("VALORS"), ftString, 0);
    cdsPbAtualiza.FieldDefs.Add(QStringLiteral("VALORF"), ftFloat);
    cdsPbAtualiza.FieldDefs.Add(QStringLiteral("VALORB"), ftBoolean);
    cdsPbAtualiza.FieldDefs.Add(QStringLiteral("VALORD"), ftDateTime);
    cdsPbAtualiza.CreateDataSet();
    cdsPbAtualiza.SetLogChanges(false);

    // The kit's texts (grid, filter, date editor, printing, Qt's own dialogs)
    // in Portuguese, before any screen exists.
    TraduzTextosFiltro();
}

TAplicacao::~TAplicacao()
{
    RemoveVerificacoes();
    delete fMensagemPergunta;  // the last web question is the session's
    if (Aplicacao == this)
        Aplicacao = nullptr;
}

TAplicacaoServerClient& TAplicacao::Proxy() const
{
    if (!xPbAplicacaoSC)
        throw Exception(QStringLiteral("A sessão não está ligada ao servidor de aplicação."));
    return *xPbAplicacaoSC;
}

// ---------------------------------------------------------------------------
// Write accessors that mirror

#define ZELT_APL_DEF_WRITE_ESPELHA(T, N, M)                      \
    void TAplicacao::Set##N(const session::tipo::T& valor)      \
    {                                                            \
        f##N = valor;                                            \
        if (JaLogou)                                             \
            Proxy().M(valor);                                    \
    }
// The date goes up as its text: the date, and the time unless it is midnight.
#define ZELT_APL_DEF_WRITE_ESPELHA_DATA(T, N, M)                 \
    void TAplicacao::Set##N(const session::tipo::T& valor)      \
    {                                                            \
        f##N = valor;                                            \
        if (JaLogou)                                             \
            Proxy().M(DateTimeToStr(valor));                     \
    }
#define ZELT_APL_DEF_WRITE_ESPECIAL(T, N, M)
#define ZELT_APL_DEF_WRITE_GRAVA(T, N, M)
#define ZELT_APL_DEF_WRITE_CAMPO(T, N, M)
#define ZELT_APL_DEF_WRITE_LEITURA(T, N, M)
#define ZELT_APL_DEF(T, N, D, R, W, M) ZELT_APL_DEF_WRITE_##W(T, N, M)
ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_DEF)
#undef ZELT_APL_DEF

// Brand writes compare exactly: no trimming, no change of case.
void TAplicacao::SetMarca(const QString& valor)
{
    fMarca = valor;
    SetTarvekVW((valor == u"VW" && fTipoMarca == u"A") || valor == u"AUDI");
    if (JaLogou)
        Proxy().SetMarca(valor);
}

void TAplicacao::SetTarvekVW(const bool& valor)
{
    fTarvekVW = valor || fMarca == u"AUDI";
    if (fMostrarParametrosVW)
        TrocaIcone();
    if (JaLogou)
        Proxy().SetTarvekVW(fTarvekVW);
}

void TAplicacao::SetDirArquivosExportacao(const QString& valor)
{
    fDirArquivosExportacao = valor;
    DirExportacaoGlobal = valor;
    if (JaLogou)
        Proxy().SetDirArquivosExportacao(valor);
}

// The brand icon, when the program carries it; otherwise the icon stays.
void TAplicacao::TrocaIcone() const
{
    const QString nome = fMarca == u"AUDI" ? QStringLiteral("IconWAudi")
                         : fTarvekVW       ? QStringLiteral("IconVW")
                                           : QStringLiteral("IconWTarvek");
    const QString recurso = QStringLiteral(":/") + nome;
    if (QFile::exists(recurso) && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(QIcon(recurso));
}

// ---------------------------------------------------------------------------
// Reads that compute

int TAplicacao::PosicaoForm() const
{
    return 20;
}

QString TAplicacao::APIZeltDMS() const
{
    return fURL_API_ZELT.isEmpty() ? fAPIZeltDMS : fURL_API_ZELT;
}

// ---------------------------------------------------------------------------
// Brand mapping

namespace {

// Characters below code 33 off both ends, a to z in capitals (nothing else).
QString CodigoNormalizado(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() < 33)
        ++b;
    while (e > b && s.at(e - 1).unicode() < 33)
        --e;
    QString out = s.mid(b, e - b);
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

}  // namespace

TMarca TAplicacao::Get_Marca() const
{
    const QString m = CodigoNormalizado(Marca());
    if (VerificaMarcaLeap(m, true))
        return TMarca::tmFiat;
    static const QList<QPair<QString, TMarca>> tabela = {
        {QStringLiteral("MBB"), TMarca::tmMercedes},  {QStringLiteral("GM"), TMarca::tmGM},
        {QStringLiteral("HYUN"), TMarca::tmHyundai},  {QStringLiteral("NISS"), TMarca::tmNissan},
        {QStringLiteral("NIS"), TMarca::tmNissan},    {QStringLiteral("TOYO"), TMarca::tmToyota},
        {QStringLiteral("AUDI"), TMarca::tmAudi},     {QStringLiteral("JEEP"), TMarca::tmJeep},
        {QStringLiteral("CHRY"), TMarca::tmChrysler}, {QStringLiteral("VW"), TMarca::tmVolkswagen},
        {QStringLiteral("BYD"), TMarca::tmBYD},       {QStringLiteral("CHER"), TMarca::tmCHER},
        {QStringLiteral("CH"), TMarca::tmCH},         {QStringLiteral("CAOA"), TMarca::tmCAOA},
        {QStringLiteral("CHE"), TMarca::tmCHE},
    };
    for (const auto& [codigo, marca] : tabela)
        if (m == codigo)
            return marca;
    return TMarca::tmNone;
}

TTipoMarca TAplicacao::Get_TipoMarca() const
{
    const QString t = CodigoNormalizado(TipoMarca());
    if (t == u"Q")
        return TTipoMarca::ttmMaquinas;
    if (t == u"A")
        return TTipoMarca::ttmAutomoveis;
    if (t == u"C")
        return TTipoMarca::ttmCaminhoes;
    if (t == u"M")
        return TTipoMarca::ttmMotos;
    if (t == u"T")
        return TTipoMarca::ttmTratores;
    if (t == u"P")
        return TTipoMarca::ttmPostos;
    return TTipoMarca::ttmNone;
}

bool TAplicacao::Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const
{
    return (AMarca == TMarca::tmNone || Get_Marca() == AMarca) &&
           (ATipoMarca == TTipoMarca::ttmNone || Get_TipoMarca() == ATipoMarca);
}

bool TAplicacao::Get_TipoMarca(TTipoMarca ATipoMarca) const
{
    return Get_TipoMarca() == ATipoMarca;
}

// ---------------------------------------------------------------------------
// Session upload

void TAplicacao::LancaAtualizacao(const QString& pVariavel, const QString& pTipo, const QVariant& pValor)
{
    TClientDataSet& cds = cdsPbAtualiza;
    cds.Append();
    try {
        cds.FieldByName(QStringLiteral("VARIAVEL")).SetAsString(pVariavel);
        // The value goes through the field's own conversion (a text that is no
        // number raises EConvertError in a float field).
        if (pTipo == u"S")
            cds.FieldByName(QStringLiteral("VALORS")).SetAsVariant(pValor);
        else if (pTipo == u"F")
            cds.FieldByName(QStringLiteral("VALORF")).SetAsVariant(pValor);
        else if (pTipo == u"B")
            cds.FieldByName(QStringLiteral("VALORB")).SetAsVariant(pValor);
        else if (pTipo == u"D")
            cds.FieldByName(QStringLiteral("VALORD")).SetAsVariant(pValor);
        cds.Post();
    } catch (...) {
        // A row that cannot take its value is not left half-made in the buffer.
        cds.Cancel();
        throw;
    }
}

void TAplicacao::AtualizaAplicacaoServer()
{
    if (!JaLogou)
        return;
    // A failed upload takes its rows back out of the buffer, so they never ride
    // along with a later call.
    const int antes = cdsPbAtualiza.RecordCount();
    try {
#define ZELT_APL_ENVIO(N, L, I) \
    if (!(N() == (I)))          \
        LancaAtualizacao(QStringLiteral(#N), QStringLiteral(#L), QVariant(N()));
        ZELT_APLICACAO_ENVIO(ZELT_APL_ENVIO)
#undef ZELT_APL_ENVIO
        Proxy().AtualizaVariaveis(cdsPbAtualiza.Data().ToBytes());
    } catch (...) {
        while (cdsPbAtualiza.RecordCount() > antes) {
            cdsPbAtualiza.Last();
            cdsPbAtualiza.Delete();
        }
        throw;
    }
    cdsPbAtualiza.EmptyDataSet();
}

// ---------------------------------------------------------------------------
// A moment of the session and its return

namespace {

template <class T>
void volta(T& campo, const T& valor)
{
    campo = valor;
}
void volta(TMensagemWebPergunta*&, TMensagemWebPergunta* const&) {}
void volta(TMensagemWebConfirmacao*&, TMensagemWebConfirmacao* const&) {}

}  // namespace

TAplicacao::TRetrato TAplicacao::Retrato() const
{
    TRetrato r;
#define ZELT_APL_COPIA(T, N, D, R, W, M) r.N = f##N;
    ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_COPIA)
#undef ZELT_APL_COPIA
    r.JaLogou = JaLogou;
    return r;
}

void TAplicacao::Restaura(const TRetrato& r)
{
    const TRetrato agora = Retrato();
#define ZELT_APL_VOLTA(T, N, D, R, W, M) volta(f##N, r.N);
    ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_VOLTA)
#undef ZELT_APL_VOLTA
    JaLogou = r.JaLogou;
    if (!JaLogou)
        return;
    // The whole session is back here first; then what the server's copy may
    // hold otherwise goes up, one mirroring write each.
#define ZELT_APL_SOBE_ESPELHA(N) \
    if (!(agora.N == r.N))        \
        Set##N(r.N);
#define ZELT_APL_SOBE_ESPELHA_DATA(N) ZELT_APL_SOBE_ESPELHA(N)
#define ZELT_APL_SOBE_ESPECIAL(N) ZELT_APL_SOBE_ESPELHA(N)
#define ZELT_APL_SOBE_GRAVA(N)
#define ZELT_APL_SOBE_CAMPO(N)
#define ZELT_APL_SOBE_LEITURA(N)
#define ZELT_APL_SOBE(T, N, D, R, W, M) ZELT_APL_SOBE_##W(N)
    ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_SOBE)
#undef ZELT_APL_SOBE
#undef ZELT_APL_SOBE_LEITURA
#undef ZELT_APL_SOBE_CAMPO
#undef ZELT_APL_SOBE_GRAVA
#undef ZELT_APL_SOBE_ESPECIAL
#undef ZELT_APL_SOBE_ESPELHA_DATA
#undef ZELT_APL_SOBE_ESPELHA
}

// ---------------------------------------------------------------------------
// Properties by name

const QList<session::TPropriedadeAplicacao>& TAplicacao::Propriedades()
{
    using P = session::TPropriedadeAplicacao;
    static const QList<P> lista = {
#define ZELT_APL_INFO(T, N, D, R, W, M) P{#N, P::Tipo::T, P::Escrita::W, #M},
        ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_INFO)
#undef ZELT_APL_INFO
    };
    return lista;
}

const session::TPropriedadeAplicacao* TAplicacao::Propriedade(const QString& nome)
{
    static const QHash<QString, int> indice = [] {
        QHash<QString, int> h;
        const auto& l = Propriedades();
        for (int i = 0; i < l.size(); ++i)
            h.insert(QString::fromLatin1(l[i].Nome), i);
        return h;
    }();
    const int i = indice.value(nome, -1);
    return i < 0 ? nullptr : &Propriedades()[i];
}

namespace {

QVariant ParaVariant(const QString& v) { return v; }
QVariant ParaVariant(int v) { return v; }
QVariant ParaVariant(bool v) { return v; }
QVariant ParaVariant(double v) { return v; }
QVariant ParaVariant(const QStringList& v) { return v; }
template <class X>
QVariant ParaVariant(const X&)
{
    return QVariant();
}

}  // namespace

QVariant TAplicacao::Valor(const QString& nome) const
{
    using Leitor = std::function<QVariant(const TAplicacao&)>;
    static const QHash<QString, Leitor> leitores = {
#define ZELT_APL_LEITOR(T, N, D, R, W, M) {QStringLiteral(#N), [](const TAplicacao& a) { return ParaVariant(a.N()); }},
        ZELT_APLICACAO_PROPRIEDADES(ZELT_APL_LEITOR)
#undef ZELT_APL_LEITOR
    };
    const auto it = leitores.find(nome);
    return it == leitores.end() ? QVariant() : it.value()(*this);
}
