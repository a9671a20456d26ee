#pragma once
/**
 * The 64-bit data word of an instruction and of a pre-code entry: a signed 32-bit int (storage
 * index, relative branch offset, int constant, line number), the bits of a 32-bit float
 * constant, or a pointer (variable record, property accessor, method object, built-in row,
 * script function). Kept as raw bits so that every reading is well defined. Any thread.
 */
#include <bit>
#include <cstdint>

struct KT_MachineWord {
    uint64_t bits = 0;

    int32_t asInt() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    float asFloat() const { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }
    void* asPointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(bits)); }
    template <typename T> T* as() const { return static_cast<T*>(asPointer()); }

    void setInt(int32_t value) { bits = static_cast<uint32_t>(value); }
    void setFloat(float value) { bits = std::bit_cast<uint32_t>(value); }
    void setPointer(const void* pointer) { bits = reinterpret_cast<uintptr_t>(pointer); }

    static KT_MachineWord ofInt(int32_t value)
    {
        KT_MachineWord w;
        w.setInt(value);
        return w;
    }
    static KT_MachineWord ofFloat(float value)
    {
        KT_MachineWord w;
        w.setFloat(value);
        return w;
    }
    static KT_MachineWord ofPointer(const void* p)
    {
        KT_MachineWord w;
        w.setPointer(p);
        return w;
    }
};
static_assert(sizeof(KT_MachineWord) == 8);
