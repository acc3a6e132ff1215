#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The start of an XML text as TinyXML reads it at document level, before the first element:
// white space, the three-byte marks that it skips there in UTF-8 as white space (the byte order
// mark U+FEFF, and U+FFFE and U+FFFF), comments, CDATA sections, unknown nodes and declarations.
struct DocumentStart {
    // Where the first declaration ("<?xml", in any case) stands, or npos when an element or
    // anything else comes first.
    size_t declaration = std::string::npos;
    // The bytes of the marks at the very start of the text.
    size_t leadingMarks = 0;
    // Whether marks stand further on too, after white space or a node.
    bool laterMarks = false;
};
DocumentStart ExamineDocumentStart(std::string_view text);

// Takes the marks before the first declaration (or before where the search for it stopped) out
// of the text, in one pass.
void RemoveMarksBeforeDeclaration(std::string& text);

// Whether the name of an encoding names windows-1251 as the common XML tools take it:
// "windows-1251", "cp1251", "x-cp1251" and their like, in any case.
bool NamesWindows1251(std::string_view encoding);
