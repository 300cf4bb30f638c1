#include "plinth/InvokeIdGenerator.h"

#include <cstdint>
#include <random>
#include <string>

namespace plinth {

namespace {

// One random stem per process keeps ids of different runs apart; the counter keeps the ids of
// one run apart.
struct IdSource {
    uint64_t stem;
    uint64_t counter = 0;
    IdSource() {
        std::random_device device;
        stem = (uint64_t(device()) << 32) ^ device();
    }
};

IdSource& source() {
    static IdSource instance;
    return instance;
}

// Writes the value's lowest digits as upper-case hexadecimal into the place, the last digit last.
void putHex(char* place, uint64_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        place[i] = kDigits[value & 0xF];
}

} // namespace

std::string InvokeIdGenerator::NewInvokeId() {
    IdSource& s = source();
    const uint64_t n = ++s.counter;
    // "{%08X-%04X-%04X-%04X-%012X}" of the stem's three parts and the counter's two, written
    // digit by digit: a formatted print costs more than the request that asks for the id.
    std::string text = "{00000000-0000-0000-0000-000000000000}";
    putHex(&text[1], s.stem >> 32, 8);
    putHex(&text[10], s.stem >> 16, 4);
    putHex(&text[15], s.stem, 4);
    putHex(&text[20], n >> 48, 4);
    putHex(&text[25], n, 12);
    return text;
}

} // namespace plinth
