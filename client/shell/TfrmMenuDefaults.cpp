// The saved screen defaults of the main window: composing a container's
// controls into the defaults text, applying the text back, and the form's row
// in cdsDefault.
#include "client/shell/TfrmMenu.h"

#include "client/components/TDatePicker.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"

#include <QComboBox>
#include <QListWidget>

namespace shell {

namespace {

const QString kSeparadorValor = QStringLiteral("||");
const QString kFimEntrada = QStringLiteral(";;");
const QString kVerdadeiro = QStringLiteral("True");
const QString kFalso = QStringLiteral("False");

// The control classes of the defaults, each tested on its own (the kit's
// data-aware twins are other classes and are not among them).
enum class TipoDefault { Nenhum, Edit, Memo, RadioGroup, LookupCombo, ComboBox, CheckBox, SpinEdit, CheckList, DatePicker, ListBox, ChaveSel };

TipoDefault tipoDefault(const QObject* c)
{
    if (dynamic_cast<const TDBLookupComboBox*>(c))
        return TipoDefault::LookupCombo;
    if (dynamic_cast<const TDatePicker*>(c))
        return TipoDefault::DatePicker;
    switch (ui::kindOf(c)) {
    case ui::ControlKind::Edit:
    case ui::ControlKind::NumericEdit: return TipoDefault::Edit;
    case ui::ControlKind::Memo: return TipoDefault::Memo;
    case ui::ControlKind::RadioGroup: return TipoDefault::RadioGroup;
    case ui::ControlKind::ComboBox: return TipoDefault::ComboBox;
    case ui::ControlKind::CheckBox: return TipoDefault::CheckBox;
    case ui::ControlKind::SpinEdit: return TipoDefault::SpinEdit;
    case ui::ControlKind::CheckListBox: return TipoDefault::CheckList;
    case ui::ControlKind::ListBox: return TipoDefault::ListBox;
    case ui::ControlKind::KeyEdit: return TipoDefault::ChaveSel;
    default: return TipoDefault::Nenhum;
    }
}

// Line breaks are kept as the stored texts of the family have them (CR LF).
QString comCRLF(QString texto) { return texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
QString semCRLF(QString texto) { return texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QString booleano(bool valor) { return valor ? kVerdadeiro : kFalso; }

QString entrada(const QString& chave, const QString& valor) { return chave + kSeparadorValor + valor + kFimEntrada; }

QString chaveItem(const QString& nome, int indice)
{
    return nome + QLatin1Char('[') + QString::number(indice) + QLatin1Char(']');
}

// Items.Text of a list: each item followed by a line break.
QString textoItens(const QStringList& itens)
{
    QString texto;
    for (const QString& item : itens)
        texto += item + QStringLiteral("\r\n");
    return texto;
}

// Items.Text := texto: one item a line; a last line break adds no empty item.
QStringList itensDoTexto(const QString& texto)
{
    QStringList linhas = semCRLF(texto).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QString compoe(QObject* c)
{
    const QString nome = c->objectName();
    switch (tipoDefault(c)) {
    case TipoDefault::Edit: return entrada(nome, ui::getValue(c).toString());
    case TipoDefault::Memo: return entrada(nome, comCRLF(ui::getValue(c).toString()));
    case TipoDefault::RadioGroup: return entrada(nome, QString::number(static_cast<TRadioGroup*>(c)->itemIndex()));
    case TipoDefault::LookupCombo: {
        const QVariant chave = dynamic_cast<TDBLookupComboBox*>(c)->KeyValue();
        return entrada(nome, chave.isNull() ? QString() : data::variantToText(chave));
    }
    case TipoDefault::ComboBox: return entrada(nome, QString::number(qobject_cast<QComboBox*>(c)->currentIndex()));
    case TipoDefault::CheckBox: return entrada(nome, booleano(ui::getValue(c).toBool()));
    case TipoDefault::SpinEdit: return entrada(nome, QString::number(ui::getValue(c).toInt()));
    case TipoDefault::CheckList: {
        const auto* lista = static_cast<TCheckListBox*>(c);
        QString texto;
        for (int i = 0; i < lista->itemTexts().size(); ++i)
            texto += entrada(chaveItem(nome, i), booleano(lista->checked(i)));
        return texto;
    }
    case TipoDefault::DatePicker: return entrada(nome, DateTimeToStr(dynamic_cast<TDatePicker*>(c)->Date()));
    case TipoDefault::ListBox: return entrada(nome, textoItens(ui::getValue(c).toStringList()));
    case TipoDefault::ChaveSel: return entrada(nome, ui::getValue(c).toString());
    case TipoDefault::Nenhum: break;
    }
    return QString();
}

void aplica(QObject* c, const QString& config)
{
    const QString nome = c->objectName();
    if (tipoDefault(c) == TipoDefault::CheckList) {
        auto* lista = static_cast<TCheckListBox*>(c);
        for (int i = 0; i < lista->itemTexts().size(); ++i)
            if (const std::optional<QString> v = valorDefault(config, chaveItem(nome, i) + kSeparadorValor))
                lista->setChecked(i, StrParaBoolean(*v));
        return;
    }
    if (tipoDefault(c) == TipoDefault::Nenhum)
        return;
    const std::optional<QString> valor = valorDefault(config, nome + kSeparadorValor);
    if (!valor)
        return;
    switch (tipoDefault(c)) {
    case TipoDefault::Edit:
    case TipoDefault::ChaveSel: ui::setValue(c, *valor); break;
    case TipoDefault::Memo: ui::setValue(c, semCRLF(*valor)); break;
    case TipoDefault::RadioGroup: static_cast<TRadioGroup*>(c)->setItemIndex(StrToInt(*valor)); break;
    case TipoDefault::LookupCombo:
        dynamic_cast<TDBLookupComboBox*>(c)->SetKeyValue(valor->isEmpty() ? QVariant() : QVariant(*valor));
        break;
    case TipoDefault::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(c);
        const int indice = StrToInt(*valor);
        combo->setCurrentIndex(indice < combo->count() ? indice : -1);
        break;
    }
    case TipoDefault::CheckBox: ui::setValue(c, StrParaBoolean(*valor)); break;
    case TipoDefault::SpinEdit: ui::setValue(c, StrToInt(*valor)); break;
    case TipoDefault::DatePicker: dynamic_cast<TDatePicker*>(c)->SetDate(StrToDateTime(*valor)); break;
    case TipoDefault::ListBox: ui::setValue(c, itensDoTexto(*valor)); break;
    case TipoDefault::CheckList:
    case TipoDefault::Nenhum: break;
    }
}

}  // namespace

std::optional<QString> valorDefault(const QString& config, const QString& chave)
{
    int inicio = -1;
    if (config.startsWith(chave))
        inicio = 0;
    else if (const int p = config.indexOf(kFimEntrada + chave); p >= 0)
        inicio = p + kFimEntrada.size();
    if (inicio < 0)
        return std::nullopt;
    const QString resto = config.mid(inicio);
    const int valor = resto.indexOf(kSeparadorValor) + kSeparadorValor.size();
    const int fim = resto.indexOf(kFimEntrada);
    return resto.mid(valor, fim < 0 ? -1 : fim - valor);
}

}  // namespace shell

void TfrmMenu::ObjetoToDefault(QObject* PForm, QWidget* PPai)
{
    ui::walkControls(PForm, PPai, [this](QObject* c) { Config += shell::compoe(c); });
}

void TfrmMenu::DefaultToObjeto(QObject* PForm, QWidget* PPai)
{
    ui::walkControls(PForm, PPai, [this](QObject* c) { shell::aplica(c, Config); });
}

void TfrmMenu::GravaDefault(QObject* PForm, QWidget* PPai, bool PGravar)
{
    if (PGravar) {
        Config.clear();
        ObjetoToDefault(PForm, PPai);
        return;
    }
    gravaNoBanco(PForm, PPai);
}

void TfrmMenu::RestauraDefault(QObject* PForm, QWidget* PPai, bool PGravar)
{
    if (PGravar) {
        DefaultToObjeto(PForm, PPai);
        return;
    }
    restauraDoBanco(PForm, PPai);
}

void TfrmMenu::RestauraDefault(QObject* PForm, QWidget* PPai) { RestauraDefault(PForm, PPai, false); }
