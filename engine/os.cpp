/*
 * Implements the static services for logging, time, byte order and random numbers. Virtual time is
 * LastVirtualTime plus the real time from StartRealTime to StaticTime, scaled by the speed, so
 * between ticks it normally stands still. Calls that set the time or change the speed store a new
 * base and restart that interval at the present.
 */
#include "engine/os.h"

#include "engine/ILogger.h"
#include "engine/engString.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <sys/time.h>

namespace eng {
namespace os {

ILogger* Printer::Logger = nullptr;

void Printer::log(const char* text, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, level);
}

void Printer::log(const wchar_t* text, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, level);
}

void Printer::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, hint, level);
}

void Printer::log(const char* text, const core::string<char>& hint, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, hint.c_str(), level);
}

void Printer::print(const char* text)
{
    if (!text)
        text = "";
    // The program's console may already be wide-oriented; narrow output would then be lost.
    if (std::fwide(stdout, 0) > 0) {
        // Goes through unsigned char so that bytes from 128 up widen to 128 to 255 and not to
        // negative values.
        for (const char* p = text; *p; ++p)
            std::fputwc(static_cast<wchar_t>(static_cast<unsigned char>(*p)), stdout);
        std::fputwc(L'\n', stdout);
    } else {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

u32 Timer::StaticTime = 0;
u32 Timer::StartRealTime = 0;
u32 Timer::LastVirtualTime = 0;
f32 Timer::VirtualTimerSpeed = 1.0f;
s32 Timer::VirtualTimerStopCounter = 0;

u32 Timer::getRealTime()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<u32>(static_cast<u64>(tv.tv_sec) * 1000u + static_cast<u64>(tv.tv_usec) / 1000u);
}

// With StartRealTime 5000, StaticTime 7500, speed 0.5 and LastVirtualTime 1000, the result is 1000
// + 1250 = 2250.
u32 Timer::getTime()
{
    if (isStopped())
        return LastVirtualTime;
    // Taken modulo 2^32 so a huge speed cannot overflow the conversion.
    const double advance = std::fmod(std::trunc(static_cast<double>(StaticTime - StartRealTime) * VirtualTimerSpeed),
                                     4294967296.0);
    return LastVirtualTime + static_cast<u32>(advance);
}

void Timer::setTime(u32 time)
{
    StaticTime = getRealTime();
    LastVirtualTime = time;
    StartRealTime = StaticTime;
}

void Timer::stopTimer()
{
    // Has to come before the decrement: once the counter is below 0, getTime only returns the
    // stored value. Further nested stops leave that value alone.
    if (!isStopped())
        LastVirtualTime = getTime();
    --VirtualTimerStopCounter;
}

void Timer::startTimer()
{
    ++VirtualTimerStopCounter;
    // Restarting the interval here keeps the stopped span out of virtual time.
    if (VirtualTimerStopCounter >= 0) {
        StaticTime = getRealTime();
        StartRealTime = StaticTime;
    }
}

void Timer::setSpeed(f32 speed)
{
    // Read first, while the old speed still applies, so the new speed does not rescale time
    // already passed.
    const u32 current = getTime();
    StaticTime = getRealTime();
    StartRealTime = StaticTime;
    LastVirtualTime = current;
    VirtualTimerSpeed = (speed >= 0.0f) ? speed : 0.0f; // NaN also becomes 0
}

f32 Timer::getSpeed()
{
    return VirtualTimerSpeed;
}

bool Timer::isStopped()
{
    return VirtualTimerStopCounter < 0;
}

void Timer::initTimer()
{
    StaticTime = getRealTime();
    StartRealTime = StaticTime;
}

void Timer::initVirtualTimer()
{
    initTimer();
}

void Timer::tick()
{
    StaticTime = getRealTime();
}

u16 Byteswap::byteswap(u16 num)
{
    return static_cast<u16>((num & 0xFFu) << 8 | num >> 8);
}

s16 Byteswap::byteswap(s16 num)
{
    return static_cast<s16>(byteswap(static_cast<u16>(num)));
}

u32 Byteswap::byteswap(u32 num)
{
    return (num & 0xFFu) << 24 | (num & 0xFF00u) << 8 | (num & 0xFF0000u) >> 8 | num >> 24;
}

s32 Byteswap::byteswap(s32 num)
{
    return static_cast<s32>(byteswap(static_cast<u32>(num)));
}

f32 Byteswap::byteswap(f32 num)
{
    // Swapped as an integer, with memcpy moving the bits so that no numeric conversion takes
    // place.
    u32 bits;
    std::memcpy(&bits, &num, 4);
    bits = byteswap(bits);
    f32 out;
    std::memcpy(&out, &bits, 4);
    return out;
}

u8 Byteswap::byteswap(u8 num)
{
    return num;
}

char Byteswap::byteswap(char num)
{
    return num;
}

s32 Randomizer::seed = 0x0f0f0f0f;

s32 Randomizer::rand()
{
    const s32 m = 2147483399; // a prime
    const s32 a = 40692;
    const s32 q = m / a; // 52774
    const s32 r = m % a; // 3791
    // Equals a * seed mod m without leaving 32 bits: the first product is at most 40692 * 52773 =
    // 2147438916. From the starting seed 252645135, the quotient is 4787 and the remainder 15997,
    // which gives 650949924 - 18147517 = 632802407.
    seed = a * (seed % q) - r * (seed / q);
    if (seed < 0)
        seed += m;
    return seed;
}

void Randomizer::reset()
{
    seed = 0x0f0f0f0f;
}

} // namespace os
} // namespace eng
