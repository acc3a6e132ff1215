#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Records.h"

namespace rvc {

// The XML texts the library hands out: one document with the declaration of windows-1251, a
// list element named after the record kind plus "list" and one element per record holding one
// `var` per field, printed with TAB indents and CR LF after every line. Empty when the document
// cannot be built.
std::string RenderRecordList(const std::string& kind, std::span<const CRV_Record* const> records);

// A list with one record.
std::string RenderRecord(const CRV_Record& record);

template <class T>
std::string RenderRecords(const std::string& kind, const std::vector<std::unique_ptr<T>>& records) {
    std::vector<const CRV_Record*> pointers;
    pointers.reserve(records.size());
    for (const auto& record : records) {
        pointers.push_back(record.get());
    }
    return RenderRecordList(kind, pointers);
}

}  // namespace rvc
