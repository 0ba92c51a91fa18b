#include "platform/jpeg_picture.h"

#include "platform/file_error.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports its errors through our own error manager.

namespace platform {

namespace {

// The most libjpeg may take for the whole-picture buffers of a progressive
// or multi-scan file, far above what a picture of the window needs; a
// header that claims more is refused before the buffers are made.
constexpr long kDecoderMemory = 32L << 20;

// libjpeg's own error_exit ends the process; ours jumps back into the decode
// with the message kept.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf resume;
    char message[JMSG_LENGTH_MAX] = "";
};

ErrorManager& ManagerOf(j_common_ptr info) { return *reinterpret_cast<ErrorManager*>(info->err); }

void JumpBackOnError(j_common_ptr info) {
    auto& manager = ManagerOf(info);
    if (manager.base.msg_code == JERR_NO_BACKING_STORE)
        std::snprintf(manager.message, sizeof manager.message, "picture needs more than %ld MiB to be decoded",
                      kDecoderMemory >> 20);
    else
        manager.base.format_message(info, manager.message);
    std::longjmp(manager.resume, 1);
}

// Warnings (level -1) say the data is corrupt or cut off; libjpeg would go on
// and fill the rest with grey, at the cost of decoding every row the header
// claims. The first one ends the decode as an error does. Trace messages are
// dropped.
void StopAtWarning(j_common_ptr info, int level) {
    if (level < 0) JumpBackOnError(info);
}

struct DecompressGuard {
    jpeg_decompress_struct* info;
    ~DecompressGuard() { jpeg_destroy_decompress(info); }
};

// A longjmp out of libjpeg lands here and skips nothing but this frame, so
// it holds no object with a destructor. Returns false with the reason in
// manager.message.
bool Decode(std::FILE* file, jpeg_decompress_struct& info, ErrorManager& manager, JpegPicture& picture) {
    if (setjmp(manager.resume)) return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kDecoderMemory;
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (info.image_width > static_cast<JDIMENSION>(kMaxPictureSide) ||
        info.image_height > static_cast<JDIMENSION>(kMaxPictureSide)) {
        std::snprintf(manager.message, sizeof manager.message, "picture of %u x %u pixels is larger than %d x %d",
                      static_cast<unsigned>(info.image_width), static_cast<unsigned>(info.image_height),
                      kMaxPictureSide, kMaxPictureSide);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        std::snprintf(manager.message, sizeof manager.message, "colour layout cannot be shown");
        return false;
    }
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    // Rows are made as they are decoded, so that a header claiming a huge
    // picture over little data costs no more than the data gives.
    while (info.output_scanline < info.output_height) {
        const std::size_t at = picture.rgb.size();
        picture.rgb.resize(at + rowBytes);
        JSAMPROW row = picture.rgb.data() + at;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

JpegPicture DecodeJpegFile(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw FileError(path, DescribeErrno(errno));

    ErrorManager manager;
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = JumpBackOnError;
    manager.base.emit_message = StopAtWarning;
    DecompressGuard guard{&info};  // destroying a struct never created is a no-op

    JpegPicture picture;
    if (!Decode(file.get(), info, manager, picture)) throw FileError(path, manager.message);
    return picture;
}

}  // namespace platform
