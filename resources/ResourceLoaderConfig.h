// ResourceLoaderConfig for the resource loaders: the class itself is in shell/config because the
// launcher and the packed Lua cache (shell/) set and read it too; see that header for the roots.
#pragma once

#include "shell/config/ResourceLoaderConfig.h"
