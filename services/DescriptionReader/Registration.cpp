/*
 * Adds the parser, sequence and scanner classes to a class registry, each under its own kProgId
 * and kClassId, with a factory that makes a new shared object per call.
 */
#include "DescriptionReader/Registration.h"

#include "DescriptionReader/CSVD_Scanner.h"
#include "DescriptionReader/CSVD_Sequence.h"
#include "DescriptionReader/CSVD_parser.h"

namespace DescriptionReader {

namespace {

template <class T>
void add(com::ClassRegistry& registry) {
    registry.add(T::kProgId, T::kClassId, [] { return std::make_shared<T>(); });
}

} // namespace

void registerClasses(com::ClassRegistry& registry) {
    add<CSVD_parser>(registry);
    add<CSVD_Sequence>(registry);
    add<CSVD_Scanner>(registry);
}

} // namespace DescriptionReader
