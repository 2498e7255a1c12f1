/*
 * Implements the base of the record classes and the type descriptions that the registries compare
 * by address. Each description is built once, inside a function, and the same pointer is returned
 * from then on. Constructors and the destructor keep the live-object count that liveCount reports.
 */
#include "platform/soap/Remotable.h"

#include "platform/soap/SoapRecord.h"

std::atomic<long> TRemotable::live_{0};

TRemotable::TRemotable() { ++live_; }

// A copy counts as a live object too, because its destructor will decrement the counter.
TRemotable::TRemotable(const TRemotable& other) : serializationOptions_(other.serializationOptions_) { ++live_; }

TRemotable::~TRemotable() { --live_; }

PTypeInfo TRemotable::remotableType() const { return StaticType(); }

PTypeInfo TRemotable::StaticType()
{
    static const soap::TypeDesc desc = soap::recordDesc<TRemotable>("TRemotable", nullptr);
    return &desc;
}

PTypeInfo ERemotableException::remotableType() const { return StaticType(); }

PTypeInfo ERemotableException::StaticType()
{
    static const soap::TypeDesc desc = soap::recordDesc<ERemotableException>("ERemotableException", nullptr);
    return &desc;
}

namespace soap {

std::vector<const MemberInfo*> TypeDesc::allMembers() const
{
    // Recursing into the parent first puts the root's members at the front. The pointers refer to
    // the descriptions' own vectors, which must not change while the list is in use.
    std::vector<const MemberInfo*> out = parent ? parent->allMembers() : std::vector<const MemberInfo*>{};
    for (const MemberInfo& m : members)
        out.push_back(&m);
    return out;
}

// A type counts as inheriting from itself; a null base gives false.
bool TypeDesc::inheritsFrom(const TypeDesc* base) const
{
    for (const TypeDesc* t = this; t; t = t->parent)
        if (t == base)
            return true;
    return false;
}

const MethodDesc* TypeDesc::method(const QString& methodName) const
{
    for (const MethodDesc& m : methods)
        if (m.name == methodName)
            return &m;
    return nullptr;
}

// Frees through the setters, by storing an empty list or null. Scalar members have neither setter
// and are skipped.
void freeOwnedMembers(TRemotable& record, const TypeDesc& type)
{
    for (const MemberInfo& m : type.members)
        if (m.setItems)
            m.setItems(record, {});
    for (const MemberInfo& m : type.members)
        if (m.setObject)
            m.setObject(record, nullptr);
}

namespace {

// The description is never deleted, so its pointer stays valid even while static objects are
// destroyed at exit.
PTypeInfo scalar(Kind kind, const char* name, std::type_index type)
{
    auto* d = new TypeDesc;  // one per scalar kind, for the whole process
    d->kind = kind;
    d->name = QString::fromLatin1(name);
    d->type = type;
    return d;
}

}  // namespace

PTypeInfo stringType()
{
    static PTypeInfo t = scalar(Kind::String, "string", typeid(QString));
    return t;
}

PTypeInfo intType()
{
    static PTypeInfo t = scalar(Kind::Int, "int", typeid(int));
    return t;
}

PTypeInfo longType()
{
    static PTypeInfo t = scalar(Kind::Long, "long", typeid(qint64));
    return t;
}

PTypeInfo byteType()
{
    static PTypeInfo t = scalar(Kind::Byte, "byte", typeid(qint8));
    return t;
}

}  // namespace soap
