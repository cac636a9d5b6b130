#pragma once
// A moment on the wall clock, as the scan, the store and the views compare them.
#include <chrono>

using TimeStamp = std::chrono::system_clock::time_point;
