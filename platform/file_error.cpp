#include "platform/file_error.h"

#include "platform/code_page.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// An empty path box or field names no file; say so instead of a bare ": ...".
std::string Shown(const std::filesystem::path& path) {
    return path.empty() ? std::string("(no file name given)") : Utf8FromPath(path);
}

}  // namespace

FileError::FileError(const std::filesystem::path& path, std::string_view problem)
    : std::runtime_error(Shown(path) + ": " + std::string(problem)),
      path_(path),
      problem_(problem) {}

std::string DescribeErrno(int error) {
    switch (error) {
    case ENOENT: return "file not found";
    case ENOTDIR: return "path not found";
    case EACCES:
    case EPERM: return "access denied";
    case EROFS: return "the folder is read-only";
    case ENOSPC: return "the disk is full";
    case EISDIR: return "is a folder, not a file";
    case EBUSY:
    case ETXTBSY: return "the file is in use";
    case EEXIST: return "the file already exists";
    default: return std::strerror(error);
    }
}

}  // namespace platform
