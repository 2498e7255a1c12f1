/*
 * Moves values between the Qt properties of a table object and the form controls mapped to them.
 * percorre walks the form, keeps the controls that mapeado accepts, resolves the property and
 * calls the lambda given by Abrir or Salvar, which holds just the reading or writing for each
 * control class. comoTexto and doTexto convert in opposite directions and have to stay in step. An
 * exception stops the walk where it is, leaving the controls or properties handled before it
 * already changed.
 */
#include "client/components/ZeltTabelaORM.h"

#include "client/components/TDatePicker.h"
#include "client/components/TEditNumero.h"
#include "client/components/ZeltEditORM.h"
#include "client/components/ZeltORMBase.h"
#include "client/components/cxCurrencyCalcEdit.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "client/utils/uMensagem.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QMetaProperty>

namespace {

// The mapped control's property name, or nullopt when the control does not
// belong to this mapping.
struct Mapeado {
    QObject* control = nullptr;
    QString campo;
};

// Matches on the identity of the mapping component, so one form can hold controls of several
// mappings and each walk picks up its own.
template <class T>
bool mapeado(QObject* c, const TZeltTabelaORM* orm, Mapeado& out)
{
    auto* t = qobject_cast<T*>(c);
    if (!t || t->TabelaORM != orm)
        return false;
    out = {t, t->NomeCampo};
    return true;
}

// An invalid date becomes empty text, which doTexto turns back into a null QDate.
QString comoTexto(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(v.toDouble());
    case QMetaType::QDate: return v.toDate().isValid() ? DateToStr(FromQDate(v.toDate())) : QString();
    default: return v.toString();
    }
}

QVariant doTexto(const QString& text, const QMetaProperty& p)
{
    // Blank text is caught before the numeric and date conversions and gives 0 or no date instead
    // of an error. For a bool, anything but "True" in any letter case counts as false.
    switch (p.metaType().id()) {
    case QMetaType::Int: return text.trimmed().isEmpty() ? 0 : StrToInt(text);
    case QMetaType::LongLong: return text.trimmed().isEmpty() ? 0 : StrToInt64(text);
    case QMetaType::Double:
    case QMetaType::Float: return text.trimmed().isEmpty() ? 0.0 : StrToFloat(text);
    case QMetaType::QDate: return text.trimmed().isEmpty() ? QDate() : ToQDate(StrToDate(text));
    case QMetaType::Bool: return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    default: return text;
    }
}

void campoInvalido(const QString& nome)
{
    MensagemDlg(QStringLiteral("Campo %1 da integração ORM inválido.").arg(nome), mtError, {mbOK});
}

template <class Fn>
void percorre(QObject* form, const TZeltTabelaORM* orm, TTabela* tabela, Fn fn)
{
    const QMetaObject* mo = tabela->metaObject();
    for (QObject* c : ui::components(form)) {
        Mapeado m;
        if (!mapeado<TZeltEditORM>(c, orm, m) && !mapeado<TDatePicker>(c, orm, m) && !mapeado<TEditNumero>(c, orm, m) &&
            !mapeado<TcxMoedaEdit>(c, orm, m))
            continue;
        // Any property of the object will do here; the class-info markers that TTabela::Fields
        // reads are not consulted.
        const int index = mo->indexOfProperty(m.campo.toLatin1().constData());
        if (index < 0) {
            campoInvalido(m.campo);
            continue;
        }
        fn(m.control, mo->property(index));
    }
}

}  // namespace

void TZeltTabelaORM::Abrir(QObject* FormAtivo, TTabela* Tabela)
{
    percorre(FormAtivo, this, Tabela, [&](QObject* c, const QMetaProperty& p) {
        // The currency edit takes a number, so a string property is parsed with StrToFloat while
        // other types rely on QVariant's own conversion.
        const QVariant v = p.read(Tabela);
        if (auto* e = qobject_cast<TZeltEditORM*>(c))
            e->setText(comoTexto(v));
        else if (auto* d = qobject_cast<TDatePicker*>(c))
            d->SetText(comoTexto(v));
        else if (auto* n = qobject_cast<TEditNumero*>(c))
            n->SetText(comoTexto(v));
        else if (auto* m = qobject_cast<TcxMoedaEdit*>(c))
            m->SetValue(v.typeId() == QMetaType::QString ? StrToFloat(v.toString()) : v.toDouble());
    });
}

void TZeltTabelaORM::Salvar(QObject* FormAtivo, TTabela* Tabela)
{
    percorre(FormAtivo, this, Tabela, [&](QObject* c, const QMetaProperty& p) {
        // The currency edit's text loses its thousands dots first: "1.234,50" becomes "1234,50", a
        // form doTexto can parse when the decimal separator is a comma.
        QString t;
        if (auto* e = qobject_cast<TZeltEditORM*>(c))
            t = e->text();
        else if (auto* d = qobject_cast<TDatePicker*>(c))
            t = d->Text();
        else if (auto* n = qobject_cast<TEditNumero*>(c))
            t = n->Text();
        else if (auto* m = qobject_cast<TcxMoedaEdit*>(c))
            t = m->text().remove(u'.');
        // write reports a refused value only through its result, so it is turned into an exception
        // here.
        if (!p.write(Tabela, doTexto(t, p)))
            throw EConvertError(QStringLiteral("'%1' is not a valid value for %2").arg(t, QLatin1String(p.name())));
    });
}
