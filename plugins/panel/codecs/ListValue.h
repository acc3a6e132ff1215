#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/codecs/ParameterValues.h"

namespace panel {

// Positional lists of the panel parameters: pieces that each end with ";", such as the loop
// value 1;2;0;; or the output value 0;0;300;.

// Cuts the text at every separator: a;;b gives a, an empty piece and b; a separator at the end
// adds no empty piece; an empty text gives no pieces. False for an empty separator.
bool SplitByString(std::string_view text, std::vector<std::string>& pieces,
                   std::string_view separator);

// Piece n of a ";"-list, or "" when n is negative or beyond the last piece.
std::string GetListItemText(std::string_view list, int n);
// `atoi` of piece n; 0 out of range.
int GetListItemInt(std::string_view list, int n);
// `atof` of piece n; 0 out of range.
double GetListItemFloat(std::string_view list, int n);

// Replace piece n and rebuild the list as every piece followed by ";". A piece that does not
// exist is not created: false and the list unchanged. SetListItemText first turns a list of no
// pieces into four empty pieces, so x written at piece 0 of an empty list gives x;;;;.
bool SetListItemText(std::string& list, int n, std::string_view text);
bool SetListItemInt(std::string& list, int n, int64_t number);
// The piece is written with three decimals ("%.3f").
bool SetListItemFloat(std::string& list, int n, double number);

// Appends empty pieces until the list has at least `count` pieces, so that a value read from a
// device always has a piece to go into.
void PadListItems(std::string& list, int count);

// The same operations on the value of parameter `id` (a parameter the device lacks reads as an
// empty value and takes no write). None of them notifies the host.
std::string GetListItemText(const CParameterAccess& values, int id, int n);
int GetListItemInt(const CParameterAccess& values, int id, int n);
double GetListItemFloat(const CParameterAccess& values, int id, int n);
bool SetListItemText(CParameterAccess& values, int id, int n, std::string_view text);
bool SetListItemInt(CParameterAccess& values, int id, int n, int64_t number);
bool SetListItemFloat(CParameterAccess& values, int id, int n, double number);
// PadListItems on a parameter; the value is stored only when it grew.
void PadListItems(CParameterAccess& values, int id, int count);

}  // namespace panel
