// The header as kernel headers 5.9 and 5.10 have it: close_range is there, with the flag that
// unshares the descriptor table, but without CLOSE_RANGE_CLOEXEC (added in 5.11).
#ifndef _LINUX_CLOSE_RANGE_H
#define _LINUX_CLOSE_RANGE_H

#define CLOSE_RANGE_UNSHARE (1U << 1)

#endif
