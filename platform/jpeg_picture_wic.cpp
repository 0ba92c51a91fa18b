#include "platform/jpeg_picture.h"

#include "platform/binary_file.h"
#include "platform/file_error.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The Windows Imaging Component decodes the picture. It may allocate the
// whole picture as it opens the file, so the frame header is read first: a
// side over the limit, or a file too short for the picture its header
// claims, is refused before the decoder sees the file.

namespace platform {

namespace {

struct Release {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using Com = std::unique_ptr<Interface, Release>;

struct FrameHeader {
    unsigned width = 0;
    unsigned height = 0;
    // Huffman coded, as baseline and progressive pictures are; else
    // arithmetic coded.
    bool huffman = true;
};

unsigned ReadBigEndian16(BinaryFile& file) {
    const unsigned high = file.ReadU8();
    return high << 8 | file.ReadU8();
}

// The frame header (SOFn): the markers before it are walked by their
// lengths. A file that is not a JPEG, or ends before its frame header, is
// refused.
FrameHeader ReadFrameHeader(BinaryFile& file) {
    const std::filesystem::path& path = file.path();
    if (file.Length() == 0) throw FileError(path, "the file is empty");
    if (file.ReadU8() != 0xFF || file.ReadU8() != 0xD8) throw FileError(path, "not a JPEG file");
    for (;;) {
        if (file.ReadU8() != 0xFF) throw FileError(path, "damaged JPEG file: a marker is missing");
        unsigned marker = file.ReadU8();
        while (marker == 0xFF) marker = file.ReadU8();  // fill bytes
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
        if (marker == 0xD9 || marker == 0xDA) throw FileError(path, "damaged JPEG file: no frame header");
        const unsigned length = ReadBigEndian16(file);
        if (length < 2) throw FileError(path, "damaged JPEG file: a marker's length is too short");
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            file.ReadU8();  // sample precision
            FrameHeader header;
            header.height = ReadBigEndian16(file);
            header.width = ReadBigEndian16(file);
            header.huffman = marker < 0xC9;
            return header;
        }
        const std::uint64_t next = file.Position() + length - 2;
        if (next > file.Length()) throw FileError(path, "read past the end of the file");
        file.Seek(next);
    }
}

std::string Reason(HRESULT result) {
    switch (result) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND): return "file not found";
    case E_ACCESSDENIED: return "access denied";
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "not a JPEG file";
    default: {
        char text[96];
        std::snprintf(text, sizeof text, "damaged JPEG file (the system's decoder gave error 0x%08lX)",
                      static_cast<unsigned long>(result));
        return text;
    }
    }
}

// COM for this thread while the decode runs; a thread that has it already
// keeps it as it is.
class ComForThisThread {
public:
    ComForThisThread() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComForThisThread() {
        if (started_) CoUninitialize();
    }
    ComForThisThread(const ComForThisThread&) = delete;
    ComForThisThread& operator=(const ComForThisThread&) = delete;

private:
    bool started_;
};

// Refuses a picture over the size limit, and a Huffman coded one whose file
// is shorter than one bit for each 8 x 8 block of the picture, the least any
// such picture needs.
void CheckFrame(const FrameHeader& size, std::uint64_t fileLength, const std::filesystem::path& path) {
    char text[128];
    if (size.width > static_cast<unsigned>(kMaxPictureSide) || size.height > static_cast<unsigned>(kMaxPictureSide)) {
        std::snprintf(text, sizeof text, "picture of %u x %u pixels is larger than %d x %d", size.width, size.height,
                      kMaxPictureSide, kMaxPictureSide);
        throw FileError(path, text);
    }
    const std::uint64_t blocks = std::uint64_t{(size.width + 7) / 8} * ((size.height + 7) / 8);
    if (size.huffman && fileLength < blocks / 8) {
        std::snprintf(text, sizeof text, "damaged JPEG file: it holds too little data for a picture of %u x %u pixels",
                      size.width, size.height);
        throw FileError(path, text);
    }
}

}  // namespace

JpegPicture DecodeJpegFile(const std::filesystem::path& path) {
    FrameHeader size;
    {
        BinaryFile file = BinaryFile::OpenRead(path);
        size = ReadFrameHeader(file);
        CheckFrame(size, file.Length(), path);
    }

    const ComForThisThread com;
    auto check = [&path](HRESULT result) {
        if (FAILED(result)) throw FileError(path, Reason(result));
    };
    IWICImagingFactory* factory = nullptr;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)));
    const Com<IWICImagingFactory> factoryOwner(factory);
    IWICBitmapDecoder* decoder = nullptr;
    check(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                             WICDecodeMetadataCacheOnDemand, &decoder));
    const Com<IWICBitmapDecoder> decoderOwner(decoder);
    IWICBitmapFrameDecode* frame = nullptr;
    check(decoder->GetFrame(0, &frame));
    const Com<IWICBitmapFrameDecode> frameOwner(frame);
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height));
    if (width != size.width || height != size.height)
        throw FileError(path, "damaged JPEG file: its frame header and its picture differ in size");
    // Blue, green, red and a spare byte: the layout that every system's
    // converter makes from grey and colour pictures alike.
    IWICBitmapSource* bgrx = nullptr;
    check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame, &bgrx));
    const Com<IWICBitmapSource> bgrxOwner(bgrx);

    JpegPicture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.rgb.resize(static_cast<std::size_t>(width) * 3 * height);
    std::vector<BYTE> row(static_cast<std::size_t>(width) * 4);
    for (UINT y = 0; y < height; ++y) {
        const WICRect line{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        check(bgrx->CopyPixels(&line, width * 4, static_cast<UINT>(row.size()), row.data()));
        std::uint8_t* out = picture.rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (UINT x = 0; x < width; ++x) {
            out[3 * x] = row[4 * x + 2];
            out[3 * x + 1] = row[4 * x + 1];
            out[3 * x + 2] = row[4 * x];
        }
    }
    return picture;
}

}  // namespace platform
