#pragma once
// Skins of the component pack, rebuilt on Qt: the skin controller that gives
// the whole program one look (a style sheet on the application), the user skin
// loaded from a stream, resources of a module, and the two imports of the
// program's skin library (see SkinLibrary.h for its C face).
//
// The library ("Skins.so" beside the executable unless set otherwise) is
// loaded on the first call of either import, and each export is looked up at
// its own first call, as a delay-loaded import is: a missing library or export
// raises Exception at that call. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Fills `lista` with the library's skins, one line "name=resource" each.
void AssignSkins(QStringList& lista);
// The module whose "DXSKINS" resources hold the skins.
using TSkinModule = const void*;
TSkinModule ExportHandle();

// One resource of a module, by name and type; raises Exception
// "Resource <name> not found" when the module has none.
class TResourceStream {
public:
    TResourceStream(TSkinModule instance, const QString& resName, const QString& resType);
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Loads the skin named `skinName` from skin data into the user skin; raises
// Exception when the data is not a skin or holds another one.
void dxSkinsUserSkinLoadFromStream(const QByteArray& stream, const QString& skinName);
// The user skin's style sheet (empty until one was loaded).
QString dxUserSkinStyleSheet();

// The program-wide skin switch: while UseSkins is on and SkinName is
// "UserSkin", the application shows the user skin; otherwise the platform's
// own look. Each change applies at once.
class TdxSkinController : public QObject {
    Q_OBJECT
public:
    // Applies nothing yet: the program keeps its look until a change.
    explicit TdxSkinController(const QString& skinName = {}, QObject* parent = nullptr);

    QString SkinName() const { return skinName_; }
    void SetSkinName(const QString& name);
    bool UseSkins() const { return useSkins_; }
    void SetUseSkins(bool on);
    // Shows the current choice again (after a new user skin was loaded).
    void Refresh();

private:
    QString skinName_;
    bool useSkins_ = false;
};

namespace ui {

// The skin library's file; setting another releases a loaded one.
QString skinLibraryPath();
void setSkinLibraryPath(const QString& absolutePath);
void releaseSkinLibrary();

}  // namespace ui
