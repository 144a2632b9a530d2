/* SPDX-License-Identifier: MIT */
/* SYNTHPLAN_API marks what the library exports. A shared libsynthplan is
 * built with every other symbol hidden, so that only its interface is
 * visible to the programs that load it; in a static library the mark does
 * nothing. */
#ifndef SYNTHPLAN_EXPORT_H
#define SYNTHPLAN_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define SYNTHPLAN_API __attribute__((visibility("default")))
#else
#define SYNTHPLAN_API
#endif

#endif
