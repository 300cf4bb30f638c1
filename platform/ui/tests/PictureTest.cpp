/*
 * Checks that pictures get their size from their leading bytes, whether they come from a file or
 * from memory, and that controls take over that size. Small builders put together just enough of a
 * PNG, GIF, BMP or JPEG header, the fixture's folder holds the resulting files, and LoadPicture
 * reads them back. Broken input has to raise an error, while an empty path simply gives no
 * picture. The last tests give embedded pictures to a picture box and an image and follow their
 * sizes, events and painting.
 */
#include "ui/LoadPicture.h"

#include "ui/Image.h"
#include "ui/Picture.h"
#include "ui/PictureBox.h"

#include "ErrorOf.h"
#include "com/Error.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using namespace std::string_literals;

std::string bigEndian16(int v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string bigEndian32(int v) { return bigEndian16(v >> 16) + bigEndian16(v & 0xFFFF); }
std::string littleEndian16(int v) { return {char(v & 0xFF), char(v >> 8)}; }
// Both halves are masked, so a negative value keeps its two's complement bytes: -6 becomes FA FF
// FF FF, which the top-down bitmap needs.
std::string littleEndian32(int v) { return littleEndian16(v & 0xFFFF) + littleEndian16((v >> 16) & 0xFFFF); }

// The headers of the four formats, as far as the size; the pixel data never matters.
std::string png(int w, int h) {
    // The width takes bytes 16 to 19 and the height 20 to 23.
    return "\x89PNG\r\n\x1a\n"s + bigEndian32(13) + "IHDR" + bigEndian32(w) + bigEndian32(h) + "\x08\x02"s;
}
// The s suffix keeps the zero bytes; as a plain literal the text would end at the first of them.
std::string gif(int w, int h) { return "GIF89a" + littleEndian16(w) + littleEndian16(h) + "\xf7\0\0"s; }
std::string bmp(int w, int h) {
    // The pixel offset of 54 is the 14-byte file header plus the 40-byte info header.
    return "BM" + littleEndian32(70) + littleEndian32(0) + littleEndian32(54) + littleEndian32(40) + littleEndian32(w) +
           littleEndian32(h) + littleEndian16(1) + littleEndian16(24);
}
std::string jpeg(int w, int h) {
    // A segment's length counts its own two bytes: 2 and the 14 that follow make 16. The reader
    // has to step over this segment to reach the frame.
    const std::string app0 = "\xff\xe0"s + bigEndian16(16) + "JFIF\0\x01\x01\0\0\x01\0\x01\0\0"s;
    // A JPEG frame holds the height before the width, the reverse of the other three formats.
    const std::string frame = "\xff\xc0"s + bigEndian16(17) + "\x08"s + bigEndian16(h) + bigEndian16(w) + "\x03"s;
    return "\xff\xd8"s + app0 + "\xff"s /* a fill byte */ + frame;
}

class PictureTest : public ::testing::Test {
protected:
    static long errorOf(const std::string& file) {
        return testing::errorOf([&] { LoadPicture(file); });
    }
    const os::testing::TempFolder& folder = testenv::folder();
};

TEST_F(PictureTest, LoadPictureReadsTheSizeOfJpegPngGifAndBmpFiles) {
    // A negative BMP height means that the rows run from the top down, so -6 reads as a height of
    // 6.
    const struct {
        const char* file;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"logo.png", png(120, 45), 120, 45},
        {"anim.GIF", gif(32, 16), 32, 16},
        {"check.bmp", bmp(11, 11), 11, 11},
        {"topdown.bmp", bmp(8, -6), 8, 6},
        {"photo.jpg", jpeg(640, 480), 640, 480},
        {"misnamed.bmp", png(3, 4), 3, 4}, // the content decides, not the extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder.write(c.file, c.bytes);
        const auto picture = LoadPicture(path.string());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->name(), c.file);
        EXPECT_EQ(picture->widthPixels(), c.width);
        EXPECT_EQ(picture->heightPixels(), c.height);
    }
}

TEST_F(PictureTest, AMissingFileRaises53AndAnythingButAPicture481) {
    EXPECT_EQ(errorOf((folder.path() / "none.bmp").string()), com::err::FileNotFound);
    // The cut files end inside the size: 20 bytes of PNG stop before the height, and 27 bytes of
    // JPEG after the first byte of the height. "zero.gif" is complete as far as its size but has
    // no width.
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"text.bmp", "not a picture"},
        {"empty.png", ""},
        {"cut.png", png(1, 1).substr(0, 20)},
        {"cut.jpg", jpeg(1, 1).substr(0, 27)},
        {"cut.gif", "GIF89a\x01"},
        {"zero.gif", gif(0, 5)},
        {"icon.ico", "\0\0\x01\0\x01\0\x10\x10"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(errorOf(folder.write(c.file, c.bytes).string()), com::err::InvalidPicture);
    }
}

TEST_F(PictureTest, AnEmptyPathLoadsNoPictureAndWindowsSeparatorsFindTheFile) {
    EXPECT_EQ(LoadPicture(""), nullptr);
    folder.write("Bitmaps/logo.gif", gif(2, 3));
    // The name comes from the file as it is stored, not from the spelling in the request.
    EXPECT_EQ(LoadPicture(folder.path().string() + "\\bitmaps\\LOGO.gif")->name(), "logo.gif");
}

TEST_F(PictureTest, AnEmbeddedPictureHasItsNameAndSizeAndTheToolkitsHimetricByName) {
    const auto picture = Picture::embedded("CheckedImage", 11, 11);
    EXPECT_EQ(picture->name(), "CheckedImage");
    // 11 * 2540 / 96 = 291.04, which gives 291.
    EXPECT_EQ(picture->invoke("Width").toInt32(), 291); // 11 px at 96 dpi in 0.01 mm
    EXPECT_EQ(picture->invoke("Height").toInt32(), 291);
}

TEST_F(PictureTest, AutoSizeAndAnUnstretchedImageTakeThePicturesSize) {
    const auto picture = Picture::embedded("logo", 40, 20);
    auto box = std::make_shared<PictureBox>();
    box->Move(0, 0, 100, 100);
    box->setPicture(picture);
    EXPECT_EQ(box->width(), 100); // without AutoSize the box keeps its size
    box->invokePut("AutoSize", true);
    EXPECT_EQ(box->width(), (40 + 4) * 15); // with a two-pixel border on each side
    // Dropping the border fits the box again at once, from 24 to 20 pixels high.
    box->setBorderStyle(0);
    EXPECT_EQ(box->height(), 20 * 15);

    auto image = std::make_shared<Image>();
    image->setStretch(true);
    image->setPicture(picture);
    // A stretched image keeps its own size, still 0 here; switching stretch off takes the
    // picture's 40 * 15 = 600.
    EXPECT_EQ(image->width(), 0);
    image->setStretch(false);
    EXPECT_EQ(image->width(), 600);
    image->invokePut("Picture", com::Variant(nullptr));
    EXPECT_EQ(image->picture(), nullptr);
}

TEST_F(PictureTest, BytesInMemoryLoadAsAPictureOfTheirNameAndAnythingElseRaises481) {
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const auto picture = LoadPicture(bytes(gif(9, 7)), "logo.exe");
    EXPECT_EQ(picture->name(), "logo.exe");
    EXPECT_EQ(picture->widthPixels(), 9);
    EXPECT_EQ(picture->heightPixels(), 7);
    EXPECT_EQ(testing::errorOf([&] { LoadPicture(bytes("AAEC"), "x.bmp"); }), 481);
    // Empty bytes are an error, unlike an empty path, which loads no picture.
    EXPECT_EQ(testing::errorOf([&] { LoadPicture(std::vector<uint8_t>(), "x.bmp"); }), 481);
}

TEST_F(PictureTest, APictureBoxRaisesResizeInsideTheSetterAndPaintsWhatItIsGiven) {
    auto box = std::make_shared<PictureBox>();
    int resized = 0;
    const auto sink = box->Resize.connect([&] { ++resized; });
    box->Move(0, 0, 300, 200);
    EXPECT_EQ(resized, 1);
    // A move without a size changes only the position, so no second Resize comes.
    box->Move(10, 10);
    EXPECT_EQ(resized, 1);
    box->PaintPicture(Picture::embedded("logo", 3, 3), 0, 0, 300, 200);
    ASSERT_TRUE(box->painted());
    box->Cls();
    EXPECT_FALSE(box->painted());
}

} // namespace
} // namespace ui
