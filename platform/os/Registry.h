#pragma once
// A stand-in for the Windows registry: keys (paths of names separated by "\",
// matched ignoring letter case, like the registry's) under root keys, each
// with named values that are texts (plain or expandable) or integers. The whole
// store is kept in one JSON file, written back after every change.
#include "platform/data/Exceptions.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The platform's registry class and its enumerations are global, as the
// system's code names them; the store's file is ours and lives in `os`.
enum class RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS };

enum class RegDataType { rdUnknown, rdString, rdExpandString, rdInteger };

// A change the registry refused (the store could not be written, or the
// process may not write under the root key).
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The file behind every TRegistry that is not given one (tests point it at a
// temporary file; default: <home>/.zelt/registry.json).
namespace os {
QString registryFile();
void setRegistryFile(const QString& path);
// Whether this process may change keys under the root key. Like a user without
// administrator rights under HKEY_LOCAL_MACHINE, a process that may not gets
// ERegistryException from every write there; reads are not affected. All roots
// are writable until told otherwise.
void setRootWritable(RootKey root, bool writable);
bool rootWritable(RootKey root);
// Writes this machine's time-zone bias as Windows keeps it: "ActiveTimeBias"
// under HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\TimeZoneInformation,
// in minutes, UTC minus local time (180 for UTC-03:00), at the given moment
// (now when invalid). Answers the value written.
int writeActiveTimeBias(const QString& file = QString(), const QDateTime& moment = QDateTime());
}  // namespace os

class TRegistry {
public:
    explicit TRegistry(const QString& file = QString());

    RootKey rootKey() const { return root_; }
    void setRootKey(RootKey r);
    QString currentPath() const { return current_; }

    // Opens a key, relative to the current one unless it begins with "\".
    // With canCreate the missing keys on the way are created; otherwise a
    // missing key gives false and the current key stays as it was.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }
    void CloseKey();
    bool KeyExists(const QString& key) const;
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key);  // with its subkeys
    bool HasSubKeys() const;
    QStringList GetKeyNames() const;  // subkeys of the current key, as stored
    QStringList GetValueNames() const;
    bool ValueExists(const QString& name) const;
    RegDataType GetDataType(const QString& name) const;
    bool DeleteValue(const QString& name);

    // Reads throw Exception when the value is missing or of another type
    // ("Tipo de dado inválido para 'X'"). ReadString reads both kinds of text.
    // Writes throw ERegistryException when refused.
    QString ReadString(const QString& name) const;
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;  // an integer, non-zero is true
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);

private:
    QString absolute(const QString& key) const;
    QJsonObject load() const;
    void save(const QJsonObject& all) const;  // ERegistryException when refused
    // Stores a value of the given kind ("string", "integer") under the open key.
    void writeValue(const QString& name, const QString& type, const QJsonValue& data);

    QString file_;
    RootKey root_ = RootKey::HKEY_CURRENT_USER;
    QString current_;  // "" = the root; otherwise "A\B" as given when opened
    bool open_ = false;
};

namespace os {
QString rootKeyName(RootKey r);
}  // namespace os
