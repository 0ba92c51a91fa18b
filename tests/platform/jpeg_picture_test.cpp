/*
 * Checks that JPEG files are decoded to rows of RGB bytes, and that damaged, oversized or missing
 * ones end in a FileError naming the file and the reason. The pictures are made in memory, written
 * to a temporary folder and read back through DecodeJpegFile. Damaged pictures share one
 * parameterised test fed by DamagedCases, where the expected words depend on the platform because
 * the decoders differ.
 */
#include "platform/jpeg_picture.h"

#include "fixtures/jpeg_file.h"
#include "platform/file_error.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DecodeJpegFile;
using test_support::Bytes;
using fixtures::MakeJpeg;
using test_support::TempFolder;

TEST(JpegPicture, DecodesSizeAndColour) {
    TempFolder folder;
    // Three clearly different channel values, so that swapped colours would show.
    auto path = folder.Write("GP4Image.jpg", MakeJpeg(40, 30, {200, 40, 10}));
    auto picture = DecodeJpegFile(path);
    EXPECT_EQ(picture.width, 40);
    EXPECT_EQ(picture.height, 30);
    // Three bytes a pixel with no padding between rows: 40 x 30 x 3 = 3600. It is an ASSERT
    // because the lines below index into the buffer.
    ASSERT_EQ(picture.rgb.size(), 40u * 30u * 3u);
    // A flat colour survives compression within a few steps.
    EXPECT_NEAR(picture.rgb[0], 200, 4);
    EXPECT_NEAR(picture.rgb[1], 40, 4);
    EXPECT_NEAR(picture.rgb[2], 10, 4);
    // The last byte is the blue of the last pixel, so the decoding must have reached the end of
    // the picture.
    EXPECT_NEAR(picture.rgb.back(), 10, 4);
}

#ifndef _WIN32
// The system's encoder on Windows makes baseline pictures only.
TEST(JpegPicture, ProgressivePictureDecodes) {
    TempFolder folder;
    auto path = folder.Write("GP4Image.jpg", MakeJpeg(640, 480, {200, 40, 10}, 3, true));
    auto picture = DecodeJpegFile(path);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    ASSERT_EQ(picture.rgb.size(), 640u * 480u * 3u);
    EXPECT_NEAR(picture.rgb.back(), 10, 4);
}
#endif

TEST(JpegPicture, GreyPictureComesOutAsRgb) {
    TempFolder folder;
    auto path = folder.Write("grey.jpg", MakeJpeg(8, 5, {128, 0, 0}, 1));
    auto picture = DecodeJpegFile(path);
    ASSERT_EQ(picture.rgb.size(), 8u * 5u * 3u);
    EXPECT_NEAR(picture.rgb[0], 128, 3);
    // Compression may shift the grey value, but the three channels must agree exactly.
    EXPECT_EQ(picture.rgb[0], picture.rgb[1]);
    EXPECT_EQ(picture.rgb[1], picture.rgb[2]);
}

// Part of the reason in the error text, as each system's decoder words it.
struct DamagedCase {
    const char* name;
    // A function rather than the bytes, so that a picture is made only when its test runs.
    Bytes (*make)();
    const char* libjpegWords;
    const char* wicWords;
};

#ifdef _WIN32
const char* ExpectedWords(const DamagedCase& c) { return c.wicWords; }
#else
const char* ExpectedWords(const DamagedCase& c) { return c.libjpegWords; }
#endif

// GoogleTest finds this by its name and the argument's type. Without it a failure would print the
// raw bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

Bytes Good() { return MakeJpeg(64, 64, {10, 120, 240}); }
Bytes Empty() { return {}; }
Bytes NotAJpeg() { return test_support::ToBytes("this is a text, not a picture"); }
Bytes CutInHeader() {
    auto bytes = Good();
    bytes.resize(40);
    return bytes;
}
Bytes CutInData() {
    auto bytes = Good();
    // The header stays whole, but the end of the picture data and the closing marker are lost, so
    // the damage shows only while decoding.
    bytes.resize(bytes.size() - 60);
    return bytes;
}
// One pixel past the limit in width alone: 8193 x 1, little data but still refused.
Bytes TooWide() { return MakeJpeg(platform::kMaxPictureSide + 1, 1, {0, 0, 0}); }
// The side itself is within the limit. Decoded to RGB, 8192 x 8192 pixels would take 8192 x 8192 x
// 3 bytes, or 192 MiB, which the few bytes in the file cannot back.
Bytes ClaimsMoreThanItsData() { return fixtures::JpegClaimingSide(platform::kMaxPictureSide, false); }

std::vector<DamagedCase> DamagedCases() {
    std::vector<DamagedCase> cases = {
        {"Empty", Empty, "Empty input file", "the file is empty"},
        {"NotAJpeg", NotAJpeg, "JPEG", "not a JPEG file"},
        {"CutInHeader", CutInHeader, "JPEG", "read past the end of the file"},
        {"CutInData", CutInData, "end", "damaged JPEG file"},
        {"TooWide", TooWide, "larger than", "larger than"},
        {"ClaimsMoreThanItsData", ClaimsMoreThanItsData, "premature end of data segment",
         "holds too little data for a picture of 8192 x 8192 pixels"},
    };
#ifndef _WIN32
    // The system's encoder on Windows makes baseline pictures only.
    cases.push_back({"ProgressiveClaimsMoreThanItsData",
                     [] { return fixtures::JpegClaimingSide(platform::kMaxPictureSide, true); },
                     "picture needs more than 32 MiB to be decoded", ""});
#endif
    return cases;
}

class DamagedPicture : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPicture, ThrowsWithFileAndReasonAndTheProcessGoesOn) {
    TempFolder folder;
    auto path = folder.Write("GP4Image.jpg", GetParam().make());
    // Only FileError is caught: an exception of another type leaves the test body and fails the
    // test too.
    try {
        DecodeJpegFile(path);
        FAIL() << "decoded a damaged picture";
    } catch (const platform::FileError& error) {
        std::string text = error.what();
        EXPECT_NE(text.find(path.string()), std::string::npos) << text;
        EXPECT_NE(text.find(ExpectedWords(GetParam())), std::string::npos) << text;
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPicture,
    testing::ValuesIn(DamagedCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegPicture, MissingFileNamesIt) {
    TempFolder folder;
    auto path = folder / "GP4Image.jpg";
    // The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                DecodeJpegFile(path);
            } catch (const platform::FileError& error) {
                EXPECT_EQ(std::string(error.what()), path.string() + ": file not found");
                throw;
            }
        },
        platform::FileError);
}

}  // namespace
