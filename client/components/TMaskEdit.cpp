/*
 * Keeps a line edit to a fixed row of places parsed from a mask, some holding a literal and the
 * others one character or the blank sign. SetEditMask builds places_; SetText, typeChar and erase
 * then hand whole display strings to show, overwriting places instead of inserting or removing
 * characters. Keys and pastes go to those methods, and a change the base edit still makes itself
 * is caught by userChangedText, undone and entered again through the mask. That relies on shown_,
 * which textChanged keeps equal to the text last displayed. With no places the control acts as a
 * plain QLineEdit.
 */
#include "client/components/TMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace {

// What `now` holds that `before` did not: the text one insertion put in,
// found at the caret the insertion left when it was one (`caret` its end),
// else between what the two texts share at their start and their end.
QString inserted(const QString& before, const QString& now, int caret)
{
    // With "12" before, "1X2" now and the caret at 2, added is 1 and start is 1; cutting that
    // piece out gives "12" again, so "X" was inserted.
    const qsizetype added = now.size() - before.size();
    const qsizetype start = caret - added;
    if (added > 0 && start >= 0 && now.left(start) + now.mid(caret) == before)
        return now.mid(start, added);
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    // The tail stops where the head ended, so repeated characters are not counted twice. "abc"
    // turned into "aXc" has a head and a tail of 1 and yields "X"; a pure deletion yields an empty
    // string.
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    return now.mid(head, now.size() - head - tail);
}

}  // namespace

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited comes before textChanged: shown_ is still the text before.
    connect(this, &QLineEdit::textEdited, this, &TMaskEdit::userChangedText);
    connect(this, &QLineEdit::textChanged, this, [this] { shown_ = text(); });
}

// The old text is put back first, then the inserted part is entered from the first place. A
// deletion leaves nothing to enter, so it is simply undone. setText does not emit textEdited, so
// restoring the text does not call this slot again.
void TMaskEdit::userChangedText(const QString& now)
{
    if (places_.isEmpty() || now == shown_)
        return;
    const QString put = inserted(shown_, now, cursorPosition());
    show(shown_, 0);
    if (!put.isEmpty())
        pasteText(put);
}

void TMaskEdit::SetEditMask(const QString& mask)
{
    // Read before anything changes, because Text() depends on the old places, blank sign and
    // literal setting; the value is laid out again under the new mask at the end.
    const QString value = places_.isEmpty() ? text() : Text();
    mask_ = mask;
    places_.clear();
    // The fields are split at the last two ';' that stand outside the pattern.
    QString pattern = mask;
    blank_ = u'_';
    keepLiterals_ = true;
    const QStringList parts = mask.split(u';');
    // Reads "pattern;keep;blank". "99;0;*" drops the literals from Text() and shows blanks as '*';
    // an empty last field means '_'. With a single field after the pattern, as in "99;1", only the
    // literal setting is read.
    if (parts.size() >= 3 && parts.last().size() <= 1 && parts[parts.size() - 2].size() == 1) {
        blank_ = parts.last().isEmpty() ? QChar(u'_') : parts.last().at(0);
        keepLiterals_ = parts[parts.size() - 2] != QLatin1String("0");
        pattern = parts.mid(0, parts.size() - 2).join(u';');
    } else if (parts.size() == 2 && parts.last().size() == 1) {
        keepLiterals_ = parts.last() != QLatin1String("0");
        pattern = parts.first();
    }
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        switch (c.unicode()) {
        case '!':
        case '>':
        case '<':
            continue;  // flags of the whole mask, no place of their own
        case '\\':
            // The escaped character becomes a literal even if it is a mask code, and the index
            // moves past it. A backslash at the very end adds no place.
            if (i + 1 < pattern.size())
                places_.append({QChar(), pattern.at(++i)});
            continue;
        case '9':
        case 'l':
        case 'a':
        case 'c':
        case '#': places_.append({c, QChar(), true}); continue;
        case '0':
        case 'L':
        case 'A':
        case 'C': places_.append({c, QChar(), false}); continue;
        default: places_.append({QChar(), c}); continue;
        }
    }
    SetText(value);
}

bool TMaskEdit::accepts(int i, QChar c) const
{
    switch (places_[i].code.unicode()) {
    case '9':
    case '0': return c.isDigit();
    case '#': return c.isDigit() || c == u'+' || c == u'-';
    case 'L':
    case 'l': return c.isLetter();
    case 'A':
    case 'a': return c.isLetterOrNumber();
    default: return c.isPrint();
    }
}

// Blanks come out as spaces, so positions are kept: "1_/2_/25__" reads "1 /2 /25  " with literals
// and "1 2 25  " without them.
QString TMaskEdit::Text() const
{
    if (places_.isEmpty())
        return text();
    const QString shown = text();
    QString out;
    for (int i = 0; i < places_.size() && i < shown.size(); ++i) {
        if (!editable(i)) {
            if (keepLiterals_)
                out += places_[i].literal;
            continue;
        }
        out += shown.at(i) == blank_ ? QChar(u' ') : shown.at(i);
    }
    return out;
}

// A literal in the value is skipped only where the mask has the same one, so "01/02/2025" and
// "01022025" both fill "99/99/9999" when literals are kept. A character its place does not accept
// is used up and leaves a blank: "1/2/25" becomes "1_/2_/25__". Surplus characters are dropped.
void TMaskEdit::SetText(const QString& value)
{
    if (places_.isEmpty()) {
        setText(value);
        return;
    }
    QString display;
    int j = 0;
    for (int i = 0; i < places_.size(); ++i) {
        const Place& p = places_[i];
        if (!editable(i)) {
            display += p.literal;
            if (keepLiterals_ && j < value.size() && value.at(j) == p.literal)
                ++j;
            continue;
        }
        QChar c = j < value.size() ? value.at(j++) : QChar(u' ');
        if (c == u' ' || c == blank_ || !accepts(i, c))
            c = blank_;
        display += c;
    }
    show(display, 0);
}

int TMaskEdit::nextEditable(int from) const
{
    for (int i = from; i < places_.size(); ++i)
        if (editable(i))
            return i;
    return -1;
}

int TMaskEdit::previousEditable(int before) const
{
    for (int i = before - 1; i >= 0; --i)
        if (editable(i))
            return i;
    return -1;
}

// setText clears the modified flag, so callers that record a user's change call setModified(true)
// after this, not before. An unchanged text is not set again and only the caret moves.
void TMaskEdit::show(const QString& display, int cursor)
{
    if (text() != display)
        setText(display);
    setCursorPosition(cursor);
}

// The selection is blanked in a local copy only. If the character is then refused, the copy is
// dropped and the selected text stays as it was.
void TMaskEdit::typeChar(QChar c)
{
    QString display = text();
    int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    if (hasSelectedText()) {
        const int end = selectionStart() + selectedText().size();
        for (int i = pos; i < end; ++i)
            if (editable(i))
                display[i] = blank_;
    }
    // Typing the literal that stands at the caret steps over it.
    if (pos < places_.size() && !editable(pos) && places_[pos].literal == c) {
        show(display, pos + 1);
        return;
    }
    // Literals at the caret are passed over, so a digit typed just before a '/' lands in the place
    // after it.
    const int at = nextEditable(pos);
    if (at < 0 || !accepts(at, c)) {
        if (!typeSeparator(display, pos, c))
            QApplication::beep();
        return;
    }
    display[at] = c;
    // The caret jumps past literals to the next place to fill, or behind the last place, where a
    // further character finds no place.
    const int next = nextEditable(at + 1);
    show(display, next < 0 ? int(places_.size()) : next);
    setModified(true);
}

bool TMaskEdit::typeSeparator(const QString& display, int pos, QChar c)
{
    // The literal just stepped over when the last place of its field was
    // typed: the separator the user types after it is that same one.
    if (pos > 0 && pos <= places_.size() && !editable(pos - 1) && places_[pos - 1].literal == c)
        return true;
    // The literal that ends the field the caret is in: the field ends there,
    // its places not typed left blank ("1/2/25" is "1_/2_/25__"), and the
    // caret goes on past it.
    int end = pos;
    while (end < places_.size() && editable(end))
        ++end;
    if (end >= places_.size() || places_[end].literal != c)
        return false;
    show(display, end + 1);
    if (display != shown_)
        setModified(true);
    return true;
}

// Nothing shifts to the left; places are only blanked and literals stay. Backspace at caret 3 of
// "12/__/____" passes over the '/', blanks the '2' and leaves the caret at 1.
void TMaskEdit::erase(bool backwards)
{
    QString display = text();
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + selectedText().size();
        for (int i = start; i < end; ++i)
            if (editable(i))
                display[i] = blank_;
        show(display, start);
        setModified(true);
        return;
    }
    const int pos = cursorPosition();
    const int at = backwards ? previousEditable(pos) : nextEditable(pos);
    if (at < 0)
        return;
    display[at] = blank_;
    show(display, backwards ? at : pos);
    setModified(true);
}

void TMaskEdit::keyPressEvent(QKeyEvent* e)
{
    if (places_.isEmpty() || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Backspace: erase(true); e->accept(); return;
    case Qt::Key_Delete: erase(false); e->accept(); return;
    // Left unaccepted so that the parent widget can act on them.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: e->ignore(); return;
    default: break;
    }
    if (e->matches(QKeySequence::Paste)) {
        pasteText(QGuiApplication::clipboard()->text());
        e->accept();
        return;
    }
    // Swallowed because the base edit's versions would remove or restore characters without regard
    // to the places.
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        e->accept();
        return;
    }
    const QString t = e->text();
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && t.size() == 1 && t.at(0).isPrint()) {
        typeChar(t.at(0));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);  // caret movement, selection, copying
}

// When readPaste is set it decides alone: its value replaces the whole content, and no value
// leaves the edit unchanged. Otherwise the printable characters are typed one by one, so
// separators end their fields as they do from the keyboard.
void TMaskEdit::pasteText(const QString& pasted)
{
    if (places_.isEmpty() || isReadOnly()) {
        insert(pasted);
        return;
    }
    if (readPaste) {
        if (const std::optional<QString> value = readPaste(pasted)) {
            SetText(*value);
            setModified(true);
            selectAll();
        }
        return;
    }
    for (QChar c : pasted)
        if (c.isPrint())
            typeChar(c);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!places_.isEmpty()) {
        // The menu's actions are known by the texts the edit gave them.
        const auto action = [menu](const char* text) -> QAction* {
            const QString caption = QLineEdit::tr(text);
            for (QAction* a : menu->actions())
                if (a->text() == caption || a->text().startsWith(caption + u'\t'))
                    return a;
            return nullptr;
        };
        const auto retarget = [this, &action](const char* text, const std::function<void()>& fn) {
            if (QAction* a = action(text)) {
                // The edit's own slot must go first, or it would run as well as the masked action.
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, this, fn);
            }
        };
        retarget("&Paste", [this] { pasteText(QGuiApplication::clipboard()->text()); });
        retarget("Cu&t", [this] {
            copy();
            erase(false);
        });
        retarget("Delete", [this] { erase(false); });
        // The edit's own undo knows nothing of the places (Ctrl+Z does nothing).
        for (const char* text : {"&Undo", "&Redo"})
            if (QAction* a = action(text))
                a->setEnabled(false);
    }
    // popup returns at once, so the menu has to outlive this call; it deletes itself on closing.
    menu->popup(e->globalPos());
    e->accept();
}

// This is what Text() gives for an empty mask once its spaces are removed, which is how a mouse
// release recognises one.
QString TMaskEdit::EditMaskLiterals() const
{
    QString out;
    if (keepLiterals_)
        for (int i = 0; i < places_.size(); ++i)
            if (!editable(i))
                out += places_[i].literal;
    return out;
}

void TMaskEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // The press that gave the focus still has to place the caret and would undo a selection made
    // here, so selecting waits for the release.
    selectOnRelease_ = e->reason() == Qt::MouseFocusReason && !places_.isEmpty();
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // The flag is used up by the first release, so later clicks place the caret normally.
    if (std::exchange(selectOnRelease_, false)) {
        selectAll();
        return;
    }
    // In an empty mask, typing starts at its first place wherever the click fell.
    if (!places_.isEmpty() && !hasSelectedText() && QString(Text()).remove(u' ') == EditMaskLiterals())
        setCursorPosition(std::max(0, nextEditable(0)));
}
