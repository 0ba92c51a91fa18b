# CLI11, nlohmann-json, RapidJSON, xxHash and GoogleTest, found here once
# for the whole tree (no find_package for them elsewhere). A native build
# takes Debian's packages. A cross build takes the four header-only libraries
# from the host's headers, each folder or header staged alone so that the
# host's include folder never reaches the cross compiler, and builds
# GoogleTest from Debian's source package with the cross compiler. xxHash is
# used header-only on both systems (XXH_INLINE_ALL), so that both hash alike
# and nothing is linked.

if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(GTest REQUIRED)
  find_path(GP4_RAPIDJSON_INCLUDE rapidjson/reader.h REQUIRED)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  target_include_directories(RapidJSON::RapidJSON SYSTEM INTERFACE ${GP4_RAPIDJSON_INCLUDE})
  find_path(GP4_XXHASH_INCLUDE xxhash.h REQUIRED)
  add_library(xxHash::xxhash INTERFACE IMPORTED)
  target_include_directories(xxHash::xxhash SYSTEM INTERFACE ${GP4_XXHASH_INCLUDE})
  target_compile_definitions(xxHash::xxhash INTERFACE XXH_INLINE_ALL)
  return()
endif()

set(GP4_HOST_HEADERS /usr/include CACHE PATH "Host folder that holds the CLI, nlohmann and rapidjson header folders")
set(GP4_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")

set(staged ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${staged})
foreach(folder CLI nlohmann rapidjson)
  if(NOT EXISTS ${GP4_HOST_HEADERS}/${folder})
    message(FATAL_ERROR "${GP4_HOST_HEADERS}/${folder} is missing: install libcli11-dev, nlohmann-json3-dev and rapidjson-dev")
  endif()
  file(CREATE_LINK ${GP4_HOST_HEADERS}/${folder} ${staged}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${staged})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${staged})
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
target_include_directories(RapidJSON::RapidJSON SYSTEM INTERFACE ${staged})
if(NOT EXISTS ${GP4_HOST_HEADERS}/xxhash.h)
  message(FATAL_ERROR "${GP4_HOST_HEADERS}/xxhash.h is missing: install libxxhash-dev")
endif()
file(CREATE_LINK ${GP4_HOST_HEADERS}/xxhash.h ${staged}/xxhash.h SYMBOLIC)
add_library(xxHash::xxhash INTERFACE IMPORTED)
target_include_directories(xxHash::xxhash SYSTEM INTERFACE ${staged})
target_compile_definitions(xxHash::xxhash INTERFACE XXH_INLINE_ALL)

if(NOT EXISTS ${GP4_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "${GP4_GOOGLETEST_SOURCE} holds no GoogleTest sources: install googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Defines GTest::gtest and GTest::gtest_main, as the native package does.
add_subdirectory(${GP4_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
