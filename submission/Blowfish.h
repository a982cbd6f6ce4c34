#pragma once
// The Blowfish block cipher: 64-bit blocks, 16 rounds, keys of 1 to 56 bytes.
// Only what the transmitter's parameter file needs is here: key set-up, the
// encryption of one block and the wiping of a context.
#include <cstddef>
#include <cstdint>

struct TBlowfishContext {
    std::uint8_t IV[8];       // the caller's vector, or zeros
    std::uint8_t Chaining[8]; // starts equal to the vector; block encryption ignores it
    std::uint32_t S[4][256];
    std::uint32_t P[18];
};

// Raises Exception "Blowfish: Key must be between 1 and 56 bytes long" when the
// length is out of range. `iv` may be null (zeros).
void BlowfishInit(TBlowfishContext& ctx, const std::uint8_t* key, int keyLength,
                  const std::uint8_t* iv = nullptr);
// Encrypts one 8-byte block; `in` and `out` may be the same place. Each half of
// the block is a big-endian word, the left one first.
void BlowfishEncryptECB(const TBlowfishContext& ctx, const std::uint8_t* in, std::uint8_t* out);
// The round function, exposed so that a reader of the cipher text (the test
// transmitter) can run the rounds backwards with the same context.
std::uint32_t BlowfishF(const TBlowfishContext& ctx, std::uint32_t x);
// Zeroes the whole context in a way the compiler may not drop.
void BlowfishBurn(TBlowfishContext& ctx);
