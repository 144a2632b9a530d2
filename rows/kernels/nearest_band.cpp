#include "rows/kernels/nearest_band.hpp"

#include "rows/kernels/residue_pass.hpp"

#include <algorithm>
#include <limits>
#include <memory>

namespace synthplan {

namespace {

// A few steps up, then a division: a band of step 1 moves each of these
// floors once in hundreds of thousands of rows.
constexpr int counted_steps = 4;

// About this many products to a block, 256 KiB of keys made and sorted in
// one go: the top 10,000,000 rows took 0.72 s with 4,096, 0.695 s with
// 16,384 and 0.686 s with 32,768.
constexpr std::uint64_t block_products = 16384;

} // namespace

void nearest_band::rising_floor::follow(std::uint64_t numerator) {
  if (divisor == 0) {
    return;
  }
  for (int i = 0; i < counted_steps; ++i) {
    if ((value + 1) * divisor > numerator) {
      return;
    }
    ++value;
  }
  value = numerator / divisor;
}

void nearest_band::candidate::offer(std::uint64_t e, std::int64_t n, std::int64_t w) {
  if (!found || e < error || (e == error && (n > ndiv || (n == ndiv && w < ftw)))) {
    error = e;
    ndiv = n;
    ftw = w;
    found = true;
  }
}

nearest_band::nearest_band(const planner& board_planner, std::int64_t from, std::int64_t step)
    : board_planner_(board_planner), board_(board_planner.board_of()), desired_(from), step_(step),
      m_(static_cast<std::uint64_t>(board_.ddsclk_millihertz)) {
  const board& b = board_;
  ftwbase_ = board_planner_.plan_of(static_cast<std::int32_t>(from))->ftwbase;
  words_ = detail::nearest_words(b, ftwbase_);
  target_ = detail::nearest_target_of(b, from);
  // A step past 2^31 - 1 leaves one row in a band of 32-bit frequencies:
  // what it adds to K is never used, and would not fit the sum.
  step_k_ = detail::nearest_target_of(
      b, std::min<std::int64_t>(step, std::numeric_limits<std::int32_t>::max()));
  if (words_.first > words_.last) {
    return; // nothing is ever kept: every plan is the ordinary one
  }
  if (b.ddscenter != 0) {
    centre_divider_.divisor = std::uint64_t{1000} * static_cast<std::uint64_t>(b.ddscenter);
    centre_divider_.value = static_cast<std::uint64_t>(from * b.r1) / centre_divider_.divisor;
  }
  top_divider_.divisor = static_cast<std::uint64_t>(words_.first - 1);
  bottom_divider_.divisor = static_cast<std::uint64_t>(words_.last + 1);
  top_divider_.value = target_.quotient / top_divider_.divisor;
  bottom_divider_.value = target_.quotient / bottom_divider_.divisor;
}

// n = 2^zeros * odd, kept for exact_quotient: the inverse of odd mod 2^64
// by Newton's steps, each doubling the bits that are right (3 to start
// with).
void nearest_band::add_exact_divisor(std::uint64_t n) {
  unsigned zeros = 0;
  std::uint64_t odd = n;
  for (; (odd & 1) == 0; odd >>= 1) {
    ++zeros;
  }
  std::uint64_t inverse = odd;
  for (int i = 0; i < 5; ++i) {
    inverse *= 2 - odd * inverse;
  }
  zeros_.push_back(static_cast<std::uint8_t>(zeros));
  inverse_.push_back(inverse);
}

// product / n for a multiple of the i-th divisor kept: an exact division,
// as a product by the inverse of n's odd part mod 2^64.
std::uint64_t nearest_band::exact_quotient(std::size_t i, std::uint64_t product) const {
  return (product >> zeros_[i]) * inverse_[i];
}

// Makes the block for dividers first to last from the current desired on;
// false where blocks do not pay (or do not fit), and each desired is then
// planned on its own.
bool nearest_band::build(std::int64_t first, std::int64_t last) {
  block_first_ = first;
  block_last_ = last;
  edge_.clear();
  products_ = 0;
  residues_ = 0;
  residues_real_ = 0;
  if (first > last) {
    rows_left_ = std::numeric_limits<std::int64_t>::max(); // until the range changes
    return true;
  }
  if (build_residues(first, last)) {
    return true;
  }
  const std::uint64_t rows = block_rows(first, last);
  if (rows == 0) {
    return false;
  }
  rows_left_ = static_cast<std::int64_t>(rows);
  low_ = target_.quotient - static_cast<std::uint64_t>(last) - 1;
  high_ = low_ + block_reach(rows, last);
  if (!fill_products(first, last)) {
    return false;
  }
  sort_products();
  next_above_ = 0;
  return true;
}

// Every divider has a product within n of any X, so the products from Q -
// last to a row's Q + last hold both neighbours of each X of the block's
// rows.
std::uint64_t nearest_band::block_reach(std::uint64_t rows, std::int64_t last) const {
  return rows * (step_k_.quotient + 1) + 2 * static_cast<std::uint64_t>(last) + 2;
}

// How many rows a sorted block of dividers first to last serves, about
// block_products products' worth; 0 where each desired is better planned
// on its own.
std::uint64_t nearest_band::block_rows(std::int64_t first, std::int64_t last) const {
  // Products pass X at about dQ * (the sum of 1 / n) a row: past the number
  // of dividers, trying each divider a row is less work.
  const auto count = static_cast<std::uint64_t>(last - first + 1);
  const double per_row = static_cast<double>(step_k_.quotient + 1) * static_cast<double>(count) /
                         static_cast<double>(first);
  if (per_row > static_cast<double>(count) || last > (std::int64_t{1} << 24)) {
    return 0;
  }
  auto rows = static_cast<std::uint64_t>(static_cast<double>(block_products) / (per_row + 1e-9));
  rows = std::clamp<std::uint64_t>(rows, 1, 4096);
  // Offsets below 2^32, and M times one below 2^62, for the errors.
  const std::uint64_t reach_max =
      std::min<std::uint64_t>(std::uint64_t{1} << 31, (std::uint64_t{1} << 62) / m_);
  while (rows > 1 && block_reach(rows, last) > reach_max) {
    rows /= 2;
  }
  return block_reach(rows, last) > reach_max ? 0 : rows;
}

// Each divider's products from low_ to high_, as keys offset * 2^16 + (n -
// first), in divider order: the words all in band, or the divider is tried
// on its own (edge_). False where there would be far too many.
bool nearest_band::fill_products(std::int64_t first, std::int64_t last) {
  const auto first_word = static_cast<std::uint64_t>(words_.first);
  const auto last_word = static_cast<std::uint64_t>(words_.last);
  const std::uint64_t span = high_ - low_;
  // Each divider has at most span / n + 1 products: room for them all,
  // kept from block to block and never filled in advance. Where the
  // margins of dividers far apart (a window from 1 up) would make far more
  // products than the block's rows need, each desired is planned on its own.
  std::size_t room = 0;
  for (std::int64_t n = first; n <= last; ++n) {
    room += static_cast<std::size_t>(span / static_cast<std::uint64_t>(n) + 1);
  }
  if (room > 4 * block_products) {
    return false;
  }
  if (room > key_room_) {
    keys_.reset(new std::uint64_t[room]);
    sorted_.reset(new std::uint64_t[room]);
    key_room_ = room;
  }
  zeros_.clear();
  inverse_.clear();
  std::size_t products = 0;
  for (std::int64_t n = first; n <= last; ++n) {
    const auto un = static_cast<std::uint64_t>(n);
    add_exact_divisor(un);
    const std::uint64_t w = (low_ + un - 1) / un;
    if (w < first_word || (high_ - 1) / un > last_word) {
      edge_.push_back(n);
      continue;
    }
    const auto divider = static_cast<std::uint64_t>(n - first);
    std::uint64_t* out = keys_.get() + products;
    std::uint64_t offset = w * un - low_;
    for (; offset < span; offset += un) {
      *out++ = offset << 16 | divider;
    }
    products = static_cast<std::size_t>(out - keys_.get());
  }
  products_ = products;
  return true;
}

// The block's keys sorted by the offset, equal offsets in divider order:
// two stable passes of a radix sort over the offset's low and high digits,
// with no comparison that the CPU must guess.
void nearest_band::sort_products() {
  const std::uint64_t span = high_ - low_;
  const std::size_t products = products_;
  constexpr unsigned digit_bits = 11;
  constexpr std::size_t digits = std::size_t{1} << digit_bits;
  unsigned high_shift = digit_bits;
  while ((span >> high_shift) >= digits) {
    ++high_shift; // a wider first digit where the span is wider
  }
  const std::uint64_t low_mask = (std::uint64_t{1} << high_shift) - 1;
  const std::size_t low_digits = static_cast<std::size_t>(low_mask) + 1;
  const std::size_t high_digits = static_cast<std::size_t>(span >> high_shift) + 1;
  low_counts_.assign(low_digits + 1, 0);
  high_counts_.assign(high_digits + 1, 0);
  std::uint64_t* const keys = keys_.get();
  std::uint64_t* const sorted = sorted_.get();
  std::uint32_t* const low_counts = low_counts_.data();
  std::uint32_t* const high_counts = high_counts_.data();
  for (std::size_t p = 0; p < products; ++p) {
    ++low_counts[((keys[p] >> 16) & low_mask) + 1];
    ++high_counts[(keys[p] >> 16 >> high_shift) + 1];
  }
  for (std::size_t d = 1; d <= low_digits; ++d) {
    low_counts[d] += low_counts[d - 1];
  }
  for (std::size_t d = 1; d <= high_digits; ++d) {
    high_counts[d] += high_counts[d - 1];
  }
  for (std::size_t p = 0; p < products; ++p) {
    sorted[low_counts[(keys[p] >> 16) & low_mask]++] = keys[p];
  }
  for (std::size_t p = 0; p < products; ++p) {
    keys[high_counts[sorted[p] >> 16 >> high_shift]++] = sorted[p];
  }
}

// The residues' block, where its bounds hold: at most 64 dividers, each
// below 2^23, above what a row adds to Q (so that a row passes at most one
// product of each) and M times each below 2^62 (for the errors). The block
// runs for rows over which every divider kept has both its words in band,
// and Q rises by less than 2^23, so that every key fits 31 bits.
bool nearest_band::build_residues(std::int64_t first, std::int64_t last) {
  const auto count = static_cast<std::uint64_t>(last - first + 1);
  const auto top = static_cast<std::uint64_t>(last);
  const std::uint64_t rise = step_k_.quotient + 1; // what a row adds to Q, at most
  if (count > 64 || top >= (std::uint64_t{1} << 23) || top > (std::uint64_t{1} << 62) / m_ ||
      static_cast<std::uint64_t>(first) <= rise) {
    return false;
  }
  const std::uint64_t rows = std::min<std::uint64_t>(4096, (std::uint64_t{1} << 23) / rise);
  if (rows == 0) {
    return false;
  }
  const std::uint64_t q = target_.quotient;
  const std::uint64_t q_end = q + rows * rise;
  rows_left_ = static_cast<std::int64_t>(rows);
  block_quotient_ = q;
  next_product_.clear();
  divider_.clear();
  below_base_.clear();
  zeros_.clear();
  inverse_.clear();
  for (std::int64_t n = first; n <= last; ++n) {
    const auto un = static_cast<std::uint64_t>(n);
    // Both words, floor(Q / n) and the next, in band all through the block.
    if (q / un < static_cast<std::uint64_t>(words_.first) ||
        q_end / un + 1 > static_cast<std::uint64_t>(words_.last)) {
      edge_.push_back(n);
      continue;
    }
    add_exact_divisor(un);
    const auto place = static_cast<std::int32_t>(63 - divider_.size());
    const auto next = static_cast<std::int32_t>(un - q % un); // E, 1 to n
    next_product_.push_back(next * 64 + place);
    divider_.push_back(static_cast<std::int32_t>(n) * 64);
    below_base_.push_back(static_cast<std::int32_t>(n) * 64 + 2 * place);
  }
  residues_real_ = divider_.size();
  // Padding: dividers whose keys, 2^30 above and 2^29 below and more, are
  // above every real one's (n and E below 2^23, so times 64 below 2^29),
  // and that never move.
  while (divider_.size() % 8 != 0) {
    const auto place = static_cast<std::int32_t>(63 - divider_.size());
    next_product_.push_back((std::int32_t{1} << 30) + place);
    divider_.push_back(0);
    below_base_.push_back((std::int32_t{1} << 30) + (std::int32_t{1} << 29) + 2 * place);
  }
  residues_ = divider_.size();
  return true;
}

// The word of a key's product low_ + offset, a multiple of its divider n.
std::int64_t nearest_band::word_of(std::uint64_t key) const {
  const std::size_t i = key & 0xffff;
  return static_cast<std::int64_t>(exact_quotient(i, low_ + (key >> 16)));
}

// The current row's best setting: of the block's products, the largest at
// or below X (at most Q) and the smallest above it (Q + 1 or more), the
// larger divider where several are equal; and each edge divider's two words.
nearest_band::candidate nearest_band::search() {
  candidate best;
  const std::uint64_t q = target_.quotient - low_;
  const auto r = target_.remainder;
  const std::size_t products = products_;
  if (products != 0) {
    // X only grows: the first product above it is found by moving on from
    // the row before. Keys above (Q - low_ + 1) * 2^16 are the products above Q.
    const std::uint64_t* const keys = keys_.get();
    const std::uint64_t limit = (q + 1) << 16;
    std::size_t above = next_above_;
    while (above < products && keys[above] < limit) {
      ++above;
    }
    next_above_ = above;
    // Below: the last at or under Q, of its size the largest divider.
    // K - M * n * w = M * (Q - n * w) + rK. Above: the first over Q, and
    // of its size the largest divider; M * n * w - K = M * (n * w - Q) - rK.
    // The word only for the one taken.
    std::uint64_t chosen = 0;
    if (above > 0) {
      chosen = keys[above - 1];
      best.error = m_ * (q - (chosen >> 16)) + r;
      best.found = true;
    }
    if (above < products) {
      std::size_t p = above;
      while (p + 1 < products && keys[p + 1] >> 16 == keys[above] >> 16) {
        ++p;
      }
      const std::uint64_t error = m_ * ((keys[p] >> 16) - q) - r;
      // On an equal error, the larger divider; the same divider on both
      // sides keeps the smaller word, below. (An error above is never 0.)
      if (!best.found || error < best.error ||
          (error == best.error && (keys[p] & 0xffff) > (chosen & 0xffff))) {
        chosen = keys[p];
        best.error = error;
        best.found = true;
      }
    }
    if (best.found) {
      best.ndiv = block_first_ + static_cast<std::int64_t>(chosen & 0xffff);
      best.ftw = word_of(chosen);
    }
  }
  offer_edges(best);
  return best;
}

// The current row's best setting by the residues: the least residue (Q -
// n * w below X) and the least n - residue (above it), each the larger
// divider on a tie, as keys residue * 64 + (63 - place); then the edge
// dividers. The residues then move on to the next row's Q, which grows by
// dQ or dQ + 1: one subtraction of n at most brings each back below n.
nearest_band::candidate nearest_band::search_residues() {
  // With T = Q - Q0, Q0 the block's first, each divider n keeps E, its
  // next product above Q less Q0, as the key E * 64 + place (place = 63 -
  // its index, so that the larger divider is the less on a tie), and
  // beside it n * 64 + 2 * place, less which the key is (n - E) * 64 +
  // place: the least is the divider whose last product below Q, E - n + Q0,
  // is the largest. Where Q has reached E, E moves on by n. All signed
  // and below 2^31, which vector compares take as they are.
  candidate best;
  if (residues_real_ != 0) {
    const std::int32_t* const divider = divider_.data();                          // n * 64
    const auto t = static_cast<std::int32_t>(target_.quotient - block_quotient_); // below 2^23
    std::int32_t above_key = 0, below_key = 0;
    residue_pass(residues_, divider, below_base_.data(), (t + 1) * 64, next_product_.data(),
                 above_key, below_key);
    const auto below = static_cast<std::size_t>(63 - (below_key & 63));
    const auto above = static_cast<std::size_t>(63 - (above_key & 63));
    const std::int32_t below_n = divider[below] >> 6, above_n = divider[above] >> 6;
    // Q - (the product below) and (the product above) - Q.
    const std::int32_t below_residue = (below_key >> 6) + t, above_distance = (above_key >> 6) - t;
    const std::uint64_t r = target_.remainder;
    const std::uint64_t below_error = m_ * static_cast<std::uint64_t>(below_residue) + r;
    const std::uint64_t above_error = m_ * static_cast<std::uint64_t>(above_distance) - r;
    // The nearer, as candidate::offer takes them: on a tie the larger
    // divider, and of the same divider the word below. Only its word is
    // made.
    const bool up = above_error < below_error || (above_error == below_error && above_n > below_n);
    const std::size_t i = up ? above : below;
    const std::uint64_t product = up ? target_.quotient + static_cast<std::uint64_t>(above_distance)
                                     : target_.quotient - static_cast<std::uint64_t>(below_residue);
    best.error = up ? above_error : below_error;
    best.ndiv = up ? above_n : below_n;
    best.ftw = static_cast<std::int64_t>(exact_quotient(i, product));
    best.found = true;
  }
  if (!edge_.empty()) {
    offer_edges(best);
  }
  return best;
}

// Each edge divider's two words, where they are in band.
void nearest_band::offer_edges(candidate& best) const {
  const auto m = m_;
  const auto r = target_.remainder;
  for (const std::int64_t n : edge_) {
    const auto un = static_cast<std::uint64_t>(n);
    const std::uint64_t w = target_.quotient / un;
    const std::uint64_t below = target_.quotient % un * m + r;
    if (w >= static_cast<std::uint64_t>(words_.first) &&
        w <= static_cast<std::uint64_t>(words_.last)) {
      best.offer(below, n, static_cast<std::int64_t>(w));
    }
    if (w + 1 >= static_cast<std::uint64_t>(words_.first) &&
        w + 1 <= static_cast<std::uint64_t>(words_.last)) {
      best.offer(m * un - below, n, static_cast<std::int64_t>(w + 1));
    }
  }
}

plan nearest_band::next() {
  const auto desired = static_cast<std::int32_t>(desired_);
  detail::nearest_setting setting;
  if (words_.first <= words_.last && blocks_) {
    // The dividers nearest_dividers gives for this desired.
    centre_divider_.follow(static_cast<std::uint64_t>(desired_ * board_.r1));
    top_divider_.follow(target_.quotient);
    bottom_divider_.follow(target_.quotient);
    const auto nc = static_cast<std::int64_t>(centre_divider_.value);
    const std::int64_t first = std::max(
        {std::int64_t{1}, nc - 32'767, static_cast<std::int64_t>(bottom_divider_.value) + 1});
    const std::int64_t last =
        std::min({nc + 32'768, std::int64_t{std::numeric_limits<std::int32_t>::max()},
                  static_cast<std::int64_t>(top_divider_.value)});
    if (rows_left_ == 0 || first != block_first_ || last != block_last_) {
      blocks_ = build(first, last);
    }
  }
  if (words_.first <= words_.last && blocks_) {
    const candidate best = residues_ != 0 || products_ == 0 ? search_residues() : search();
    setting = {best.ndiv, best.ftw, best.found};
    --rows_left_;
    // K of the next desired.
    target_.remainder += step_k_.remainder;
    target_.quotient += step_k_.quotient;
    if (target_.remainder >= m_) {
      target_.remainder -= m_;
      ++target_.quotient;
    }
  } else if (words_.first <= words_.last) {
    setting = detail::nearest_search(board_, desired, ftwbase_);
  }
  desired_ += step_;
  // The ordinary plan only where no setting is kept; else its first fields.
  return setting.found
             ? detail::with_setting<SYNTHPLAN_SOFT_DOUBLE != 0>(
                   board_, board_planner_.nominal(),
                   detail::plan_fields(board_, board_planner_.nominal(), desired), setting)
             : *board_planner_.plan_of(desired);
}

} // namespace synthplan
