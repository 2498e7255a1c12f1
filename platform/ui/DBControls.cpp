/*
 * Ties Qt widgets to one dataset field each through a data link. The link's OnDataChange leads to
 * showField, which copies the field into the widget, while user input goes the other way, in the
 * editing controls, through link_.WriteField. Handlers for user changes generally ask beginChange
 * first, so a refused edit leaves the record as it was, and showField then puts the field's value
 * back where the widget had already moved. Where a widget signal also fires for changes made by
 * code, showing_ is raised around the update so that showing a value is not taken for a user's
 * choice. Text controls also mark the link as modified and settle pending text with UpdateRecord
 * when the focus leaves.
 */
#include "platform/ui/DBControls.h"

#include "platform/data/Formats.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

namespace {

// Keys that change the text of an edit.
bool changesText(QKeyEvent* e)
{
    // Tested first because these shortcuts usually carry Ctrl or Meta, and the modifier test below
    // would dismiss them.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteStartOfWord))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    // Any other Ctrl or Meta combination, such as Ctrl+C, counts as leaving the text alone, even
    // if the event carries a character.
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    // Arrows carry no text and Escape carries a control character, so neither counts as a change.
    return !t.isEmpty() && t.at(0).isPrint();
}

// Keys that change the text of this line edit: Backspace at its start and
// Delete at its end, with nothing selected, leave it as it is.
bool changesText(const QLineEdit& edit, QKeyEvent* e)
{
    if (!changesText(e))
        return false;
    // A selection is deleted wherever the cursor stands, so the position tests below apply only
    // without one. Combinations with Ctrl or Meta skip them too.
    if (edit.hasSelectedText() || e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    if (e->key() == Qt::Key_Backspace)
        return edit.cursorPosition() > 0;
    // In "abc" with the cursor at 3, Delete has nothing to remove and the dataset is not put into
    // edit mode for it.
    if (e->key() == Qt::Key_Delete)
        return edit.cursorPosition() < edit.text().size();
    return true;
}

// Asks for editing before a change; false (the change is refused) when the
// field cannot be changed or the dataset refused to edit.
bool beginChange(TFieldDataLink& link)
{
    // Stays false when Edit throws inside guarded, so an error and a plain refusal end the same
    // way for the caller: a beep and false.
    bool ok = false;
    ui::guarded([&] { ok = link.Edit(); });
    if (!ok)
        QApplication::beep();
    return ok;
}

}  // namespace

// ---- TDBEdit ----

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    ui::setKind(this, ui::ControlKind::DBEdit);
    // A one-line field: a line break pasted or typed into it becomes a space.
    ui::keepOneLine(this);
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] { writeField(); };
    link_.OnActiveChange = [this] { updateReadOnly(); };
    link_.OnEditingChange = [this] { updateReadOnly(); };
    // textEdited comes only from the user, not from setText, so this class needs no showing_ flag.
    // markTyped must run before writeField, because it saves the field's value from before the
    // typing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        markTyped();
        // Written at once when it converts, so a post made while the focus is
        // still here keeps it; otherwise it waits for the exit, which reports it.
        try {
            writeField();
        } catch (const EConvertError&) {
        } catch (const EDatabaseError&) {
        }
    });
    updateReadOnly();
}

void TDBEdit::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    updateReadOnly();
}

// Follows CanModify instead of storing a state of its own, which is why the link's activity and
// editing callbacks both lead here.
void TDBEdit::updateReadOnly() { setReadOnly(!link_.CanModify()); }

void TDBEdit::showField()
{
    updateReadOnly();
    const TField* f = Field();
    QString t;
    if (f) {
        // With the focus the edit holds the plain value for typing; without it, the formatted
        // display text. The focus events call showField to switch between the two.
        t = hasFocus() ? f->AsString() : f->DisplayText();
        // A text field's size limits the typing, unless the screen set a limit
        // of its own (a key of at most so many digits, a code the calculation
        // carries shorter than its column), which stays.
        // The size counts characters: an emoji at the limit is never cut in half.
        if (maxLength() == fieldMaxLength_ && ui::characterLimit(this) == fieldCharacters_) {
            // Only string fields other than memos hand over their Size; other types pass 0.
            const int size = data::isStringType(f->DataType()) && f->DataType() != ftMemo ? f->Size : 0;
            ui::limitCharacters(this, size, true);
            // Keeps what the edit reports after the limit is set, because the test above compares
            // those same readings. Once a screen sets a different limit they no longer match, and
            // this block leaves that limit alone.
            fieldMaxLength_ = maxLength();
            fieldCharacters_ = ui::characterLimit(this);
        }
    }
    // A stored value with a line break shows as one line, as the edit keeps it.
    if (text() != ui::oneLine(t))
        setText(t);
    // Clears Qt's own modified flag, which is separate from the link's. setText would clear it
    // too, but it is skipped when the text already matches.
    setModified(false);
}

// Empty text clears the field to null instead of storing an empty string. Conversion errors pass
// to the caller: the typing handler swallows them, and the exit reports them.
void TDBEdit::writeField()
{
    const QString t = text();
    link_.WriteField([&](TField& f) {
        if (t.isEmpty())
            f.Clear();
        else
            f.SetAsString(t);
    });
}

// For values set by code: no beep and no guarded, so a failed write throws to the caller and Reset
// is not reached.
void TDBEdit::setValue(const QVariant& v)
{
    link_.WriteField([&](TField& f) { f.SetAsVariant(v); });
    link_.Reset();
}

// Escape is used up here only while typing is pending; otherwise it goes on to QLineEdit. A key
// that would change the text is swallowed when editing is refused, so the edit never shows text
// the record did not accept. Testing isReadOnly first avoids asking the dataset, and beeping, for
// a field that cannot be changed.
void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && dropTyping()) {
        e->accept();
        return;
    }
    if (changesText(*this, e) && !isReadOnly() && !beginChange(link_)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::markTyped()
{
    // Only the first change of a series saves the old value. With 10 in the field, typing 5 keeps
    // 10 in before_, and a further digit does not replace it with 105 while the link still counts
    // as modified.
    if (!link_.GetModified())
        before_ = Field() ? Field()->AsVariant() : QVariant();
    link_.Modified();
}

// Writes before_ back instead of just redrawing, because the typing handler may already have
// stored the new text in the field. The result tells keyPressEvent whether Escape was used.
bool TDBEdit::dropTyping()
{
    if (!link_.GetModified())
        return false;
    ui::guarded([this] { link_.WriteField([this](TField& f) { f.SetAsVariant(before_); }); });
    link_.Reset();
    selectAll();
    return true;
}

void TDBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Pending typing is left as it is. When a failed exit returns the focus here, showField would
    // replace the rejected text the user has to correct.
    if (!link_.GetModified())
        showField();
}

// Settles pending typing on exit. On success showField runs without the focus and so shows the
// formatted text; on failure the focus returns and the typed text is not redrawn.
void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A focus loss that arrives while UpdateRecord is still running must not start a second one.
    if (exiting_)
        return;
    exiting_ = true;
    bool ok = true;
    if (link_.GetModified())
        ok = ui::guarded([this] { link_.UpdateRecord(); });
    if (ok)
        showField();
    else
        setFocus();
    exiting_ = false;
}

// ---- TDBMemo ----

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    ui::setKind(this, ui::ControlKind::DBMemo);
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] { writeField(); };
    // Unlike textEdited, textChanged also fires for setPlainText, so showing_ keeps a displayed
    // value from being written back. A database error is swallowed here, but the link is already
    // marked as modified, so focusOutEvent tries again and reports it.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        link_.Modified();
        try {
            writeField();
        } catch (const EDatabaseError&) {
        }
    });
}

void TDBMemo::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

void TDBMemo::showField()
{
    setReadOnly(!link_.CanModify());
    const TField* f = Field();
    const QString t = f ? f->AsString() : QString();
    // Replacing equal text would reset the cursor and the undo history, for example when a
    // keystroke just written to the field comes back as a data change.
    if (toPlainText() != t) {
        showing_ = true;
        setPlainText(t);
        showing_ = false;
    }
}

void TDBMemo::writeField()
{
    const QString t = toPlainText();
    link_.WriteField([&](TField& f) {
        if (t.isEmpty())
            f.Clear();
        else
            f.SetAsString(t);
    });
}

void TDBMemo::setValue(const QVariant& v)
{
    link_.WriteField([&](TField& f) { f.SetAsVariant(v); });
    link_.Reset();
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    if (changesText(e) && !isReadOnly() && !beginChange(link_)) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (link_.GetModified() && !ui::guarded([this] { link_.UpdateRecord(); }))
        setFocus();
}

// ---- TDBCheckBox ----

TDBCheckBox::TDBCheckBox(QWidget* parent) : TDBCheckBox(QString(), parent) {}

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    ui::setKind(this, ui::ControlKind::DBCheckBox);
    link_.OnDataChange = [this] { showField(); };
    // With no field attached yet, FieldState gives the grey state, so a new box starts grey and
    // not unchecked.
    showField();
}

void TDBCheckBox::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

namespace {
// The list holds alternatives separated by semicolons, compared without regard to case: "yes" is
// found in "Y;Yes". An empty list still has one empty part, so it matches an empty value.
bool inList(const QString& value, const QString& list)
{
    const QStringList parts = list.split(u';');
    for (const QString& p : parts)
        if (p.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
// The first alternative is the one stored: "Y;Yes" recognises both but writes "Y".
QString firstOf(const QString& list) { return list.section(u';', 0, 0); }
}  // namespace

// No field, a null value and a value in neither list all give grey. A boolean field is compared as
// the text True or False, so the lists must contain those words for it to show as checked or
// unchecked. The checked list is tried first and wins if both contain the value.
Qt::CheckState TDBCheckBox::FieldState() const
{
    const TField* f = Field();
    if (!f || f->IsNull())
        return Qt::PartiallyChecked;
    const QString v = f->DataType() == ftBoolean ? (f->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False")) : f->AsString();
    if (inList(v, ValueChecked))
        return Qt::Checked;
    if (inList(v, ValueUnchecked))
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

void TDBCheckBox::showField()
{
    showing_ = true;
    // The grey state shows even when the user may not choose it.
    setCheckState(FieldState());
    showing_ = false;
}

// Qt calls this on a click to move to the next state. Checked goes to unchecked, unchecked to grey
// when allowGrayed_ is set and otherwise to checked, and grey to checked. The new state is written
// to the field, never set on the box directly; showField then reads it back, so a failed write
// leaves the box showing what the field holds.
void TDBCheckBox::nextCheckState()
{
    if (!link_.CanModify() || !beginChange(link_))
        return;
    Qt::CheckState next;
    if (checkState() == Qt::Checked)
        next = Qt::Unchecked;
    else if (checkState() == Qt::Unchecked && allowGrayed_)
        next = Qt::PartiallyChecked;
    else if (checkState() == Qt::PartiallyChecked)
        next = Qt::Checked;
    else
        next = Qt::Checked;
    ui::guarded([&] {
        link_.WriteField([&](TField& f) {
            // Grey is stored as null, which FieldState reads back as grey.
            if (next == Qt::PartiallyChecked) {
                f.Clear();
            } else {
                const QString v = firstOf(next == Qt::Checked ? ValueChecked : ValueUnchecked);
                if (f.DataType() == ftBoolean)
                    f.SetAsBoolean(next == Qt::Checked);
                else
                    f.SetAsString(v);
            }
        });
    });
    showField();
}

QVariant TDBCheckBox::value() const
{
    const TField* f = Field();
    return f ? f->AsString() : QString();
}

void TDBCheckBox::setValue(const QVariant& v)
{
    link_.WriteField([&](TField& f) { f.SetAsVariant(v); });
    showField();
}

// ---- TDBComboBox ----

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent)
{
    ui::setKind(this, ui::ControlKind::DBComboBox);
    link_.OnDataChange = [this] { showField(); };
    link_.OnUpdateData = [this] { writeField(); };
    // activated fires only for a user's choice, but also when the current item is picked again,
    // hence the comparison in Change.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!showing_)
            Change();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Only text typed by the user counts: showing_ filters out what showField and SetItems put
        // there, and the focus test filters out other changes made by code.
        if (showing_ || !isEditable() || !hasFocus())
            return;
        link_.Modified();
        try {
            writeField();
        } catch (const EDatabaseError&) {
        }
    });
}

// onChange is emitted even when the chosen value equals the field's, and when there is no field at
// all, but not after a refused edit or a failed update. In those two cases the combo returns to
// the field's value.
void TDBComboBox::Change()
{
    // Choosing what the field holds already changes nothing: the record
    // stays as it is.
    if (Field() && chosenValue() != Field()->AsString()) {
        if (!beginChange(link_)) {
            showField();
            return;
        }
        link_.Modified();
        if (!ui::guarded([this] { link_.UpdateRecord(); })) {
            showField();
            return;
        }
    }
    emit onChange();
}

void TDBComboBox::SetItems(const QStringList& items)
{
    showing_ = true;
    clear();
    addItems(items);
    showing_ = false;
    // Refilling the items lost the current choice, so it is looked up again from the field.
    showField();
}

void TDBComboBox::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

// Values runs parallel to the items, and a missing or empty entry falls back to the item's text.
// With items "Open" and "Closed" and Values holding only "A", item 0 stands for "A" and item 1 for
// "Closed". An index outside the list gives an empty string.
QString TDBComboBox::ItemValue(int i) const
{
    if (i >= 0 && i < Values.size() && !Values[i].isEmpty())
        return Values[i];
    return i >= 0 && i < count() ? itemText(i) : QString();
}

void TDBComboBox::showField()
{
    showing_ = true;
    const TField* f = Field();
    const QString v = f ? f->AsString() : QString();
    int index = -1;
    for (int i = 0; i < count(); ++i)
        if (ItemValue(i) == v) {
            index = i;
            break;
        }
    // With no matching item the index is -1 and nothing is chosen; an editable combo still shows
    // the stored value as text.
    setCurrentIndex(index);
    if (isEditable() && index < 0)
        setEditText(v);
    showing_ = false;
}

QString TDBComboBox::chosenValue() const
{
    if (!isEditable())
        return ItemValue(currentIndex());
    // Typed text that names an item stores that item's value.
    const QString typed = currentText();
    QString out = typed;
    // Runs through to the end, so among items with the same text the last one decides. Text that
    // names no item is stored as typed.
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == typed)
            out = ItemValue(i);
    return out;
}

void TDBComboBox::writeField()
{
    const QString out = chosenValue();
    link_.WriteField([&](TField& f) {
        if (out.isEmpty())
            f.Clear();
        else
            f.SetAsString(out);
    });
}

void TDBComboBox::setValue(const QVariant& v)
{
    link_.WriteField([&](TField& f) { f.SetAsVariant(v); });
    showField();
}

void TDBComboBox::keyPressEvent(QKeyEvent* e)
{
    // The arrows choose another item, or none past the ends: a choice comes
    // to Change, which asks for editing when the value changes.
    if (changesText(e) && !beginChange(link_)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TDBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (link_.GetModified() && !ui::guarded([this] { link_.UpdateRecord(); }))
        setFocus();
}

// ---- TDBLookupComboBox ----

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    ui::setKind(this, ui::ControlKind::DBLookupCombo);
    // link_ leads to the field that stores the key, list_ to the dataset that offers the choices.
    // The items are rebuilt when the list dataset opens, closes or changes layout; list_ gets no
    // OnDataChange here, so edits to its rows do not rebuild them by themselves.
    link_.OnDataChange = [this] { showField(); };
    list_.OnActiveChange = [this] { RefreshList(); };
    list_.OnLayoutChange = [this] { RefreshList(); };
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!showing_)
            chosen(index);
    });
}

void TDBLookupComboBox::SetListSource(TDataSource* ds)
{
    list_.SetDataSource(ds);
    RefreshList();
}

// The setters rebuild the list at once. It stays empty until a key field is named, and with the
// list dataset open a field name it lacks throws from here.
void TDBLookupComboBox::SetKeyField(const QString& f)
{
    KeyField = f;
    RefreshList();
}

void TDBLookupComboBox::SetListField(const QString& f)
{
    ListField = f;
    RefreshList();
}

void TDBLookupComboBox::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

// Fills the items and keys_ in step, so that keys_[i] is the key of item i; chosen and SetKeyValue
// rely on this. With the list closed or no key field, both end up empty.
void TDBLookupComboBox::RefreshList()
{
    showing_ = true;
    clear();
    keys_.clear();
    TClientDataSet* ds = list_.DataSet();
    if (list_.Active() && !KeyField.isEmpty()) {
        TField* key = ds->FindField(KeyField);
        // ListField may name several fields separated by semicolons, but only the first is shown:
        // "NAME;CITY" shows NAME. When it is empty the key itself is shown.
        TField* shown = ds->FindField(ListField.isEmpty() ? KeyField : ListField.section(u';', 0, 0));
        if (!key || !shown)
            throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(key ? ListField : KeyField));
        // Read through a clone so the list dataset's cursor stays where it is.
        TClientDataSet clone;
        clone.CloneCursor(*ds, false, false);
        TField& k = clone.FieldByName(key->FieldName);
        TField& s = clone.FieldByName(shown->FieldName);
        for (clone.First(); !clone.Eof(); clone.Next()) {
            keys_ << k.AsVariant();
            addItem(s.DisplayText());
        }
    }
    showing_ = false;
    // Clearing the items dropped the choice. It comes back from the field, or from key_ when the
    // combo is used without one.
    if (Field())
        showField();
    else
        SetKeyValue(key_);
}

// Keys match by value or by their text, so the number 5 finds a key stored as "5". A null key
// chooses nothing. A key missing from the list also shows no choice but stays in key_, so a later
// RefreshList can find it.
void TDBLookupComboBox::SetKeyValue(const QVariant& key)
{
    showing_ = true;
    int index = -1;
    if (!key.isNull())
        for (int i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key || keys_[i].toString() == key.toString()) {
                index = i;
                break;
            }
    const bool changed = !(key_ == key);
    key_ = key.isNull() ? QVariant() : key;
    setCurrentIndex(index);
    showing_ = false;
    // Emitted last, so a slot that reads the combo finds the new key and index already in place.
    if (changed)
        emit keyValueChanged();
}

void TDBLookupComboBox::showField()
{
    const TField* f = Field();
    // A combo with no field name keeps the key given through SetKeyValue. One that names a field
    // it cannot reach, such as with a closed dataset, is emptied.
    if (f || !link_.FieldName().isEmpty())
        SetKeyValue(f && !f->IsNull() ? f->AsVariant() : QVariant());
}

void TDBLookupComboBox::chosen(int index)
{
    const QVariant key = index >= 0 && index < keys_.size() ? keys_[index] : QVariant();
    const TField* f = Field();
    // Null equals only null here, and other keys are compared as text. Choosing the key the field
    // already holds therefore does not put the record into edit mode.
    const bool same = f && (f->IsNull() ? key.isNull() : !key.isNull() && f->AsString() == key.toString());
    if (!link_.FieldName().isEmpty() && !same) {
        if (!beginChange(link_)) {
            showField();
            return;
        }
        if (!ui::guarded([&] { link_.WriteField([&](TField& f) { f.SetAsVariant(key); }); })) {
            showField();
            return;
        }
    }
    SetKeyValue(key);
}

void TDBLookupComboBox::setValue(const QVariant& v)
{
    if (!link_.FieldName().isEmpty())
        link_.WriteField([&](TField& f) { f.SetAsVariant(v); });
    // An empty string counts as no key, so the combo shows no choice instead of searching for an
    // empty key.
    SetKeyValue(v.typeId() == QMetaType::QString && v.toString().isEmpty() ? QVariant() : v);
}

// ---- TDBRadioGroup ----

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : TDBRadioGroup(QString(), parent) {}

TDBRadioGroup::TDBRadioGroup(const QString& caption, QWidget* parent) : TRadioGroup(caption, parent)
{
    ui::setKind(this, ui::ControlKind::DBRadioGroup);
    link_.OnDataChange = [this] { showField(); };
    // showing_ keeps an index set by showField from being written back as if the user had chosen
    // it.
    connect(this, &TRadioGroup::itemIndexChanged, this, [this](int index) {
        if (!showing_)
            chosen(index);
    });
}

QString TDBRadioGroup::ItemValue(int i) const
{
    if (i >= 0 && i < Values.size() && !Values[i].isEmpty())
        return Values[i];
    return items().value(i);
}

QString TDBRadioGroup::Value() const { return itemIndex() >= 0 ? ItemValue(itemIndex()) : QString(); }

void TDBRadioGroup::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

void TDBRadioGroup::showField()
{
    showing_ = true;
    const TField* f = Field();
    const QString v = f ? f->AsString() : QString();
    int index = -1;
    for (int i = 0; i < items().size(); ++i)
        if (ItemValue(i) == v) {
            index = i;
            break;
        }
    setItemIndex(index);
    showing_ = false;
}

// The button has already moved when this runs, so a refused edit or a failed write calls showField
// to return to the field's value. An index below 0 clears the field.
void TDBRadioGroup::chosen(int index)
{
    if (!beginChange(link_) || !ui::guarded([&] {
            link_.WriteField([&](TField& f) {
                if (index < 0)
                    f.Clear();
                else
                    f.SetAsString(ItemValue(index));
            });
        }))
        showField();
}

void TDBRadioGroup::setValue(const QVariant& v)
{
    link_.WriteField([&](TField& f) { f.SetAsVariant(v); });
    showField();
}

// ---- TDBCheckListBox ----

TDBCheckListBox::TDBCheckListBox(QWidget* parent) : TCheckListBox(parent)
{
    ui::setKind(this, ui::ControlKind::DBCheckListBox);
    link_.OnDataChange = [this] { showField(); };
    connect(this, &TCheckListBox::clickCheck, this, [this](int index) {
        if (!showing_)
            clicked(index);
    });
}

void TDBCheckListBox::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

void TDBCheckListBox::showField()
{
    showing_ = true;
    const TField* f = Field();
    setStates(f ? f->AsString() : QString());
    showing_ = false;
}

void TDBCheckListBox::clicked(int)
{
    // Read before beginChange, because starting to edit may bring a data change whose showField
    // would put the old marks over the click.
    const QString s = states();
    if (!beginChange(link_) || !ui::guarded([&] { link_.WriteField([&](TField& f) { f.SetAsString(s); }); }))
        showField();
}

void TDBCheckListBox::setValue(const QVariant& v)
{
    const QString s = v.toString();
    // The whole string is checked before the write, so "0120" throws at the 2 and leaves the field
    // untouched. An empty string passes.
    for (QChar c : s)
        if (c != u'0' && c != u'1')
            throw EConvertError(QStringLiteral("'%1' não é um valor de marcação válido").arg(s));
    link_.WriteField([&](TField& f) { f.SetAsString(s); });
    showField();
}

// ---- TDBSpinEdit ----

TDBSpinEdit::TDBSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    ui::setKind(this, ui::ControlKind::DBSpinEdit);
    // QSpinBox allows 0 to 99 by default and would cut a field value of 250 down to 99.
    setRange(-2147483647, 2147483647);
    link_.OnDataChange = [this] { showField(); };
    // Handles both typing and stepping, for which keyPressEvent and stepBy have already asked for
    // editing.
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (showing_)
            return;
        if (!ui::guarded([&] { link_.WriteField([&](TField& f) { f.SetAsInteger(v); }); }))
            showField();
    });
}

void TDBSpinEdit::SetReadOnly(bool on)
{
    link_.ReadOnly = on;
    showField();
}

void TDBSpinEdit::showField()
{
    showing_ = true;
    setReadOnly(!link_.CanModify());
    const TField* f = Field();
    // A null field shows 0 but stays null, since showing_ stops the value from being written. The
    // call is qualified because this class's own setValue writes to the field.
    QSpinBox::setValue(f && !f->IsNull() ? f->AsInteger() : 0);
    showing_ = false;
}

void TDBSpinEdit::keyPressEvent(QKeyEvent* e)
{
    // The arrows come to stepBy.
    if (changesText(e) && !beginChange(link_)) {
        e->accept();
        return;
    }
    QSpinBox::keyPressEvent(e);
}

// Works out where the step would land before asking for editing. With a maximum of 100 and a step
// of 5, 98 aims at 103, is held to 100 and goes ahead; at 100 the target equals the value and the
// record is left alone. The sum uses 64 bits because near the ends of the range it would overflow
// an int. A wrapping spin box does move at its bound, so it goes on.
void TDBSpinEdit::stepBy(int steps)
{
    // A step against the bound moves nothing.
    const qint64 target = std::clamp(qint64(QSpinBox::value()) + qint64(steps) * singleStep(), qint64(minimum()),
                                     qint64(maximum()));
    if (target == QSpinBox::value() && !wrapping())
        return;
    if (!beginChange(link_))
        return;
    QSpinBox::stepBy(steps);
}

void TDBSpinEdit::setValue(const QVariant& v)
{
    bool ok = false;
    // Converted through text: " 12 " gives 12, while an empty value or "1.5" throws before the
    // field is touched.
    const int i = v.toString().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    link_.WriteField([&](TField& f) { f.SetAsInteger(i); });
    showField();
}

// ---- TDBText ----

TDBText::TDBText(QWidget* parent) : QLabel(parent)
{
    ui::setKind(this, ui::ControlKind::DBText);
    // The label only shows, so the link needs no callback for writing.
    link_.OnDataChange = [this] { showField(); };
}

void TDBText::showField()
{
    const TField* f = Field();
    setText(f ? f->DisplayText() : QString());
}
