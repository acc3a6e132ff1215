#pragma once

#include <cstddef>

#include "base/FileHelpers.h"
#include "base/MemoryRoom.h"

// The store and the templates are files the program writes and reads back, and the store grows
// with the user's tree: no fixed size bound may lock the user out of one. They are read whatever
// their size as long as memory can hold what they become.

// A loaded store takes about this many times its file's size in memory: the document, the
// device objects and their plug-in objects, and the items of the tree.
inline constexpr size_t kMemoryPerStoreByte = 16;

// The bounds of reading a store or a template when the rest of the program needs `roomToLeave`
// bytes beside it: a file whose loading would outgrow the machine's memory is too large; one
// whose loading would outgrow what the process's limits leave it now finds no room.
WholeFileBounds StoreFileBounds(const MemoryRoom& room, size_t roomToLeave);
