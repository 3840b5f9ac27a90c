#include "app/startup.h"

#include <dlfcn.h>

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace numora {

namespace {

// Loads fontconfig's configuration and font caches, as Qt's font database does at its
// first use. Qt links fontconfig itself, so it is found among the loaded libraries; where
// it is not, there is nothing to prepare.
void initFontConfiguration() {
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    using FcInitFunction = int (*)();
    if (auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(library, "FcInit"))) fcInit();
    dlclose(library);
}

}  // namespace

void initNumoraResources() {
    static std::once_flag once;
    std::call_once(once, registerResources);
}

FontWarmUp::FontWarmUp() : m_thread(initFontConfiguration) {}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace numora
