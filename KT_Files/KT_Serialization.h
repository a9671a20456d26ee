#pragma once
/**
 * Binary serialization of 32-bit scalars and serialisable objects on standard streams.
 *
 * Every scalar is its four bytes in little-endian order, with no tag, length or padding, so a
 * record is simply its values one after another. MIDI events and the MIDI modules' controller
 * events are stored and exchanged this way.
 *
 * Each function checks the stream before and after its value: a stream that is not good fails
 * the framework assertion "s.good()" (logged, then thrown as a `const char*`). A value that was
 * only partly read is never stored into the caller's variable.
 *
 * Thread contract: any thread, on streams the caller owns. These functions may throw, so the
 * audio thread and voice workers do not call them (use the raw-buffer readers of the types).
 */
#include <cstdint>
#include <istream>
#include <ostream>

/**
 * An object that can be written to and read from binary streams. No virtual destructor: objects
 * are never deleted through this interface (the destructor is protected to enforce it).
 */
class KT_Serializable {
public:
    /** Number of bytes that `write` produces. */
    virtual int32_t getSerializedSize() const = 0;
    /** Writes the object's binary form. */
    virtual void write(std::ostream& s) const = 0;
    /** Reads the object's binary form. */
    virtual void read(std::istream& s) = 0;

protected:
    KT_Serializable() = default;
    KT_Serializable(const KT_Serializable&) = default;
    KT_Serializable& operator=(const KT_Serializable&) = default;
    ~KT_Serializable() = default;
};

namespace KT_Serialization {

std::ostream& writeInt(std::ostream& s, int32_t value);
std::ostream& writeUInt(std::ostream& s, uint32_t value);
std::ostream& writeFloat(std::ostream& s, float value);
std::ostream& writeObject(std::ostream& s, const KT_Serializable& object);

/** The readers leave `value` untouched unless all four bytes were read. */
std::istream& readInt(std::istream& s, int32_t& value);
std::istream& readUInt(std::istream& s, uint32_t& value);
std::istream& readFloat(std::istream& s, float& value);
std::istream& readObject(std::istream& s, KT_Serializable& object);

/** Little-endian decoding and encoding of one 32-bit word (no stream, never throws). */
uint32_t decodeUInt(const uint8_t* bytes);
void encodeUInt(uint32_t value, uint8_t* bytes);

} // namespace KT_Serialization
