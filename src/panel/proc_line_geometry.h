#pragma once
// Where the parts of a process row's line go for a given width: the chevron, the age, the ports
// capsule, the command (which gives way), the memory and the end mark.
#include <QFont>
#include <QRectF>

#include "panel/proc_row_look.h"

struct ProcLineGeometry {
  QRectF chevron, age, ports, command, memory, end;  // ports empty without ports
  double height = 0;
};

QFont procAgeFont();
QFont procPortsFont();
QFont procCommandFont();
QFont procMemoryFont(bool heavy);

inline constexpr double kChevronPoints = 8;
inline constexpr double kKillMarkPoints = 14;
inline constexpr double kLockPoints = 10;

ProcLineGeometry procLineGeometry(const ProcLine& line, double width);
// Where the end mark goes, the same box as the geometry's: found without measuring any text.
QRectF procLineEnd(EndMark end, double width);
// Every line is as tall, whatever it shows: the height its row takes while folded.
int procLineHeight();
