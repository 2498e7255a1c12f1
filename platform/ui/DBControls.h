#pragma once
// Data-aware controls: each shows one field of the current row of a data
// source's dataset and writes the user's changes back to it. Typing into a
// control puts a browsing dataset into editing (auto-edit); a control whose
// field cannot be changed refuses the keystroke. Only a change of the value
// does so: focusing, leaving, choosing the item already chosen or a key that
// changes nothing leave the record as it is. A value that does not convert
// for its field is shown as an error when the control is left, and the focus
// stays in it. A one-line edit holds one line: a line break pasted, dropped
// or typed into it becomes a space.
#include "platform/ui/Controls.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/StdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

// The binding every data-aware control carries.
class TDBBinding {
public:
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* ds) { link_.SetDataSource(ds); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly; }
    TFieldDataLink& DataLink() { return link_; }
    const TFieldDataLink& DataLink() const { return link_; }

protected:
    TFieldDataLink link_;
};

class TDBEdit : public QLineEdit, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void SetReadOnly(bool on);

    // ValueAccess: the text; writing puts the value into the field.
    QVariant value() const override { return text(); }
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return !text().isEmpty(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // The user changed the text: the field's value is kept, the first time
    // since the field was last shown or written on leaving, as the one
    // dropTyping() puts back.
    void markTyped();
    // Drops what was typed since: the field gets back the value it had,
    // shown all selected. False when nothing was typed.
    bool dropTyping();

private:
    void showField();
    void writeField();
    void updateReadOnly();
    static constexpr int kNoMaxLength = 32767;  // QLineEdit's own default
    bool exiting_ = false;
    QVariant before_;  // the field's value when the typing began
    int fieldMaxLength_ = kNoMaxLength;  // the limit the field gave, while no other was set
    int fieldCharacters_ = 0;  // the characters the field allowed, while no other count was set
};

class TDBMemo : public QPlainTextEdit, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void SetReadOnly(bool on);

    QVariant value() const override { return toPlainText(); }
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return !toPlainText().isEmpty(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showField();
    void writeField();
    bool showing_ = false;
};

// A check box over a field: checked when the field holds one of the checked
// values (";"-separated, the first is written), unchecked for one of the
// unchecked values, grey otherwise (null included). With AllowGrayed the user
// can also set it grey, which writes null.
class TDBCheckBox : public QCheckBox, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool on) { allowGrayed_ = on; }
    void SetReadOnly(bool on);
    Qt::CheckState State() const { return checkState(); }
    // The state the field's current value gives (grey when it holds neither
    // value, null included). While the dataset's state changes (a new row
    // coming in) the box may still show the row before; this is the row the
    // dataset is on.
    Qt::CheckState FieldState() const;

    // ValueAccess: the field's value as text.
    QVariant value() const override;
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return checkState() == Qt::Checked; }

protected:
    void nextCheckState() override;

private:
    void showField();
    bool showing_ = false;
    bool allowGrayed_ = false;
};

// A combo box over a field. Items are the texts shown; Values, when given,
// the values stored (item i stores Values[i] when it is there and not empty,
// else its text). Editable combos store what is typed.
class TDBComboBox : public QComboBox, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    QStringList Values;
    void SetReadOnly(bool on);
    int ItemIndex() const { return currentIndex(); }
    // The value item i stores.
    QString ItemValue(int i) const;
    // The value the current choice (or the typed text) stores.
    QString chosenValue() const;
    // The selection goes to the field (when bound) and onChange is emitted;
    // runs on every choice of the user, and may be called after a change
    // made by code.
    void Change();

    QVariant value() const override { return currentText(); }
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return !currentText().isEmpty() || currentIndex() >= 0; }

signals:
    void onChange();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showField();
    void writeField();
    bool showing_ = false;
};

// A lookup combo: its list comes from ListSource's dataset (ListField shown,
// KeyField kept); KeyValue is the key of the chosen row (null when none).
// Bound to a field through DataSource/DataField, the field holds the key.
class TDBLookupComboBox : public QComboBox, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    TDataSource* ListSource() const { return list_.DataSource(); }
    void SetListSource(TDataSource* ds);
    QString KeyField;
    QString ListField;
    void SetKeyField(const QString& f);
    void SetListField(const QString& f);
    void SetReadOnly(bool on);
    QVariant KeyValue() const { return key_; }
    void SetKeyValue(const QVariant& key);
    QString DisplayText() const { return currentText(); }
    // Reloads the list from the list dataset.
    void RefreshList();

    QVariant value() const override { return key_; }
    void setValue(const QVariant& v) override;
    void clearValue() override { SetKeyValue(QVariant()); }
    bool holdsValue() const override { return !key_.isNull(); }

signals:
    void keyValueChanged();

private:
    void showField();
    void chosen(int index);
    TCallbackLink list_;
    QVariantList keys_;
    QVariant key_;
    bool showing_ = false;
};

// A radio group over a field: item i stands for Values[i] when given and not
// empty, else for its text.
class TDBRadioGroup : public TRadioGroup, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);
    TDBRadioGroup(const QString& caption, QWidget* parent);
    QStringList Values;
    QString ItemValue(int i) const;
    QString Value() const;
    void SetReadOnly(bool on);

    QVariant value() const override { return selectedText(); }
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return itemIndex() >= 0; }

private:
    void showField();
    void chosen(int index);
    bool showing_ = false;
};

// A check-list box over a text field holding one "1" or "0" per item
// ("1010": first and third checked).
class TDBCheckListBox : public TCheckListBox, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBCheckListBox(QWidget* parent = nullptr);
    void SetReadOnly(bool on);

    QVariant value() const override { return states(); }
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return anyChecked(); }

private:
    void showField();
    void clicked(int index);
    bool showing_ = false;
};

class TDBSpinEdit : public QSpinBox, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBSpinEdit(QWidget* parent = nullptr);
    void SetReadOnly(bool on);

    QVariant value() const override { return QSpinBox::value(); }
    void setValue(const QVariant& v) override;
    void clearValue() override {}
    bool holdsValue() const override { return QSpinBox::value() != 0; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void stepBy(int steps) override;

private:
    void showField();
    bool showing_ = false;
};

// A label showing a field's display text.
class TDBText : public QLabel, public TDBBinding {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr);

private:
    void showField();
};
