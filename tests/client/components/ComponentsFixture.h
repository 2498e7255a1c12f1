#pragma once
// Shared by the component tests: a shown form to put controls on (so they can
// take the focus offscreen), synthetic keys, and a one-row dataset.
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DataLinks.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace componentstest {

// A press and a release of one key, sent to the widget.
inline void key(QWidget* w, int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier,
                bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text, autoRepeat);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text, autoRepeat);
    QApplication::sendEvent(w, &release);
}

// The key code a character is typed with on the main keyboard.
inline int keyOf(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c.isLetter())
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    switch (c.unicode()) {
    case ',': return Qt::Key_Comma;
    case '.': return Qt::Key_Period;
    case '-': return Qt::Key_Minus;
    case '+': return Qt::Key_Plus;
    case '*': return Qt::Key_Asterisk;
    case '/': return Qt::Key_Slash;
    case '=': return Qt::Key_Equal;
    case ' ': return Qt::Key_Space;
    default: return 0;
    }
}

inline void type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        key(w, keyOf(c), QString(c));
}

// A form shown offscreen and made the active window, with a plain edit to
// move the focus to.
class Tela : public QWidget {
public:
    Tela()
    {
        setObjectName(QStringLiteral("frmTeste"));
        outro = new QLineEdit(this);
        outro->setObjectName(QStringLiteral("edtOutro"));
        outro->move(0, 200);
        resize(400, 260);
    }
    void mostra()
    {
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
    }
    // Gives the focus to w (and takes it from whoever had it).
    void foca(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
    }
    void sai() { outro->setFocus(Qt::TabFocusReason); }
    QLineEdit* outro;
};

// One row: VALOR float, PERC float, QTDE integer, DATA date-time, TIPO string 1.
struct Registro {
    Registro()
    {
        ds.FieldDefs.Add("VALOR", ftFloat);
        ds.FieldDefs.Add("PERC", ftFloat);
        ds.FieldDefs.Add("QTDE", ftInteger);
        ds.FieldDefs.Add("DATA", ftDateTime);
        ds.FieldDefs.Add("TIPO", ftString, 1);
        ds.CreateDataSet();
        ds.Append();
        ds.Post();
        src.SetDataSet(&ds);
    }
    TClientDataSet ds;
    TDataSource src;
};

}  // namespace componentstest
