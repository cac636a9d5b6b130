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

// Every control character (C0, DEL, C1) and line or paragraph separator as one "?", and each byte
// of an ill-formed part as one "?", the way process listings show command lines and task names.
std::string controlsAsQuestionMarks(std::string_view text);
// Every character that shows nothing where it stands written out as a mark such as "<U+202E>", so
// that text from outside can neither reorder what is shown around it unseen nor pass for another
// text: the direction controls (embeddings, overrides, isolates and the invisible marks U+200E,
// U+200F and U+061C), the line and paragraph separators U+2028 and U+2029, and the characters of
// no width (zero-width space, word joiner, soft hyphen, U+FEFF and Unicode's other
// default-ignorable code points, but not the variation selectors and tags that change the
// character before them). A zero-width joiner or non-joiner stays where it joins two characters
// that show, outside ASCII (an emoji sequence, Arabic or Indic letters). Everything else,
// ill-formed parts included, unchanged.
std::string invisiblesAsMarks(std::string_view text);
// Text from outside as one line of the command line shows it: every control character (C0, DEL,
// C1) as one space, so that it stays on its line and sends the terminal no escape; every character
// that invisiblesAsMarks marks as that mark; and each byte of an ill-formed part as \xhh.
// Everything else, a backslash included, unchanged: the form is for reading.
std::string shownOnOneLine(std::string_view text);
// Text on one line that sends a terminal no escape, cannot reorder it, and still tells every text
// apart: a backslash, tab, line feed and carriage return as \\, \t, \n and \r, every other
// control character, every character that invisiblesAsMarks marks and every byte of ill-formed
// UTF-8 as \xhh per byte; everything else unchanged.
std::string escapeControls(std::string_view text);
