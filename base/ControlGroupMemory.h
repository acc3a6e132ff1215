#pragma once

#include <cstddef>
#include <string>

// The memory a process's control groups allow it: the lowest limit of its own group and of every
// group above it, in the version-2 hierarchy (memory.max) and in a version-1 memory hierarchy
// (memory.limit_in_bytes), as a container or a service's MemoryMax= sets them. SIZE_MAX when none
// is set or none can be read. Every path read is prefixed by `root` (empty: the running system).
size_t ReadControlGroupMemoryLimit(const std::string& root = {});

// What those limits leave now: the lowest, over the same groups, of a group's limit less what its
// processes hold (memory.current or memory.usage_in_bytes, less the inactive page cache that the
// kernel reclaims before it ends a process). Every process of a group counts, not this one alone.
// SIZE_MAX when no limit is set or none can be read.
size_t ReadControlGroupMemoryRoom(const std::string& root = {});
