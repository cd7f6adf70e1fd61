#pragma once

#include <optional>
#include <string>

namespace korvane {

// Walks an XML property list the way libplist's own parser will: markup inside comments, CDATA
// sections, processing instructions and the document type is no markup to it, so none is counted
// here either. Nullopt when the list nests deeper than maxPropertyListDepth at any point, goes past
// any other bound of a property list (its values, a dictionary's entries, its bytes, its texts'
// bytes, the work of decoding its references), holds a NUL character, or is markup libplist refuses
// or that this walk cannot follow. Otherwise the text to hand libplist: as it came, except that
// each character reference in a string or key that libplist would refuse (and with it the whole
// list: "&#0;", "&#99999999999;", "&bogus;") has its "&" replaced by a byte that no UTF-8 text
// holds, so that only the text holding it reads as bad; an integer written other than as decimal
// digits in the signed 64-bit range ("0777", "+5") is written so; and an integer or real that is no
// such number ("0x10", "12abc", "abc") becomes an integer past that range, which reads as unreadable.
std::optional<std::string> screenXmlPropertyList(std::string text);

} // namespace korvane
