#include "services/FrameRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace tv {

namespace {

// Function-local: frame libraries register from their static objects, which may run
// before anything else in this file is initialised.
std::map<int, TFrameClassInfo> &Registry()
{
    static std::map<int, TFrameClassInfo> registry;
    return registry;
}

} // namespace

bool RegisterFrameClass(int kind, const QString &className, TFrameFactory create, TFrameLoader load)
{
    if (kind < 1 || kind > 6 || !create)
        return false;
    return Registry().try_emplace(kind, TFrameClassInfo{kind, className, std::move(create), std::move(load)}).second;
}

void FailFrameRegistration(int kind, const char *className)
{
    const TFrameClassInfo *taken = FrameClassOf(kind);
    // Static initialisation: nothing to show a box with yet, and the build is wrong.
    std::fprintf(stderr, "Класс расчета %s: вид расчета %d уже занят классом %s\n", className, kind,
                 taken ? taken->className.toUtf8().constData() : "?");
    std::abort();
}

void UnregisterFrameClass(int kind)
{
    Registry().erase(kind);
}

const TFrameClassInfo *FrameClassOf(int kind)
{
    const auto it = Registry().find(kind);
    return it == Registry().end() ? nullptr : &it->second;
}

bool KindSavesFiles(int kind)
{
    const TFrameClassInfo *info = FrameClassOf(kind);
    return info && info->load;
}

} // namespace tv
