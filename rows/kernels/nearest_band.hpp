#ifndef SYNTHPLAN_ROWS_NEAREST_BAND_HPP
#define SYNTHPLAN_ROWS_NEAREST_BAND_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <synthplan/plan.hpp>

namespace synthplan {

// The nearest plans of a band, one desired after another: from, from +
// step, and so on, each make_nearest_plan(b, desired) to the bit.
//
// Divider n and word w miss desired by M * |n * w - X| / (2^32 * 1000 *
// r1) Hz, X = K / M: the nearest setting is the product n * w nearest to X
// among the dividers tried and the words in band. From one desired to the
// next X grows by the same amount, some 1,235 on the nominal board with
// step 1, past about 13 such products. So the products of a block of rows
// are made once, by additions, and sorted by size (a radix sort, which
// guesses no branch); each row then moves on to the two around its own X.
// Where the dividers tried are few (at most 64, as the 48 in band near 2^31
// on the nominal board), each carries its next product above X from row to
// row instead, moving it on by n where X passes it: the nearest above is
// the least of them, the nearest below the largest less its n, in one pass
// over a small array. A divider whose words may leave the band
// within the block is tried on its own each row, and where a step passes
// more products than there are dividers, each desired is planned on its
// own.
class nearest_band {
public:
  // The planner's board passes board_check; from is at least its
  // lowest_desired_of.
  nearest_band(const planner& board_planner, std::int64_t from, std::int64_t step);

  // The plan of the current desired; then moves to the next.
  plan next();

private:
  // floor(numerator / divisor) of a numerator that only grows, kept by
  // counting up where it moves a little and dividing where it jumps.
  struct rising_floor {
    std::uint64_t divisor = 0, value = 0; // a divisor of 0 holds 0
    void follow(std::uint64_t numerator);
  };

  // A candidate setting and its error.
  struct candidate {
    std::uint64_t error = 0;
    std::int64_t ndiv = 0, ftw = 0;
    bool found = false;
    // Taken where better: a smaller error, or an equal one of a larger
    // divider, or of the same divider and a smaller word.
    void offer(std::uint64_t e, std::int64_t n, std::int64_t w);
  };

  bool build(std::int64_t first, std::int64_t last);
  std::uint64_t block_rows(std::int64_t first, std::int64_t last) const;
  std::uint64_t block_reach(std::uint64_t rows, std::int64_t last) const;
  bool fill_products(std::int64_t first, std::int64_t last);
  void sort_products();
  bool build_residues(std::int64_t first, std::int64_t last);
  candidate search();
  candidate search_residues();
  void offer_edges(candidate& best) const;
  std::int64_t word_of(std::uint64_t key) const;
  void add_exact_divisor(std::uint64_t n);
  std::uint64_t exact_quotient(std::size_t i, std::uint64_t product) const;

  planner board_planner_;
  board board_; // plans_'s board, at hand in every row
  std::int64_t desired_, step_;
  std::int64_t ftwbase_;
  detail::word_span words_;
  std::uint64_t m_;
  detail::nearest_target target_; // K of the current desired
  detail::nearest_target step_k_; // what each step adds to K
  bool blocks_ = true;            // else each desired is planned on its own
  rising_floor centre_divider_, top_divider_, bottom_divider_;

  // The block: the dividers it was made for, the rows left in it, and its
  // products n * w from low_ to below high_, as keys (n * w - low_) * 2^16 +
  // (n - block_first_) sorted. The dividers whose words may leave the band
  // are edge_.
  std::int64_t block_first_ = 1, block_last_ = 0;
  std::int64_t rows_left_ = 0;
  std::uint64_t low_ = 0, high_ = 0;
  std::unique_ptr<std::uint64_t[]> keys_, sorted_;
  std::size_t key_room_ = 0, products_ = 0;
  std::vector<std::uint32_t> low_counts_, high_counts_;
  // Each divisor kept (by n - block_first_ in the sorted block, by place
  // in the residues'): the trailing zeros of n, and the inverse of its odd
  // part mod 2^64.
  std::vector<std::uint8_t> zeros_;
  std::vector<std::uint64_t> inverse_;
  std::size_t next_above_ = 0; // the first product above the last row's X
  std::vector<std::int64_t> edge_;
  // The residues' way: for each divider (in order) the key of its next
  // product above Q, (that less Q0) * 64 + place, n * 64, and n * 64 + 2 *
  // place; their count with the padding, and without, 0 where the block
  // sorts; Q0, the block's first Q.
  std::vector<std::int32_t> next_product_, divider_, below_base_;
  std::uint64_t block_quotient_ = 0;
  std::size_t residues_ = 0, residues_real_ = 0;
};

} // namespace synthplan

#endif
