// LauncherServices: the slots and their defaults.
#include "shell/LauncherServices.h"

namespace angler {

LauncherServices& LauncherServices::Get() {
    static LauncherServices services = [] {
        LauncherServices s;
        s.startDovAsset = [](Action done) {
            if (done) done();
        };
        return s;
    }();
    return services;
}

void LauncherServices::Reset() {
    LauncherServices& s = Get();
    s = LauncherServices{};
    s.startDovAsset = [](Action done) {
        if (done) done();
    };
}

}  // namespace angler
