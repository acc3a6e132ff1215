#pragma once

#include <string>
#include <string_view>

namespace panel {

// The index list of the control-group bus (parameter 257): items of three decimal numbers
// "address,output,index" separated by ";", such as 3,1,7;3,2,0. Items without exactly three
// fields stay in the text and count for nothing; the first item of an output counts.

// The index of the output, or 0 when no item names it.
int GetOutputIndex(std::string_view list, int address, int output);
// Whether any well-formed item carries that index.
bool IsIndexUsed(std::string_view list, int index);
// The list with the output's item replaced, or a new item appended; clearing stores index 0.
std::string SetOutputIndex(std::string_view list, int address, int output, int index);

}  // namespace panel
