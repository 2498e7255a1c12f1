/*
 * Turns entry controls into configuration text and puts such text back into them. tipoConfiguracao
 * classifies the control and both directions switch on its answer: entradasConfiguracao reads a
 * control into entries that textoConfiguracao joins, while aplicaConfiguracao finds an entry with
 * valorDoNome and hands its value to defineValorConfiguracao. Check lists take a route of their
 * own both ways, one entry per item, so the single-value switches pass over them. Nothing is kept
 * between calls; the object name alone ties a control to its text, so renaming a control cuts it
 * off from what was stored under the old name.
 */
#include "client/components/TextoConfiguracao.h"

#include "client/components/TDatePicker.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"

#include <QComboBox>

namespace components {

namespace {

const QString kSeparadorValor = QStringLiteral("||");
const QString kFimEntrada = QStringLiteral(";;");

QString booleano(bool valor) { return valor ? QStringLiteral("True") : QStringLiteral("False"); }

// Items.Text of a list: each item followed by a line break.
QString textoItens(const QStringList& itens)
{
    // The break after the last item too is what lets itensDoTexto restore trailing empty items:
    // "A" and "" become "A", CR LF, CR LF, which splits into three lines and loses just the last.
    QString texto;
    for (const QString& item : itens)
        texto += item + QStringLiteral("\r\n");
    return texto;
}

QString valorSimples(QObject* c, TipoConfiguracao tipo)
{
    // The casts below are not checked, so tipo must be the answer tipoConfiguracao gave for this
    // same control.
    switch (tipo) {
    case TipoConfiguracao::Edit:
    case TipoConfiguracao::ChaveSel: return ui::getValue(c).toString();
    case TipoConfiguracao::Memo: return comCRLF(ui::getValue(c).toString());
    case TipoConfiguracao::RadioGroup: return QString::number(static_cast<TRadioGroup*>(c)->itemIndex());
    case TipoConfiguracao::LookupCombo: {
        const QVariant chave = dynamic_cast<TDBLookupComboBox*>(c)->KeyValue();
        return chave.isNull() ? QString() : data::variantToText(chave);
    }
    case TipoConfiguracao::ComboBox: return QString::number(qobject_cast<QComboBox*>(c)->currentIndex());
    case TipoConfiguracao::CheckBox: return booleano(ui::getValue(c).toBool());
    case TipoConfiguracao::SpinEdit: return QString::number(ui::getValue(c).toInt());
    // Written with DateTimeToStr and read back with StrToDateTime, so text stored under one date
    // format needs the same format settings when it is applied.
    case TipoConfiguracao::DatePicker: return DateTimeToStr(dynamic_cast<TDatePicker*>(c)->Date());
    case TipoConfiguracao::ListBox: return textoItens(ui::getValue(c).toStringList());
    case TipoConfiguracao::CheckList:
    case TipoConfiguracao::Nenhum: break;
    }
    return QString();
}

}  // namespace

TipoConfiguracao tipoConfiguracao(const QObject* c)
{
    // The lookup combo and the date picker are recognised by class before the kind is asked for,
    // because the switch below has no case that leads to them.
    if (dynamic_cast<const TDBLookupComboBox*>(c))
        return TipoConfiguracao::LookupCombo;
    if (dynamic_cast<const TDatePicker*>(c))
        return TipoConfiguracao::DatePicker;
    switch (ui::kindOf(c)) {
    case ui::ControlKind::Edit:
    case ui::ControlKind::NumericEdit: return TipoConfiguracao::Edit;
    case ui::ControlKind::Memo: return TipoConfiguracao::Memo;
    case ui::ControlKind::RadioGroup: return TipoConfiguracao::RadioGroup;
    case ui::ControlKind::ComboBox: return TipoConfiguracao::ComboBox;
    case ui::ControlKind::CheckBox: return TipoConfiguracao::CheckBox;
    case ui::ControlKind::SpinEdit: return TipoConfiguracao::SpinEdit;
    case ui::ControlKind::CheckListBox: return TipoConfiguracao::CheckList;
    case ui::ControlKind::ListBox: return TipoConfiguracao::ListBox;
    case ui::ControlKind::KeyEdit: return TipoConfiguracao::ChaveSel;
    default: return TipoConfiguracao::Nenhum;
    }
}

// Expects bare line feeds: a text that already holds CR LF would come out with a second CR before
// each line feed.
QString comCRLF(QString texto) { return texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
QString semCRLF(QString texto) { return texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QStringList itensDoTexto(const QString& texto)
{
    // Splitting an empty text gives one empty line, which the check below drops, so an empty text
    // means no items rather than one empty item.
    QStringList linhas = semCRLF(texto).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QString textoEntrada(const QString& chave, const QString& valor) { return chave + kSeparadorValor + valor + kFimEntrada; }

QString chaveItem(const QString& nome, int indice)
{
    return nome + QLatin1Char('[') + QString::number(indice) + QLatin1Char(']');
}

QList<EntradaConfiguracao> entradasConfiguracao(QObject* c)
{
    const QString nome = c->objectName();
    const TipoConfiguracao tipo = tipoConfiguracao(c);
    if (tipo == TipoConfiguracao::Nenhum)
        return {};
    if (tipo == TipoConfiguracao::CheckList) {
        const auto* lista = static_cast<TCheckListBox*>(c);
        QList<EntradaConfiguracao> entradas;
        // Items are keyed by position, not by their text, so inserting or reordering items in the
        // list moves the stored marks onto other items.
        for (int i = 0; i < lista->itemTexts().size(); ++i)
            entradas.append({chaveItem(nome, i), booleano(lista->checked(i)), i});
        return entradas;
    }
    return {{nome, valorSimples(c, tipo), -1}};
}

QString textoConfiguracao(QObject* c)
{
    QString texto;
    for (const EntradaConfiguracao& e : entradasConfiguracao(c))
        texto += textoEntrada(e.chave, e.valor);
    return texto;
}

std::optional<QString> valorEntrada(const QString& config, const QString& chave)
{
    // With "edtA||1;;edtB||2;;" and the key "edtB||", the search finds ";;edtB||" at 7 and the
    // entry starts at 9. When a key occurs twice, the first entry is the one used.
    int inicio = -1;
    if (config.startsWith(chave))
        inicio = 0;
    else if (const int p = config.indexOf(kFimEntrada + chave); p >= 0)
        inicio = p + kFimEntrada.size();
    if (inicio < 0)
        return std::nullopt;
    const QString resto = config.mid(inicio);
    // Continuing that example, the rest is "edtB||2;;": the value starts at 4 + 2 = 6, the end
    // mark is at 7, and one character, "2", is returned. Only the first "||" counts, so a value
    // may contain "||" itself.
    const int valor = resto.indexOf(kSeparadorValor) + kSeparadorValor.size();
    const int fim = resto.indexOf(kFimEntrada);
    // An entry without a closing ";;" runs to the end of the text. An empty value comes back as an
    // empty string, which callers can tell from the nullopt of a missing entry.
    return resto.mid(valor, fim < 0 ? -1 : fim - valor);
}

std::optional<QString> valorDoNome(const QString& config, const QString& nome)
{
    return valorEntrada(config, nome + kSeparadorValor);
}

void defineValorConfiguracao(QObject* c, const QString& valor)
{
    switch (tipoConfiguracao(c)) {
    case TipoConfiguracao::Edit:
    case TipoConfiguracao::ChaveSel: ui::setValue(c, valor); break;
    case TipoConfiguracao::Memo: ui::setValue(c, semCRLF(valor)); break;
    case TipoConfiguracao::RadioGroup: static_cast<TRadioGroup*>(c)->setItemIndex(StrToInt(valor)); break;
    case TipoConfiguracao::LookupCombo:
        // Mirrors valorSimples, which writes a null key as empty text.
        dynamic_cast<TDBLookupComboBox*>(c)->SetKeyValue(valor.isEmpty() ? QVariant() : QVariant(valor));
        break;
    case TipoConfiguracao::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(c);
        const int indice = StrToInt(valor);
        // In a combo with 3 items, "2" selects the last one and "3" becomes -1; a stored "-1" is
        // below the count and passes through unchanged.
        combo->setCurrentIndex(indice < combo->count() ? indice : -1);
        break;
    }
    case TipoConfiguracao::CheckBox: ui::setValue(c, StrParaBoolean(valor)); break;
    case TipoConfiguracao::SpinEdit: ui::setValue(c, StrToInt(valor)); break;
    case TipoConfiguracao::DatePicker: dynamic_cast<TDatePicker*>(c)->SetDate(StrToDateTime(valor)); break;
    case TipoConfiguracao::ListBox: ui::setValue(c, itensDoTexto(valor)); break;
    case TipoConfiguracao::CheckList:
    case TipoConfiguracao::Nenhum: break;
    }
}

void aplicaConfiguracao(QObject* c, const QString& config)
{
    const QString nome = c->objectName();
    const TipoConfiguracao tipo = tipoConfiguracao(c);
    if (tipo == TipoConfiguracao::CheckList) {
        auto* lista = static_cast<TCheckListBox*>(c);
        // Walks the items the list has now, so stored entries for positions past its end are
        // ignored.
        for (int i = 0; i < lista->itemTexts().size(); ++i)
            if (const std::optional<QString> v = valorDoNome(config, chaveItem(nome, i)))
                lista->setChecked(i, StrParaBoolean(*v));
        return;
    }
    if (tipo == TipoConfiguracao::Nenhum)
        return;
    if (const std::optional<QString> valor = valorDoNome(config, nome))
        defineValorConfiguracao(c, *valor);
}

}  // namespace components
