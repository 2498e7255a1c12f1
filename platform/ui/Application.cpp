/*
 * Sets a flag and, when a Qt application object exists, queues its quit for the event loop.
 */
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QMetaObject>

TApplication Application;

void TApplication::Terminate()
{
    terminated_ = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}
