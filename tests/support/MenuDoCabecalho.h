#pragma once
// The right-click menu of a grid's header, driven as a user drives it: raised
// on a column by the menu key, one of its entries chosen.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"

namespace testsupport {

// Chooses `acao` (or, with `item`, that entry of the submenu `acao`) of the
// menu the list's header raises on the column of `campo` by the menu key;
// false when the header offers no menu, or the entry is not there or not
// enabled.
inline bool escolheNoMenu(ui::GridWidget& lista, const QString& campo, const QString& acao, const QString& item = {})
{
    QHeaderView* cabecalho = lista.view()->horizontalHeader();
    int secao = -1;
    for (int c = 0; c < lista.model()->visibleColumnCount(); ++c)
        if (lista.model()->visibleColumn(c).fieldName == campo)
            secao = c;
    if (secao < 0)
        return false;
    bool escolhido = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                if (a->text() != acao || !a->isEnabled())
                    continue;
                if (item.isEmpty()) {
                    a->trigger();
                    escolhido = true;
                } else if (a->menu()) {
                    for (QAction* b : a->menu()->actions())
                        if (b->text() == item && b->isEnabled()) {
                            b->trigger();
                            escolhido = true;
                        }
                }
            }
            menu->close();
        },
        Qt::QueuedConnection);
    const QPoint ponto(cabecalho->sectionViewportPosition(secao) + cabecalho->sectionSize(secao) / 2,
                       cabecalho->height() / 2);
    QContextMenuEvent evento(QContextMenuEvent::Keyboard, ponto, cabecalho->mapToGlobal(ponto));
    QApplication::sendEvent(cabecalho, &evento);
    QCoreApplication::processEvents();
    return escolhido;
}

}  // namespace testsupport
