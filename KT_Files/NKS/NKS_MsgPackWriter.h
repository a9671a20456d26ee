#pragma once
/**
 * The msgpack forms the NKS chunks are written in, appended to the msgpack library's buffer.
 * Hosts expect fixed forms: strings of 32 to 65535 bytes with the two-byte length (0xda, never
 * the one-byte 0xd9 that the library's packer writes), integers in their smallest form, floats
 * as single precision. Writing the headers here keeps those bytes independent of the library's
 * packer settings; reading is the library's (it accepts every form).
 *
 * Thread contract: plain functions; any thread (they allocate: never on the audio thread).
 */
#include <msgpack/sbuffer.hpp>

#include <cstdint>
#include <string>

namespace NKS_MsgPack {

/** 0x80 + n, 0xde n16 or 0xdf n32. */
void packMapHeader(msgpack::sbuffer& out, uint32_t count);
/** 0x90 + n, 0xdc n16 or 0xdd n32. */
void packArrayHeader(msgpack::sbuffer& out, uint32_t count);
/** 0xa0 + n, 0xda n16 or 0xdb n32, then the bytes unchanged. */
void packString(msgpack::sbuffer& out, const std::string& text);
/** The smallest form: fixint, 0xcc/0xcd/0xce, 0xd0/0xd1/0xd2. */
void packInt(msgpack::sbuffer& out, int32_t value);
/** 0xc3 or 0xc2. */
void packBool(msgpack::sbuffer& out, bool value);
/** 0xca and the single-precision bits. */
void packFloat(msgpack::sbuffer& out, float value);

} // namespace NKS_MsgPack
