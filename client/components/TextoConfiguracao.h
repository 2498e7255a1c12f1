#pragma once
// The configuration text of a screen's entry controls, shared by the saved
// screen defaults of the main window and the export-period configurations of
// the general data module: a run of entries "name||value;;" (a check-list
// item "name[index]||True;;"), nothing escaped, so a value holding ";;" comes
// back cut there. Reading an entry finds its key at the start of the text or
// right after a ";;", so "DataFim||" never matches inside "edtDataFim||".
//
// The classes kept: plain edits (numeric ones included), memos, radio groups
// (index), the lookup combo (key as text, empty for null), combo boxes (index,
// -1 for none), check boxes ("True"/"False"), spin edits, check lists, the
// system's date picker (DateTimeToStr), list boxes (each item followed by a
// line break) and key edits (their typed key). The kit's data-aware twins are
// other classes and are not kept. Line breaks are stored as CR LF.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QObject;

namespace components {

enum class TipoConfiguracao {
    Nenhum, Edit, Memo, RadioGroup, LookupCombo, ComboBox, CheckBox, SpinEdit, CheckList, DatePicker, ListBox, ChaveSel
};

TipoConfiguracao tipoConfiguracao(const QObject* c);

// One entry of a control: its key (the control's name, or name[i] for a
// check-list item) and its value as text.
struct EntradaConfiguracao {
    QString chave;
    QString valor;
    int item = -1;  // the check-list item, -1 for other controls
};
// The entries of a control, in order; none for a class that is not kept.
QList<EntradaConfiguracao> entradasConfiguracao(QObject* c);
// The entries of a control as text.
QString textoConfiguracao(QObject* c);
QString textoEntrada(const QString& chave, const QString& valor);
QString chaveItem(const QString& nome, int indice);

// The value of an entry, or nullopt when the text has no entry of that key
// (the key includes its "||").
std::optional<QString> valorEntrada(const QString& config, const QString& chave);
// The same by the entry's name (without "||").
std::optional<QString> valorDoNome(const QString& config, const QString& nome);

// Sets a control of a kept class from an entry's text: a number or date that
// does not convert raises EConvertError; a combo index beyond its items leaves
// it without choice.
void defineValorConfiguracao(QObject* c, const QString& valor);
// Applies a text to a control as the saved defaults do: a missing entry (or
// check-list item) leaves it as it is.
void aplicaConfiguracao(QObject* c, const QString& config);

// Line breaks as the stored texts keep them (CR LF) and back.
QString comCRLF(QString texto);
QString semCRLF(QString texto);
// Items.Text := texto: one item a line; a last line break adds no empty item.
QStringList itensDoTexto(const QString& texto);

}  // namespace components
