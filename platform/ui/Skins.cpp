#include "platform/ui/Skins.h"

#include "platform/data/Exceptions.h"
#include "platform/os/Paths.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/SkinLibrary.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace {

const QString kUserSkin = QStringLiteral("UserSkin");
const QByteArray kCabecalhoSkin = QByteArrayLiteral("ZELTSKIN ");

struct BibliotecaSkins {
    QString caminho;  // empty: beside the executable
    std::unique_ptr<os::SharedLibrary> modulo;
    ZeltAssignSkins assignSkins = nullptr;
    ZeltExportHandle exportHandle = nullptr;
};

BibliotecaSkins& biblioteca()
{
    static BibliotecaSkins b;
    return b;
}

QString caminhoBiblioteca()
{
    const QString& c = biblioteca().caminho;
    return c.isEmpty() ? QDir(os::exeDir()).filePath(QStringLiteral("Skins.so")) : c;
}

os::SharedLibrary& carregada()
{
    BibliotecaSkins& b = biblioteca();
    if (!b.modulo) {
        auto modulo = std::make_unique<os::SharedLibrary>();
        if (!modulo->load(caminhoBiblioteca()))
            throw Exception(QStringLiteral("Não foi possível carregar a biblioteca de skins %1: %2")
                                .arg(caminhoBiblioteca(), modulo->error()));
        b.modulo = std::move(modulo);
    }
    return *b.modulo;
}

template <class F>
F importada(F& cache, const char* nome)
{
    if (!cache) {
        cache = reinterpret_cast<F>(carregada().symbol(nome));
        if (!cache)
            throw Exception(QStringLiteral("A biblioteca de skins %1 não exporta %2.")
                                .arg(caminhoBiblioteca(), QString::fromLatin1(nome)));
    }
    return cache;
}

void adicionaLinha(void* lista, const char* linha)
{
    static_cast<QStringList*>(lista)->append(QString::fromUtf8(linha));
}

QString& folhaUserSkin()
{
    static QString folha;
    return folha;
}

}  // namespace

void AssignSkins(QStringList& lista)
{
    importada(biblioteca().assignSkins, "AssignSkins")(&lista, &adicionaLinha);
}

TSkinModule ExportHandle()
{
    return importada(biblioteca().exportHandle, "ExportHandle")();
}

TResourceStream::TResourceStream(TSkinModule instance, const QString& resName, const QString& resType)
{
    const auto* modulo = static_cast<const ZeltModuloRecursos*>(instance);
    for (int i = 0; modulo && i < modulo->quantidade; ++i) {
        const ZeltRecurso& r = modulo->recursos[i];
        if (resType.compare(QString::fromUtf8(r.tipo), Qt::CaseInsensitive) == 0 &&
            resName.compare(QString::fromUtf8(r.nome), Qt::CaseInsensitive) == 0) {
            bytes_ = QByteArray(r.dados, qsizetype(r.tamanho));
            return;
        }
    }
    throw Exception(QStringLiteral("Resource %1 not found").arg(resName));
}

void dxSkinsUserSkinLoadFromStream(const QByteArray& stream, const QString& skinName)
{
    const qsizetype fimLinha = stream.indexOf('\n');
    const QByteArray cabecalho = stream.left(fimLinha < 0 ? stream.size() : fimLinha).trimmed();
    if (!cabecalho.startsWith(kCabecalhoSkin))
        throw Exception(QStringLiteral("Invalid skin data"));
    const QString nome = QString::fromUtf8(cabecalho.mid(kCabecalhoSkin.size())).trimmed();
    if (nome.compare(skinName, Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Skin %1 not found").arg(skinName));
    folhaUserSkin() = fimLinha < 0 ? QString() : QString::fromUtf8(stream.mid(fimLinha + 1));
}

QString dxUserSkinStyleSheet() { return folhaUserSkin(); }

TdxSkinController::TdxSkinController(const QString& skinName, QObject* parent) : QObject(parent), skinName_(skinName) {}

void TdxSkinController::SetSkinName(const QString& name)
{
    skinName_ = name;
    Refresh();
}

void TdxSkinController::SetUseSkins(bool on)
{
    useSkins_ = on;
    Refresh();
}

void TdxSkinController::Refresh()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const bool usa = useSkins_ && skinName_ == kUserSkin;
    const QString folha = usa ? folhaUserSkin() : QString();
    if (app->styleSheet() != folha)
        app->setStyleSheet(folha);
}

namespace ui {

QString skinLibraryPath() { return caminhoBiblioteca(); }

void setSkinLibraryPath(const QString& absolutePath)
{
    releaseSkinLibrary();
    biblioteca().caminho = absolutePath;
}

void releaseSkinLibrary()
{
    BibliotecaSkins& b = biblioteca();
    b.assignSkins = nullptr;
    b.exportHandle = nullptr;
    b.modulo.reset();
}

}  // namespace ui
