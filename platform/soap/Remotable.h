#pragma once
// The remotable base classes of the SOAP runtime and the type descriptions the
// registries and the XML codec read.
//
// A record class derives from `TRemotable` and describes its members once, in an
// X-macro list (see SoapRecord.h): the same list declares the fields, getters and
// setters and builds the member table, so the two cannot drift apart. The member
// table stands in for the published-property information the records' XML is
// driven by: member order (inherited members first), flags, type, and accessors
// that read and write a member without knowing the class.
//
// `TypeInfo<T>()` gives the one description of a type (record class, dynamic
// array, enumeration, scalar, date-time or interface). Descriptions are built on
// first use, so they never depend on the order static objects of different files
// are initialised in.
#include "platform/data/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <typeindex>
#include <vector>

class TRemotable;

namespace soap {

// Flags of record members, results and parameters (bits).
constexpr int kOptional = 1;     // the element may be absent
constexpr int kUnbounded = 2;    // an array member travels as a run of repeated elements
constexpr int kNillable = 4;     // the element may carry xsi:nil
constexpr int kUnqualified = 8;  // the element's name carries no namespace

enum class Kind { String, Int, Long, Byte, DateTime, Enum, Record, Array, Interface };

struct TypeDesc;

// One member of a record: what the codec needs to write and read it. Values of
// scalar members travel as QVariant (enumerations as their ordinal); objects and
// array items as TRemotable pointers. Setters mark an optional member specified
// and take ownership of objects and items.
struct MemberInfo {
    QString name;  // the member's own name ("message_"); the XML name may differ
    int flags = 0;
    const TypeDesc* type = nullptr;
    std::function<bool(const TRemotable&)> stored;  // empty: always written
    std::function<QVariant(const TRemotable&)> get;
    std::function<void(TRemotable&, const QVariant&)> set;
    std::function<TRemotable*(const TRemotable&)> getObject;
    std::function<void(TRemotable&, TRemotable*)> setObject;
    std::function<QList<TRemotable*>(const TRemotable&)> items;
    std::function<void(TRemotable&, const QList<TRemotable*>&)> setItems;

    bool isStored(const TRemotable& r) const { return !stored || stored(r); }
    bool has(int flag) const { return (flags & flag) != 0; }
};

struct ParamDesc {
    QString name;
    const TypeDesc* type = nullptr;
};

struct MethodDesc {
    QString name;
    std::vector<ParamDesc> params;
    const TypeDesc* result = nullptr;  // nullptr: no result
};

// The description of one type. Which fields mean something depends on `kind`.
struct TypeDesc {
    Kind kind = Kind::String;
    QString name;  // the declared name ("mo", "Array_Of_sendSmsRequest", "string")
    std::type_index type = typeid(void);
    // Records.
    const TypeDesc* parent = nullptr;
    std::vector<MemberInfo> members;  // own members only, in order
    std::function<TRemotable*()> create;
    std::function<void(TRemotable*)> raise;  // exception classes: throws the object (takes it)
    // Arrays.
    const TypeDesc* item = nullptr;
    // Enumerations.
    QStringList enumNames;
    // Interfaces.
    QString guid;
    std::vector<MethodDesc> methods;

    // Own and inherited members, inherited first.
    std::vector<const MemberInfo*> allMembers() const;
    bool inheritsFrom(const TypeDesc* base) const;
    const MethodDesc* method(const QString& name) const;
};

}  // namespace soap

using PTypeInfo = const soap::TypeDesc*;

// Serialisation options of a class or type (a set; the one member used here).
enum TSerializationOption { xoLiteralParam = 1 };
using TSerializationOptions = unsigned;

// Base of every record class. Holds the instance's serialisation options and
// counts live instances (tests prove that owners free what they own).
class TRemotable {
public:
    TRemotable();
    virtual ~TRemotable();
    TRemotable& operator=(const TRemotable&) = delete;

    virtual PTypeInfo remotableType() const;
    static PTypeInfo StaticType();

    TSerializationOptions SerializationOptions() const { return serializationOptions_; }
    void SetSerializationOptions(TSerializationOptions options) { serializationOptions_ = options; }

    // Objects of any remotable class alive in the process.
    static long liveCount() { return live_.load(); }

protected:
    TRemotable(const TRemotable& other);  // exceptions are copied when thrown

private:
    TSerializationOptions serializationOptions_ = 0;
    static std::atomic<long> live_;
};

// Base of the exception classes of a service's faults. `Message` is the fault's
// text; the published members of a derived class come from the fault's detail.
class ERemotableException : public Exception, public TRemotable {
public:
    ERemotableException() : Exception(QString()) {}
    explicit ERemotableException(const QString& message) : Exception(message) {}
    ERemotableException(const ERemotableException&) = default;
    PTypeInfo remotableType() const override;
    static PTypeInfo StaticType();

    QString FaultCode;
    QString FaultActor;
};

namespace soap {

// Items of a dynamic array of records. The array holds pointers; whoever holds
// the array (a record member, or the caller of an operation returning one) frees
// the items.
template <class T>
class DynArray : public std::vector<T*> {
public:
    using Item = T;
    using std::vector<T*>::vector;
};

// Frees every item of an array and empties it.
template <class A>
void freeItems(A& array)
{
    for (auto* item : array)
        delete item;
    array.clear();
}

// Frees the objects and array items of a record's own members (not the
// inherited ones: the base's destructor frees those): arrays first, each item
// and then the array, then the objects, in member order.
void freeOwnedMembers(TRemotable& record, const TypeDesc& type);

// Enumerations describe their value names through a function found by
// argument-dependent lookup: `QStringList soapEnumNames(E)` in E's namespace.
template <class E>
QStringList enumNamesOf()
{
    return soapEnumNames(E{});
}

template <class T>
struct IsDynArray {
    template <class U>
    static std::true_type test(const DynArray<U>*);
    static std::false_type test(...);
    static constexpr bool value = decltype(test(static_cast<const T*>(nullptr)))::value;
};

// Built-in descriptions.
PTypeInfo stringType();
PTypeInfo intType();
PTypeInfo longType();
PTypeInfo byteType();

}  // namespace soap

class IInvokable;

// The description of a type; one object per type for the whole process.
template <class T>
PTypeInfo TypeInfo()
{
    if constexpr (std::is_same_v<T, QString>)
        return soap::stringType();
    else if constexpr (std::is_same_v<T, int>)
        return soap::intType();
    else if constexpr (std::is_same_v<T, qint64>)
        return soap::longType();
    else if constexpr (std::is_same_v<T, qint8>)
        return soap::byteType();
    else if constexpr (std::is_enum_v<T>) {
        static const soap::TypeDesc desc = [] {
            soap::TypeDesc d;
            d.kind = soap::Kind::Enum;
            d.type = typeid(T);
            d.enumNames = soap::enumNamesOf<T>();
            d.name = soapEnumTypeName(T{});
            return d;
        }();
        return &desc;
    } else if constexpr (soap::IsDynArray<T>::value) {
        static const soap::TypeDesc desc = [] {
            soap::TypeDesc d;
            d.kind = soap::Kind::Array;
            d.type = typeid(T);
            d.name = QString::fromLatin1(T::kTypeName);
            d.item = TypeInfo<typename T::Item>();
            return d;
        }();
        return &desc;
    } else {
        // Record classes, the date-time class and interfaces describe themselves.
        return T::StaticType();
    }
}
