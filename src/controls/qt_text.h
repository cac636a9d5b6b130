#pragma once
// Our text is UTF-8, in std::string or written as a plain literal; Qt's is QString. This is the
// one way across, so no byte text is ever read in another encoding: the GUI builds without Qt's
// implicit conversions from char text.
#include <QString>
#include <string_view>

inline QString toQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
