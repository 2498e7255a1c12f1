#include "platform/ui/CharacterLimit.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "platform/data/Characters.h"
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
    explicit LineInputValidator(QObject* parent) : QValidator(parent) {}
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    void setRefusePasted(bool on) { refusePasted_ = on; }

    State validate(QString& input, int& pos) const override
    {
        if (std::any_of(input.cbegin(), input.cend(), isLineBreak))
            input = foldLines(input, pos);
        if (count_ <= 0)
            return accepted(input);
        // More than one character at once beyond the limit: a text pasted or
        // dropped whole, never cut to a part of it without a word.
        if (refusePasted_ && data::characterCount(input) > count_ &&
            data::characterCount(input) - data::characterCount(accepted_) > 1) {
            messageWhenReturned(QStringLiteral("Texto não aceito: o campo aceita até %1 caracteres.").arg(count_),
                                mtWarning);
            return Invalid;
        }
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
        return accepted(input);
    }

private:
    State accepted(const QString& input) const
    {
        accepted_ = input;
        return Acceptable;
    }

    int count_ = 0;  // 0: no limit
    bool refusePasted_ = false;
    mutable QString accepted_;  // the text taken last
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

void limitCharacters(QLineEdit* edit, int count, bool refusePasted)
{
    count = std::max(count, 0);
    LineInputValidator* rule = lineValidator(edit);
    if (!rule && edit->validator()) {
        // A validator of the edit's own stays: the limit is the edit's, in units.
        edit->setMaxLength(count > 0 ? count : kNoMaxLength);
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
        edit->setMaxLength(kNoMaxLength);
        return;
    }
    edit->setMaxLength(count > 0 ? std::min(count * kUnitsPerCharacter, kNoMaxLength) : kNoMaxLength);
}

int characterLimit(const QLineEdit* edit)
{
    const LineInputValidator* rule = lineValidator(edit);
    return rule ? rule->count() : 0;
}

}  // namespace ui
