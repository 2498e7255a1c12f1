#include "platform/ui/CharacterLimit.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "platform/data/Characters.h"

namespace ui {

namespace {

constexpr int kUnitsPerCharacter = 2;
constexpr int kNoMaxLength = 32767;  // QLineEdit's own default

class CharacterLimitValidator : public QValidator {
public:
    CharacterLimitValidator(int count, QObject* parent) : QValidator(parent), count_(count) {}
    int count() const { return count_; }

    State validate(QString& input, int& pos) const override
    {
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

private:
    int count_;
};

}  // namespace

void limitCharacters(QLineEdit* edit, int count)
{
    if (auto* previous = dynamic_cast<const CharacterLimitValidator*>(edit->validator())) {
        if (previous->count() == count)
            return;
        edit->setValidator(nullptr);
        delete previous;
    }
    if (count <= 0) {
        edit->setMaxLength(kNoMaxLength);
        return;
    }
    if (edit->validator()) {
        // A validator of the edit's own stays: the limit is the edit's, in units.
        edit->setMaxLength(count);
        return;
    }
    edit->setMaxLength(std::min(count * kUnitsPerCharacter, kNoMaxLength));
    edit->setValidator(new CharacterLimitValidator(count, edit));
}

int characterLimit(const QLineEdit* edit)
{
    auto* v = dynamic_cast<const CharacterLimitValidator*>(edit->validator());
    return v ? v->count() : 0;
}

}  // namespace ui
