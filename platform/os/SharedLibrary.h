#pragma once
// A shared library loaded for a while and released again: the dynamic loader
// reached only by an absolute file name, so no search path, no current folder
// and no name variants ever decide which file runs. Loading resolves every
// symbol at once (a library whose own dependencies are missing fails here, not
// at its first call). The library is released when the object goes away.
#include <QString>

namespace os {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the file; false with error() when the name is not absolute or the
    // loader refused it. A library already held is released first.
    bool load(const QString& absolutePath);
    bool isLoaded() const { return handle_ != nullptr; }
    // The address of an exported symbol; nullptr when it is not exported.
    void* symbol(const char* name) const;
    void release();
    QString error() const { return error_; }

private:
    void* handle_ = nullptr;
    QString error_;
};

}  // namespace os
