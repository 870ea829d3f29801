/*
 * Computes SHA-256 by one of two routes that give the same digest. On x86-64 with a GNU-compatible
 * compiler, sha256Hex() asks the processor at run time and, if it has the instructions, runs
 * compress() over the whole blocks and then over a padded tail. In all other cases GLib does the
 * work. compress() is built for instructions the rest of the program does not assume, so it may
 * run only after hasShaExtensions() has returned true.
 */
#include "Sha256.h"

#include <glib.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "GLibHolders.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRINDLET_SHA_EXTENSIONS 1
#endif

namespace brindlet {
namespace {

// The string GLib returns belongs to the checksum; the returned std::string copies it before the
// holder goes.
std::string glibSha256Hex(std::string_view bytes) {
  GChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  // GLib renders the digest as lower-case hex already.
  return g_checksum_get_string(checksum.get());
}

#if BRINDLET_SHA_EXTENSIONS

constexpr std::size_t kBlock = 64;

// The alignment is required: compress() reads four constants at a time with an aligned load, at
// offsets that are multiples of 16 bytes.
alignas(16) constexpr std::uint32_t kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The compression function over whole 64-byte blocks, four rounds per step. The state is
// held as ABEF and CDGH, the order the instructions want.
__attribute__((target("sha,sse4.1"))) void compress(std::uint32_t state[8],
                                                    const std::uint8_t* data, std::size_t blocks) {
  // Reverses the bytes within each 32-bit word, as SHA-256 reads its message big-endian: bytes 61
  // 62 63 80 become 0x61626380.
  const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The vector names list the words from the highest lane to the lowest. The state is loaded with
  // a in the lowest lane; these shuffles and the two merges below bring it to ABEF and CDGH.
  const __m128i cdab =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  const __m128i efgh =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  // With no blocks `data` is never read, so it may be null for an empty input.
  for (; blocks > 0; --blocks, data += kBlock) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    // The message schedule, four words at a time: words[i % 4] holds W[i-4..i-1] on entry.
    __m128i words[4];
    // Sixteen steps of four rounds make the 64. The first four load the block; later ones
    // overwrite the oldest four words with the next.
    for (int i = 0; i < 16; ++i) {
      __m128i& next = words[i % 4];
      if (i < 4) {
        next = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)),
                                bigEndian);
      } else {
        const __m128i last = words[(i + 3) % 4];
        // For i = 4, `next` holds W0..3 and becomes W16..19: msg1 brings in W1..4, the alignr
        // picks W9..12, and msg2 adds the part from W14 on.
        next = _mm_sha256msg1_epu32(next, words[(i + 1) % 4]);
        next = _mm_add_epi32(next, _mm_alignr_epi8(last, words[(i + 2) % 4], 4));
        next = _mm_sha256msg2_epu32(next, last);
      }
      const __m128i message =
          _mm_add_epi32(next, _mm_load_si128(reinterpret_cast<const __m128i*>(kRounds + 4 * i)));
      // Each instruction does two rounds with the low two message words, and the old ABEF serves
      // as the next CDGH. So the variables swap roles and are back in place after the second call,
      // which gets the upper two words through the 0x0E shuffle.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the reordering, so that the state is stored as a to h again and a later call can go on
  // from it.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

std::string extensionsSha256Hex(std::string_view bytes) {
  std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t whole = bytes.size() / kBlock;
  compress(state, data, whole);
  // The rest, the 0x80 marker, zeros, and the length in bits (big-endian) end the message.
  std::array<std::uint8_t, 2 * kBlock> tail{};
  const std::size_t rest = bytes.size() - whole * kBlock;
  if (rest > 0) {
    std::memcpy(tail.data(), data + whole * kBlock, rest);
  }
  tail[rest] = 0x80;
  // The marker and the length need 9 bytes: a rest of 55 still fits one block, a rest of 56 takes
  // two.
  const std::size_t tailLength = rest + 1 + 8 <= kBlock ? kBlock : 2 * kBlock;
  const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i) {
    // Fills from the end with the lowest byte first: 3 bytes are 24 bits, so the last byte is 0x18
    // and the other seven are zero.
    tail[tailLength - 1 - std::size_t(i)] = std::uint8_t(bits >> (8 * i));
  }
  compress(state, tail.data(), tailLength / kBlock);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (const std::uint32_t word : state) {
    for (int shift = 28; shift >= 0; shift -= 4) {
      hex += kDigits[(word >> shift) & 0xF];
    }
  }
  return hex;
}

bool hasShaExtensions() {
  // Asked once; the initialisation of a local static is thread-safe, which matters as hashing may
  // run on several threads.
  static const bool has = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
  return has;
}

#endif

}  // namespace

std::string sha256Hex(std::string_view bytes) {
#if BRINDLET_SHA_EXTENSIONS
  if (hasShaExtensions()) {
    return extensionsSha256Hex(bytes);
  }
#endif
  return glibSha256Hex(bytes);
}

}  // namespace brindlet
