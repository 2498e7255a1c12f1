#include "platform/ui/CharacterLimit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "platform/data/Characters.h"
#include "platform/data/EntryRefusals.h"
#include "platform/ui/LaterMessage.h"

namespace ui {

namespace {

constexpr int kUnitsPerCharacter = 2;
constexpr int kNoMaxLength = 32767;  // QLineEdit's own default

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:  // next line
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
        return true;
    default:
        return false;
    }
}

// The text as one line, the cursor `pos` kept on the same character.
QString foldLines(const QString& input, int& pos)
{
    QString out;
    out.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (!isLineBreak(input[i])) {
            out += input[i];
            continue;
        }
        out += u' ';
        // CR LF is one break: its LF goes with the CR.
        if (input[i] == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') {
            if (i + 1 < pos)
                --newPos;
            ++i;
        }
    }
    pos = newPos;
    return out;
}

// Runs on every change of the edit's text, whichever way it came (a key, a
// paste, a drop, an input method, setText): what the edit holds is always
// one line within the limit.
class LineInputValidator : public QValidator {
public:
    explicit LineInputValidator(QLineEdit* edit) : QValidator(edit) { edit->installEventFilter(this); }
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    void setRefusePasted(bool on) { refusePasted_ = on; }
    void setUpperCase(bool on) { upperCase_ = on; }

    State validate(QString& input, int& pos) const override
    {
        if (std::any_of(input.cbegin(), input.cend(), isLineBreak))
            input = foldLines(input, pos);
        if (count_ <= 0)
            return Acceptable;
        // Beyond the limit by anything but one key typed: a text pasted (Ctrl+V,
        // the context menu, the middle button, over a selection or not) or
        // dropped is refused whole, never cut to a part of it without a word.
        // An upper-case edit counts the text as it will keep it.
        const qsizetype kept = data::characterCount(upperCase_ ? input.toUpper() : input);
        if (refusePasted_ && !typing_ && kept > count_) {
            messageWhenReturned(data::tooLongMessage(count_), mtWarning);
            return Invalid;
        }
        // A key whose upper case passes the limit is left out whole.
        if (upperCase_ && typing_ && kept > count_ && data::characterCount(input) <= count_)
            return Invalid;
        // What was just typed or pasted ends at the cursor: the excess goes
        // from there backwards, a pair of surrogates at a time when it is one.
        while (data::characterCount(input) > count_ && pos > 0) {
            const bool pair = pos >= 2 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate();
            const int width = pair ? 2 : 1;
            input.remove(pos - width, width);
            pos -= width;
        }
        if (data::characterCount(input) > count_) {
            input.truncate(data::leftCharacters(input, count_).size());
            pos = std::min(pos, int(input.size()));
        }
        return Acceptable;
    }

protected:
    // Whether the edit's change comes from one character typed: the last
    // event the edit was given is a key carrying one character, not the
    // paste shortcut. A context menu's paste comes after a mouse event, a drop
    // with its own events.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            typing_ = !key->matches(QKeySequence::Paste) && data::characterCount(key->text()) == 1 &&
                      key->text().at(0).category() != QChar::Other_Control;
        } else if (e->type() != QEvent::KeyRelease && e->type() != QEvent::ShortcutOverride) {
            typing_ = false;
        }
        return QValidator::eventFilter(watched, e);
    }

private:
    int count_ = 0;  // 0: no limit
    bool refusePasted_ = false;
    bool upperCase_ = false;
    bool typing_ = false;
};

LineInputValidator* lineValidator(const QLineEdit* edit)
{
    return const_cast<LineInputValidator*>(dynamic_cast<const LineInputValidator*>(edit->validator()));
}

}  // namespace

QString oneLine(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), isLineBreak))
        return text;
    int pos = 0;
    return foldLines(text, pos);
}

void keepOneLine(QLineEdit* edit)
{
    if (!edit->validator())
        edit->setValidator(new LineInputValidator(edit));
}

namespace {

// The edit's own limit, set only when it changes: setting it sets the text
// again, which drops the selection (a context menu's paste over the selected
// text would then land beside it).
void setEditLimit(QLineEdit* edit, int units)
{
    if (edit->maxLength() != units)
        edit->setMaxLength(units);
}

}  // namespace

void limitCharacters(QLineEdit* edit, int count, bool refusePasted)
{
    count = std::max(count, 0);
    LineInputValidator* rule = lineValidator(edit);
    if (!rule && edit->validator()) {
        // A validator of the edit's own stays: the limit is the edit's, in units.
        setEditLimit(edit, count > 0 ? count : kNoMaxLength);
        return;
    }
    if (!rule) {
        rule = new LineInputValidator(edit);
        edit->setValidator(rule);
    }
    rule->setCount(count);
    rule->setRefusePasted(refusePasted);
    // A paste longer than the limit reaches the check whole, not cut first.
    if (refusePasted && count > 0) {
        setEditLimit(edit, kNoMaxLength);
        return;
    }
    setEditLimit(edit, count > 0 ? std::min(count * kUnitsPerCharacter, kNoMaxLength) : kNoMaxLength);
}

int characterLimit(const QLineEdit* edit)
{
    const LineInputValidator* rule = lineValidator(edit);
    return rule ? rule->count() : 0;
}

void keepUpperCase(QLineEdit* edit)
{
    keepOneLine(edit);
    if (LineInputValidator* rule = lineValidator(edit))
        rule->setUpperCase(true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        const QString upper = t.toUpper();
        if (upper == t)
            return;
        // The caret stays after the same character, which may have grown.
        const int pos = int(t.left(edit->cursorPosition()).toUpper().size());
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

QString textWithKey(const QLineEdit& edit, const QString& typed)
{
    QString text = edit.text();
    const int at = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    if (edit.hasSelectedText())
        text.remove(at, edit.selectedText().size());
    return text.insert(at, typed);
}

}  // namespace ui
