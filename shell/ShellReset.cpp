#include "shell/ShellReset.h"

#include "foundation/FoundationReset.h"
#include "shell/ApplicationHelper.h"
#include "shell/EnvHelper.h"
#include "shell/Launcher.h"
#include "shell/LauncherScriptHost.h"
#include "shell/LauncherServices.h"
#include "shell/config/ChannelConfig.h"
#include "shell/config/GameConfig.h"
#include "shell/config/MemoryCache.h"
#include "shell/config/ResourceLoaderConfig.h"
#include "shell/config/ResourcesIni.h"
#include "shell/config/VersionFileFormat.h"
#include "shell/platform/android/AndroidUtil.h"
#include "shell/platform/android/LuaJavaInterface.h"
#include "shell/platform/adapters/TestcaseRuntime.h"
#include "shell/platform/wechat/WXUtility.h"
#include "shell/platform/windows/WindowsUtils.h"
#include "shell/script/LocalizeUtil.h"
#include "shell/script/Util.h"
#include "shell/script/LuaCache.h"
#include "shell/script/LuaEnvUtil.h"
#include "shell/script/LuaFileWatcher.h"
#include "shell/script/ResourceLoadType.h"

namespace angler {

void ResetShellForTests() {
    LauncherScriptHost::Current().clear();
    LauncherServices::Reset();
    ResourceLoadType::Reset();
    Launcher::ResetStatics();  // the launcher state too
    EnvHelper::Reset();
    ApplicationHelper::ResetStatics();
    ApplicationHelper::ClearChannelConfig();
    SetChannelIdTextSource({});
    MemoryCache::Clear();
    AndroidUtil::ResetState();
    LuaJavaInterface::ResetState();
    WindowsUtils::ResetStatics();
    LocalizeUtil::ResetStatics();
    Util::ResetStatics();
    WXUtility::ResetStatics();
    TestcaseRuntime::ResetStatics();
    ResourceLoaderConfig::Reset();
    GameConfig::Reset();
    ResourcesIni::Reset();
    SetVersionFileFormat(VersionFileType::Default);
    // Lua references go before the environment they point into.
    LuaFileWatcher::Reset();
    LuaCache::Clear();
    LuaCache::SetFileReader(nullptr);
    LuaCache::SetMaxPackedSize(LuaCache::kDefaultMaxPackedSize);
    LuaEnvUtil::ResetForTests();
    ResetFoundationForTests();
}

}  // namespace angler
