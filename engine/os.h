#pragma once

// Process-wide services of the device layer, all static: the engine logging front, the
// millisecond clock with its virtual (pausable, scalable) time, byte swapping and a small
// random generator. One thread; nothing here is guarded.

#include "engine/SEvent.h"
#include "engine/engTypes.h"

namespace eng {

class ILogger;
namespace core {
template <class T>
class string;
}

namespace os {

class Printer {
public:
    // Each form passes on to Logger; without a logger it does nothing.
    static void log(const char* text, ELOG_LEVEL level = LL_INFORMATION);
    static void log(const wchar_t* text, ELOG_LEVEL level = LL_INFORMATION);
    static void log(const char* text, const char* hint, ELOG_LEVEL level = LL_INFORMATION);
    static void log(const char* text, const core::string<char>& hint, ELOG_LEVEL level = LL_INFORMATION);

    // The text and a line end on standard output.
    static void print(const char* text);

    // The device's logger (not owned here); null while no device exists.
    static ILogger* Logger;
};

// Real time is milliseconds from gettimeofday in 32 bits, so it wraps about every 49.7 days;
// all differences are taken modulo 2^32.
class Timer {
public:
    static u32 getRealTime();
    // Virtual time as of the last tick (frozen while stopped).
    static u32 getTime();
    static void setTime(u32 time);
    // Stops nest: as many starts as stops are needed to run again.
    static void stopTimer();
    static void startTimer();
    // A speed below 0 is stored as 0.
    static void setSpeed(f32 speed);
    static f32 getSpeed();
    static bool isStopped();
    static void initTimer();
    static void initVirtualTimer();
    static void tick();

private:
    static u32 StaticTime;
    static u32 StartRealTime;
    static u32 LastVirtualTime;
    static f32 VirtualTimerSpeed;
    static s32 VirtualTimerStopCounter;
};

class Byteswap {
public:
    static u16 byteswap(u16 num);
    static s16 byteswap(s16 num);
    static u32 byteswap(u32 num);
    static s32 byteswap(s32 num);
    static f32 byteswap(f32 num);
    static u8 byteswap(u8 num);
    static char byteswap(char num);
};

// Multiplicative congruential generator, modulus 2147483399 (Schrage's method).
class Randomizer {
public:
    static s32 rand();
    static void reset();

private:
    static s32 seed;
};

} // namespace os
} // namespace eng
