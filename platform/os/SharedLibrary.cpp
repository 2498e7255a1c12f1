/*
 * Wraps the system's loader so that one object holds at most one library: loading lets go of the
 * previous one first and the destructor of the last, after which addresses obtained from symbol
 * must not be used.
 */
#include "platform/os/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace os {

SharedLibrary::~SharedLibrary() { release(); }

bool SharedLibrary::load(const QString& absolutePath)
{
    release();
    error_.clear();
    if (!QDir::isAbsolutePath(absolutePath)) {
        error_ = QStringLiteral("caminho não absoluto: ") + absolutePath;
        return false;
    }
    // A name with a "/" is never searched for by the loader.
    handle_ = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // The loader may overwrite this text at its next call, so it is copied at once.
        const char* reason = ::dlerror();
        error_ = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("falha ao carregar ") + absolutePath;
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const
{
    if (!handle_)
        return nullptr;
    ::dlerror();
    return ::dlsym(handle_, name);
}

void SharedLibrary::release()
{
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace os
