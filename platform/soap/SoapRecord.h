#pragma once
// Declaring record classes. A record's members are listed once, as an X-macro
// taking two macro names (optional, required):
//
//   #define MO_MEMBERS(OPT, REQ)
//       OPT(qint64, id, soap::kOptional | soap::kUnqualified)
//       REQ(QString, to_, soap::kUnqualified)
//
//   class mo : public TRemotable { SOAP_RECORD(mo, MO_MEMBERS) };   // header
//   SOAP_RECORD_TYPE(mo, TRemotable, MO_MEMBERS)                     // source
//
// An optional member `x` becomes the field `Fx` with its flag `Fx_Specified`,
// the getter `x()`, the setter `Setx()` (which marks it specified, whatever the
// value) and the stored test `x_Specified()`. A required member has no flag and
// is always written. Members holding objects (`TXSDateTime*`, records) and
// arrays own what they hold: a setter frees the object it replaces, and the
// destructor frees them all. A member whose name is also a type name must give
// that type qualified (`Human_Sms::mos`).
#include "platform/soap/Remotable.h"
#include "platform/soap/XSDateTime.h"

#include <algorithm>
#include <memory>

namespace soap {

// Assignment of a member value; owned objects and array items are freed when
// replaced (an object assigned again to its own member is kept).
template <class V>
void assignMember(V& field, V value)
{
    if constexpr (std::is_pointer_v<V>) {
        if (field != value)
            delete field;
        field = value;
    } else if constexpr (IsDynArray<V>::value) {
        for (auto* old : field)
            if (std::find(value.begin(), value.end(), old) == value.end())
                delete old;
        field = std::move(value);
    } else {
        field = std::move(value);
    }
}

template <class V>
PTypeInfo memberType()
{
    if constexpr (std::is_pointer_v<V>)
        return TypeInfo<std::remove_pointer_t<V>>();
    else
        return TypeInfo<V>();
}

// The member table entry of field `field` (and flag `specified`, or nullptr for a
// required member) of class C.
template <class C, class V>
MemberInfo describeMember(const char* name, int flags, V C::*field, bool C::*specified)
{
    MemberInfo m;
    m.name = QString::fromLatin1(name);
    m.flags = flags;
    m.type = memberType<V>();
    auto self = [](const TRemotable& r) -> const C& { return static_cast<const C&>(r); };
    auto selfMut = [](TRemotable& r) -> C& { return static_cast<C&>(r); };
    auto mark = [specified](C& c) {
        if (specified)
            c.*specified = true;
    };
    if (specified)
        m.stored = [self, specified](const TRemotable& r) { return self(r).*specified; };

    if constexpr (std::is_pointer_v<V>) {
        using X = std::remove_pointer_t<V>;
        m.getObject = [self, field](const TRemotable& r) -> TRemotable* { return self(r).*field; };
        m.setObject = [selfMut, field, mark](TRemotable& r, TRemotable* value) {
            X* typed = dynamic_cast<X*>(value);
            if (value && !typed) {
                delete value;
                throw EConvertError(QStringLiteral("Objeto de classe incompatível com o membro."));
            }
            C& c = selfMut(r);
            assignMember(c.*field, typed);
            mark(c);
        };
    } else if constexpr (IsDynArray<V>::value) {
        using X = typename V::Item;
        m.items = [self, field](const TRemotable& r) {
            QList<TRemotable*> out;
            for (X* item : self(r).*field)
                out.append(item);
            return out;
        };
        m.setItems = [selfMut, field, mark](TRemotable& r, const QList<TRemotable*>& values) {
            V typed;
            for (TRemotable* value : values) {
                X* item = dynamic_cast<X*>(value);
                if (value && !item) {
                    for (TRemotable* v : values)
                        delete v;
                    throw EConvertError(QStringLiteral("Item de classe incompatível com o array."));
                }
                typed.push_back(item);
            }
            C& c = selfMut(r);
            assignMember(c.*field, std::move(typed));
            mark(c);
        };
    } else if constexpr (std::is_enum_v<V>) {
        m.get = [self, field](const TRemotable& r) { return QVariant(static_cast<int>(self(r).*field)); };
        m.set = [selfMut, field, mark](TRemotable& r, const QVariant& v) {
            C& c = selfMut(r);
            c.*field = static_cast<V>(v.toInt());
            mark(c);
        };
    } else {
        m.get = [self, field](const TRemotable& r) { return QVariant::fromValue(self(r).*field); };
        m.set = [selfMut, field, mark](TRemotable& r, const QVariant& v) {
            C& c = selfMut(r);
            c.*field = v.value<V>();
            mark(c);
        };
    }
    return m;
}

// The description of record class C, before its members are added.
template <class C>
TypeDesc recordDesc(const char* name, PTypeInfo parent)
{
    TypeDesc d;
    d.kind = Kind::Record;
    d.name = QString::fromLatin1(name);
    d.type = typeid(C);
    d.parent = parent;
    d.create = [] { return static_cast<TRemotable*>(new C()); };
    if constexpr (std::is_base_of_v<ERemotableException, C>) {
        d.raise = [](TRemotable* object) {
            std::unique_ptr<C> owned(static_cast<C*>(object));
            C copy(*owned);
            owned.reset();
            throw copy;
        };
    }
    return d;
}

}  // namespace soap

#define SOAP_DECLARE_OPTIONAL(Type, Name, Flags)                                        \
private:                                                                                \
    Type F##Name{};                                                                     \
    bool F##Name##_Specified = false;                                                   \
                                                                                        \
public:                                                                                 \
    Type const& Name() const { return F##Name; }                                        \
    void Set##Name(Type value)                                                          \
    {                                                                                   \
        soap::assignMember(F##Name, std::move(value));                                  \
        F##Name##_Specified = true;                                                     \
    }                                                                                   \
    bool Name##_Specified() const { return F##Name##_Specified; }

#define SOAP_DECLARE_REQUIRED(Type, Name, Flags)                                        \
private:                                                                                \
    Type F##Name{};                                                                     \
                                                                                        \
public:                                                                                 \
    Type const& Name() const { return F##Name; }                                        \
    void Set##Name(Type value) { soap::assignMember(F##Name, std::move(value)); }

#define SOAP_DESCRIBE_OPTIONAL(Type, Name, Flags) \
    d.members.push_back(soap::describeMember<Self, Type>(#Name, Flags, &Self::F##Name, &Self::F##Name##_Specified));
#define SOAP_DESCRIBE_REQUIRED(Type, Name, Flags) \
    d.members.push_back(soap::describeMember<Self, Type>(#Name, Flags, &Self::F##Name, nullptr));

#define SOAP_NO_MEMBERS(OPT, REQ)

// Inside a record class's body: members, description, destructor; no copies.
#define SOAP_RECORD(Class, Members)                                \
public:                                                            \
    Class() = default;                                             \
    Class(const Class&) = delete;                                  \
    Class& operator=(const Class&) = delete;                       \
    ~Class() override;                                             \
    static PTypeInfo StaticType();                                 \
    PTypeInfo remotableType() const override { return StaticType(); } \
    Members(SOAP_DECLARE_OPTIONAL, SOAP_DECLARE_REQUIRED)          \
public:

// A literal record: its constructor sets the instance's options to
// xoLiteralParam, and the classes derived from it inherit that.
#define SOAP_LITERAL_RECORD(Class, Members)                        \
public:                                                            \
    Class() { SetSerializationOptions(xoLiteralParam); }           \
    Class(const Class&) = delete;                                  \
    Class& operator=(const Class&) = delete;                       \
    ~Class() override;                                             \
    static PTypeInfo StaticType();                                 \
    PTypeInfo remotableType() const override { return StaticType(); } \
    Members(SOAP_DECLARE_OPTIONAL, SOAP_DECLARE_REQUIRED)          \
public:

// An exception class of a fault: copyable, as thrown exceptions are.
#define SOAP_EXCEPTION(Class, Members)                             \
public:                                                            \
    Class() = default;                                             \
    Class(const Class&) = default;                                 \
    ~Class() override;                                             \
    static PTypeInfo StaticType();                                 \
    PTypeInfo remotableType() const override { return StaticType(); } \
    Members(SOAP_DECLARE_OPTIONAL, SOAP_DECLARE_REQUIRED)          \
public:

// In the source file: the class's description and destructor.
#define SOAP_RECORD_TYPE(Class, Base, Members)                                    \
    PTypeInfo Class::StaticType()                                                 \
    {                                                                             \
        static const soap::TypeDesc desc = [] {                                   \
            using Self [[maybe_unused]] = Class;                                  \
            soap::TypeDesc d = soap::recordDesc<Class>(#Class, Base::StaticType()); \
            Members(SOAP_DESCRIBE_OPTIONAL, SOAP_DESCRIBE_REQUIRED)               \
            return d;                                                             \
        }();                                                                      \
        return &desc;                                                             \
    }                                                                             \
    Class::~Class() { soap::freeOwnedMembers(*this, *StaticType()); }

// A dynamic array of records: a type of its own, named for its registration.
#define SOAP_ARRAY(Name, Item)                                  \
    struct Name : soap::DynArray<Item> {                        \
        using soap::DynArray<Item>::DynArray;                   \
        static constexpr const char* kTypeName = #Name;         \
    }

// An enumeration's value names, in ordinal order.
#define SOAP_ENUM_NAMES(Enum, ...)                                           \
    inline QStringList soapEnumNames(Enum) { return QStringList{__VA_ARGS__}; } \
    inline QString soapEnumTypeName(Enum) { return QStringLiteral(#Enum); }
