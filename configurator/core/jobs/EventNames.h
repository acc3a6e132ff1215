#pragma once

#include <cstdint>
#include <span>

// One row of the event-name table: an event code, its name and the caption of its value (empty
// for most events).
struct EventNameRow {
    uint32_t code;
    const char* name;
    const char* caption;
};

// The table in its order (187 rows; a code may appear twice, the first row counts).
std::span<const EventNameRow> GetEventNameTable();
// The first row with the code; null for an unknown code.
const EventNameRow* FindEventName(uint32_t code);
