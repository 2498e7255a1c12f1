#include "platform/soap/Registry.h"
#include "platform/soap/SoapRecord.h"
#include "platform/soap/XmlCodec.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#include <memory>

namespace codectest {

constexpr int kOpt = soap::kOptional;
constexpr int kUnq = soap::kUnqualified;

enum class Cor { Azul, Verde };
SOAP_ENUM_NAMES(Cor, QStringLiteral("Azul"), QStringLiteral("Verde"))

class Item;
SOAP_ARRAY(Itens, Item);

#define CODECTEST_ITEM(OPT, REQ) OPT(QString, nome, kOpt | kUnq)
class Item : public TRemotable {
    SOAP_RECORD(Item, CODECTEST_ITEM)
};

#define CODECTEST_BASE(OPT, REQ) \
    OPT(QString, herdado, kOpt)  \
    REQ(int, obrigatorio, 0)
class Base : public TRemotable {
    SOAP_RECORD(Base, CODECTEST_BASE)
};

#define CODECTEST_FICHA(OPT, REQ)                                   \
    OPT(QString, message_, kOpt | kUnq)                             \
    OPT(qint8, codigo, kOpt | kUnq)                                 \
    OPT(codectest::Cor, cor, kOpt | kUnq)                           \
    OPT(TXSDateTime*, quando, kOpt | soap::kNillable | kUnq)        \
    OPT(Item*, item, kOpt | soap::kNillable | kUnq)                 \
    OPT(Itens, lista, kOpt | soap::kUnbounded | kUnq)               \
    OPT(Itens, grupo, kOpt | kUnq)                                  \
    OPT(qint64, grande, kOpt | kUnq)
class Ficha : public Base {
    SOAP_RECORD(Ficha, CODECTEST_FICHA)
};

SOAP_RECORD_TYPE(Item, TRemotable, CODECTEST_ITEM)
SOAP_RECORD_TYPE(Base, TRemotable, CODECTEST_BASE)
SOAP_RECORD_TYPE(Ficha, Base, CODECTEST_FICHA)

const QString kNs = QStringLiteral("urn:teste");

void registra()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    RemClassRegistry()->RegisterXSClass(TypeInfo<Item>(), kNs, QStringLiteral("Item"));
    RemClassRegistry()->RegisterXSClass(TypeInfo<Base>(), kNs, QStringLiteral("Base"));
    RemClassRegistry()->RegisterXSClass(TypeInfo<Ficha>(), kNs, QStringLiteral("Ficha2"), QStringLiteral("Ficha"));
    RemClassRegistry()->RegisterExternalPropName(TypeInfo<Ficha>(), QStringLiteral("message_"),
                                                 QStringLiteral("[ExtName=\"message\"]"));
    RemClassRegistry()->RegisterExternalPropName(TypeInfo<Ficha>(), QStringLiteral("grupo"),
                                                 QStringLiteral("[ArrayItemName=\"entrada\"]"));
    RemClassRegistry()->RegisterXSInfo(TypeInfo<Cor>(), kNs, QStringLiteral("Cor"));
}

Item* item(const QString& nome)
{
    auto* i = new Item;
    i->Setnome(nome);
    return i;
}

QString escreve(const TRemotable& r, bool encoded = false)
{
    QByteArray buffer;
    soap::XmlOut out(&buffer);
    out.declare(soap::kXsiNs, QStringLiteral("xsi"));
    out.declare(soap::kXsdNs, QStringLiteral("xsd"));
    soap::writeRecord(out, kNs, RemClassRegistry()->xmlName(r.remotableType()), &r, 0, encoded);
    out.finish();
    return QString::fromUtf8(buffer).trimmed();
}

std::unique_ptr<Ficha> le(const QString& xml)
{
    QXmlStreamReader in(xml);
    EXPECT_TRUE(soap::nextChild(in));
    auto f = std::make_unique<Ficha>();
    soap::readMembers(in, *f);
    return f;
}

const QString kDeclaracoes = QStringLiteral(
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:NS1="urn:teste")");

class XmlCodecTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registra(); }
};

TEST_F(XmlCodecTest, WritesMembersInOrderInheritedFirstUnderTheirXmlNames)
{
    Ficha f;
    f.Setherdado(QStringLiteral("h & <h>"));
    f.Setobrigatorio(7);
    f.Setmessage_(QStringLiteral("m"));
    f.Setcodigo(-128);
    f.Setcor(Cor::Verde);
    f.Setquando(new TXSDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 30), Qt::OffsetFromUTC, -3 * 3600)));
    f.Setitem(item(QStringLiteral("a")));
    f.Setlista({item(QStringLiteral("b")), item(QStringLiteral("c"))});
    f.Setgrupo({item(QStringLiteral("d"))});
    f.Setgrande(9007199254740993LL);

    const QString esperado =
        QStringLiteral("<NS1:Ficha ") + kDeclaracoes + QStringLiteral(">")
        + QStringLiteral("<NS1:herdado>h &amp; &lt;h&gt;</NS1:herdado><NS1:obrigatorio>7</NS1:obrigatorio>"
                         "<message>m</message><codigo>-128</codigo><cor>Verde</cor>"
                         "<quando>2026-03-10T08:30:00.000-03:00</quando><item><nome>a</nome></item>"
                         "<lista><nome>b</nome></lista><lista><nome>c</nome></lista>"
                         "<grupo><entrada><nome>d</nome></entrada></grupo><grande>9007199254740993</grande>"
                         "</NS1:Ficha>");
    const QString xml = escreve(f);
    EXPECT_EQ(xml, esperado);

    // Read back into a new record, it writes the same XML.
    EXPECT_EQ(escreve(*le(xml)), esperado);
}

TEST_F(XmlCodecTest, OptionalMembersOnlyWhenAssignedAndNullsAsNilWhereNillable)
{
    Ficha f;
    EXPECT_EQ(escreve(f), QStringLiteral("<NS1:Ficha ") + kDeclaracoes
                              + QStringLiteral("><NS1:obrigatorio>0</NS1:obrigatorio></NS1:Ficha>"));

    f.Setmessage_(QString());
    f.Setcodigo(0);
    f.Setquando(nullptr);
    f.Setitem(nullptr);
    f.Setlista({});
    EXPECT_EQ(escreve(f), QStringLiteral("<NS1:Ficha ") + kDeclaracoes
                              + QStringLiteral("><NS1:obrigatorio>0</NS1:obrigatorio><message></message>"
                                               "<codigo>0</codigo><quando xsi:nil=\"true\"/>"
                                               "<item xsi:nil=\"true\"/></NS1:Ficha>"));
}

TEST_F(XmlCodecTest, EncodedValuesCarryTheirTypes)
{
    Ficha f;
    f.Setcor(Cor::Azul);
    f.Setitem(item(QStringLiteral("a")));
    EXPECT_EQ(escreve(f, true),
              QStringLiteral("<NS1:Ficha ") + kDeclaracoes
                  + QStringLiteral(" xsi:type=\"NS1:Ficha\"><NS1:obrigatorio xsi:type=\"xsd:int\">0</NS1:obrigatorio>"
                                   "<cor xsi:type=\"NS1:Cor\">Azul</cor><item xsi:type=\"NS1:Item\">"
                                   "<nome xsi:type=\"xsd:string\">a</nome></item></NS1:Ficha>"));
}

TEST_F(XmlCodecTest, ReadingSkipsUnknownElementsAndRefusesValuesThatDoNotFit)
{
    auto f = le(QStringLiteral("<Ficha><outro><x>1</x></outro><codigo> 127 </codigo><obrigatorio>-5</obrigatorio>"
                               "<quando xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"
                               "</Ficha>"));
    EXPECT_EQ(f->codigo(), 127);
    EXPECT_EQ(f->obrigatorio(), -5);
    EXPECT_TRUE(f->quando_Specified());
    EXPECT_EQ(f->quando(), nullptr);
    EXPECT_FALSE(f->message__Specified());

    const char* const recusados[] = {
        "<Ficha><codigo>128</codigo></Ficha>",
        "<Ficha><codigo>-129</codigo></Ficha>",
        "<Ficha><obrigatorio>12a</obrigatorio></Ficha>",
        "<Ficha><obrigatorio>2147483648</obrigatorio></Ficha>",
        "<Ficha><grande>1.5</grande></Ficha>",
        "<Ficha><cor>Roxo</cor></Ficha>",
        "<Ficha><cor>azul</cor></Ficha>",
        "<Ficha><quando>2026-02-30T00:00:00Z</quando></Ficha>",
        "<Ficha><message><b>x</b></message></Ficha>",
        "<Ficha><item><nome>a</nome></Ficha>",
    };
    for (const char* xml : recusados) {
        SCOPED_TRACE(xml);
        const long antes = TRemotable::liveCount();
        EXPECT_THROW(le(QString::fromLatin1(xml)), EConvertError);
        EXPECT_EQ(TRemotable::liveCount(), antes);
    }
}

TEST_F(XmlCodecTest, OwnersFreeTheirObjectsAndItemsAndSettersFreeWhatTheyReplace)
{
    const long antes = TRemotable::liveCount();
    {
        Ficha f;
        f.Setquando(new TXSDateTime);
        f.Setquando(new TXSDateTime);  // the first is freed
        f.Setitem(item(QStringLiteral("a")));
        Item* mantido = item(QStringLiteral("b"));
        f.Setlista({mantido, item(QStringLiteral("c"))});
        f.Setlista({mantido});  // "c" is freed, "b" kept
        f.Setgrupo({item(QStringLiteral("d"))});
        EXPECT_EQ(TRemotable::liveCount(), antes + 5);
    }
    EXPECT_EQ(TRemotable::liveCount(), antes);
}

}  // namespace codectest
