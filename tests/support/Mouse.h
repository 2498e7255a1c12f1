#pragma once
// The mouse as the user gives it, through the application's event delivery,
// so the widget reacts as to the real mouse: a left click, the paste of an
// edit's context menu, a paste by the middle button.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

// A press and release of `botao` at a point of the widget.
inline void clicaBotaoDoMouse(QWidget* w, QPoint at, Qt::MouseButton botao)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, botao, botao, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, botao, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A left click: press and release at a point of the widget (its centre when
// none is given).
inline void clicaMouse(QWidget* w, QPoint at = QPoint(-1, -1))
{
    clicaBotaoDoMouse(w, at == QPoint(-1, -1) ? w->rect().center() : at, Qt::LeftButton);
}

// The paste of the edit's context menu (a right click, then its paste).
inline void colaPeloMenu(QLineEdit* edit)
{
    const QPoint ponto(4, edit->height() / 2);
    QContextMenuEvent clique(QContextMenuEvent::Mouse, ponto, edit->mapToGlobal(ponto));
    QApplication::sendEvent(edit, &clique);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* colar = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().section(u'\t', 0, 0) == QLineEdit::tr("&Paste"))
            colar = a;
    ASSERT_NE(colar, nullptr);
    colar->trigger();
    menu->close();
}

// A paste by the middle button (the X selection) at a point of the edit (near
// its left end when none is given). Where the platform keeps a selection the
// selection holds `texto` and the button is pressed and released there, the
// edit doing the rest. Where it keeps none (the offscreen platform, on which
// the line edit's own middle button does nothing) the press and release still
// reach the edit, the caret moving to the point, and the edit is then given
// what the line edit does with the button on X: the text inserted at the
// caret, no selection replaced.
inline void colaPeloMeio(QLineEdit* edit, const QString& texto, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = QPoint(2, edit->height() / 2);
    QClipboard* area = QGuiApplication::clipboard();
    const bool selecao = area->supportsSelection();
    if (selecao)
        area->setText(texto, QClipboard::Selection);
    clicaBotaoDoMouse(edit, at, Qt::MiddleButton);
    if (!selecao && !edit->isReadOnly()) {
        edit->deselect();
        edit->insert(texto);
    }
}

}  // namespace testsupport
