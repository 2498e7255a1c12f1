/*
 * Keeps a tree of named keys and typed values in one JSON file and answers lookups and edits on
 * it. Reads and edits load the file afresh and walk from the root key's object down the current
 * path; an edit then rebuilds the changed objects on the way back up and saves the whole file.
 * Between calls an object holds just its file name, root, path and open flag, so it sees what
 * other objects have saved to the same file. The default file name and the set of read-only roots
 * are shared by the whole process.
 */
#include "platform/os/Registry.h"

#include "platform/data/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

namespace {

// Empty means the default under the home folder. Each TRegistry takes the name in its constructor,
// so a later change does not move objects that already exist.
QString g_file;
// Holds the roots that refuse writes, so an empty set leaves every root writable.
QSet<int> g_readOnlyRoots;  // RootKey values

// Keys are JSON objects {"name": original name, "keys": {UPPER: key}, "values":
// {UPPER: {"name", "type", "data"}}}; lookups go by the upper-cased name.
QStringList splitKey(const QString& path)
{
    // Empty pieces are dropped, so leading, trailing and doubled separators vanish: "\A//B\" gives
    // [A, B]. Both "" and "\" give an empty list, which stands for the root itself.
    QString p = path;
    p.replace(u'/', u'\\');
    return p.split(u'\\', Qt::SkipEmptyParts);
}

QJsonObject emptyKey(const QString& name)
{
    QJsonObject k;
    k[QStringLiteral("name")] = name;
    k[QStringLiteral("keys")] = QJsonObject();
    k[QStringLiteral("values")] = QJsonObject();
    return k;
}

// Finds the key at parts (from node); nullptr-like: returns false when missing.
bool findKey(const QJsonObject& node, const QStringList& parts, int from, QJsonObject& out)
{
    // No names left means this node is the key asked for. An empty path therefore finds the root
    // even when the file has no entry for it yet.
    if (from == parts.size()) {
        out = node;
        return true;
    }
    const QJsonObject keys = node.value(QStringLiteral("keys")).toObject();
    const auto it = keys.find(parts[from].toUpper());
    if (it == keys.end())
        return false;
    return findKey(it->toObject(), parts, from + 1, out);
}

// Applies fn to the key at parts, creating missing keys when create is set.
// Returns false (leaving node unchanged) when a key is missing and not created.
template <class Fn>
bool modifyKey(QJsonObject& node, const QStringList& parts, int from, bool create, Fn&& fn)
{
    // fn works on the key itself, and its false travels up through every level. A level stores its
    // copies only after the one below succeeded, so the callers' trees stay as they were on
    // failure.
    if (from == parts.size())
        return fn(node);
    QJsonObject keys = node.value(QStringLiteral("keys")).toObject();
    // Lookup and creation both upper-case the name, so "Software" and "SOFTWARE" meet in one
    // entry, while "name" keeps the spelling used when the key was created.
    const QString upper = parts[from].toUpper();
    QJsonObject child;
    if (keys.contains(upper))
        child = keys.value(upper).toObject();
    else if (create)
        child = emptyKey(parts[from]);
    else
        return false;
    if (!modifyKey(child, parts, from + 1, create, fn))
        return false;
    // child and keys are copies, as QJsonObject is a value type. Each level has to put them back,
    // or the change made further down would be lost.
    keys[upper] = child;
    node[QStringLiteral("keys")] = keys;
    return true;
}

}  // namespace

namespace os {

QString registryFile()
{
    return g_file.isEmpty() ? QDir::homePath() + QStringLiteral("/.zelt/registry.json") : g_file;
}

void setRegistryFile(const QString& path) { g_file = path; }

void setRootWritable(RootKey root, bool writable)
{
    if (writable)
        g_readOnlyRoots.remove(int(root));
    else
        g_readOnlyRoots.insert(int(root));
}

bool rootWritable(RootKey root) { return !g_readOnlyRoots.contains(int(root)); }

QString rootKeyName(RootKey r)
{
    // These names are also the top-level entries of the JSON file, so changing one would hide
    // everything stored under it.
    switch (r) {
    case RootKey::HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case RootKey::HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RootKey::HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RootKey::HKEY_USERS: return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

}  // namespace os

TRegistry::TRegistry(const QString& file) : file_(file.isEmpty() ? os::registryFile() : file) {}

void TRegistry::setRootKey(RootKey r)
{
    root_ = r;
    // The current path belongs to the previous root, so it is dropped; a key must be opened again
    // before a value can be written.
    CloseKey();
}

QString TRegistry::absolute(const QString& key) const
{
    // With "A\B" open, "C" gives "A\B\C" and "\C" gives "C". The result never begins with a
    // separator, so a caller that hands it to a method that resolves paths again must put one in
    // front.
    if (key.startsWith(u'\\') || key.startsWith(u'/') || current_.isEmpty())
        return splitKey(key).join(u'\\');
    return (splitKey(current_) + splitKey(key)).join(u'\\');
}

QJsonObject TRegistry::load() const
{
    // A store that does not exist yet reads as an empty one. Content that does not parse throws
    // below instead, so a damaged file is not taken for an empty store and replaced by the next
    // save.
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("Arquivo de registro inválido: %1").arg(file_));
    return doc.object();
}

void TRegistry::save(const QJsonObject& all) const
{
    // Every edit ends here, which makes this the single gate for read-only roots. A delete that
    // finds nothing returns before saving, so it answers false even under such a root.
    if (!os::rootWritable(root_))
        throw ERegistryException(QStringLiteral("Acesso negado ao gravar no registro: %1\\%2")
                                     .arg(os::rootKeyName(root_), current_));
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the previous store whole. Write errors also make commit fail, which is why the
    // result of write is not looked at.
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly))
        throw ERegistryException(QStringLiteral("Não foi possível gravar o registro: %1").arg(file_));
    f.write(QJsonDocument(all).toJson(QJsonDocument::Indented));
    if (!f.commit())
        throw ERegistryException(QStringLiteral("Não foi possível gravar o registro: %1").arg(file_));
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = absolute(key);
    // Opening with canCreate saves the file even when the key already exists, so under a read-only
    // root it throws where a plain open would succeed.
    if (canCreate) {
        // path is already resolved; the added "\" stops it from being resolved against the current
        // key again. With "A" open, "B" would otherwise end up as "A\A\B".
        if (!CreateKey(QStringLiteral("\\") + path))
            return false;
    } else if (!KeyExists(QStringLiteral("\\") + path)) {
        return false;
    }
    current_ = path;
    open_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    // With an empty path, reads and listings act on the root itself. open_ tells this closed state
    // from a root opened on purpose with "\", which has the same empty path.
    current_.clear();
    open_ = false;
}

bool TRegistry::KeyExists(const QString& key) const
{
    const QJsonObject all = load();
    QJsonObject found;
    return findKey(all.value(os::rootKeyName(root_)).toObject(), splitKey(absolute(key)), 0, found);
}

bool TRegistry::CreateKey(const QString& key)
{
    QJsonObject all = load();
    QJsonObject root = all.value(os::rootKeyName(root_)).toObject();
    // With create set and a callback that agrees, no level can fail, so the result needs no check.
    // Keys already there keep their contents.
    modifyKey(root, splitKey(absolute(key)), 0, true, [](QJsonObject&) { return true; });
    all[os::rootKeyName(root_)] = root;
    save(all);
    return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
    QStringList parts = splitKey(absolute(key));
    // An empty path means the root, which cannot be deleted.
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast().toUpper();
    QJsonObject all = load();
    QJsonObject root = all.value(os::rootKeyName(root_)).toObject();
    // The callback gets the parent, because a key is removed from its parent's "keys" and takes
    // its subtree with it. For "A\B\C", parts is [A, B] and last is "C".
    const bool ok = modifyKey(root, parts, 0, false, [&](QJsonObject& parent) {
        QJsonObject keys = parent.value(QStringLiteral("keys")).toObject();
        if (!keys.contains(last))
            return false;
        keys.remove(last);
        parent[QStringLiteral("keys")] = keys;
        return true;
    });
    if (!ok)
        return false;
    all[os::rootKeyName(root_)] = root;
    save(all);
    return true;
}

bool TRegistry::HasSubKeys() const { return !GetKeyNames().isEmpty(); }

QStringList TRegistry::GetKeyNames() const
{
    QJsonObject node;
    if (!findKey(load().value(os::rootKeyName(root_)).toObject(), splitKey(current_), 0, node))
        return {};
    QStringList names;
    // QJsonObject iterates in key order, so the names come sorted by their upper-cased form, each
    // in its stored spelling.
    const QJsonObject keys = node.value(QStringLiteral("keys")).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        names << it->toObject().value(QStringLiteral("name")).toString();
    return names;
}

QStringList TRegistry::GetValueNames() const
{
    QJsonObject node;
    if (!findKey(load().value(os::rootKeyName(root_)).toObject(), splitKey(current_), 0, node))
        return {};
    QStringList names;
    const QJsonObject values = node.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        names << it->toObject().value(QStringLiteral("name")).toString();
    return names;
}

// A value stored with a type GetDataType does not recognise counts as missing.
bool TRegistry::ValueExists(const QString& name) const { return GetDataType(name) != RegDataType::rdUnknown; }

RegDataType TRegistry::GetDataType(const QString& name) const
{
    QJsonObject node;
    if (!findKey(load().value(os::rootKeyName(root_)).toObject(), splitKey(current_), 0, node))
        return RegDataType::rdUnknown;
    // An absent step in this chain yields an empty object, not an error, so a missing value ends
    // with an empty type and falls through to rdUnknown.
    const QJsonObject v = node.value(QStringLiteral("values")).toObject().value(name.toUpper()).toObject();
    const QString type = v.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("string"))
        return RegDataType::rdString;
    if (type == QLatin1String("expandstring"))
        return RegDataType::rdExpandString;
    if (type == QLatin1String("integer"))
        return RegDataType::rdInteger;
    return RegDataType::rdUnknown;
}

bool TRegistry::DeleteValue(const QString& name)
{
    QJsonObject all = load();
    QJsonObject root = all.value(os::rootKeyName(root_)).toObject();
    // No open key is required here: after CloseKey this acts on the root's own values. When the
    // key or value is missing, nothing is saved.
    const bool ok = modifyKey(root, splitKey(current_), 0, false, [&](QJsonObject& node) {
        QJsonObject values = node.value(QStringLiteral("values")).toObject();
        if (!values.contains(name.toUpper()))
            return false;
        values.remove(name.toUpper());
        node[QStringLiteral("values")] = values;
        return true;
    });
    if (!ok)
        return false;
    all[os::rootKeyName(root_)] = root;
    save(all);
    return true;
}

QString TRegistry::ReadString(const QString& name) const
{
    // A missing value has type rdUnknown, so this one check covers both missing and wrongly typed
    // values. Expandable text is returned as stored, with nothing expanded.
    const RegDataType type = GetDataType(name);
    if (type != RegDataType::rdString && type != RegDataType::rdExpandString)
        throw Exception(QStringLiteral("Tipo de dado inválido para '%1'").arg(name));
    QJsonObject node;
    // The answer is not tested because the type check has just found the key by the same path.
    // Were the key gone by now, node would stay empty and so would the text.
    findKey(load().value(os::rootKeyName(root_)).toObject(), splitKey(current_), 0, node);
    return node.value(QStringLiteral("values")).toObject().value(name.toUpper()).toObject().value(QStringLiteral("data")).toString();
}

int TRegistry::ReadInteger(const QString& name) const
{
    if (GetDataType(name) != RegDataType::rdInteger)
        throw Exception(QStringLiteral("Tipo de dado inválido para '%1'").arg(name));
    QJsonObject node;
    findKey(load().value(os::rootKeyName(root_)).toObject(), splitKey(current_), 0, node);
    // Data that is not a whole number, as a hand-edited file may hold under type "integer", reads
    // as 0.
    return node.value(QStringLiteral("values")).toObject().value(name.toUpper()).toObject().value(QStringLiteral("data")).toInt();
}

bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

void TRegistry::writeValue(const QString& name, const QString& type, const QJsonValue& data)
{
    // The flag is tested and not the path, since an opened root has an empty path and may still
    // take values.
    if (!open_)
        throw ERegistryException(QStringLiteral("Não foi possível gravar o valor '%1': nenhuma chave aberta").arg(name));
    QJsonObject all = load();
    QJsonObject root = all.value(os::rootKeyName(root_)).toObject();
    // create is set, so a key deleted after it was opened comes into being again with this write.
    modifyKey(root, splitKey(current_), 0, true, [&](QJsonObject& node) {
        QJsonObject values = node.value(QStringLiteral("values")).toObject();
        // The whole entry is replaced, including type and spelling: writing "Port" over "PORT"
        // leaves one value, now listed as "Port".
        values[name.toUpper()] = QJsonObject{{QStringLiteral("name"), name},
                                             {QStringLiteral("type"), type},
                                             {QStringLiteral("data"), data}};
        node[QStringLiteral("values")] = values;
        return true;
    });
    all[os::rootKeyName(root_)] = root;
    save(all);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    writeValue(name, QStringLiteral("string"), value);
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    writeValue(name, QStringLiteral("expandstring"), value);
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    writeValue(name, QStringLiteral("integer"), value);
}

void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

namespace os {

int writeActiveTimeBias(const QString& file, const QDateTime& moment)
{
    const QDateTime quando = moment.isValid() ? moment : QDateTime::currentDateTime();
    // offsetFromUtc counts seconds east of UTC, so the sign is turned: UTC-03:00 gives -10800 and
    // a bias of 180, UTC+05:30 gives 19800 and -330. The offset is the one in force at that
    // moment, daylight saving included.
    const int bias = -quando.offsetFromUtc() / 60;
    TRegistry registro(file);
    registro.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
    if (!registro.OpenKey(QStringLiteral("\\SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"), true))
        throw ERegistryException(QStringLiteral("Não foi possível criar a chave do fuso horário."));
    registro.WriteInteger(QStringLiteral("ActiveTimeBias"), bias);
    return bias;
}

}  // namespace os
