#include "plinth/InvokeIdGenerator.h"

#include <cstdint>
#include <cstdio>
#include <random>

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

} // namespace

std::string InvokeIdGenerator::NewInvokeId() {
    IdSource& s = source();
    const uint64_t n = ++s.counter;
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", unsigned((s.stem >> 32) & 0xFFFFFFFFu),
                  unsigned((s.stem >> 16) & 0xFFFFu), unsigned(s.stem & 0xFFFFu), unsigned((n >> 48) & 0xFFFFu),
                  static_cast<unsigned long long>(n & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace plinth
