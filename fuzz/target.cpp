// A libFuzzer program around one of the entries in entries.h, chosen by LUNALETTA_FUZZ_ENTRY at
// compile time. A finding that no sanitizer reports is printed and ends the run as a crash.

#include "entries.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
#ifdef LUNALETTA_FUZZ_SETUP
    LUNALETTA_FUZZ_SETUP();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string finding =
        LUNALETTA_FUZZ_ENTRY(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
