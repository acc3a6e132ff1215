#pragma once

// The product's name and version as the program shows them.
namespace product {

inline constexpr const char* kName = "Irvak Configurator";
inline constexpr const char* kVersionText = "версия 2.13";
// The main window's caption: the name and "2.13 (ПЦН 4.Х)".
inline constexpr const char* kCaption = "Irvak Configurator 2.13 (ПЦН 4.Х)";
inline constexpr const char* kDescription = "Настройка приборов охранной сигнализации";

}  // namespace product
