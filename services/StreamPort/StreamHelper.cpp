#include "StreamPort/StreamHelper.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/MemoryStream.h"
#include "fdt/Stream.h"

namespace StreamPort {

namespace {

void requireStream(const std::shared_ptr<fdt::Stream>& stream, const char* member) {
    if (!stream)
        com::raise(StreamHelper::InvalidArgument, std::string("StreamHelper.") + member,
                   "The parameter is incorrect.");
}

// Only the low 32 bits of the size count: streams are expected to stay below 4 GiB.
std::size_t lowSize(const fdt::Stream& stream) {
    return static_cast<std::size_t>(stream.Size() & 0xFFFFFFFFu);
}

std::vector<std::uint8_t> readAll(fdt::Stream& stream) {
    const auto n = lowSize(stream);
    stream.Seek(0, fdt::SeekOrigin::Begin);
    return stream.Read(n);
}

} // namespace

void StreamHelper::CreateStream(std::shared_ptr<fdt::Stream>& stream) const {
    stream = std::make_shared<fdt::MemoryStream>();
}

std::vector<std::uint8_t> StreamHelper::StreamToByteArray(const std::shared_ptr<fdt::Stream>& stream) const {
    requireStream(stream, "StreamToByteArray");
    return readAll(*stream);
}

void StreamHelper::ByteArrayToStream(const std::vector<std::uint8_t>& bytes,
                                     std::shared_ptr<fdt::Stream>& stream) const {
    if (!stream)
        CreateStream(stream);
    stream->Write(bytes);
}

std::string StreamHelper::StreamToString(const std::shared_ptr<fdt::Stream>& stream) const {
    requireStream(stream, "StreamToString");
    std::vector<std::uint8_t> bytes;
    // The text read so far, which is nothing when the read itself failed.
    com::resumeNext([&] { bytes = readAll(*stream); });
    std::size_t end = bytes.size() & ~std::size_t{1};
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            end = i;
            break;
        }
    }
    return com::utf16leToUtf8(std::span<const std::uint8_t>(bytes.data(), end));
}

void StreamHelper::StringToStream(const std::string& text, const std::shared_ptr<fdt::Stream>& stream) const {
    requireStream(stream, "StringToStream");
    // A NUL inside the text ends it, as it ends a text handed over as a wide C string.
    std::vector<std::uint8_t> bytes = com::utf8ToUtf16le(std::string_view(text.c_str()));
    bytes.push_back(0);
    bytes.push_back(0);
    stream->Write(bytes);
}

} // namespace StreamPort
