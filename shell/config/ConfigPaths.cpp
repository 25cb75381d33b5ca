// ConfigPaths: text-based path normalisation for the configuration's root paths.
#include "shell/config/ConfigPaths.h"

#include <vector>

#include "foundation/util/DirectoryUtils.h"

namespace angler::configpaths {
namespace {
bool IsDriveRoot(std::string_view p) {
    return p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
           p[2] == '/';
}
}  // namespace

std::string Uniform(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string WorkingFolder() {
    std::string text = Vmx::DirectoryUtils::GetCurProjectPath();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

std::string FullPath(std::string_view path) {
    std::string p = Uniform(path);
    std::string root;
    std::string rest;
    if (IsDriveRoot(p)) {
        root = p.substr(0, 3);
        rest = p.substr(3);
    } else if (!p.empty() && p[0] == '/') {
        root = "/";
        rest = p.substr(1);
    } else {
        std::string base = WorkingFolder();
        if (IsDriveRoot(base)) {
            root = base.substr(0, 3);
            rest = base.substr(3) + p;
        } else {
            root = "/";
            rest = base.substr(1) + p;
        }
    }
    bool trailing = !rest.empty() && rest.back() == '/';
    std::vector<std::string_view> parts;
    std::string_view view(rest);
    size_t start = 0;
    while (start <= view.size()) {
        size_t end = view.find('/', start);
        if (end == std::string_view::npos) end = view.size();
        std::string_view seg = view.substr(start, end - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out.append(parts[i]);
    }
    if (trailing && !parts.empty()) out += '/';
    return out;
}

std::string TrimTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

std::string RemoveOneTrailingSlash(std::string path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

std::string PlatformName(engine::RuntimePlatform platform) {
    return Vmx::DirectoryUtils::GetPlatformName(platform).value_or(std::string());
}

bool KeepsTreeBesideData() {
    auto p = engine::Application::platform();
    return p == engine::RuntimePlatform::WindowsEditor || p == engine::RuntimePlatform::WindowsPlayer;
}

}  // namespace angler::configpaths
