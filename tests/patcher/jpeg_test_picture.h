#pragma once

// JPEG pictures made in code with libjpeg's compressor, so the tests need
// no picture files and no tools.

#include "tests/support/temp_folder.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace test_support {

struct Rgb {
    std::uint8_t red, green, blue;
};

// A `width` x `height` picture of one colour, or grey when `components` is 1.
inline Bytes MakeJpeg(int width, int height, Rgb colour, int components = 3) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    for (int x = 0; x < width; ++x) {
        if (components == 1) {
            row.push_back(colour.red);
        } else {
            row.insert(row.end(), {colour.red, colour.green, colour.blue});
        }
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
}

}  // namespace test_support
