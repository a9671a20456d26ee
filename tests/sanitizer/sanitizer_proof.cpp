// One deliberate fault of the kind its argument names, so that the sanitizer pass shows that its
// sanitizers still catch each kind it is there for: "heap" reads behind a heap block, "overflow"
// overflows a signed integer, "float-cast" converts a float no int can hold.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    // Values the compiler cannot see, so that no fault is folded away at build time.
    volatile int index = argc + 7;
    volatile int big = INT_MAX;
    volatile float huge = 1e30f;
    if (kind == "heap") {
        // A copy of a length the compiler cannot see is a library call, which only
        // AddressSanitizer watches (gcc's object-size check would report a plain read first).
        char* block = new char[16]();
        char out[64];
        std::memcpy(out, block, size_t(index) + 16);
        delete[] block;
        return out[0];
    }
    if (kind == "overflow") {
        const int sum = big + argc;
        return sum & 1;
    }
    if (kind == "float-cast") {
        const int value = static_cast<int>(huge);
        return value & 1;
    }
    std::fprintf(stderr, "usage: zarn-sanitizer-proof heap|overflow|float-cast\n");
    return 2;
}
