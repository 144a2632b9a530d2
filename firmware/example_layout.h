/* The example board's registers, as firmware keeps them: a PLL's reference
 * latch (r1 in 14 bits above two control bits), its divider latch (a
 * dual-modulus prescaler's two counters, ndiv / 8 in 13 bits and ndiv mod 8
 * in 3, wrapped, above the control bits 01) and the DDS's 40-bit word, its
 * tuning word sent least significant bit first. docs/board-layout.json is
 * the same board. */
#ifndef SYNTHPLAN_FIRMWARE_EXAMPLE_LAYOUT_H
#define SYNTHPLAN_FIRMWARE_EXAMPLE_LAYOUT_H

#include <synthplan/plan.h>

static const struct synthplan_load_field example_ref_fields[] = {
    {SYNTHPLAN_LOAD_R1, 0, 0, 0, 2, 14, 0}, {SYNTHPLAN_LOAD_CONSTANT, 0, 0, 0, 0, 2, 0}};
static const struct synthplan_load_field example_n_fields[] = {
    {SYNTHPLAN_LOAD_NDIV, 0, 0, 3, 8, 13, 0},
    {SYNTHPLAN_LOAD_NDIV, 0, 0, 0, 2, 3, 1},
    {SYNTHPLAN_LOAD_CONSTANT, 1, 0, 0, 0, 2, 0}};
static const struct synthplan_load_field example_dds_fields[] = {
    {SYNTHPLAN_LOAD_FTW, 0, 0, 0, 0, 32, 0}, {SYNTHPLAN_LOAD_CONSTANT, 0, 0, 0, 32, 8, 0}};
/* In write order. */
static const struct synthplan_load_register example_registers[] = {
    {example_ref_fields, 2, 24, 0, 0},
    {example_n_fields, 3, 24, 0, 0},
    {example_dds_fields, 2, 40, 1, 0}};
#define EXAMPLE_REGISTER_COUNT (sizeof example_registers / sizeof example_registers[0])

#endif
