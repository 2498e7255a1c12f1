// Table objects: the marked properties, and the mapping of a form's
// controls to an object and back.
#include "client/components/TDatePicker.h"
#include "client/components/TEditNumero.h"
#include "client/components/ZeltEditORM.h"
#include "client/components/ZeltORMBase.h"
#include "client/components/ZeltTabelaORM.h"
#include "client/components/cxCurrencyCalcEdit.h"
#include "platform/data/Formats.h"
#include "tests/client/components/ComponentsFixture.h"

#include <QDate>

using namespace componentstest;

// Fields() reports the properties named by the ZeltCampo entries, not the declared ones. Comissao
// is marked twice and Interno is not marked at all, so the tests can see that a repeated mark
// yields a repeated entry and that an unmarked property stays out.
class TVendedorTabela : public TTabela {
    Q_OBJECT
    Q_PROPERTY(QString Nome MEMBER Nome)
    Q_PROPERTY(int Codigo MEMBER Codigo)
    Q_PROPERTY(double Meta MEMBER Meta)
    Q_PROPERTY(QDate Admissao MEMBER Admissao)
    Q_PROPERTY(double Comissao MEMBER Comissao)
    Q_PROPERTY(QString Interno MEMBER Interno)
    Q_CLASSINFO("ZeltCampo", "Nome")
    Q_CLASSINFO("ZeltCampo", "Codigo")
    Q_CLASSINFO("ZeltCampo", "Meta")
    Q_CLASSINFO("ZeltCampo", "Admissao")
    Q_CLASSINFO("ZeltCampo", "Comissao")
    Q_CLASSINFO("ZeltCampo", "Comissao")
public:
    void MoveToObj() override {}
    QString Nome;
    int Codigo = 0;
    double Meta = 0;
    QDate Admissao;
    double Comissao = 0;
    QString Interno;
};

// Has a property but no ZeltCampo mark, so its field list must come out empty rather than fall
// back to the declared properties.
class TSemCampos : public TTabela {
    Q_OBJECT
    Q_PROPERTY(QString Nome MEMBER Nome)
public:
    void MoveToObj() override {}
    QString Nome;
};

TEST(TTabela, FieldsAreTheMarkedProperties)
{
    TVendedorTabela v;
    EXPECT_EQ(v.OperacaoOrm(), QStringLiteral("C"));
    const QStringList expected = {QStringLiteral("Nome"), QStringLiteral("Codigo"), QStringLiteral("Meta"),
                                  QStringLiteral("Admissao"), QStringLiteral("Comissao"), QStringLiteral("Comissao")};
    // The order is that of the marks, and Comissao appears twice because duplicates are kept.
    EXPECT_EQ(v.Fields(), expected);
    EXPECT_EQ(v.Fields(), expected);  // built again, not added to
    TSemCampos s;
    EXPECT_TRUE(s.Fields().isEmpty());
    EXPECT_TRUE(s.Fields().isEmpty());
}

namespace {

// A form with one mapped control of each kind, one naming a property the
// object lacks and one belonging to another mapping.
struct FormMapeado {
    // Creation order matters: inexistente comes before most of the controls and codigo last, so a
    // filled codigo proves that the walk continued past the missing property. Adding a control
    // that can fail earlier would change what the tests below show.
    FormMapeado()
    {
        form.setObjectName(QStringLiteral("frmVendedor"));
        orm = new TZeltTabelaORM(&form);
        outroOrm = new TZeltTabelaORM(&form);
        nome = add<TZeltEditORM>("edtNome", "Nome", orm);
        inexistente = add<TZeltEditORM>("edtInexistente", "Inexistente", orm);
        admissao = add<TDatePicker>("edtAdmissao", "Admissao", orm);
        meta = add<TEditNumero>("edtMeta", "Meta", orm);
        meta->SetMascaraEdicao(QStringLiteral("###,###,##0.00"));
        comissao = add<TcxMoedaEdit>("edtComissao", "Comissao", orm);
        alheio = add<TZeltEditORM>("edtAlheio", "Nome", outroOrm);
        // alheio names the same property as nome, so a walk that ignored the mapping would
        // overwrite this text with the object's Nome.
        alheio->setText(QStringLiteral("OUTRO"));
        codigo = add<TZeltEditORM>("edtCodigo", "Codigo", orm);
    }
    // T must offer public TabelaORM and NomeCampo members. The control gets the form as its
    // parent, and the returned pointer only lets a test reach it; the fixture deletes nothing
    // itself.
    template <class T>
    T* add(const char* name, const char* campo, TZeltTabelaORM* mapping)
    {
        auto* c = new T(&form);
        c->setObjectName(QString::fromLatin1(name));
        c->TabelaORM = mapping;
        c->NomeCampo = QString::fromLatin1(campo);
        return c;
    }
    QWidget form;
    TZeltTabelaORM* orm;
    TZeltTabelaORM* outroOrm;
    TZeltEditORM* nome;
    TZeltEditORM* inexistente;
    TDatePicker* admissao;
    TEditNumero* meta;
    TcxMoedaEdit* comissao;
    TZeltEditORM* alheio;
    TZeltEditORM* codigo;
};

}  // namespace

TEST(TZeltTabelaORM, AbrirFillsTheMappedControls)
{
    testsupport::DialogScript dialogs;
    dialogs.expectMessage(QStringLiteral("Campo Inexistente da integração ORM inválido."), mrOk);
    FormMapeado f;
    TVendedorTabela v;
    v.Nome = QStringLiteral("ANA PAULA");
    v.Codigo = 101;
    v.Meta = 1234.5;
    v.Admissao = QDate(2024, 5, 10);
    v.Comissao = -99.9;
    f.orm->Abrir(&f.form, &v);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].type, mtError);
    EXPECT_EQ(f.nome->text(), QStringLiteral("ANA PAULA"));
    EXPECT_EQ(f.codigo->text(), QStringLiteral("101"));  // after the missing one: the walk went on
    EXPECT_EQ(f.admissao->Date(), EncodeDate(2024, 5, 10));
    // The edit mask set in the fixture shapes this text: 1234.5 gains a thousands point, a decimal
    // comma and a second decimal, giving 1.234,50.
    EXPECT_EQ(f.meta->text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(f.comissao->Value(), -99.9);
    EXPECT_EQ(f.alheio->text(), QStringLiteral("OUTRO"));  // another mapping's control is left alone
}

TEST(TZeltTabelaORM, SalvarReadsTheControlsBack)
{
    testsupport::DialogScript dialogs;
    dialogs.expectMessage(QStringLiteral("Campo Inexistente"), mrOk);
    FormMapeado f;
    f.nome->setText(QStringLiteral("BRUNO"));
    f.codigo->setText(QStringLiteral("102"));
    f.admissao->SetDate(EncodeDate(2023, 12, 31));
    f.meta->SetValue(500.25);
    f.comissao->SetValue(1234.56);
    TVendedorTabela v;
    // No control maps to Interno, so Salvar must leave this value as it was.
    v.Interno = QStringLiteral("fica");
    f.orm->Salvar(&f.form, &v);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(v.Nome, QStringLiteral("BRUNO"));
    EXPECT_EQ(v.Codigo, 102);
    EXPECT_EQ(v.Admissao, QDate(2023, 12, 31));
    EXPECT_DOUBLE_EQ(v.Meta, 500.25);
    EXPECT_DOUBLE_EQ(v.Comissao, 1234.56);
    EXPECT_EQ(v.Interno, QStringLiteral("fica"));

    // No date is an empty text, an invalid date in the object.
    f.admissao->SetDate(0);
    // Each Salvar meets the missing property again and shows its message again, so the second call
    // needs an expectation of its own.
    dialogs.expectMessage(QStringLiteral("Campo Inexistente"), mrOk);
    f.orm->Salvar(&f.form, &v);
    EXPECT_FALSE(v.Admissao.isValid());
}

TEST(TZeltTabelaORM, AValueThePropertyCannotTakeEndsTheWalk)
{
    testsupport::DialogScript dialogs;
    // The message is still expected although the walk ends early, because inexistente is reached
    // before codigo, the control whose text cannot become an int.
    dialogs.expectMessage(QStringLiteral("Campo Inexistente"), mrOk);
    FormMapeado f;
    f.codigo->setText(QStringLiteral("cento e dois"));
    f.meta->SetValue(7);
    TVendedorTabela v;
    EXPECT_THROW(f.orm->Salvar(&f.form, &v), EConvertError);
    // The conversion fails before anything is assigned, so Codigo keeps its initial 0.
    EXPECT_EQ(v.Codigo, 0);
}

#include "ORMTest.moc"
