#include "rows/kernels/alias_lanes.hpp"

#include "rows/kernels/cpu_dispatch.hpp"

#if SYNTHPLAN_AVX2_VERSIONS
#include <immintrin.h>
#endif

namespace synthplan {

// Not in an unnamed namespace: the loader's choice between the versions
// needs a name with linkage.
namespace alias_lanes_detail {

// How far a word may move with its nearest alias's order unchanged, from
// the gap between its least f_k and the next: each f_k = fold(k * w) moves
// by at most k <= M + 1 a word, so while 2 * (M + 1) * |w' - w| < gap the
// least stays the least, alone. -1 where two k share the least.
std::int64_t reach_of(std::int64_t gap, std::int32_t harmonics) {
  return gap > 0 ? (gap - 1) / (2 * (std::int64_t{harmonics} + 1)) : -1;
}

// The nearest alias and its reach one multiple at a time, for any M: the
// library's order, and the least and next f_k over the k it weighs (k = 2
// only where M >= 3).
alias_reach nearest_by_folds(std::uint32_t w, std::int32_t harmonics) {
  std::uint32_t least = UINT32_MAX, second = UINT32_MAX;
  for (std::int32_t k = 1; k <= harmonics + 1; ++k) {
    if (k == 2 && harmonics < 3) {
      continue;
    }
    const std::uint32_t f = detail::fold_word(static_cast<std::uint32_t>(k) * w);
    if (f < least) {
      second = least;
      least = f;
    } else if (f < second) {
      second = f;
    }
  }
  return {detail::nearest_alias_word(w, harmonics),
          reach_of(std::int64_t{second} - least, harmonics)};
}

#if SYNTHPLAN_AVX2_VERSIONS

// The least of eight lanes, in every lane of the half.
__attribute__((target("avx2"))) inline __m128i smallest_lane(__m256i v) {
  __m128i half = _mm_min_epu32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  half = _mm_min_epu32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_min_epu32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
}

// detail::nearest_alias_word's least f_k, eight multiples k * ftw at a time:
// in 32-bit lanes the product wraps mod 2^32 by itself and a fold is |t| of
// t read as signed (2^31 stays 2^31, unsigned); a lane past M + 1 is all
// ones, above every fold. Then the bits of the k whose f_k is the least,
// and the same order from them: k = 1 or 3 give m = 2, k = 2 or 4 give m =
// 3, and past them the least k gives k - 1 (k = 65 alone: m = 64). The
// same integers, the same alias. For M >= 3. With reach, also how far the
// word may move with that order still the nearest (alias_reach).
__attribute__((target("avx2"))) alias_reach
nearest_by_multiples(std::uint32_t w, std::int32_t harmonics, bool reach) {
  constexpr int blocks_max = (harmonics_max + 1 + 7) / 8;
  const int top = harmonics + 1;
  const int blocks = (top + 7) / 8;
  const __m256i word = _mm256_set1_epi32(static_cast<std::int32_t>(w));
  const __m256i eight = _mm256_set1_epi32(8);
  const __m256i last = _mm256_set1_epi32(top);
  __m256i k = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
  __m256i least = _mm256_set1_epi32(-1);
  __m256i folds[blocks_max];
  for (int block = 0; block < blocks; ++block) {
    const __m256i fold =
        _mm256_or_si256(_mm256_abs_epi32(_mm256_mullo_epi32(k, word)), _mm256_cmpgt_epi32(k, last));
    folds[block] = fold;
    least = _mm256_min_epu32(least, fold);
    k = _mm256_add_epi32(k, eight);
  }
  const __m128i smallest_half = smallest_lane(least);
  const __m256i smallest = _mm256_broadcastd_epi32(smallest_half);
  std::uint64_t at_least = 0;           // bit k - 1 of each k <= 64 with the least f_k
  int ties = 0;                         // the k with the least f_k, k = 65 too
  __m256i rest = _mm256_set1_epi32(-1); // the least f_k of the other k
  for (int block = 0; block < blocks; ++block) {
    const __m256i same = _mm256_cmpeq_epi32(folds[block], smallest);
    const auto bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(same)));
    if (block < 8) {
      at_least |= static_cast<std::uint64_t>(bits) << (8 * block);
    }
    if (reach) {
      ties += __builtin_popcount(bits);
      rest = _mm256_min_epu32(rest, _mm256_or_si256(folds[block], same));
    }
  }
  std::int32_t m = 64;
  if ((at_least & 0b101) != 0) {
    m = 2;
  } else if ((at_least & 0b1010) != 0) {
    m = 3;
  } else if (at_least != 0) {
    m = __builtin_ctzll(at_least); // k - 1 of the least such k
  }
  const detail::alias_word nearest{m, detail::alias_distance(w, static_cast<std::uint32_t>(m))};
  if (!reach) {
    return {nearest, -1};
  }
  const auto least_fold = static_cast<std::uint32_t>(_mm_cvtsi128_si32(smallest_half));
  const auto second_fold = static_cast<std::uint32_t>(_mm_cvtsi128_si32(smallest_lane(rest)));
  return {nearest, reach_of(ties == 1 ? std::int64_t{second_fold} - least_fold : 0, harmonics)};
}

__attribute__((target("default"))) alias_reach
nearest_by_multiples(std::uint32_t w, std::int32_t harmonics, bool reach) {
  return reach ? nearest_by_folds(w, harmonics)
               : alias_reach{detail::nearest_alias_word(w, harmonics), -1};
}

#else

alias_reach nearest_by_multiples(std::uint32_t w, std::int32_t harmonics, bool reach) {
  return reach ? nearest_by_folds(w, harmonics)
               : alias_reach{detail::nearest_alias_word(w, harmonics), -1};
}

#endif

} // namespace alias_lanes_detail

detail::alias_word nearest_alias_lanes(std::int64_t ftw, std::int32_t harmonics) {
  if (harmonics < 3) {
    return detail::nearest_alias_word(ftw, harmonics); // f_2 is no order's
  }
  return alias_lanes_detail::nearest_by_multiples(static_cast<std::uint32_t>(ftw), harmonics, false)
      .nearest;
}

alias_reach nearest_alias_reach(std::int64_t ftw, std::int32_t harmonics) {
  const auto w = static_cast<std::uint32_t>(ftw);
  return harmonics < 3 ? alias_lanes_detail::nearest_by_folds(w, harmonics)
                       : alias_lanes_detail::nearest_by_multiples(w, harmonics, true);
}

std::int64_t alias_limit_words(const board& b, double min_offset_hz) {
  const auto within = [&](std::int64_t distance) {
    return distance == 0 ||
           detail::written_at_most(detail::board_ddsout(b, distance), min_offset_hz);
  };
  std::int64_t low = 0, high = std::int64_t{1} << 31; // within(low); the answer is at most high
  if (within(high)) {
    return high;
  }
  while (high - low > 1) { // within(low), not within(high)
    const std::int64_t mid = low + (high - low) / 2;
    (within(mid) ? low : high) = mid;
  }
  return low;
}

} // namespace synthplan
