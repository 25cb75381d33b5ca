# Every third-party library comes from a Debian package installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
if(ANGLER_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ANGLER_BENCH)
  find_package(benchmark REQUIRED)
endif()

add_library(angler_deps_engine INTERFACE)
target_link_libraries(angler_deps_engine INTERFACE
  PkgConfig::LUA PkgConfig::LZMA PkgConfig::CURL PkgConfig::ZIP PkgConfig::PNG
  OpenSSL::SSL OpenSSL::Crypto nlohmann_json::nlohmann_json Threads::Threads)

add_library(angler_deps_foundation INTERFACE)
