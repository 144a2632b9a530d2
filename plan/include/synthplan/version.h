/* SPDX-License-Identifier: MIT */
/* synthplan's version: the one place it is written. CMake reads it from
 * here, and code built against synthplan can test it at compile time. */
#ifndef SYNTHPLAN_VERSION_H
#define SYNTHPLAN_VERSION_H

#define SYNTHPLAN_VERSION_MAJOR 1
#define SYNTHPLAN_VERSION_MINOR 1
#define SYNTHPLAN_VERSION_PATCH 0

/* 10100 for 1.1.0: major * 10000 + minor * 100 + patch, for #if tests. */
#define SYNTHPLAN_VERSION_NUMBER                                                                   \
  (SYNTHPLAN_VERSION_MAJOR * 10000 + SYNTHPLAN_VERSION_MINOR * 100 + SYNTHPLAN_VERSION_PATCH)

#define SYNTHPLAN_VERSION_TEXT_(major, minor, patch) #major "." #minor "." #patch
#define SYNTHPLAN_VERSION_TEXT(major, minor, patch) SYNTHPLAN_VERSION_TEXT_(major, minor, patch)
/* "1.1.0" */
#define SYNTHPLAN_VERSION                                                                          \
  SYNTHPLAN_VERSION_TEXT(SYNTHPLAN_VERSION_MAJOR, SYNTHPLAN_VERSION_MINOR, SYNTHPLAN_VERSION_PATCH)

#endif
