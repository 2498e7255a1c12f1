/*
 * Finds and loads the optional shared library of one menu entry and exchanges JSON with it through
 * two exported functions. carrega() checks the folder, then the file, then calls the loader and
 * looks up both functions. A failed check there, or a malformed answer later, goes through
 * recusa(), which drops the library and stores the reason. After a bad answer the object is
 * therefore unloaded, and both calls return nullopt until carrega() succeeds again.
 */
#include "client/components/BibliotecaCustomizacao.h"

#include "platform/data/Exceptions.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace components {

namespace {

const char* const kPasta = "CustomizacaoDLL";
const char* const kPrefixo = "customizacao_";
const char* const kSufixo = ".so";
const char* const kListaCamposBotoes = "DLLListaCamposBotoes";
const char* const kCustomizado = "DLLCustomizado";

bool avisoMostrado = false;

// The folder as it stands beside the executable, before any link is followed.
QString pastaDeclarada()
{
    // The executable's folder is resolved but the appended name is not, so carrega() can compare
    // this path with its canonical form and notice a link. canonicalFilePath() is empty for a path
    // that does not exist, and callers take empty as no folder.
    const QString exe = QFileInfo(os::exeDir()).canonicalFilePath();
    return exe.isEmpty() ? QString() : exe + QLatin1Char('/') + QLatin1String(kPasta);
}

// A missing member passes because the callers put an empty array in its place; an empty array
// passes too.
bool arrayDeObjetos(const TJson& j, const char* membro)
{
    if (!j.contains(membro))
        return true;
    const TJson& lista = j.at(membro);
    if (!lista.is_array())
        return false;
    for (const TJson& item : lista)
        if (!item.is_object())
            return false;
    return true;
}

bool membrosTexto(const TJson& lista, std::initializer_list<const char*> membros)
{
    // contains() comes first because at() throws on a missing key.
    for (const TJson& item : lista)
        for (const char* m : membros)
            if (!item.contains(m) || !item.at(m).is_string())
                return false;
    return true;
}

bool valoresSimples(const TJson& lista)
{
    for (const TJson& item : lista)
        for (const auto& [nome, valor] : item.items())
            if (valor.is_structured())
                return false;
    return true;
}

}  // namespace

QString BibliotecaCustomizacao::pasta() { return pastaDeclarada(); }

QString BibliotecaCustomizacao::nomeArquivo(int menu)
{
    // Menu 42 gives "customizacao_42.so".
    return QLatin1String(kPrefixo) + QString::number(menu) + QLatin1String(kSufixo);
}

bool BibliotecaCustomizacao::existe(int menu)
{
    const QString dir = pastaDeclarada();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    // Comparing listed names makes letter case count even on a file system that ignores it.
    const QStringList nomes =
        QDir(dir).entryList({QLatin1Char('*') + QLatin1String(kSufixo)}, QDir::Files | QDir::System | QDir::Hidden);
    return nomes.contains(nomeArquivo(menu), Qt::CaseSensitive);
}

bool BibliotecaCustomizacao::recusa(const QString& motivo)
{
    biblioteca_.release();
    // Both pointers lead into the library just released, so they are cleared with it; null is also
    // what makes later calls return at once.
    lista_ = nullptr;
    customizado_ = nullptr;
    motivo_ = QStringLiteral("A biblioteca de customização %1 não foi usada: %2").arg(arquivo_, motivo);
    return false;
}

bool BibliotecaCustomizacao::carrega(int menu)
{
    const QString dir = pastaDeclarada();
    // Set before the first check because recusa() puts this path in its message.
    arquivo_ = dir + QLatin1Char('/') + nomeArquivo(menu);
    if (dir.isEmpty())
        return recusa(QStringLiteral("a pasta do programa não foi encontrada."));
    const QFileInfo pastaInfo(dir);
    if (!pastaInfo.isDir())
        return recusa(QStringLiteral("a pasta %1 não existe.").arg(QLatin1String(kPasta)));
    // The folder itself must not be a link to somewhere else.
    if (pastaInfo.isSymLink() || pastaInfo.canonicalFilePath() != dir)
        return recusa(QStringLiteral("a pasta %1 é um link para outro lugar.").arg(QLatin1String(kPasta)));
    const QFileInfo arquivo(arquivo_);
    // exists() follows links and is false for a dangling one; isSymLink() lets that case reach the
    // next check, where its canonical path is empty.
    if (!arquivo.exists() && !arquivo.isSymLink())
        return recusa(QStringLiteral("o arquivo não existe."));
    const QString real = arquivo.canonicalFilePath();
    // A link passes when its target lies directly in the folder; a target in a subfolder is
    // refused.
    if (real.isEmpty() || QFileInfo(real).absolutePath() != dir)
        return recusa(QStringLiteral("o arquivo leva para fora da pasta %1.").arg(QLatin1String(kPasta)));
    if (!QFileInfo(real).isFile())
        return recusa(QStringLiteral("não é um arquivo comum."));
    if (!biblioteca_.load(real))
        return recusa(biblioteca_.error());
    lista_ = reinterpret_cast<DLLListaCamposBotoesFn>(biblioteca_.symbol(kListaCamposBotoes));
    customizado_ = reinterpret_cast<DLLCustomizadoFn>(biblioteca_.symbol(kCustomizado));
    // The two function pointers differ in type, so the list pairs each name with a bool; the first
    // missing one is reported.
    for (const auto& [funcao, endereco] :
         {std::pair{kListaCamposBotoes, lista_ != nullptr}, std::pair{kCustomizado, customizado_ != nullptr}})
        if (!endereco)
            return recusa(QStringLiteral("falta a função exportada %1.").arg(QLatin1String(funcao)));
    return true;
}

std::optional<TJson> BibliotecaCustomizacao::respostaObjeto(const char* funcao, const char* resposta)
{
    const QString nome = QLatin1String(funcao);
    if (!resposta) {
        recusa(QStringLiteral("%1 não respondeu.").arg(nome));
        return std::nullopt;
    }
    try {
        TJson j = utils::json::le(QString::fromUtf8(resposta));
        if (j.is_object())
            return j;
    } catch (const Exception&) {
    }
    recusa(QStringLiteral("a resposta de %1 não é um objeto JSON válido.").arg(nome));
    return std::nullopt;
}

std::optional<TJson> BibliotecaCustomizacao::listaCamposBotoes()
{
    if (!lista_)
        return std::nullopt;
    std::optional<TJson> j = respostaObjeto(kListaCamposBotoes, lista_());
    if (!j)
        return j;
    const bool forma = arrayDeObjetos(*j, "INCLUIREVENTOBTN") && arrayDeObjetos(*j, "BOTAOCUSTOMIZADO");
    if (forma) {
        // An answer of {} gets both arrays here and is accepted. Filling them first also keeps the
        // at() calls below from throwing.
        for (const char* m : {"INCLUIREVENTOBTN", "BOTAOCUSTOMIZADO"})
            if (!j->contains(m))
                (*j)[m] = TJson::array();
        if (membrosTexto(j->at("INCLUIREVENTOBTN"), {"CAMPO"}) &&
            membrosTexto(j->at("BOTAOCUSTOMIZADO"), {"TEXTO", "EVENTO"}))
            return j;
    }
    recusa(QStringLiteral("a resposta de %1 não tem a forma esperada.").arg(QLatin1String(kListaCamposBotoes)));
    return std::nullopt;
}

std::optional<TJson> BibliotecaCustomizacao::customizado(const TJson& entrada)
{
    if (!customizado_)
        return std::nullopt;
    // The bytes need a named variable so that the pointer stays valid while the library runs.
    const QByteArray texto = utils::json::texto(entrada).toUtf8();
    std::optional<TJson> j = respostaObjeto(kCustomizado, customizado_(texto.constData()));
    if (!j)
        return j;
    if (!j->contains("CAMPORETORNO"))
        (*j)["CAMPORETORNO"] = TJson::array();
    // A returned item such as {"X": 1} passes, while {"X": [1]} is refused: values may not be
    // arrays or objects.
    if (arrayDeObjetos(*j, "CAMPORETORNO") && valoresSimples(j->at("CAMPORETORNO")))
        return j;
    recusa(QStringLiteral("a resposta de %1 não tem a forma esperada.").arg(QLatin1String(kCustomizado)));
    return std::nullopt;
}

void avisaRecusaCustomizacao(const QString& motivo)
{
    if (avisoMostrado)
        return;
    // Set before the dialog opens, so a call made while it is on screen does not open a second
    // one.
    avisoMostrado = true;
    ui::messageDialog(motivo, mtWarning, {mbOK});
}

void reiniciaAvisoCustomizacao() { avisoMostrado = false; }

}  // namespace components
