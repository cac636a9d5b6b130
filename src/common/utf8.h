#pragma once
// UTF-8 text from outside (child programs, files) made safe to show, cut and trim.
#include <cstddef>
#include <string>
#include <string_view>

// Valid UTF-8 unchanged; each ill-formed part (the longest prefix of a sequence that could still
// have been valid, else one byte) becomes U+FFFD.
std::string repairUtf8(std::string_view text);
// Whether text is well-formed UTF-8 throughout (no overlong form, surrogate or value past U+10FFFF).
bool isValidUtf8(std::string_view text);

// End of the user-perceived character that starts at byte start: one code point plus the
// combining marks, variation selectors, emoji modifiers and joined code points that belong to it;
// a pair of regional indicators (a flag) and CR LF count once. An invalid byte is one character.
std::size_t characterEnd(std::string_view text, std::size_t start);

// The first `characters` user-perceived characters of text (all of it when shorter).
std::string_view utf8Prefix(std::string_view text, std::size_t characters);

// Text without white space and line breaks (ASCII and Unicode's) at either end.
std::string_view trimWhitespace(std::string_view text);
// Text without spaces, tabs and Unicode's other horizontal spaces at either end; line breaks stay.
std::string_view trimHorizontalSpace(std::string_view text);

// Every control character (C0, DEL, C1, and a lone byte 0x80-0x9F) as one space, so that the text
// stays on its line and sends a terminal no escape; everything else unchanged.
std::string controlsAsSpaces(std::string_view text);
// Every control character (C0, DEL, C1) and line or paragraph separator as one "?", and each byte
// of an ill-formed part as one "?", the way process listings show command lines and task names.
std::string controlsAsQuestionMarks(std::string_view text);
// Every direction control (the embeddings, overrides and isolates, and the invisible direction
// marks U+200E, U+200F and U+061C) written out as a mark such as "<U+202E>", so that text from
// outside cannot reorder what is shown around it unseen; everything else unchanged.
std::string directionControlsAsMarks(std::string_view text);
// Text on one line that sends a terminal no escape, cannot reorder it, and still tells every text
// apart: a backslash, tab, line feed and carriage return as \\, \t, \n and \r, every other control
// character, every direction control and every byte of ill-formed UTF-8 as \xhh per byte;
// everything else unchanged.
std::string escapeControls(std::string_view text);
