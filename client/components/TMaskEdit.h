#pragma once
// TMaskEdit: a text box shaped by an edit mask, with the platform's mask
// semantics. A mask is "<pattern>;<keep literals>;<blank character>":
//   9  an optional digit        0  a required digit     #  a digit or sign
//   L/l a letter (required/optional)   A/a a letter or digit   C/c any character
//   !  optional places are shown as leading blanks   \  the next character is a literal
//   any other character is a literal, kept in place.
// The second field "1" keeps the literals in Text (the date masks all do);
// the third is the character shown in empty places ("_" when not given).
//
// Every place is typed over where it stands: a character goes into the place
// at the caret (literals are skipped), Backspace and Delete empty a place.
// A literal typed inside a field ends the field there: the caret goes past
// the field's own literal, the places not typed left blank, so "1/2/25" typed
// into a date is "1_/2_/25__" (read as 01/02/2025); typed right after a
// field was filled (its literal stepped over), it is that literal.
// EditText is what is on screen (blank places as the blank character); Text
// reads blank places as spaces, so an empty date edit's Text is "  /  /    ".
// Writing Text lays the value into the places from the left: a literal of
// the value that matches the mask's literal is consumed, a space or the blank
// character leaves a place empty.
#include <QLineEdit>
#include <functional>
#include <optional>

class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    QString EditMask() const { return mask_; }
    void SetEditMask(const QString& mask);

    QString Text() const;
    void SetText(const QString& value);
    QString EditText() const { return text(); }
    void SetEditText(const QString& value) { SetText(value); }
    void Clear() { SetText(QString()); }

    bool Modified() const { return isModified(); }
    void SetModified(bool on) { setModified(on); }

    // How a pasted text is taken, by Ctrl+V, Shift+Insert, the context
    // menu's paste, the middle button (the X selection) or a drop alike: the
    // whole text the edit then holds (laid into the places as Text is
    // written), or none when the text is refused (the hook tells the user
    // why; the edit keeps what it held). Without a hook the pasted text is
    // typed place by place. A text that reaches the edit past its own keys
    // (the middle button, a drop) is taken back and handed here whole, never
    // left beside the places.
    std::function<std::optional<QString>(const QString& pasted)> readPaste;

    // The mask's parts, for readers of the pattern.
    QChar BlankChar() const { return blank_; }
    bool KeepsLiterals() const { return keepLiterals_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // A click that brings the focus in selects every place, as Tab does, so
    // what is typed next fills the mask from its first place, wherever the
    // click fell; so does a click into an empty mask. Otherwise a click into
    // the edit that has the focus moves the caret.
    void focusInEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The context menu's paste goes the way Ctrl+V goes; its cut and delete
    // empty the selected places, as Delete does, the literals kept.
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    struct Place {
        QChar code;     // the mask character; null for a literal
        QChar literal;  // the literal shown
        bool optional = true;
    };
    bool editable(int i) const { return i >= 0 && i < places_.size() && !places_[i].code.isNull(); }
    bool accepts(int i, QChar c) const;
    // The mask's literals as Text gives them with every place empty ("//").
    QString EditMaskLiterals() const;
    int nextEditable(int from) const;
    int previousEditable(int before) const;
    void typeChar(QChar c);
    // A literal typed where a place stands (see above); false when it ends
    // no field there.
    bool typeSeparator(const QString& display, int pos, QChar c);
    void erase(bool backwards);
    void pasteText(const QString& pasted);
    void show(const QString& display, int cursor);
    // A change of the text the edit did not make by its places (the line
    // edit's own insertion of a middle-button paste or a drop): the text
    // before it comes back and what was put in is pasted.
    void userChangedText(const QString& now);

    QString mask_;
    QList<Place> places_;
    QChar blank_ = u'_';
    bool keepLiterals_ = true;
    bool selectOnRelease_ = false;
    QString shown_;  // the text as it stood before the change being handled
};
