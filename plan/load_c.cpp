// The C interface of the load words: in a file of its own, so that
// firmware that only plans does not carry the packer.
#include <synthplan/plan.h>

#include <cstdint>
#include <optional>

#include <synthplan/load.hpp>

extern "C" {

size_t synthplan_pack_register(const synthplan_load_register* reg, int32_t r1, int32_t ndiv,
                               uint32_t ftw, uint8_t* bytes, size_t size) {
  if (reg == nullptr || bytes == nullptr || reg->fields == nullptr) {
    return 0;
  }
  // Each C record read as the library's field, one at a time: no copy of
  // the list, however long.
  const auto field = [reg](size_t i) -> std::optional<synthplan::load_field> {
    const synthplan_load_field& f = reg->fields[i];
    if (f.value < SYNTHPLAN_LOAD_CONSTANT || f.value > SYNTHPLAN_LOAD_FTW) {
      return std::nullopt;
    }
    return synthplan::load_field{static_cast<synthplan::load_value>(f.value),
                                 f.constant,
                                 f.offset,
                                 f.shift,
                                 f.at,
                                 f.bits,
                                 f.wrap != 0};
  };
  const std::optional<std::uint64_t> word =
      synthplan::detail::load_fields_pack(reg->count, reg->bits, field, r1, ndiv, ftw);
  if (!word) {
    return 0;
  }
  synthplan::load_register shape;
  shape.bits = reg->bits;
  shape.lsb_first = reg->lsb_first != 0;
  return synthplan::load_bytes(shape, *word, bytes, size);
}

} // extern "C"
